//! The layout of a document: in each table the plain keys first, then its
//! sub-tables under `[a.b]` headers and its arrays of tables as `[[a.b]]`
//! sections. Tables that no header can name (inside an array of other
//! values) are written inline.

use std::fmt::Write;

use crate::error::{Error, Result};
use crate::parse::is_bare_key_byte;
use crate::value::{Table, Value};
use crate::DEPTH_LIMIT;

/// Writes `key` bare when it can stand bare, else quoted.
pub(crate) fn write_key(out: &mut String, key: &str) {
    if !key.is_empty() && key.bytes().all(is_bare_key_byte) {
        out.push_str(key);
    } else {
        write_string(out, key);
    }
}

fn write_string(out: &mut String, s: &str) {
    out.push('"');
    write_escaped(out, s, false);
    out.push('"');
}

/// A string that holds a newline, in pretty output: a multi-line basic
/// string with its lines as they are. Readers drop the newline right after
/// the opening quotes; every quote is escaped, so that none runs into the
/// closing ones, and so is a carriage return, which a reader may otherwise
/// take as part of a line ending.
fn write_multi_line_string(out: &mut String, s: &str) {
    out.push_str("\"\"\"\n");
    write_escaped(out, s, true);
    out.push_str("\"\"\"");
}

fn write_escaped(out: &mut String, s: &str, keep_newlines: bool) {
    let mut run = 0;
    // Only ASCII needs escaping, so the bytes are scanned; the bytes of a
    // multi-byte character are all above 0x7f.
    for (i, &b) in s.as_bytes().iter().enumerate() {
        let escape = match b {
            b'\n' if keep_newlines => continue,
            b'"' => "\\\"",
            b'\\' => "\\\\",
            b'\n' => "\\n",
            b'\t' => "\\t",
            b'\r' => "\\r",
            0x08 => "\\b",
            0x0c => "\\f",
            0..=0x1f | 0x7f => "",
            _ => continue,
        };
        out.push_str(&s[run..i]);
        if escape.is_empty() {
            let _ = write!(out, "\\u{b:04X}");
        } else {
            out.push_str(escape);
        }
        run = i + 1;
    }
    out.push_str(&s[run..]);
}

fn write_float(out: &mut String, f: f64) {
    if f.is_nan() {
        out.push_str(if f.is_sign_negative() { "-nan" } else { "nan" });
    } else if f.is_infinite() {
        out.push_str(if f < 0.0 { "-inf" } else { "inf" });
    } else {
        // `Debug` always writes a `.` or an exponent, as a TOML float needs.
        let _ = write!(out, "{f:?}");
    }
}

/// A value that must be a section of its own: a table, or a non-empty
/// array holding only tables.
fn is_section(v: &Value) -> bool {
    match v {
        Value::Table(_) => true,
        Value::Array(items) => is_array_of_tables(items),
        _ => false,
    }
}

fn is_array_of_tables(items: &[Value]) -> bool {
    !items.is_empty() && items.iter().all(Value::is_table)
}

struct Writer<'t> {
    out: String,
    pretty: bool,
    path: Vec<&'t str>,
}

/// Writes `table` as a document.
pub(crate) fn document(table: &Table, pretty: bool) -> Result<String> {
    let mut w = Writer { out: String::new(), pretty, path: Vec::new() };
    w.body(table)?;
    Ok(w.out)
}

/// Writes a value as it stands after `key = `.
pub(crate) fn inline_value(v: &Value) -> Result<String> {
    let mut w = Writer { out: String::new(), pretty: false, path: Vec::new() };
    w.value(v, false, 0)?;
    Ok(w.out)
}

fn too_deep() -> Error {
    Error::write(format!("nesting deeper than {DEPTH_LIMIT} levels"))
}

impl<'t> Writer<'t> {
    fn body(&mut self, table: &'t Table) -> Result<()> {
        if self.path.len() > DEPTH_LIMIT {
            return Err(too_deep());
        }
        for (key, v) in table.iter() {
            if !is_section(v) {
                write_key(&mut self.out, key);
                self.out.push_str(" = ");
                self.value(v, self.pretty, self.path.len())?;
                self.out.push('\n');
            }
        }
        for (key, v) in table.iter() {
            match v {
                Value::Table(sub) => {
                    self.path.push(key);
                    // A table holding only sections is created by their headers.
                    if sub.is_empty() || sub.values().any(|v| !is_section(v)) {
                        self.header("[", "]");
                    }
                    self.body(sub)?;
                    self.path.pop();
                }
                Value::Array(items) if is_array_of_tables(items) => {
                    self.path.push(key);
                    for item in items {
                        self.header("[[", "]]");
                        if let Value::Table(sub) = item {
                            self.body(sub)?;
                        }
                    }
                    self.path.pop();
                }
                _ => {}
            }
        }
        Ok(())
    }

    fn header(&mut self, open: &str, close: &str) {
        if self.pretty && !self.out.is_empty() {
            self.out.push('\n');
        }
        self.out.push_str(open);
        for (i, key) in self.path.iter().enumerate() {
            if i > 0 {
                self.out.push('.');
            }
            write_key(&mut self.out, key);
        }
        self.out.push_str(close);
        self.out.push('\n');
    }

    /// Writes `v` inline; when `spread`, arrays one element per line and
    /// strings with newlines over several lines.
    fn value(&mut self, v: &Value, spread: bool, depth: usize) -> Result<()> {
        if depth > DEPTH_LIMIT {
            return Err(too_deep());
        }
        match v {
            Value::String(s) if spread && s.contains('\n') => write_multi_line_string(&mut self.out, s),
            Value::String(s) => write_string(&mut self.out, s),
            Value::Integer(i) => {
                let _ = write!(self.out, "{i}");
            }
            Value::Float(f) => write_float(&mut self.out, *f),
            Value::Boolean(b) => self.out.push_str(if *b { "true" } else { "false" }),
            Value::Datetime(dt) => {
                let _ = write!(self.out, "{dt}");
            }
            Value::Array(items) if spread && !items.is_empty() => {
                self.out.push_str("[\n");
                for item in items {
                    self.out.push_str("    ");
                    self.value(item, false, depth + 1)?;
                    self.out.push_str(",\n");
                }
                self.out.push(']');
            }
            Value::Array(items) => {
                self.out.push('[');
                for (i, item) in items.iter().enumerate() {
                    if i > 0 {
                        self.out.push_str(", ");
                    }
                    self.value(item, false, depth + 1)?;
                }
                self.out.push(']');
            }
            Value::Table(t) if t.is_empty() => self.out.push_str("{}"),
            Value::Table(t) => {
                self.out.push_str("{ ");
                for (i, (key, item)) in t.iter().enumerate() {
                    if i > 0 {
                        self.out.push_str(", ");
                    }
                    write_key(&mut self.out, key);
                    self.out.push_str(" = ");
                    self.value(item, false, depth + 1)?;
                }
                self.out.push_str(" }");
            }
        }
        Ok(())
    }
}
