//! Helpers of derived code for tags that are not variant names given as
//! strings: number and bool tags, and internally tagged enums with a
//! variant that is read when the tag is absent.

extern crate alloc;

use alloc::vec::Vec;
use core::fmt::{self, Display, Write};

use super::de::Content;
use crate::de::{Deserialize, Error, MapAccess, SeqAccess, Visitor};

/// The error of a number or bool tag that no variant has: "unknown variant
/// `3`, expected one of ...".
pub fn unknown_tag<E: Error, T: Display>(value: T, expected: &'static [&'static str]) -> E {
    let mut text = ShortText::default();
    if write!(text, "{}", value).is_err() {
        return E::custom(format_args!("unknown variant `{}`, expected one of {:?}", value, expected));
    }
    E::unknown_variant(text.as_str(), expected)
}

/// Room for the text of any `i64`, `u64` or `bool`, without allocating.
#[derive(Default)]
struct ShortText {
    bytes: [u8; 24],
    len: usize,
}

impl ShortText {
    fn as_str(&self) -> &str {
        // Only whole `str`s are ever written in.
        core::str::from_utf8(&self.bytes[..self.len]).unwrap_or("")
    }
}

impl Write for ShortText {
    fn write_str(&mut self, s: &str) -> fmt::Result {
        let end = self.len.checked_add(s.len()).ok_or(fmt::Error)?;
        if end > self.bytes.len() {
            return Err(fmt::Error);
        }
        self.bytes[self.len..end].copy_from_slice(s.as_bytes());
        self.len = end;
        Ok(())
    }
}

/// Reads an internally tagged value whose tag may be anywhere in the map or
/// missing: a missing tag gives `absent`, the enum's default variant. The
/// other entries are buffered for the variant.
pub struct TaggedContentOrDefaultVisitor<T> {
    tag_name: &'static str,
    expecting: &'static str,
    absent: T,
}

impl<T> TaggedContentOrDefaultVisitor<T> {
    pub fn new(tag_name: &'static str, expecting: &'static str, absent: T) -> Self {
        TaggedContentOrDefaultVisitor {
            tag_name,
            expecting,
            absent,
        }
    }
}

impl<'de, T: Deserialize<'de>> Visitor<'de> for TaggedContentOrDefaultVisitor<T> {
    type Value = (T, Content<'de>);

    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str(self.expecting)
    }

    fn visit_seq<S: SeqAccess<'de>>(self, mut seq: S) -> Result<Self::Value, S::Error> {
        // A sequence holds the tag first, so only an empty one lacks it.
        let tag = match seq.next_element()? {
            Some(tag) => tag,
            None => return Ok((self.absent, Content::Seq(Vec::new()))),
        };
        let mut rest = Vec::with_capacity(seq.size_hint().unwrap_or(0).min(4096));
        while let Some(value) = seq.next_element()? {
            rest.push(value);
        }
        Ok((tag, Content::Seq(rest)))
    }

    fn visit_map<M: MapAccess<'de>>(self, mut map: M) -> Result<Self::Value, M::Error> {
        let mut tag = None;
        let mut entries = Vec::with_capacity(map.size_hint().unwrap_or(0).min(4096));
        while let Some(key) = map.next_key::<Content<'de>>()? {
            if key.as_str() == Some(self.tag_name) {
                if tag.is_some() {
                    return Err(M::Error::duplicate_field(self.tag_name));
                }
                tag = Some(map.next_value()?);
            } else {
                let value = map.next_value()?;
                entries.push((key, value));
            }
        }
        Ok((tag.unwrap_or(self.absent), Content::Map(entries)))
    }
}
