//! The serialization data model that derived code drives.

#[cfg(feature = "derive")]
pub use tarvo_derive::{Deserialize, Serialize};
