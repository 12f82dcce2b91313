//! Token-level test format.
