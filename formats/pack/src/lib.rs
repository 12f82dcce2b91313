//! A compact binary format for the tarvo data model, written only against
//! the runtime's public traits.
//!
//! Every value starts with a one-byte marker saying what it is, so the input
//! describes itself (internally tagged, untagged and flattened types read
//! it). Integers are variable-length (LEB128; signed ones zigzag-encoded),
//! text and bytes carry their length, sequences and maps their element
//! count. See `README.md` for the layout.
//!
//! ```
//! let bytes = tarvo_pack::to_vec(&(1u8, "hi")).unwrap();
//! assert_eq!(bytes, b"[\x02\x00\x00\x00u\x01s\x02hi");
//! let back: (u8, String) = tarvo_pack::from_slice(&bytes).unwrap();
//! assert_eq!(back, (1, "hi".to_owned()));
//! ```

// The data model, by the name users know it by: `tarvo` re-exports all of
// `tarvo_base`, so the types are the same, and depending on the base alone
// lets this crate compile beside the derive's C++ core.
extern crate tarvo_base as tarvo;

mod de;
mod error;
mod marker;
mod ser;
mod varint;

pub use crate::de::{from_slice, Deserializer};
pub use crate::error::Error;
pub use crate::ser::{to_vec, Serializer};
