//! The crate's one error type.

use std::fmt;

/// What went wrong, and for input errors the offset of the byte where it
/// was found.
#[derive(Debug, Clone, PartialEq, Eq)]
pub struct Error {
    message: Box<str>,
    offset: Option<usize>,
}

impl Error {
    pub(crate) fn at(message: impl fmt::Display, offset: usize) -> Self {
        Error {
            message: message.to_string().into_boxed_str(),
            offset: Some(offset),
        }
    }

    /// The offset of the byte where reading failed, when it is known.
    pub fn offset(&self) -> Option<usize> {
        self.offset
    }

    /// The message without the offset.
    pub fn message(&self) -> &str {
        &self.message
    }

    /// Gives an error without an offset the one where it surfaced.
    pub(crate) fn or_at(mut self, offset: usize) -> Self {
        self.offset.get_or_insert(offset);
        self
    }
}

impl fmt::Display for Error {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        match self.offset {
            Some(offset) => write!(f, "{} at byte {}", self.message, offset),
            None => f.write_str(&self.message),
        }
    }
}

impl tarvo::de::StdError for Error {}

impl tarvo::de::Error for Error {
    fn custom<T: fmt::Display>(msg: T) -> Self {
        Error {
            message: msg.to_string().into_boxed_str(),
            offset: None,
        }
    }
}

impl tarvo::ser::Error for Error {
    fn custom<T: fmt::Display>(msg: T) -> Self {
        Error {
            message: msg.to_string().into_boxed_str(),
            offset: None,
        }
    }
}
