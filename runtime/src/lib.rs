//! The serialization data model that derived code drives.
//!
//! Types describe themselves through [`Serialize`] and rebuild themselves
//! through [`Deserialize`]; data formats implement [`Serializer`] and
//! [`Deserializer`]. The two meet only in the data model of `ser` and `de`,
//! so every type works with every format.
//!
//! With the `derive` feature, `#[derive(Serialize, Deserialize)]` writes both
//! impls; the guide in the repository's `docs/` directory describes the
//! attributes and the data model in full.
//!
//! - [`ser`]: [`Serialize`], [`Serializer`] and the serializer states;
//! - [`de`]: [`Deserialize`], [`Deserializer`], [`de::Visitor`] and the
//!   accesses, the default error messages of [`de::Error`], and
//!   [`de::value`], deserializers over one plain value.
//!
//! The crate is `no_std`: feature `alloc` adds the allocating types and the
//! buffer of tagged enums and flattened fields, feature `std` (the default,
//! which includes `alloc`) the types of the standard library proper.

#![no_std]
#![deny(missing_docs)]

#[doc(inline)]
pub use tarvo_base::*;

#[cfg(feature = "derive")]
pub use tarvo_derive::{Deserialize, Serialize};
