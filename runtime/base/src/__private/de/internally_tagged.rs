//! Internally tagged enums: the tag is an entry of the variant's own map.
//! The tag visitor takes the tag out and buffers the rest for the variant.

use alloc::string::String;
use alloc::vec::Vec;
use core::fmt;
use core::marker::PhantomData;

use super::content::{Content, ContentVisitor, View};
use super::depth::{Nest, StackLimit};
use super::replay::{BufferedOrStreamed, ContentRefDeserializer, NO_VIEW};
use super::untagged::unit_variant_visitor;
use crate::de::{
    Deserialize, DeserializeSeed, Deserializer, EnumAccess, Error, IgnoredAny, MapAccess,
    SeqAccess, Visitor,
};

/// Reads an internally tagged value: a map (or a sequence whose first
/// element is the tag). The tag's value is read as `T`, the variant
/// identifier; everything else is buffered as `Content` for the variant.
pub struct TaggedContentVisitor<T> {
    tag_name: &'static str,
    expecting: &'static str,
    value: PhantomData<T>,
}

impl<T> TaggedContentVisitor<T> {
    pub fn new(tag_name: &'static str, expecting: &'static str) -> Self {
        TaggedContentVisitor {
            tag_name,
            expecting,
            value: PhantomData,
        }
    }
}

impl<'de, T: Deserialize<'de>> Visitor<'de> for TaggedContentVisitor<T> {
    type Value = (T, Content<'de>);

    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str(self.expecting)
    }

    fn visit_seq<S: SeqAccess<'de>>(self, mut seq: S) -> Result<Self::Value, S::Error> {
        let tag = match seq.next_element()? {
            Some(tag) => tag,
            None => return Err(S::Error::missing_field(self.tag_name)),
        };
        let rest = ContentVisitor.visit_seq(seq)?;
        Ok((tag, rest))
    }

    fn visit_map<M: MapAccess<'de>>(self, mut map: M) -> Result<Self::Value, M::Error> {
        let mut tag = None;
        // Without a hint, room for a few entries: growing from nothing costs more.
        let mut entries = Vec::with_capacity(map.size_hint().unwrap_or(4).min(4096));
        while let Some(key) = map.next_key_seed(TagOrContentVisitor {
            name: self.tag_name,
        })? {
            match key {
                TagOrContent::Tag => {
                    if tag.is_some() {
                        return Err(M::Error::duplicate_field(self.tag_name));
                    }
                    tag = Some(map.next_value()?);
                }
                TagOrContent::Content(key) => {
                    let value = map.next_value()?;
                    entries.push((key, value));
                }
            }
        }
        match tag {
            Some(tag) => Ok((tag, Content::Map(entries))),
            None => Err(M::Error::missing_field(self.tag_name)),
        }
    }
}

impl<T> TaggedContentVisitor<T> {
    /// The tag of buffered content, read by reference, and a view of the
    /// content without it. The tag is read where it stands, as when the
    /// input streams, so that the same error comes first.
    fn split<'a, 'de, E>(
        &self,
        buffered: ContentRefDeserializer<'a, 'de, E>,
    ) -> Result<(T, ContentRefDeserializer<'a, 'de, E>), E>
    where
        T: Deserialize<'de>,
        E: Error,
    {
        match buffered.content().view() {
            View::Map(entries) => {
                let mut found = None;
                for (index, (key, value)) in entries.iter().enumerate() {
                    if key.as_str() != Some(self.tag_name) {
                        continue;
                    }
                    if found.is_some() {
                        return Err(E::duplicate_field(self.tag_name));
                    }
                    found = Some((T::deserialize(buffered.part(value))?, index));
                }
                match found {
                    Some((tag, index)) => Ok((tag, buffered.without(index))),
                    None => Err(E::missing_field(self.tag_name)),
                }
            }
            View::Seq(items) => match items.first() {
                Some(first) => Ok((T::deserialize(buffered.part(first))?, buffered.without(0))),
                None => Err(E::missing_field(self.tag_name)),
            },
            other => Err(E::invalid_type(other.unexpected(), &ExpectingText(self.expecting))),
        }
    }
}

