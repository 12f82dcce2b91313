//! The TOML conformance suite: every valid document of the TOML 1.0.0 list
//! must read to the value its tagged JSON gives, and write back to text
//! that reads to the same value; every invalid one must be rejected.

use std::fs;
use std::path::{Path, PathBuf};

use tarvo::{Serialize, Serializer};
use tarvo_json::Value as Json;
use tarvo_toml::{Datetime, Offset, Value};

fn suite_dir() -> PathBuf {
    let dir = Path::new(concat!(env!("CARGO_MANIFEST_DIR"), "/../../../shared/data/toml-test/tests"));
    assert!(
        dir.is_dir(),
        "test data not found at {}: the shared/ folder must sit beside the repository checkout",
        dir.display()
    );
    dir.to_path_buf()
}

fn list(name: &str) -> Vec<String> {
    let text = fs::read_to_string(suite_dir().join(name)).unwrap();
    text.lines().map(str::trim).filter(|l| !l.is_empty()).map(String::from).collect()
}

fn offset_minutes(dt: &Datetime) -> Option<i16> {
    dt.offset.map(|o| match o {
        Offset::Z => 0,
        Offset::Custom { minutes } => minutes,
    })
}

/// Compares a leaf with its tagged form `{"type": ..., "value": ...}`.
fn leaf_matches(ours: &Value, kind: &str, text: &str) -> bool {
    match (kind, ours) {
        ("string", Value::String(s)) => s == text,
        ("integer", Value::Integer(i)) => text.parse::<i64>() == Ok(*i),
        ("float", Value::Float(f)) => match text {
            "nan" | "+nan" | "-nan" => f.is_nan(),
            "inf" | "+inf" => *f == f64::INFINITY,
            "-inf" => *f == f64::NEG_INFINITY,
            _ => text.parse::<f64>().is_ok_and(|e| e == *f),
        },
        ("bool", Value::Boolean(b)) => text == if *b { "true" } else { "false" },
        ("datetime" | "datetime-local" | "date-local" | "time-local", Value::Datetime(dt)) => {
            let Ok(expected) = text.parse::<Datetime>() else { return false };
            let shape = match kind {
                "datetime" => (true, true, true),
                "datetime-local" => (true, true, false),
                "date-local" => (true, false, false),
                _ => (false, true, false),
            };
            (dt.date.is_some(), dt.time.is_some(), dt.offset.is_some()) == shape
                && dt.date == expected.date
                && dt.time == expected.time
                && offset_minutes(dt) == offset_minutes(&expected)
        }
        _ => false,
    }
}

fn tagged(json: &Json) -> Option<(&str, &str)> {
    let obj = json.as_object()?;
    if obj.len() != 2 {
        return None;
    }
    Some((obj.get("type")?.as_str()?, obj.get("value")?.as_str()?))
}

/// Where `ours` and the expected JSON first differ, if they do.
fn difference(ours: &Value, expected: &Json, at: &str) -> Option<String> {
    if let Some((kind, text)) = tagged(expected) {
        return (!leaf_matches(ours, kind, text)).then(|| format!("{at}: {ours:?} is not {kind} {text:?}"));
    }
    match (ours, expected) {
        (Value::Array(items), Json::Array(want)) => {
            if items.len() != want.len() {
                return Some(format!("{at}: {} elements, expected {}", items.len(), want.len()));
            }
            items.iter().zip(want).enumerate().find_map(|(i, (o, w))| difference(o, w, &format!("{at}[{i}]")))
        }
        (Value::Table(table), Json::Object(want)) => {
            if table.len() != want.len() {
                return Some(format!(
                    "{at}: keys {:?}, expected {:?}",
                    table.keys().collect::<Vec<_>>(),
                    want.keys().collect::<Vec<_>>()
                ));
            }
            want.iter().find_map(|(k, w)| match table.get(k) {
                Some(o) => difference(o, w, &format!("{at}.{k}")),
                None => Some(format!("{at}: missing key {k:?}")),
            })
        }
        _ => Some(format!("{at}: {ours:?} does not match {expected:?}")),
    }
}

