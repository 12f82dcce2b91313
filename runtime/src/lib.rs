//! The serialization data model that derived code drives.
//!
//! Types describe themselves through [`Serialize`] and rebuild themselves
//! through [`Deserialize`]; data formats implement [`Serializer`] and
//! [`Deserializer`]. The two meet only in the data model of `ser` and `de`,
//! so every type works with every format.

extern crate alloc;

pub mod de;
pub mod ser;

#[doc(hidden)]
pub mod __private;

#[doc(inline)]
pub use crate::de::{Deserialize, Deserializer};
#[doc(inline)]
pub use crate::ser::{Serialize, Serializer};

#[cfg(feature = "derive")]
pub use tarvo_derive::{Deserialize, Serialize};