struct ExpectingText(&'static str);

impl crate::de::Expected for ExpectingText {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str(self.0)
    }
}

/// Reads an internally tagged value and hands its tag and the rest of it
/// to `variant`. Buffered input (the enum nested in an untagged or tagged
/// one) is read by reference and not buffered again.
pub fn deserialize_internally_tagged<'de, D, T, F, V>(
    deserializer: D,
    visitor: TaggedContentVisitor<T>,
    variant: F,
) -> Result<V, D::Error>
where
    D: Deserializer<'de>,
    T: Deserialize<'de>,
    F: for<'a> FnOnce(T, ContentRefDeserializer<'a, 'de, D::Error>) -> Result<V, D::Error>,
{
    deserializer.__private_if_buffered(InternallyTagged { visitor, variant, value: PhantomData })
}

struct InternallyTagged<T, F, V> {
    visitor: TaggedContentVisitor<T>,
    variant: F,
    value: PhantomData<fn() -> V>,
}

impl<'de, E, T, F, V> BufferedOrStreamed<'de, E> for InternallyTagged<T, F, V>
where
    E: Error,
    T: Deserialize<'de>,
    F: for<'a> FnOnce(T, ContentRefDeserializer<'a, 'de, E>) -> Result<V, E>,
{
    type Value = V;

    fn buffered(self, content: ContentRefDeserializer<'_, 'de, E>) -> Result<V, E> {
        // A view leaves out one entry only: the content of a tagged variant
        // that is itself tagged is read as a stream, into a buffer of its own.
        let packed = matches!(content.content().view(), View::Numbers(_));
        if content.view() != NO_VIEW || packed {
            let limit = content.__private_stack_limit();
            let (tag, rest) = content.deserialize_any(self.visitor)?;
            content.note_tag();
            return Self::read_variant(self.variant, tag, rest, limit);
        }
        let (tag, rest) = self.visitor.split(content)?;
        content.note_tag();
        (self.variant)(tag, rest)
    }

    fn streamed<D: Deserializer<'de, Error = E>>(self, deserializer: D) -> Result<V, E> {
        let limit = Some(StackLimit::of(&deserializer));
        let (tag, content) = deserializer.deserialize_any(self.visitor)?;
        Self::read_variant(self.variant, tag, content, limit)
    }
}

impl<'de, T, F, V> InternallyTagged<T, F, V> {
    /// Reads the variant `tag` names from the rest of the value, buffered.
    fn read_variant<E>(variant: F, tag: T, rest: Content<'de>, limit: Option<StackLimit>) -> Result<V, E>
    where
        E: Error,
        F: for<'a> FnOnce(T, ContentRefDeserializer<'a, 'de, E>) -> Result<V, E>,
    {
        // No memo: only an untagged enum inside reads a node more than once,
        // and it keeps one for the part it reads.
        variant(tag, ContentRefDeserializer::at(&rest, Nest::within(limit), false, None))
    }
}

/// A map key of an internally tagged value: the tag, or any other key.
enum TagOrContent<'de> {
    Tag,
    Content(Content<'de>),
}

struct TagOrContentVisitor {
    name: &'static str,
}

impl<'de> DeserializeSeed<'de> for TagOrContentVisitor {
    type Value = TagOrContent<'de>;
    fn deserialize<D: Deserializer<'de>>(self, d: D) -> Result<TagOrContent<'de>, D::Error> {
        d.deserialize_any(self)
    }
}

macro_rules! forward_to_content {
    ($($method:ident($ty:ty),)*) => {$(
        fn $method<E: Error>(self, v: $ty) -> Result<TagOrContent<'de>, E> {
            ContentVisitor.$method(v).map(TagOrContent::Content)
        }
    )*};
}

