//! The one error type of the crate: what went wrong and, for input errors,
//! the line and column where it was found and the path to the value that
//! failed.

use std::fmt;
use std::io;

use crate::path::{Path, Segment};

/// A line and column, both counted from 1; column 0 means "before the first
/// byte of the line".
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub struct Position {
    /// The line, from 1.
    pub line: usize,
    /// The column in bytes, from 1 (0: before the line's first byte).
    pub column: usize,
}

/// What kind of failure an [`Error`] is.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum Category {
    /// Reading or writing the underlying stream failed.
    Io,
    /// The input is not valid JSON.
    Syntax,
    /// The input is JSON but does not fit the requested type.
    Data,
    /// The input ended before a value was complete.
    Eof,
}

#[derive(Debug)]
pub(crate) enum ErrorCode {
    Message(Box<str>),
    /// Kept apart from `Message` so that making it formats nothing: the
    /// attempts of an untagged enum make and drop one per variant that fails.
    MissingField(&'static str),
    Io(io::Error),
    EofWhileParsingList,
    EofWhileParsingObject,
    EofWhileParsingString,
    EofWhileParsingValue,
    ExpectedColon,
    ExpectedListCommaOrEnd,
    ExpectedObjectCommaOrEnd,
    ExpectedSomeIdent,
    ExpectedSomeValue,
    ExpectedObjectKey,
    ExpectedEnumEnd,
    InvalidEscape,
    InvalidNumber,
    NumberOutOfRange,
    InvalidUtf8,
    LoneSurrogate,
    ControlCharacterInString,
    TrailingCharacters,
    TrailingComma,
    RecursionLimitExceeded,
    KeyMustBeAString,
}

impl fmt::Display for ErrorCode {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        let s = match self {
            ErrorCode::Message(m) => return f.write_str(m),
            ErrorCode::MissingField(field) => return write!(f, "missing field `{}`", field),
            ErrorCode::Io(e) => return fmt::Display::fmt(e, f),
            ErrorCode::EofWhileParsingList => "EOF while parsing a list",
            ErrorCode::EofWhileParsingObject => "EOF while parsing an object",
            ErrorCode::EofWhileParsingString => "EOF while parsing a string",
            ErrorCode::EofWhileParsingValue => "EOF while parsing a value",
            ErrorCode::ExpectedColon => "expected `:`",
            ErrorCode::ExpectedListCommaOrEnd => "expected `,` or `]`",
            ErrorCode::ExpectedObjectCommaOrEnd => "expected `,` or `}`",
            ErrorCode::ExpectedSomeIdent => "expected ident",
            ErrorCode::ExpectedSomeValue => "expected value",
            ErrorCode::ExpectedObjectKey => "expected a string as object key",
            ErrorCode::ExpectedEnumEnd => "expected `}` after the content of an enum variant",
            ErrorCode::InvalidEscape => "invalid escape",
            ErrorCode::InvalidNumber => "invalid number",
            ErrorCode::NumberOutOfRange => "number out of range",
            ErrorCode::InvalidUtf8 => "invalid UTF-8 in string",
            ErrorCode::LoneSurrogate => "lone surrogate in \\u escape",
            ErrorCode::ControlCharacterInString => "control character (\\u0000-\\u001F) found while parsing a string",
            ErrorCode::TrailingCharacters => "trailing characters",
            ErrorCode::TrailingComma => "trailing comma",
            ErrorCode::RecursionLimitExceeded => "recursion limit exceeded",
            ErrorCode::KeyMustBeAString => "key must be a string",
        };
        f.write_str(s)
    }
}

struct ErrorImpl {
    code: ErrorCode,
    category: Category,
    line: usize,
    column: usize,
    path: Path,
}

/// An error of serializing or deserializing JSON.
///
/// Its `Display` is the message followed, for input errors, by where it was
/// found:
///
/// ```
/// use tarvo_json::Category;
///
/// let err = tarvo_json::from_str::<Vec<u8>>("[1,\n 300]").unwrap_err();
/// assert_eq!(err.to_string(), "invalid value: integer `300`, expected u8 at line 2 column 2");
/// assert_eq!((err.line(), err.column(), err.classify()), (2, 2, Category::Data));
/// ```
pub struct Error {
    // Boxed so that `Result<T, Error>` stays one word wide on the hot paths.
    inner: Box<ErrorImpl>,
}

/// The result of this crate's functions.
pub type Result<T, E = Error> = std::result::Result<T, E>;

impl Error {
    pub(crate) fn syntax(code: ErrorCode, line: usize, column: usize) -> Error {
        let category = match code {
            ErrorCode::EofWhileParsingList
            | ErrorCode::EofWhileParsingObject
            | ErrorCode::EofWhileParsingString
            | ErrorCode::EofWhileParsingValue => Category::Eof,
            ErrorCode::Io(_) => Category::Io,
            ErrorCode::Message(_) | ErrorCode::MissingField(_) | ErrorCode::KeyMustBeAString => Category::Data,
            _ => Category::Syntax,
        };
        Error { inner: Box::new(ErrorImpl { code, category, line, column, path: Path::root() }) }
    }

