//! JSON for the tarvo data model.
//!
//! - [`to_string`], [`to_string_pretty`], [`to_vec`], [`to_vec_pretty`],
//!   [`to_writer`], [`to_writer_pretty`] write any `Serialize` value;
//!   [`ser::Serializer`] with a [`ser::Formatter`] chooses the layout;
//! - [`from_str`], [`from_slice`], [`from_reader`] read any `Deserialize`
//!   value; strings without escapes are lent from `&str` and `&[u8]` input;
//!   [`Error::path`] names the value that failed (`items[1].id`), and
//!   [`from_str_with_ignored`] / [`from_slice_with_ignored`] also list the
//!   keys that no field took;
//!   [`Deserializer`] reads from [`de::StrRead`], [`de::SliceRead`] or
//!   [`de::IoRead`], and [`StreamDeserializer`] reads many values from one
//!   input;
//! - [`Value`] holds any JSON document, with [`to_value`], [`from_value`],
//!   the [`json!`] macro and [`Map`] for objects; [`value::RawValue`] keeps a
//!   sub-document as text.

#![deny(missing_docs)]

// The data model, by the name users know it by: `tarvo` re-exports all of
// `tarvo_base`, so the types are the same, and depending on the base alone
// lets this crate compile beside the derive's C++ core.
extern crate tarvo_base as tarvo;

pub mod de;
mod error;
mod float;
mod ignored;
mod macros;
mod number;
mod pow5;
pub mod map;
pub mod path;
pub mod read;
pub mod ser;
mod simd;
mod stack;
mod utf8;
pub mod value;
mod write;

#[doc(hidden)]
pub use crate::macros::__private;

pub use crate::de::{from_reader, from_slice, from_str, Deserializer, StreamDeserializer};
pub use crate::error::{Category, Error, Position, Result};
pub use crate::ignored::{from_slice_with_ignored, from_str_with_ignored};
pub use crate::map::Map;
pub use crate::ser::{
    to_string, to_string_pretty, to_vec, to_vec_pretty, to_writer, to_writer_pretty, Compound, Serializer,
};
pub use crate::value::{from_value, to_value, Number, Value};
pub use crate::write::{CompactFormatter, Formatter, PrettyFormatter};
