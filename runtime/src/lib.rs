//! The serialization data model that derived code drives.
//!
//! Types describe themselves through [`Serialize`] and rebuild themselves
//! through [`Deserialize`]; data formats implement [`Serializer`] and
//! [`Deserializer`]. The two meet only in the data model of `ser` and `de`,
//! so every type works with every format.
//!
//! The crate is `no_std`: feature `alloc` adds the allocating types and the
//! buffer of tagged enums and flattened fields, feature `std` (the default,
//! which includes `alloc`) the types of the standard library proper.

#![no_std]

#[cfg(feature = "alloc")]
extern crate alloc;

#[cfg(feature = "std")]
extern crate std;

mod macros;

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

// Run without `alloc` by `tests/no_std`.
#[cfg(all(test, not(feature = "alloc")))]
mod without_alloc_tests;