    /// An I/O failure as an error of this crate, for writers that mix
    /// their own writes with the serializer's.
    pub fn io(e: io::Error) -> Error {
        Error::syntax(ErrorCode::Io(e), 0, 0)
    }

    pub(crate) fn message(msg: String) -> Error {
        Error::syntax(ErrorCode::Message(msg.into_boxed_str()), 0, 0)
    }

    pub(crate) fn code(code: ErrorCode) -> Error {
        Error::syntax(code, 0, 0)
    }

    /// Gives an error raised without a position (by a visitor or a
    /// `Deserialize` impl) the position where it was noticed. The position
    /// is asked for only then: finding it in a slice means counting lines
    /// from the start, and an error passes this point once per level of
    /// nesting on its way out.
    pub(crate) fn at_if_missing(mut self, position: impl FnOnce() -> Position) -> Error {
        if !self.has_position() {
            let p = position();
            self.inner.line = p.line;
            self.inner.column = p.column;
        }
        self
    }

    /// Whether `at_if_missing` would leave the error as it is.
    pub(crate) fn has_position(&self) -> bool {
        self.inner.line != 0 || matches!(self.inner.code, ErrorCode::Io(_))
    }

    /// Adds the step of the array element or object entry that the error
    /// is leaving. Called once per level on the way out, never on success.
    #[cold]
    #[inline(never)]
    pub(crate) fn within(mut self, segment: Segment) -> Error {
        self.inner.path.push_outer(segment);
        self
    }

    /// The path to the value that failed, from the top of the document:
    /// `items[1].id`. A missing field's path is the object it is missing
    /// from, an unknown key's the object holding it; an error of the
    /// document as a whole (trailing characters) has the empty path, and so
    /// has every error of writing or of [`from_value`](crate::from_value).
    /// Content that the runtime buffers first (internally tagged and
    /// untagged enums, flattened fields, an adjacently tagged enum's content
    /// written before its tag) is read again from the buffer, where the
    /// reader cannot follow: an error in it has the path of the enum, or of
    /// the struct holding the flattened field.
    ///
    /// ```
    /// use tarvo::Deserialize;
    ///
    /// #[derive(Deserialize, Debug)]
    /// struct Item { id: u32 }
    /// #[derive(Deserialize, Debug)]
    /// struct Items { items: Vec<Item> }
    ///
    /// let e = tarvo_json::from_str::<Items>(r#"{"items":[{"id":1},{"id":"bad"}]}"#).unwrap_err();
    /// assert_eq!(e.path().to_string(), "items[1].id");
    /// assert_eq!(e.to_string(), r#"invalid type: string "bad", expected u32 at line 1 column 30"#);
    /// assert_eq!(format!("{e:#}"), r#"items[1].id: invalid type: string "bad", expected u32 at line 1 column 30"#);
    /// ```
    pub fn path(&self) -> &Path {
        &self.inner.path
    }

    /// Line of the input where the error was found; 0 if unknown.
    pub fn line(&self) -> usize {
        self.inner.line
    }

    /// Column (1-based, in bytes) where the error was found; 0 if unknown.
    pub fn column(&self) -> usize {
        self.inner.column
    }

    /// Which kind of failure this is.
    pub fn classify(&self) -> Category {
        self.inner.category
    }

    /// The input ended before a value was complete.
    pub fn is_eof(&self) -> bool {
        self.inner.category == Category::Eof
    }

    /// The input is not valid JSON.
    pub fn is_syntax(&self) -> bool {
        self.inner.category == Category::Syntax
    }

    /// The input is JSON that does not fit the requested type, or a value could not be written.
    pub fn is_data(&self) -> bool {
        self.inner.category == Category::Data
    }

    /// Reading or writing the stream failed.
    pub fn is_io(&self) -> bool {
        self.inner.category == Category::Io
    }
}

/// `message at line L column C`; the alternate form (`{:#}`) puts the path
/// in front when there is one: `items[1].id: message at line L column C`.
impl fmt::Display for Error {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        if f.alternate() && !self.inner.path.is_empty() {
            write!(f, "{}: ", self.inner.path)?;
        }
        if self.inner.line == 0 {
            fmt::Display::fmt(&self.inner.code, f)
        } else {
            write!(f, "{} at line {} column {}", self.inner.code, self.inner.line, self.inner.column)
        }
    }
}

impl fmt::Debug for Error {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "Error({:?}, ", self.inner.code.to_string())?;
        if !self.inner.path.is_empty() {
            write!(f, "path: {:?}, ", self.inner.path.to_string())?;
        }
        write!(f, "line: {}, column: {})", self.inner.line, self.inner.column)
    }
}

impl std::error::Error for Error {
    fn source(&self) -> Option<&(dyn std::error::Error + 'static)> {
        match &self.inner.code {
            ErrorCode::Io(e) => Some(e),
            _ => None,
        }
    }
}

impl From<Error> for io::Error {
    fn from(e: Error) -> io::Error {
        if let ErrorCode::Io(_) = e.inner.code {
            match e.inner.code {
                ErrorCode::Io(io) => io,
                _ => unreachable!(),
            }
        } else {
            let kind = match e.inner.category {
                Category::Eof => io::ErrorKind::UnexpectedEof,
                _ => io::ErrorKind::InvalidData,
            };
            io::Error::new(kind, e)
        }
    }
}
