//! Adjacently tagged enums: the key classifiers of the tag and content
//! entries, and the reading of the tag's value.

use core::fmt;
use core::marker::PhantomData;

use crate::de::value::{BorrowedStrDeserializer, BytesDeserializer, StrDeserializer, U64Deserializer};
use crate::de::{Deserialize, DeserializeSeed, Deserializer, EnumAccess, Error, Unexpected, VariantAccess, Visitor};

/// A map key of an adjacently tagged enum under `deny_unknown_fields`.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum TagOrContentField {
    Tag,
    Content,
}

/// Classifies a key as the tag or the content; any other key is an error.
pub struct TagOrContentFieldVisitor {
    pub tag: &'static str,
    pub content: &'static str,
}

impl<'de> DeserializeSeed<'de> for TagOrContentFieldVisitor {
    type Value = TagOrContentField;
    fn deserialize<D: Deserializer<'de>>(self, d: D) -> Result<TagOrContentField, D::Error> {
        d.deserialize_identifier(self)
    }
}

impl TagOrContentFieldVisitor {
    fn unknown<E: Error>(&self, key: &str) -> E {
        let (shown, more) = crate::de::excerpt(key);
        E::custom(format_args!(
            "unknown field `{}`{}, expected one of `{}`, `{}`",
            shown, more, self.tag, self.content
        ))
    }
}

impl<'de> Visitor<'de> for TagOrContentFieldVisitor {
    type Value = TagOrContentField;

    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "{:?} or {:?}", self.tag, self.content)
    }
    fn visit_u64<E: Error>(self, v: u64) -> Result<TagOrContentField, E> {
        match v {
            0 => Ok(TagOrContentField::Tag),
            1 => Ok(TagOrContentField::Content),
            _ => Err(E::invalid_value(Unexpected::Unsigned(v), &self)),
        }
    }
    fn visit_str<E: Error>(self, v: &str) -> Result<TagOrContentField, E> {
        if v == self.tag {
            Ok(TagOrContentField::Tag)
        } else if v == self.content {
            Ok(TagOrContentField::Content)
        } else {
            Err(self.unknown(v))
        }
    }
    fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<TagOrContentField, E> {
        if v == self.tag.as_bytes() {
            Ok(TagOrContentField::Tag)
        } else if v == self.content.as_bytes() {
            Ok(TagOrContentField::Content)
        } else {
            Err(self.unknown(&alloc::string::String::from_utf8_lossy(v)))
        }
    }
}

/// A map key of an adjacently tagged enum: the tag, the content, or any
/// other key (skipped by the generated code).
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum TagContentOtherField {
    Tag,
    Content,
    Other,
}

/// Classifies a key as the tag, the content or another key.
pub struct TagContentOtherFieldVisitor {
    pub tag: &'static str,
    pub content: &'static str,
}

impl<'de> DeserializeSeed<'de> for TagContentOtherFieldVisitor {
    type Value = TagContentOtherField;
    fn deserialize<D: Deserializer<'de>>(self, d: D) -> Result<TagContentOtherField, D::Error> {
        d.deserialize_identifier(self)
    }
}

impl<'de> Visitor<'de> for TagContentOtherFieldVisitor {
    type Value = TagContentOtherField;

    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(
            f,
            "{:?}, {:?}, or other ignored fields",
            self.tag, self.content
        )
    }
    fn visit_u64<E: Error>(self, v: u64) -> Result<TagContentOtherField, E> {
        Ok(match v {
            0 => TagContentOtherField::Tag,
            1 => TagContentOtherField::Content,
            _ => TagContentOtherField::Other,
        })
    }
    fn visit_str<E: Error>(self, v: &str) -> Result<TagContentOtherField, E> {
        self.visit_bytes(v.as_bytes())
    }
    fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<TagContentOtherField, E> {
        Ok(if v == self.tag.as_bytes() {
            TagContentOtherField::Tag
        } else if v == self.content.as_bytes() {
            TagContentOtherField::Content
        } else {
            TagContentOtherField::Other
        })
    }
}

/// Reads the tag value of an adjacently tagged enum, written as a unit
/// variant of the enum, into the variant identifier `F`. A plain name or
/// index is accepted as well.
pub struct AdjacentlyTaggedEnumVariantSeed<F> {
    pub enum_name: &'static str,
    pub variants: &'static [&'static str],
    pub fields_enum: PhantomData<F>,
}

impl<'de, F: Deserialize<'de>> DeserializeSeed<'de> for AdjacentlyTaggedEnumVariantSeed<F> {
    type Value = F;
    fn deserialize<D: Deserializer<'de>>(self, d: D) -> Result<F, D::Error> {
        d.deserialize_enum(
            self.enum_name,
            self.variants,
            AdjacentlyTaggedEnumVariantVisitor::<F> {
                enum_name: self.enum_name,
                fields_enum: PhantomData,
            },
        )
    }
}

struct AdjacentlyTaggedEnumVariantVisitor<F> {
    enum_name: &'static str,
    fields_enum: PhantomData<F>,
}

impl<'de, F: Deserialize<'de>> Visitor<'de> for AdjacentlyTaggedEnumVariantVisitor<F> {
    type Value = F;

    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "variant of enum {}", self.enum_name)
    }
    fn visit_enum<A: EnumAccess<'de>>(self, data: A) -> Result<F, A::Error> {
        let (variant, access) = data.variant()?;
        access.unit_variant()?;
        Ok(variant)
    }
    fn visit_u64<E: Error>(self, v: u64) -> Result<F, E> {
        F::deserialize(U64Deserializer::<E>::new(v))
    }
    fn visit_str<E: Error>(self, v: &str) -> Result<F, E> {
        F::deserialize(StrDeserializer::<E>::new(v))
    }
    fn visit_borrowed_str<E: Error>(self, v: &'de str) -> Result<F, E> {
        F::deserialize(BorrowedStrDeserializer::<E>::new(v))
    }
    fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<F, E> {
        F::deserialize(BytesDeserializer::<E>::new(v))
    }
}
