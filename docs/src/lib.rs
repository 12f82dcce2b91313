//! The tarvo guide, one module per page, so that `cargo test -p tarvo_docs`
//! compiles and runs every Rust block of every page.
//!
//! A new page is one more line below.
#![doc = include_str!("../README.md")]

#[doc = include_str!("../getting-started.md")]
pub mod getting_started {}
#[doc = include_str!("../attributes-container.md")]
pub mod attributes_container {}
#[doc = include_str!("../attributes-variant.md")]
pub mod attributes_variant {}
#[doc = include_str!("../attributes-field.md")]
pub mod attributes_field {}
#[doc = include_str!("../enum-representations.md")]
pub mod enum_representations {}
#[doc = include_str!("../data-model.md")]
pub mod data_model {}
