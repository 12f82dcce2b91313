//! TOML for the tarvo data model.
//!
//! - [`from_str`], [`from_slice`] and [`Deserializer`] read a TOML 1.0
//!   document into any `Deserialize` type; strings without escapes are lent
//!   from the input;
//! - [`to_string`] and [`to_string_pretty`] write any `Serialize` value whose
//!   top level is a table (a struct or a map);
//! - [`Value`] and [`Table`] hold documents of any shape, [`Datetime`] (with
//!   [`Date`], [`Time`] and [`Offset`]) the four date-time kinds.

// The data model, by the name users know it by: `tarvo` re-exports all of
// `tarvo_base`, so the types are the same, and depending on the base alone
// lets this crate compile beside the derive's C++ core.
extern crate tarvo_base as tarvo;

mod datetime;
pub mod de;
mod direct;
mod error;
mod index;
mod parse;
pub mod ser;
mod tree;
pub mod value;
mod walk;
mod write;

pub use crate::datetime::{Date, Datetime, DatetimeParseError, Offset, Time};
pub use crate::de::{from_slice, from_str, Deserializer};
pub use crate::error::{Error, Result};
pub use crate::ser::{to_string, to_string_pretty, to_value};
pub use crate::value::{from_value, Table, Value};

/// How deep arrays and tables may nest, in a document read or a value
/// written. Readers recurse once per level; real configuration stays far
/// below this.
pub const DEPTH_LIMIT: usize = 128;
