//! The data model of tarvo, without the derive. Depend on `tarvo`, which
//! re-exports all of it and, with its `derive` feature, the derive macros.
//!
//! A crate of its own so that a build compiles it beside the derive's core,
//! which is still compiling then: a crate that re-exports a proc macro can
//! only be compiled once the macro is built.

#![no_std]
#![deny(missing_docs)]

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

// Run without `alloc` by `tests/no_std`.
#[cfg(all(test, not(feature = "alloc")))]
mod without_alloc_tests;
