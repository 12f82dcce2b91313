//! Field names of the standard types that are read as structs (`Duration`,
//! `SystemTime`, the ranges): a map key is matched against the names and
//! becomes the field's index, without building a string.

use core::fmt;

use super::{DeserializeSeed, Deserializer, Error, Unexpected, Visitor};

/// Reads a map key as the index of one of `0`'s names; other keys are
/// unknown fields.
pub(super) struct FieldIndex(pub &'static [&'static str]);

impl<'de> DeserializeSeed<'de> for FieldIndex {
    type Value = usize;
    fn deserialize<D: Deserializer<'de>>(self, d: D) -> Result<usize, D::Error> {
        d.deserialize_string(self)
    }
}

impl Visitor<'_> for FieldIndex {
    type Value = usize;
    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("a string")
    }
    fn visit_str<E: Error>(self, v: &str) -> Result<usize, E> {
        match self.0.iter().position(|name| *name == v) {
            Some(index) => Ok(index),
            None => Err(E::unknown_field(v, self.0)),
        }
    }
    fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<usize, E> {
        match core::str::from_utf8(v) {
            Ok(text) => self.visit_str(text),
            Err(_) => Err(E::invalid_value(Unexpected::Bytes(v), &self)),
        }
    }
}
