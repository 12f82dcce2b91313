//! The one error type of the crate: a message, the keys that lead to the
//! value it concerns, and where in the document that value stands, with
//! the line quoted.

use std::fmt::{self, Display, Write};

/// `Result` with this crate's [`Error`].
pub type Result<T, E = Error> = std::result::Result<T, E>;

/// A failure to read or write TOML.
///
/// Reading errors carry the line and column (both from 1; columns count
/// characters) of the offending text, and `Display` quotes that line with a
/// caret under the column. Errors about data (a missing field, a value of
/// the wrong type) also name the key or table they concern.
pub struct Error {
    inner: Box<Inner>,
}

struct Inner {
    message: String,
    kind: Kind,
    /// Byte offset in the document; set by the innermost reader that knew it.
    at: Option<usize>,
    /// Whether `at` points at a table (the error is about the table as a
    /// whole, such as a missing field) rather than at one value.
    at_table: bool,
    /// Keys and array indexes from the root to the value, innermost last
    /// once finished (they are collected innermost first).
    path: Vec<Segment>,
    place: Option<Place>,
}

#[derive(Clone, Copy, PartialEq, Eq)]
enum Kind {
    Syntax,
    Data,
    Write,
}

enum Segment {
    Key(String),
    Index(usize),
}

struct Place {
    line: usize,
    column: usize,
    text: String,
}

/// How much of a long line an error quotes, in characters on each side of
/// the column.
const QUOTE_REACH: usize = 60;

impl Error {
    fn new(message: String, kind: Kind) -> Error {
        Error { inner: Box::new(Inner { message, kind, at: None, at_table: false, path: Vec::new(), place: None }) }
    }

    /// A document that is not valid TOML, at byte offset `at`.
    pub(crate) fn syntax(message: impl Into<String>, at: usize) -> Error {
        let mut e = Error::new(message.into(), Kind::Syntax);
        e.inner.at = Some(at);
        e
    }

    /// Data that does not fit the type read into, at byte offset `at`.
    pub(crate) fn custom_at(message: impl Into<String>, at: usize) -> Error {
        let mut e = Error::new(message.into(), Kind::Data);
        e.inner.at = Some(at);
        e
    }

    /// A value that TOML cannot hold.
    pub(crate) fn write(message: impl Into<String>) -> Error {
        Error::new(message.into(), Kind::Write)
    }

    /// Places the error at `at` unless a reader closer to the fault did.
    pub(crate) fn at(mut self, at: usize, is_table: bool) -> Error {
        if self.inner.at.is_none() {
            self.inner.at = Some(at);
            self.inner.at_table = is_table;
        }
        self
    }

    /// Records that the error happened under `key`; called on the way out,
    /// so the innermost key comes first.
    pub(crate) fn in_key(mut self, key: &str) -> Error {
        self.inner.path.push(Segment::Key(key.to_owned()));
        self
    }

    pub(crate) fn in_index(mut self, index: usize) -> Error {
        self.inner.path.push(Segment::Index(index));
        self
    }

    /// Turns the byte offset into a line and column of `source` and keeps
    /// the line's text for the quote. Done once, where the document is at
    /// hand.
    pub(crate) fn locate(mut self, source: &str) -> Error {
        if let (Some(at), None) = (self.inner.at, &self.inner.place) {
            self.inner.place = Some(place_of(source, at));
        }
        self
    }

    /// The message alone, without keys or position.
    pub fn message(&self) -> &str {
        &self.inner.message
    }

    /// The line of the document the error points at, from 1.
    pub fn line(&self) -> Option<usize> {
        self.inner.place.as_ref().map(|p| p.line)
    }

    /// The column (in characters, from 1) the error points at.
    pub fn column(&self) -> Option<usize> {
        self.inner.place.as_ref().map(|p| p.column)
    }

    /// The dotted path of keys (and `[i]` indexes) to the value the error
    /// concerns; empty for syntax errors and errors at the root.
    pub fn key_path(&self) -> String {
        let mut out = String::new();
        for segment in self.inner.path.iter().rev() {
            match segment {
                Segment::Key(key) => {
                    if !out.is_empty() {
                        out.push('.');
                    }
                    crate::write::write_key(&mut out, key);
                }
                Segment::Index(i) => {
                    let _ = write!(out, "[{i}]");
                }
            }
        }
        out
    }

    /// The document is not valid TOML.
    pub fn is_syntax(&self) -> bool {
        self.inner.kind == Kind::Syntax
    }

    /// The document is valid TOML but does not fit the type read into.
    pub fn is_data(&self) -> bool {
        self.inner.kind == Kind::Data
    }
}

fn place_of(source: &str, at: usize) -> Place {
    let at = floor_char_boundary(source, at.min(source.len()));
    let line_start = source[..at].rfind('\n').map_or(0, |i| i + 1);
    let line_end = source[at..].find(['\n', '\r']).map_or(source.len(), |i| at + i);
    let line = source[..line_start].bytes().filter(|&b| b == b'\n').count() + 1;
    let column = source[line_start..at].chars().count() + 1;
    Place { line, column, text: source[line_start..line_end].to_owned() }
}

fn floor_char_boundary(s: &str, mut i: usize) -> usize {
    while !s.is_char_boundary(i) {
        i -= 1;
    }
    i
}

impl Display for Error {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        let inner = &*self.inner;
        f.write_str(&inner.message)?;
        let path = self.key_path();
        if !path.is_empty() {
            let what = if inner.at_table { "in table" } else { "for key" };
            write!(f, " {what} `{path}`")?;
        }
        if let Some(place) = &inner.place {
            write!(f, " at line {} column {}", place.line, place.column)?;
            write_quote(f, place)?;
        }
        Ok(())
    }
}

/// ```text
///   |
/// 3 | port = "x"
///   |        ^
/// ```
fn write_quote(f: &mut fmt::Formatter, place: &Place) -> fmt::Result {
    let number = place.line.to_string();
    let gutter = " ".repeat(number.len());
    // Control characters would garble the terminal; they show as U+FFFD.
    let chars: Vec<char> =
        place.text.chars().map(|c| if c.is_control() && c != '\t' { '\u{fffd}' } else { c }).collect();
    let caret = (place.column - 1).min(chars.len());
    let first = caret.saturating_sub(QUOTE_REACH);
    let last = (caret + QUOTE_REACH).min(chars.len());
    let mut shown: String = chars[first..last].iter().collect();
    let mut pad: String = chars[first..caret].iter().map(|&c| if c == '\t' { '\t' } else { ' ' }).collect();
    if first > 0 {
        shown.insert_str(0, "...");
        pad.insert_str(0, "   ");
    }
    if last < chars.len() {
        shown.push_str("...");
    }
    write!(f, "\n{gutter} |\n{number} | {shown}\n{gutter} | {pad}^")
}

impl fmt::Debug for Error {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "Error({:?})", self.to_string())
    }
}

impl std::error::Error for Error {}

impl tarvo::de::Error for Error {
    fn custom<T: Display>(msg: T) -> Self {
        Error::new(msg.to_string(), Kind::Data)
    }
}

impl tarvo::ser::Error for Error {
    fn custom<T: Display>(msg: T) -> Self {
        Error::new(msg.to_string(), Kind::Write)
    }
}

/// The indefinite article of a kind of value in a message: "an integer",
/// "a string".
pub(crate) fn article(kind: &str) -> &'static str {
    if kind.starts_with(['a', 'i']) {
        "an"
    } else {
        "a"
    }
}
