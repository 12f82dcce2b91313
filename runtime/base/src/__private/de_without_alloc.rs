//! The helpers of derived code for reading plain structs and enums, when
//! the crate is built without an allocator: the buffer of tagged enums and
//! flattened fields (and with it those representations) needs one, these
//! do not. They are the same files the full module uses.

#[path = "de/identifier.rs"]
mod identifier;
#[path = "de/missing.rs"]
mod missing;

pub use identifier::{Borrowed, IdentifierDeserializer};
pub use missing::missing_field;
