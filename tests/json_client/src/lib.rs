//! Code written the way client crates of a JSON library write it, against
//! `tarvo_json`: protocol types of a JSON-RPC language server (`rpc`) and
//! the metadata and message streams of a build tool (`tooling`). Nothing
//! here is adapted to the library; it has to compile under
//! `deny(warnings)` and behave as its authors expect.

#![deny(warnings)]

pub mod rpc;
pub mod tooling;
