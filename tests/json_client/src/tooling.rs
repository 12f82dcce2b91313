//! A build tool's view of package metadata and of the JSON messages a
//! compiler prints, one per line.

use std::collections::BTreeMap;
use std::io;

use tarvo::{Deserialize, Serialize};
use tarvo_json::de::{IoRead, SliceRead, StrRead};
use tarvo_json::ser::{CompactFormatter, Formatter, PrettyFormatter, Serializer};
use tarvo_json::{Deserializer, Map, StreamDeserializer, Value};

pub type JsonObject = Map<String, Value>;

#[derive(Serialize, Debug, Clone, PartialEq, Eq, Hash)]
pub struct Target {
    pub name: String,
    pub kind: Vec<String>,
    pub src_path: String,
}

#[derive(Serialize, Debug, Clone, PartialEq, Eq)]
pub struct Package {
    pub name: String,
    pub version: String,
    pub features: BTreeMap<String, Vec<String>>,
    pub targets: Vec<Target>,
    /// `[package.metadata]`: whatever the manifest put there.
    pub metadata: Value,
}

impl Package {
    fn from_value(v: &Value) -> Option<Package> {
        let strings = |v: &Value| -> Option<Vec<String>> {
            v.as_array()?.iter().map(|s| s.as_str().map(str::to_owned)).collect()
        };
        let features = match v.get("features") {
            Some(Value::Object(f)) => f.iter().map(|(k, v)| Some((k.clone(), strings(v)?))).collect::<Option<_>>()?,
            Some(other) if !other.is_null() => return None,
            _ => BTreeMap::new(),
        };
        let targets = v["targets"]
            .as_array()?
            .iter()
            .map(|t| {
                Some(Target {
                    name: t["name"].as_str()?.to_owned(),
                    kind: strings(&t["kind"])?,
                    src_path: t["src_path"].as_str()?.to_owned(),
                })
            })
            .collect::<Option<_>>()?;
        Some(Package {
            name: v["name"].as_str()?.to_owned(),
            version: v["version"].as_str()?.to_owned(),
            features,
            targets,
            metadata: v["metadata"].clone(),
        })
    }
}

/// The tool's metadata document: what it knows, and every other top-level
/// key kept as it came.
#[derive(Serialize, Debug, Clone, PartialEq)]
pub struct Metadata {
    pub packages: Vec<Package>,
    pub workspace_members: Vec<String>,
    pub version: u64,
    #[tarvo(flatten)]
    pub other: JsonObject,
}

impl Metadata {
    pub fn parse(text: &str) -> Result<Metadata, String> {
        let mut de: Deserializer<StrRead<'_>> = Deserializer::from_str(text);
        let mut root = JsonObject::deserialize(&mut de).map_err(|e| e.to_string())?;
        de.end().map_err(|e| e.to_string())?;
        let packages = match root.get_mut("packages").map(Value::take) {
            Some(Value::Array(items)) => items.iter().map(Package::from_value).collect::<Option<Vec<_>>>(),
            _ => None,
        }
        .ok_or("`packages` must be an array of packages")?;
        root.remove("packages");
        let members = root.remove("workspace_members").unwrap_or_default();
        let workspace_members = tarvo_json::from_value(members).map_err(|e| e.to_string())?;
        let version = root.remove("version").and_then(|v| v.as_u64()).ok_or("`version` must be a number")?;
        Ok(Metadata { packages, workspace_members, version, other: root })
    }

    /// Writes the document as the tool prints it: indented by four spaces.
    pub fn write_pretty<W: io::Write>(&self, out: W) -> tarvo_json::Result<()> {
        let mut ser = Serializer::with_formatter(out, PrettyFormatter::with_indent(b"    "));
        self.serialize(&mut ser)
    }
}

/// Compact, but with a space after `:` and `,`: the layout of the tool's
/// log lines.
pub struct SpacedFormatter;

impl Formatter for SpacedFormatter {
    fn begin_array_value<W: ?Sized + io::Write>(&mut self, w: &mut W, first: bool) -> io::Result<()> {
        if first {
            Ok(())
        } else {
            w.write_all(b", ")
        }
    }
    fn begin_object_key<W: ?Sized + io::Write>(&mut self, w: &mut W, first: bool) -> io::Result<()> {
        self.begin_array_value(w, first)
    }
    fn begin_object_value<W: ?Sized + io::Write>(&mut self, w: &mut W) -> io::Result<()> {
        w.write_all(b": ")
    }
}