/// Text and bytes keys: the tag when they spell its name, buffered content
/// otherwise.
macro_rules! tag_or_content {
    ($($method:ident($ty:ty) as $form:ident,)*) => {$(
        fn $method<E: Error>(self, v: $ty) -> Result<TagOrContent<'de>, E> {
            if v == tag_or_content!(@name self, $form) {
                Ok(TagOrContent::Tag)
            } else {
                ContentVisitor.$method(v).map(TagOrContent::Content)
            }
        }
    )*};
    (@name $self:ident, str) => { $self.name };
    (@name $self:ident, bytes) => { $self.name.as_bytes() };
}

impl<'de> Visitor<'de> for TagOrContentVisitor {
    type Value = TagOrContent<'de>;

    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "a type tag `{}` or any other value", self.name)
    }

    tag_or_content! {
        visit_str(&str) as str,
        visit_borrowed_str(&'de str) as str,
        visit_string(String) as str,
        visit_bytes(&[u8]) as bytes,
        visit_borrowed_bytes(&'de [u8]) as bytes,
        visit_byte_buf(Vec<u8>) as bytes,
    }

    forward_to_content! {
        visit_bool(bool),
        visit_i8(i8),
        visit_i16(i16),
        visit_i32(i32),
        visit_i64(i64),
        visit_i128(i128),
        visit_u8(u8),
        visit_u16(u16),
        visit_u32(u32),
        visit_u64(u64),
        visit_u128(u128),
        visit_f32(f32),
        visit_f64(f64),
        visit_char(char),
    }

    fn visit_unit<E: Error>(self) -> Result<TagOrContent<'de>, E> {
        Ok(TagOrContent::Content(Content::Unit))
    }
    fn visit_none<E: Error>(self) -> Result<TagOrContent<'de>, E> {
        Ok(TagOrContent::Content(Content::None))
    }
    fn visit_some<D: Deserializer<'de>>(self, d: D) -> Result<TagOrContent<'de>, D::Error> {
        ContentVisitor.visit_some(d).map(TagOrContent::Content)
    }
    fn visit_newtype_struct<D: Deserializer<'de>>(
        self,
        d: D,
    ) -> Result<TagOrContent<'de>, D::Error> {
        ContentVisitor
            .visit_newtype_struct(d)
            .map(TagOrContent::Content)
    }
    fn visit_seq<A: SeqAccess<'de>>(self, seq: A) -> Result<TagOrContent<'de>, A::Error> {
        ContentVisitor.visit_seq(seq).map(TagOrContent::Content)
    }
    fn visit_map<A: MapAccess<'de>>(self, map: A) -> Result<TagOrContent<'de>, A::Error> {
        ContentVisitor.visit_map(map).map(TagOrContent::Content)
    }
    fn visit_enum<A: EnumAccess<'de>>(self, data: A) -> Result<TagOrContent<'de>, A::Error> {
        ContentVisitor.visit_enum(data).map(TagOrContent::Content)
    }
}

unit_variant_visitor! {
    /// Accepts what an internally tagged unit variant leaves once the tag is
    /// taken out: an empty map or sequence, or unit. Any entry left over is an
    /// error.
    InternallyTaggedUnitVisitor
}

impl<'de> Visitor<'de> for InternallyTaggedUnitVisitor<'_> {
    type Value = ();

    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        self.describe(f)
    }
    fn visit_unit<E: Error>(self) -> Result<(), E> {
        Ok(())
    }
    fn visit_seq<S: SeqAccess<'de>>(self, mut seq: S) -> Result<(), S::Error> {
        let mut len = 0;
        while seq.next_element::<IgnoredAny>()?.is_some() {
            len += 1;
        }
        if len == 0 {
            Ok(())
        } else {
            Err(S::Error::invalid_length(len, &self))
        }
    }
    fn visit_map<M: MapAccess<'de>>(self, mut map: M) -> Result<(), M::Error> {
        let mut len = 0;
        while map.next_entry::<IgnoredAny, IgnoredAny>()?.is_some() {
            len += 1;
        }
        if len == 0 {
            Ok(())
        } else {
            Err(M::Error::invalid_length(len, &self))
        }
    }
}
