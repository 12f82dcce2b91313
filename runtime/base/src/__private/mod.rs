//! Items that derived code names. Not part of the public interface: the
//! derives reach standard items through here so that generated code never
//! depends on the user's imports or prelude, nor on whether the user's
//! crate has `std`.

// The buffer that tagged and untagged enums and flattened fields read
// through needs an allocator; without one, derived plain structs and enums
// still find what they name here.
#[cfg(feature = "alloc")]
pub mod de;
#[cfg(not(feature = "alloc"))]
#[path = "de_without_alloc.rs"]
pub mod de;
// Support of the number tags and the default variant of tagged enums.
#[cfg(feature = "alloc")]
pub mod attr;
pub mod ser;

pub use core::clone::Clone;
pub use core::convert::{From, Into, TryFrom};
pub use core::default::Default;
pub use core::fmt::{self, Formatter};
pub use core::marker::PhantomData;
pub use core::option::Option::{self, None, Some};
pub use core::ptr;
pub use core::result::Result::{self, Err, Ok};

#[cfg(feature = "alloc")]
pub use alloc::borrow::Cow;
#[cfg(feature = "alloc")]
pub use alloc::boxed::Box;
#[cfg(feature = "alloc")]
pub use alloc::string::{String, ToString};
#[cfg(feature = "alloc")]
pub use alloc::vec::Vec;

/// Text of a byte string with invalid UTF-8 replaced, for error messages
/// about unknown names given as bytes.
#[cfg(feature = "alloc")]
pub fn from_utf8_lossy(bytes: &[u8]) -> Cow<'_, str> {
    String::from_utf8_lossy(bytes)
}

/// Text of a byte string for error messages about unknown names given as
/// bytes: without an allocator nothing can be replaced, so the message
/// quotes the part before the first invalid byte.
#[cfg(not(feature = "alloc"))]
pub fn from_utf8_lossy(bytes: &[u8]) -> &str {
    match core::str::from_utf8(bytes) {
        Ok(text) => text,
        Err(e) => core::str::from_utf8(&bytes[..e.valid_up_to()]).unwrap_or_default(),
    }
}