pub fn log_line<T: Serialize>(value: &T) -> String {
    let mut out = Vec::new();
    value.serialize(&mut Serializer::with_formatter(&mut out, SpacedFormatter)).expect("a log line");
    String::from_utf8(out).expect("JSON is UTF-8")
}

/// The messages of one compiler run, read from its output as it arrives.
#[derive(Debug, Default)]
pub struct Messages {
    pub diagnostics: Vec<Value>,
    pub artifacts: Vec<Value>,
    /// Where the output stopped making sense, and why, if it did.
    pub broken_at: Option<(usize, tarvo_json::Error)>,
}

/// Reads newline-separated JSON messages from `output`. Compiler messages
/// nest macro expansions within each other without bound, and the output
/// is trusted, so the nesting limit is lifted; `stack_budget` is what the
/// calling thread can spare for it.
pub fn read_messages<R: io::Read>(output: R, stack_budget: usize) -> Messages {
    let mut de = Deserializer::from_reader(output);
    de.disable_recursion_limit();
    de.set_stack_budget(stack_budget);
    let mut stream: StreamDeserializer<'_, IoRead<R>, Value> = de.into_iter();
    let mut messages = Messages::default();
    while let Some(next) = stream.next() {
        match next {
            Ok(mut message) => match message["reason"].as_str() {
                Some("compiler-artifact") => messages.artifacts.push(message),
                Some("compiler-message") => messages.diagnostics.push(message["message"].take()),
                _ => {}
            },
            Err(e) => messages.broken_at = Some((stream.byte_offset(), e)),
        }
    }
    messages
}

/// How many macro expansions deep the primary span of a diagnostic sits.
pub fn expansion_depth(diagnostic: &Value) -> usize {
    let mut depth = 0;
    let mut span = diagnostic.pointer("/spans/0");
    while let Some(next) = span.and_then(|s| s.pointer("/expansion/span")) {
        depth += 1;
        span = Some(next);
    }
    depth
}

/// Reads one saved message back from a file's bytes, with the same trust.
pub fn read_saved(bytes: &[u8], stack_budget: usize) -> tarvo_json::Result<Value> {
    let mut de: Deserializer<SliceRead<'_>> = Deserializer::from_slice(bytes);
    de.disable_recursion_limit();
    de.set_stack_budget(stack_budget);
    let message = Value::deserialize(&mut de)?;
    de.end()?;
    Ok(message)
}

/// Replaces the file names of every span (and of the spans it expands
/// from) so that saved output does not leak paths.
pub fn redact_paths(diagnostic: &mut Value) {
    let mut pending: Vec<&mut Value> = diagnostic.get_mut("spans").into_iter().collect();
    while let Some(v) = pending.pop() {
        match v {
            Value::Array(items) => pending.extend(items.iter_mut()),
            Value::Object(span) => {
                if let Some(name) = span.get_mut("file_name") {
                    *name = Value::from("<redacted>");
                }
                pending.extend(span.get_mut("expansion").and_then(|e| e.get_mut("span")));
            }
            _ => {}
        }
    }
}

/// A summary of a run: counts per level and the artifacts' names, written
/// as one JSON line per run.
pub fn summary(messages: &Messages) -> Value {
    let mut levels: BTreeMap<&str, u64> = BTreeMap::new();
    for d in &messages.diagnostics {
        *levels.entry(d["level"].as_str().unwrap_or("unknown")).or_default() += 1;
    }
    let names: Value = messages.artifacts.iter().filter_map(|a| a.pointer("/target/name").cloned()).collect();
    let counts: Value = levels.into_iter().collect();
    let mut summary = JsonObject::new();
    summary.insert("levels".to_owned(), counts);
    summary.insert("artifacts".to_owned(), names);
    summary.insert("complete".to_owned(), Value::from(messages.broken_at.is_none()));
    summary.insert("stopped_at".to_owned(), Value::from(messages.broken_at.as_ref().map(|(at, _)| *at as u64)));
    Value::from(summary)
}

/// One JSON value per line; `Display` writes a `Value` of any depth.
pub fn write_json_lines<W: io::Write>(mut out: W, values: &[Value]) -> io::Result<()> {
    for v in values {
        writeln!(out, "{v}")?;
    }
    Ok(())
}

/// One record of the tool's own log, compact.
pub fn write_record<W: io::Write, T: Serialize>(out: W, record: &T) -> tarvo_json::Result<()> {
    let mut ser = Serializer::with_formatter(out, CompactFormatter);
    record.serialize(&mut ser)?;
    ser.into_inner().flush().map_err(tarvo_json::Error::io)
}