/// Equality that takes NaN as equal to itself, for the round trip.
fn same(a: &Value, b: &Value) -> bool {
    match (a, b) {
        (Value::Float(x), Value::Float(y)) => (x.is_nan() && y.is_nan()) || x == y,
        (Value::Array(x), Value::Array(y)) => x.len() == y.len() && x.iter().zip(y).all(|(a, b)| same(a, b)),
        (Value::Table(x), Value::Table(y)) => {
            x.len() == y.len() && x.iter().all(|(k, v)| y.get(k).is_some_and(|w| same(v, w)))
        }
        _ => a == b,
    }
}

/// Runs every case of a list; returns the names of the cases that failed,
/// each with why.
fn run(list_name: &str) -> (usize, usize, Vec<String>) {
    let dir = suite_dir();
    let (mut valid, mut invalid, mut failures) = (0, 0, Vec::new());
    for name in list(list_name) {
        if let Some(stem) = name.strip_prefix("valid/").and_then(|n| n.strip_suffix(".toml")) {
            valid += 1;
            let bytes = fs::read(dir.join(&name)).unwrap();
            let expected: Json =
                tarvo_json::from_slice(&fs::read(dir.join(format!("valid/{stem}.json"))).unwrap()).unwrap();
            let ours = match tarvo_toml::from_slice::<Value>(&bytes) {
                Ok(v) => v,
                Err(e) => {
                    failures.push(format!("{name}: rejected: {e}"));
                    continue;
                }
            };
            if let Some(diff) = difference(&ours, &expected, "") {
                failures.push(format!("{name}: {diff}"));
                continue;
            }
            for pretty in [false, true] {
                let text = if pretty { tarvo_toml::to_string_pretty(&ours) } else { tarvo_toml::to_string(&ours) };
                let back = text
                    .as_deref()
                    .map_err(|e| e.to_string())
                    .and_then(|t| tarvo_toml::from_str::<Value>(t).map_err(|e| e.to_string()));
                match back {
                    Ok(back) if same(&back, &ours) => {}
                    other => {
                        failures.push(format!("{name}: written back (pretty: {pretty}) as {text:?}, read as {other:?}"))
                    }
                }
            }
        } else if name.starts_with("invalid/") {
            invalid += 1;
            let bytes = fs::read(dir.join(&name)).unwrap();
            if let Ok(v) = tarvo_toml::from_slice::<Value>(&bytes) {
                failures.push(format!("{name}: accepted as {v:?}"));
            }
        }
    }
    (valid, invalid, failures)
}

#[test]
fn toml_1_0_suite() {
    let (valid, invalid, failures) = run("files-toml-1.0.0");
    println!("TOML 1.0.0: {valid} valid and {invalid} invalid cases, {} failed", failures.len());
    assert!(valid > 200 && invalid > 450, "the list looks cut short: {valid} valid, {invalid} invalid");
    assert!(failures.is_empty(), "{} of {} cases failed:\n{}", failures.len(), valid + invalid, failures.join("\n"));
}

/// Of the 1.1 features only the `\e` escape is read; the cases of the
/// others are the ones this list fails, and no other.
#[test]
fn toml_1_1_suite_differs_only_in_the_features_not_read() {
    let (valid, invalid, failures) = run("files-toml-1.1.0");
    let mut failed: Vec<&str> = failures.iter().map(|f| f.split(':').next().unwrap()).collect();
    failed.sort();
    println!("TOML 1.1.0: {valid} valid and {invalid} invalid cases, {} failed: {failed:?}", failures.len());
    // Seconds left out, newlines and a trailing comma in inline tables, `\x`
    // escapes; the five `common-` cases are the TOML text's own examples of
    // the same features. Matched by the end of their path.
    let not_read = [
        "/common-12.toml",
        "/common-29.toml",
        "/common-31.toml",
        "/common-34.toml",
        "/common-47.toml",
        "valid/datetime/no-seconds.toml",
        "valid/inline-table/newline-comment.toml",
        "valid/inline-table/newline.toml",
        "valid/key/empty-05.toml",
        "valid/string/hex-escape.toml",
    ];
    let unexpected: Vec<&&str> = failed.iter().filter(|f| !not_read.iter().any(|n| f.ends_with(n))).collect();
    let missing: Vec<&&str> = not_read.iter().filter(|n| !failed.iter().any(|f| f.ends_with(*n))).collect();
    assert!(
        unexpected.is_empty() && missing.is_empty(),
        "failed but not expected: {unexpected:?}; expected but passed: {missing:?}\n{}",
        failures.join("\n")
    );
    assert_eq!(failed.len(), not_read.len());
}

