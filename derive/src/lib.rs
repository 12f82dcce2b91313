//! Derive macros `Serialize` and `Deserialize`.
