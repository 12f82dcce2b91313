//! Items that derived code names. Not part of the public interface: the
//! derives reach standard items through here so that generated code never
//! depends on the user's imports or prelude.

pub mod attr;
pub mod de;
pub mod ser;

pub use std::borrow::Cow;
pub use std::boxed::Box;
pub use std::clone::Clone;
pub use std::convert::{From, Into, TryFrom};
pub use std::default::Default;
pub use std::fmt::{self, Formatter};
pub use std::marker::PhantomData;
pub use std::option::Option::{self, None, Some};
pub use std::ptr;
pub use std::result::Result::{self, Err, Ok};
pub use std::string::{String, ToString};
pub use std::vec::Vec;

/// Text of a byte string with invalid UTF-8 replaced, for error messages
/// about unknown names given as bytes.
pub fn from_utf8_lossy(bytes: &[u8]) -> Cow<'_, str> {
    String::from_utf8_lossy(bytes)
}