/// Damaged documents (bytes replaced, inserted, removed, documents cut
/// short) must be refused or read, never crash the reader; those read must
/// write back to text that reads back the same.
#[test]
fn damaged_documents_never_crash_and_what_reads_writes_back() {
    let dir = suite_dir();
    let docs: Vec<Vec<u8>> = list("files-toml-1.0.0")
        .iter()
        .filter(|n| n.starts_with("valid/") && n.ends_with(".toml"))
        .map(|n| fs::read(dir.join(n)).unwrap())
        .filter(|d| !d.is_empty())
        .collect();
    // A fixed linear congruential sequence: the same damage on every run.
    let mut state: u64 = 0x2545_f491_4f6c_dd1d;
    let mut next = move |bound: usize| {
        state = state.wrapping_mul(6_364_136_223_846_793_005).wrapping_add(1_442_695_040_888_963_407);
        ((state >> 33) as usize) % bound
    };
    const BYTES: &[u8] = b"[]{}=.,\"'#\\\n\r\t 0aZ_-+:e";
    let (mut read, mut refused) = (0, 0);
    for _ in 0..20_000 {
        let mut doc = docs[next(docs.len())].clone();
        for _ in 0..1 + next(3) {
            let at = next(doc.len() + 1);
            match next(4) {
                0 if at < doc.len() => doc[at] = BYTES[next(BYTES.len())],
                1 => doc.insert(at, BYTES[next(BYTES.len())]),
                2 if at < doc.len() => {
                    doc.remove(at);
                }
                _ => doc.truncate(at),
            }
        }
        match tarvo_toml::from_slice::<Value>(&doc) {
            Ok(v) => {
                read += 1;
                let text =
                    tarvo_toml::to_string(&v).unwrap_or_else(|e| panic!("{:?}: {e}", String::from_utf8_lossy(&doc)));
                let back: Value = tarvo_toml::from_str(&text).unwrap_or_else(|e| panic!("{text:?}: {e}"));
                assert!(same(&back, &v), "{text:?}");
            }
            Err(e) => {
                refused += 1;
                assert!(e.line().is_some(), "{e}");
            }
        }
    }
    println!("damaged documents: {read} read, {refused} refused");
    assert!(read > 1000 && refused > 1000, "{read} read, {refused} refused");
}

/// A value seen only through its `Serialize` impl, so that `to_string`
/// rebuilds it through the data model instead of writing it as it stands.
struct ThroughModel<'v>(&'v Value);

impl Serialize for ThroughModel<'_> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        self.0.serialize(serializer)
    }
}

/// `to_string` writes a `Value` or `Table` directly; every valid document
/// of both lists must come out as the data model writes it, and `Display`
/// must write the same document.
#[test]
fn values_are_written_directly_as_through_the_data_model() {
    let dir = suite_dir();
    let mut compared = 0;
    for list_name in ["files-toml-1.0.0", "files-toml-1.1.0"] {
        for name in list(list_name).into_iter().filter(|n| n.starts_with("valid/") && n.ends_with(".toml")) {
            let Ok(v) = tarvo_toml::from_slice::<Value>(&fs::read(dir.join(&name)).unwrap()) else { continue };
            let table = v.as_table().expect("a document is a table");
            compared += 1;
            for pretty in [false, true] {
                let (model, direct, of_table, shown) = if pretty {
                    let model = tarvo_toml::to_string_pretty(&ThroughModel(&v)).unwrap();
                    (model, tarvo_toml::to_string_pretty(&v), tarvo_toml::to_string_pretty(table), format!("{table:#}"))
                } else {
                    let model = tarvo_toml::to_string(&ThroughModel(&v)).unwrap();
                    (model, tarvo_toml::to_string(&v), tarvo_toml::to_string(table), format!("{table}"))
                };
                assert_eq!(direct.unwrap(), model, "{name} (pretty: {pretty}): Value");
                assert_eq!(of_table.unwrap(), model, "{name} (pretty: {pretty}): Table");
                assert_eq!(shown, model, "{name} (pretty: {pretty}): Display");
            }
        }
    }
    assert!(compared > 400, "only {compared} documents compared");
}
