//! Deserializing helpers of derived code: the buffered value `Content` and
//! its deserializers (internally tagged, untagged and adjacently tagged
//! enums read the input into a buffer first, flattened fields read from
//! the buffered leftovers of a map), the key classifiers of tagged enums,
//! and the small functions for absent and borrowed fields.

use alloc::borrow::{Cow, ToOwned};
use alloc::boxed::Box;
use alloc::string::String;
use alloc::vec::Vec;
use core::fmt;
use core::marker::PhantomData;

use crate::de::value::{
    BorrowedBytesDeserializer, BorrowedStrDeserializer, BytesDeserializer, StrDeserializer,
    U64Deserializer,
};
use crate::de::{
    Deserialize, DeserializeSeed, Deserializer, EnumAccess, Error, IgnoredAny, MapAccess,
    SeqAccess, Unexpected, VariantAccess, Visitor,
};

// ---------------------------------------------------------------------------
// Content: one buffered value of any kind.

/// A value read from any input and kept for a later deserialization.
/// Borrowed text and bytes (`Str`, `Bytes`) stay apart from owned ones
/// (`String`, `ByteBuf`), so replaying keeps what could be borrowed.
/// Struct and enum names are not kept: a struct is buffered as a map.
#[derive(Clone, Debug, PartialEq)]
pub enum Content<'de> {
    Bool(bool),
    U8(u8),
    U16(u16),
    U32(u32),
    U64(u64),
    U128(u128),
    I8(i8),
    I16(i16),
    I32(i32),
    I64(i64),
    I128(i128),
    F32(f32),
    F64(f64),
    Char(char),
    String(String),
    Str(&'de str),
    ByteBuf(Vec<u8>),
    Bytes(&'de [u8]),
    None,
    Some(Box<Content<'de>>),
    Unit,
    Newtype(Box<Content<'de>>),
    Seq(Vec<Content<'de>>),
    Map(Vec<(Content<'de>, Content<'de>)>),
}

impl<'de> Content<'de> {
    /// The text of a string (or of UTF-8 bytes), used to match map keys
    /// against field names.
    pub fn as_str(&self) -> Option<&str> {
        match *self {
            Content::Str(s) => Some(s),
            Content::String(ref s) => Some(s),
            Content::Bytes(b) => core::str::from_utf8(b).ok(),
            Content::ByteBuf(ref b) => core::str::from_utf8(b).ok(),
            _ => None,
        }
    }

    fn unexpected(&self) -> Unexpected<'_> {
        match *self {
            Content::Bool(b) => Unexpected::Bool(b),
            Content::U8(n) => Unexpected::Unsigned(n.into()),
            Content::U16(n) => Unexpected::Unsigned(n.into()),
            Content::U32(n) => Unexpected::Unsigned(n.into()),
            Content::U64(n) => Unexpected::Unsigned(n),
            Content::U128(_) | Content::I128(_) => Unexpected::Other("128-bit integer"),
            Content::I8(n) => Unexpected::Signed(i64::from(n)),
            Content::I16(n) => Unexpected::Signed(i64::from(n)),
            Content::I32(n) => Unexpected::Signed(i64::from(n)),
            Content::I64(n) => Unexpected::Signed(n),
            Content::F32(f) => Unexpected::Float(f64::from(f)),
            Content::F64(f) => Unexpected::Float(f),
            Content::Char(c) => Unexpected::Char(c),
            Content::String(ref s) => Unexpected::Str(s),
            Content::Str(s) => Unexpected::Str(s),
            Content::ByteBuf(ref b) => Unexpected::Bytes(b),
            Content::Bytes(b) => Unexpected::Bytes(b),
            Content::None | Content::Some(_) => Unexpected::Option,
            Content::Unit => Unexpected::Unit,
            Content::Newtype(_) => Unexpected::NewtypeStruct,
            Content::Seq(_) => Unexpected::Seq,
            Content::Map(_) => Unexpected::Map,
        }
    }
}

impl<'de> Deserialize<'de> for Content<'de> {
    fn deserialize<D: Deserializer<'de>>(deserializer: D) -> Result<Self, D::Error> {
        deserializer.deserialize_any(ContentVisitor)
    }
}

/// Records whatever it is given as `Content`.
struct ContentVisitor;

impl<'de> Visitor<'de> for ContentVisitor {
    type Value = Content<'de>;

    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("any value")
    }
    fn visit_bool<E: Error>(self, v: bool) -> Result<Content<'de>, E> {
        Ok(Content::Bool(v))
    }
    fn visit_i8<E: Error>(self, v: i8) -> Result<Content<'de>, E> {
        Ok(Content::I8(v))
    }
    fn visit_i16<E: Error>(self, v: i16) -> Result<Content<'de>, E> {
        Ok(Content::I16(v))
    }
    fn visit_i32<E: Error>(self, v: i32) -> Result<Content<'de>, E> {
        Ok(Content::I32(v))
    }
    fn visit_i64<E: Error>(self, v: i64) -> Result<Content<'de>, E> {
        Ok(Content::I64(v))
    }
    fn visit_i128<E: Error>(self, v: i128) -> Result<Content<'de>, E> {
        Ok(Content::I128(v))
    }
    fn visit_u8<E: Error>(self, v: u8) -> Result<Content<'de>, E> {
        Ok(Content::U8(v))
    }
    fn visit_u16<E: Error>(self, v: u16) -> Result<Content<'de>, E> {
        Ok(Content::U16(v))
    }
    fn visit_u32<E: Error>(self, v: u32) -> Result<Content<'de>, E> {
        Ok(Content::U32(v))
    }
    fn visit_u64<E: Error>(self, v: u64) -> Result<Content<'de>, E> {
        Ok(Content::U64(v))
    }
    fn visit_u128<E: Error>(self, v: u128) -> Result<Content<'de>, E> {
        Ok(Content::U128(v))
    }
    fn visit_f32<E: Error>(self, v: f32) -> Result<Content<'de>, E> {
        Ok(Content::F32(v))
    }
    fn visit_f64<E: Error>(self, v: f64) -> Result<Content<'de>, E> {
        Ok(Content::F64(v))
    }
    fn visit_char<E: Error>(self, v: char) -> Result<Content<'de>, E> {
        Ok(Content::Char(v))
    }
    fn visit_str<E: Error>(self, v: &str) -> Result<Content<'de>, E> {
        Ok(Content::String(v.to_owned()))
    }
    fn visit_borrowed_str<E: Error>(self, v: &'de str) -> Result<Content<'de>, E> {
        Ok(Content::Str(v))
    }
    fn visit_string<E: Error>(self, v: String) -> Result<Content<'de>, E> {
        Ok(Content::String(v))
    }
    fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<Content<'de>, E> {
        Ok(Content::ByteBuf(v.to_vec()))
    }
    fn visit_borrowed_bytes<E: Error>(self, v: &'de [u8]) -> Result<Content<'de>, E> {
        Ok(Content::Bytes(v))
    }
    fn visit_byte_buf<E: Error>(self, v: Vec<u8>) -> Result<Content<'de>, E> {
        Ok(Content::ByteBuf(v))
    }
    fn visit_none<E: Error>(self) -> Result<Content<'de>, E> {
        Ok(Content::None)
    }
    fn visit_some<D: Deserializer<'de>>(self, d: D) -> Result<Content<'de>, D::Error> {
        Content::deserialize(d).map(|v| Content::Some(Box::new(v)))
    }
    fn visit_unit<E: Error>(self) -> Result<Content<'de>, E> {
        Ok(Content::Unit)
    }
    fn visit_newtype_struct<D: Deserializer<'de>>(self, d: D) -> Result<Content<'de>, D::Error> {
        Content::deserialize(d).map(|v| Content::Newtype(Box::new(v)))
    }
    fn visit_seq<A: SeqAccess<'de>>(self, mut seq: A) -> Result<Content<'de>, A::Error> {
        let mut items = Vec::with_capacity(seq.size_hint().unwrap_or(0).min(4096));
        while let Some(item) = seq.next_element()? {
            items.push(item);
        }
        Ok(Content::Seq(items))
    }
    fn visit_map<A: MapAccess<'de>>(self, mut map: A) -> Result<Content<'de>, A::Error> {
        let mut entries = Vec::with_capacity(map.size_hint().unwrap_or(0).min(4096));
        while let Some(entry) = map.next_entry()? {
            entries.push(entry);
        }
        Ok(Content::Map(entries))
    }
    fn visit_enum<A: EnumAccess<'de>>(self, _data: A) -> Result<Content<'de>, A::Error> {
        Err(A::Error::custom(
            "untagged and internally tagged enums do not support enum input",
        ))
    }
}

// ---------------------------------------------------------------------------
// Replaying content, by value.

/// Replays an owned `Content` into any visitor.
pub struct ContentDeserializer<'de, E> {
    content: Content<'de>,
    err: PhantomData<E>,
}

impl<'de, E> ContentDeserializer<'de, E> {
    pub fn new(content: Content<'de>) -> Self {
        ContentDeserializer {
            content,
            err: PhantomData,
        }
    }
}

impl<'de, E: Error> Deserializer<'de> for ContentDeserializer<'de, E> {
    type Error = E;

    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        match self.content {
            Content::Bool(v) => visitor.visit_bool(v),
            Content::U8(v) => visitor.visit_u8(v),
            Content::U16(v) => visitor.visit_u16(v),
            Content::U32(v) => visitor.visit_u32(v),
            Content::U64(v) => visitor.visit_u64(v),
            Content::U128(v) => visitor.visit_u128(v),
            Content::I8(v) => visitor.visit_i8(v),
            Content::I16(v) => visitor.visit_i16(v),
            Content::I32(v) => visitor.visit_i32(v),
            Content::I64(v) => visitor.visit_i64(v),
            Content::I128(v) => visitor.visit_i128(v),
            Content::F32(v) => visitor.visit_f32(v),
            Content::F64(v) => visitor.visit_f64(v),
            Content::Char(v) => visitor.visit_char(v),
            Content::String(v) => visitor.visit_string(v),
            Content::Str(v) => visitor.visit_borrowed_str(v),
            Content::ByteBuf(v) => visitor.visit_byte_buf(v),
            Content::Bytes(v) => visitor.visit_borrowed_bytes(v),
            Content::None => visitor.visit_none(),
            Content::Some(v) => visitor.visit_some(ContentDeserializer::new(*v)),
            Content::Unit => visitor.visit_unit(),
            Content::Newtype(v) => visitor.visit_newtype_struct(ContentDeserializer::new(*v)),
            Content::Seq(v) => visit_content_seq(v.into_iter(), visitor),
            Content::Map(v) => visit_content_map(v.into_iter(), visitor),
        }
    }

    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        match self.content {
            Content::None | Content::Unit => visitor.visit_none(),
            Content::Some(v) => visitor.visit_some(ContentDeserializer::new(*v)),
            _ => visitor.visit_some(self),
        }
    }

    /// Unit is also what an internally tagged newtype variant holding unit
    /// leaves once its tag is taken: an empty map.
    fn deserialize_unit<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        match self.content {
            Content::Map(ref v) if v.is_empty() => visitor.visit_unit(),
            _ => self.deserialize_any(visitor),
        }
    }

    fn deserialize_unit_struct<V: Visitor<'de>>(
        self,
        _name: &'static str,
        visitor: V,
    ) -> Result<V::Value, E> {
        match self.content {
            Content::Map(ref v) if v.is_empty() => visitor.visit_unit(),
            Content::Seq(ref v) if v.is_empty() => visitor.visit_unit(),
            _ => self.deserialize_any(visitor),
        }
    }

    fn deserialize_newtype_struct<V: Visitor<'de>>(
        self,
        _name: &'static str,
        visitor: V,
    ) -> Result<V::Value, E> {
        match self.content {
            Content::Newtype(v) => visitor.visit_newtype_struct(ContentDeserializer::new(*v)),
            _ => visitor.visit_newtype_struct(self),
        }
    }

    /// An enum is a variant name (a unit variant) or a map of one entry
    /// from the variant name to its content.
    fn deserialize_enum<V: Visitor<'de>>(
        self,
        _name: &'static str,
        _variants: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, E> {
        let (variant, value) = match self.content {
            Content::Map(entries) => {
                let mut iter = entries.into_iter();
                match (iter.next(), iter.next()) {
                    (Some((variant, value)), None) => (variant, Some(value)),
                    _ => {
                        return Err(E::invalid_value(Unexpected::Map, &"map with a single key"));
                    }
                }
            }
            s @ (Content::String(_) | Content::Str(_)) => (s, None),
            other => return Err(E::invalid_type(other.unexpected(), &"string or map")),
        };
        visitor.visit_enum(EnumDeserializer {
            variant,
            value,
            err: PhantomData,
        })
    }

    fn deserialize_ignored_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        drop(self);
        visitor.visit_unit()
    }

    crate::forward_to_deserialize_any! {
        bool i8 i16 i32 i64 i128 u8 u16 u32 u64 u128 f32 f64 char str string
        bytes byte_buf seq tuple tuple_struct map struct identifier
    }
}

/// A buffered value, owned (`Content`) or borrowed (`&Content`), turned
/// into the deserializer that replays it.
trait Replay<'de, E> {
    type Deserializer: Deserializer<'de, Error = E>;
    fn replay(self) -> Self::Deserializer;
}

impl<'de, E: Error> Replay<'de, E> for Content<'de> {
    type Deserializer = ContentDeserializer<'de, E>;
    fn replay(self) -> ContentDeserializer<'de, E> {
        ContentDeserializer::new(self)
    }
}

impl<'a, 'de, E: Error> Replay<'de, E> for &'a Content<'de> {
    type Deserializer = ContentRefDeserializer<'a, 'de, E>;
    fn replay(self) -> ContentRefDeserializer<'a, 'de, E> {
        ContentRefDeserializer::new(self)
    }
}

/// A buffered map entry, owned or borrowed, as its key and value.
trait Entry {
    type Part;
    fn split(self) -> (Self::Part, Self::Part);
}

impl<'de> Entry for (Content<'de>, Content<'de>) {
    type Part = Content<'de>;
    fn split(self) -> (Content<'de>, Content<'de>) {
        self
    }
}

impl<'a, 'de> Entry for &'a (Content<'de>, Content<'de>) {
    type Part = &'a Content<'de>;
    fn split(self) -> (&'a Content<'de>, &'a Content<'de>) {
        (&self.0, &self.1)
    }
}

/// Hands buffered elements to `visitor.visit_seq`; elements the visitor
/// leaves unread are an error.
fn visit_content_seq<'de, I, V, E>(iter: I, visitor: V) -> Result<V::Value, E>
where
    I: ExactSizeIterator,
    I::Item: Replay<'de, E>,
    V: Visitor<'de>,
    E: Error,
{
    let len = iter.len();
    let mut seq = SeqDeserializer::<I, E> {
        iter,
        count: 0,
        err: PhantomData,
    };
    let value = visitor.visit_seq(&mut seq)?;
    if seq.iter.len() == 0 {
        Ok(value)
    } else {
        Err(E::invalid_length(len, &ExpectedInSeq(seq.count)))
    }
}

/// Hands buffered entries to `visitor.visit_map`; entries the visitor
/// leaves unread are an error.
fn visit_content_map<'de, I, V, E>(iter: I, visitor: V) -> Result<V::Value, E>
where
    I: ExactSizeIterator,
    I::Item: Entry,
    <I::Item as Entry>::Part: Replay<'de, E>,
    V: Visitor<'de>,
    E: Error,
{
    let len = iter.len();
    let mut map = MapDeserializer::<I, <I::Item as Entry>::Part, E> {
        iter,
        value: None,
        count: 0,
        err: PhantomData,
    };
    let value = visitor.visit_map(&mut map)?;
    if map.iter.len() == 0 {
        Ok(value)
    } else {
        Err(E::invalid_length(len, &ExpectedInMap(map.count)))
    }
}

/// "N elements in sequence", for a visitor that stopped early.
struct ExpectedInSeq(usize);

impl crate::de::Expected for ExpectedInSeq {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        if self.0 == 1 {
            f.write_str("1 element in sequence")
        } else {
            write!(f, "{} elements in sequence", self.0)
        }
    }
}

/// "N elements in map", for a visitor that stopped early.
struct ExpectedInMap(usize);

impl crate::de::Expected for ExpectedInMap {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        if self.0 == 1 {
            f.write_str("1 element in map")
        } else {
            write!(f, "{} elements in map", self.0)
        }
    }
}

struct SeqDeserializer<I, E> {
    iter: I,
    count: usize,
    err: PhantomData<E>,
}

impl<'de, I, E> SeqAccess<'de> for SeqDeserializer<I, E>
where
    I: ExactSizeIterator,
    I::Item: Replay<'de, E>,
    E: Error,
{
    type Error = E;
    fn next_element_seed<T: DeserializeSeed<'de>>(
        &mut self,
        seed: T,
    ) -> Result<Option<T::Value>, E> {
        match self.iter.next() {
            Some(content) => {
                self.count += 1;
                seed.deserialize(content.replay()).map(Some)
            }
            None => Ok(None),
        }
    }
    fn size_hint(&self) -> Option<usize> {
        Some(self.iter.len())
    }
}

struct MapDeserializer<I, C, E> {
    iter: I,
    value: Option<C>,
    count: usize,
    err: PhantomData<E>,
}

impl<'de, I, C, E> MapAccess<'de> for MapDeserializer<I, C, E>
where
    I: ExactSizeIterator,
    I::Item: Entry<Part = C>,
    C: Replay<'de, E>,
    E: Error,
{
    type Error = E;
    fn next_key_seed<K: DeserializeSeed<'de>>(&mut self, seed: K) -> Result<Option<K::Value>, E> {
        match self.iter.next() {
            Some(entry) => {
                let (key, value) = entry.split();
                self.count += 1;
                self.value = Some(value);
                seed.deserialize(key.replay()).map(Some)
            }
            None => Ok(None),
        }
    }
    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value, E> {
        match self.value.take() {
            Some(value) => seed.deserialize(value.replay()),
            None => Err(E::custom("value is missing")),
        }
    }
    fn size_hint(&self) -> Option<usize> {
        Some(self.iter.len())
    }
}

/// An enum from buffered content, owned or borrowed: the variant
/// identifier, and the content when the variant has any.
struct EnumDeserializer<C, E> {
    variant: C,
    value: Option<C>,
    err: PhantomData<E>,
}

impl<'de, C, E> EnumAccess<'de> for EnumDeserializer<C, E>
where
    C: Replay<'de, E>,
    E: Error,
    VariantDeserializer<C, E>: VariantAccess<'de, Error = E>,
{
    type Error = E;
    type Variant = VariantDeserializer<C, E>;
    fn variant_seed<V: DeserializeSeed<'de>>(
        self,
        seed: V,
    ) -> Result<(V::Value, Self::Variant), E> {
        let variant = seed.deserialize(self.variant.replay())?;
        Ok((
            variant,
            VariantDeserializer {
                value: self.value,
                err: PhantomData,
            },
        ))
    }
}

struct VariantDeserializer<C, E> {
    value: Option<C>,
    err: PhantomData<E>,
}

/// The variant access of owned and of borrowed content: the same reading,
/// which looks at the content's kind and so is written once for each.
macro_rules! variant_access {
    ($([$($gen:tt)*] $content:ty;)*) => {$(
        impl<$($gen)*, E: Error> VariantAccess<'de> for VariantDeserializer<$content, E> {
            type Error = E;
            fn unit_variant(self) -> Result<(), E> {
                match self.value {
                    Some(value) => <()>::deserialize(<$content as Replay<'de, E>>::replay(value)),
                    None => Ok(()),
                }
            }
            fn newtype_variant_seed<T: DeserializeSeed<'de>>(self, seed: T) -> Result<T::Value, E> {
                match self.value {
                    Some(value) => seed.deserialize(<$content as Replay<'de, E>>::replay(value)),
                    None => Err(E::invalid_type(Unexpected::UnitVariant, &"newtype variant")),
                }
            }
            fn tuple_variant<V: Visitor<'de>>(self, _len: usize, visitor: V) -> Result<V::Value, E> {
                match self.value {
                    Some(Content::Seq(v)) => visit_content_seq(v.into_iter(), visitor),
                    Some(other) => Err(E::invalid_type(other.unexpected(), &"tuple variant")),
                    None => Err(E::invalid_type(Unexpected::UnitVariant, &"tuple variant")),
                }
            }
            fn struct_variant<V: Visitor<'de>>(
                self,
                _fields: &'static [&'static str],
                visitor: V,
            ) -> Result<V::Value, E> {
                match self.value {
                    Some(Content::Map(v)) => visit_content_map(v.into_iter(), visitor),
                    Some(Content::Seq(v)) => visit_content_seq(v.into_iter(), visitor),
                    Some(other) => Err(E::invalid_type(other.unexpected(), &"struct variant")),
                    None => Err(E::invalid_type(Unexpected::UnitVariant, &"struct variant")),
                }
            }
        }
    )*};
}

variant_access! {
    ['de] Content<'de>;
    ['a, 'de] &'a Content<'de>;
}

// ---------------------------------------------------------------------------
// Replaying content, by reference.

/// Replays a borrowed `Content` into any visitor. It is `Copy`, so one
/// buffer can be offered to several attempts in turn (untagged enums).
pub struct ContentRefDeserializer<'a, 'de: 'a, E> {
    content: &'a Content<'de>,
    err: PhantomData<E>,
}

impl<'a, 'de, E> ContentRefDeserializer<'a, 'de, E> {
    pub fn new(content: &'a Content<'de>) -> Self {
        ContentRefDeserializer {
            content,
            err: PhantomData,
        }
    }
}

impl<E> Clone for ContentRefDeserializer<'_, '_, E> {
    fn clone(&self) -> Self {
        *self
    }
}

impl<E> Copy for ContentRefDeserializer<'_, '_, E> {}

impl<'a, 'de, E: Error> Deserializer<'de> for ContentRefDeserializer<'a, 'de, E> {
    type Error = E;

    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        match *self.content {
            Content::Bool(v) => visitor.visit_bool(v),
            Content::U8(v) => visitor.visit_u8(v),
            Content::U16(v) => visitor.visit_u16(v),
            Content::U32(v) => visitor.visit_u32(v),
            Content::U64(v) => visitor.visit_u64(v),
            Content::U128(v) => visitor.visit_u128(v),
            Content::I8(v) => visitor.visit_i8(v),
            Content::I16(v) => visitor.visit_i16(v),
            Content::I32(v) => visitor.visit_i32(v),
            Content::I64(v) => visitor.visit_i64(v),
            Content::I128(v) => visitor.visit_i128(v),
            Content::F32(v) => visitor.visit_f32(v),
            Content::F64(v) => visitor.visit_f64(v),
            Content::Char(v) => visitor.visit_char(v),
            Content::String(ref v) => visitor.visit_str(v),
            Content::Str(v) => visitor.visit_borrowed_str(v),
            Content::ByteBuf(ref v) => visitor.visit_bytes(v),
            Content::Bytes(v) => visitor.visit_borrowed_bytes(v),
            Content::None => visitor.visit_none(),
            Content::Some(ref v) => visitor.visit_some(ContentRefDeserializer::new(v)),
            Content::Unit => visitor.visit_unit(),
            Content::Newtype(ref v) => visitor.visit_newtype_struct(ContentRefDeserializer::new(v)),
            Content::Seq(ref v) => visit_content_seq(v.iter(), visitor),
            Content::Map(ref v) => visit_content_map(v.iter(), visitor),
        }
    }

    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        match *self.content {
            Content::None | Content::Unit => visitor.visit_none(),
            Content::Some(ref v) => visitor.visit_some(ContentRefDeserializer::new(v)),
            _ => visitor.visit_some(self),
        }
    }

    fn deserialize_unit_struct<V: Visitor<'de>>(
        self,
        _name: &'static str,
        visitor: V,
    ) -> Result<V::Value, E> {
        match *self.content {
            Content::Map(ref v) if v.is_empty() => visitor.visit_unit(),
            Content::Seq(ref v) if v.is_empty() => visitor.visit_unit(),
            _ => self.deserialize_any(visitor),
        }
    }

    fn deserialize_newtype_struct<V: Visitor<'de>>(
        self,
        _name: &'static str,
        visitor: V,
    ) -> Result<V::Value, E> {
        match *self.content {
            Content::Newtype(ref v) => visitor.visit_newtype_struct(ContentRefDeserializer::new(v)),
            _ => visitor.visit_newtype_struct(self),
        }
    }

    /// As for [`ContentDeserializer`]: a variant name or a one-entry map.
    fn deserialize_enum<V: Visitor<'de>>(
        self,
        _name: &'static str,
        _variants: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, E> {
        let (variant, value) = match *self.content {
            Content::Map(ref entries) => match entries.as_slice() {
                [(variant, value)] => (variant, Some(value)),
                _ => return Err(E::invalid_value(Unexpected::Map, &"map with a single key")),
            },
            ref s @ (Content::String(_) | Content::Str(_)) => (s, None),
            ref other => return Err(E::invalid_type(other.unexpected(), &"string or map")),
        };
        visitor.visit_enum(EnumDeserializer {
            variant,
            value,
            err: PhantomData,
        })
    }

    fn deserialize_ignored_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_unit()
    }

    crate::forward_to_deserialize_any! {
        bool i8 i16 i32 i64 i128 u8 u16 u32 u64 u128 f32 f64 char str string
        bytes byte_buf unit seq tuple tuple_struct map struct identifier
    }
}


// ---------------------------------------------------------------------------
// Flattened fields.

/// Offers the buffered entries of a map to one flattened field. Each entry
/// the field consumes is replaced by `None`, so that the entries left over
/// afterwards are the ones no field claimed. A struct consumes only the
/// entries whose key is one of its field names, a map consumes every
/// remaining entry, an enum the first entry named after one of its variants.
pub struct FlatMapDeserializer<'a, 'de: 'a, E>(
    pub &'a mut Vec<Option<(Content<'de>, Content<'de>)>>,
    pub PhantomData<E>,
);

fn flat_error<E: Error>(what: &str) -> E {
    E::custom(format_args!(
        "can only flatten structs and maps (got {})",
        what
    ))
}

macro_rules! flat_unsupported {
    ($($method:ident => $what:literal,)*) => {$(
        fn $method<V: Visitor<'de>>(self, _visitor: V) -> Result<V::Value, E> {
            Err(flat_error($what))
        }
    )*};
}

impl<'a, 'de, E: Error> Deserializer<'de> for FlatMapDeserializer<'a, 'de, E> {
    type Error = E;

    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        self.deserialize_map(visitor)
    }

    fn deserialize_map<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_map(FlatMapAccess::<E> {
            iter: self.0.iter_mut(),
            fields: None,
            pending: None,
            err: PhantomData,
        })
    }

    fn deserialize_struct<V: Visitor<'de>>(
        self,
        _name: &'static str,
        fields: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, E> {
        visitor.visit_map(FlatMapAccess::<E> {
            iter: self.0.iter_mut(),
            fields: Some(fields),
            pending: None,
            err: PhantomData,
        })
    }

    /// `Option` of a flattened value: `None` when the value cannot be read
    /// from the entries (for a struct: when its fields are absent).
    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        match visitor.__private_visit_untagged_option(self) {
            Ok(value) => Ok(value),
            Err(()) => Err(flat_error("an option")),
        }
    }

    fn deserialize_newtype_struct<V: Visitor<'de>>(
        self,
        _name: &'static str,
        visitor: V,
    ) -> Result<V::Value, E> {
        visitor.visit_newtype_struct(self)
    }

    fn deserialize_unit<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_unit()
    }

    fn deserialize_unit_struct<V: Visitor<'de>>(
        self,
        _name: &'static str,
        visitor: V,
    ) -> Result<V::Value, E> {
        visitor.visit_unit()
    }

    fn deserialize_ignored_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_unit()
    }

    fn deserialize_enum<V: Visitor<'de>>(
        self,
        name: &'static str,
        variants: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, E> {
        for entry in self.0.iter_mut() {
            let named = matches!(entry, Some((key, _)) if key.as_str().is_some_and(|k| variants.contains(&k)));
            if named {
                if let Some((variant, value)) = entry.take() {
                    return visitor.visit_enum(EnumDeserializer {
                        variant,
                        value: Some(value),
                        err: PhantomData,
                    });
                }
            }
        }
        Err(E::custom(format_args!(
            "no variant of enum {} found in flattened data",
            name
        )))
    }

    fn deserialize_tuple<V: Visitor<'de>>(self, _len: usize, _visitor: V) -> Result<V::Value, E> {
        Err(flat_error("a tuple"))
    }

    fn deserialize_tuple_struct<V: Visitor<'de>>(
        self,
        _name: &'static str,
        _len: usize,
        _visitor: V,
    ) -> Result<V::Value, E> {
        Err(flat_error("a tuple struct"))
    }

    flat_unsupported! {
        deserialize_bool => "a boolean",
        deserialize_i8 => "an integer",
        deserialize_i16 => "an integer",
        deserialize_i32 => "an integer",
        deserialize_i64 => "an integer",
        deserialize_i128 => "an integer",
        deserialize_u8 => "an integer",
        deserialize_u16 => "an integer",
        deserialize_u32 => "an integer",
        deserialize_u64 => "an integer",
        deserialize_u128 => "an integer",
        deserialize_f32 => "a float",
        deserialize_f64 => "a float",
        deserialize_char => "a char",
        deserialize_str => "a string",
        deserialize_string => "a string",
        deserialize_bytes => "a byte array",
        deserialize_byte_buf => "a byte array",
        deserialize_seq => "a sequence",
        deserialize_identifier => "an identifier",
    }
}

/// The entries still present in the buffer, taken one by one; with
/// `fields`, only those whose key names one of the fields.
struct FlatMapAccess<'a, 'de: 'a, E> {
    iter: core::slice::IterMut<'a, Option<(Content<'de>, Content<'de>)>>,
    fields: Option<&'static [&'static str]>,
    pending: Option<Content<'de>>,
    err: PhantomData<E>,
}

impl<'de, E: Error> MapAccess<'de> for FlatMapAccess<'_, 'de, E> {
    type Error = E;

    fn next_key_seed<K: DeserializeSeed<'de>>(&mut self, seed: K) -> Result<Option<K::Value>, E> {
        for entry in self.iter.by_ref() {
            let wanted = match (entry.as_ref(), self.fields) {
                (None, _) => false,
                (Some(_), None) => true,
                (Some((key, _)), Some(fields)) => key.as_str().is_some_and(|k| fields.contains(&k)),
            };
            if wanted {
                if let Some((key, value)) = entry.take() {
                    self.pending = Some(value);
                    return seed.deserialize(ContentDeserializer::new(key)).map(Some);
                }
            }
        }
        Ok(None)
    }

    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value, E> {
        match self.pending.take() {
            Some(value) => seed.deserialize(ContentDeserializer::new(value)),
            None => Err(E::custom("value is missing")),
        }
    }
}

// ---------------------------------------------------------------------------
// Internally tagged enums.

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
        let mut entries = Vec::with_capacity(map.size_hint().unwrap_or(0).min(4096));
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

/// Declares a visitor of one unit variant, named by its enum and variant
/// for the "expected" part of errors.
macro_rules! unit_variant_visitor {
    ($(#[$doc:meta])* $name:ident) => {
        $(#[$doc])*
        pub struct $name<'a> {
            type_name: &'a str,
            variant_name: &'a str,
        }

        impl<'a> $name<'a> {
            pub fn new(type_name: &'a str, variant_name: &'a str) -> Self {
                $name {
                    type_name,
                    variant_name,
                }
            }

            fn describe(&self, f: &mut fmt::Formatter) -> fmt::Result {
                write!(f, "unit variant {}::{}", self.type_name, self.variant_name)
            }
        }
    };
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

unit_variant_visitor! {
    /// Accepts the unit-like values an untagged unit variant is written as:
    /// unit and `None`.
    UntaggedUnitVisitor
}

impl<'de> Visitor<'de> for UntaggedUnitVisitor<'_> {
    type Value = ();

    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        self.describe(f)
    }
    fn visit_unit<E: Error>(self) -> Result<(), E> {
        Ok(())
    }
    fn visit_none<E: Error>(self) -> Result<(), E> {
        Ok(())
    }
}

// ---------------------------------------------------------------------------
// Adjacently tagged enums.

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
            Err(self.unknown(&String::from_utf8_lossy(v)))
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

// ---------------------------------------------------------------------------
// Identifiers with a catch-all newtype variant.

/// Marks a key that lives as long as the input, so that the catch-all
/// payload of a custom identifier can borrow it.
pub struct Borrowed<'de, T: 'de + ?Sized>(pub &'de T);

/// Turns an identifier key (an index, a name, a byte name) into a
/// deserializer that hands it to the payload of a catch-all variant.
pub trait IdentifierDeserializer<'de, E: Error> {
    type Deserializer: Deserializer<'de, Error = E>;
    fn from(self) -> Self::Deserializer;
}

impl<'de, E: Error> IdentifierDeserializer<'de, E> for u64 {
    type Deserializer = U64Deserializer<E>;
    fn from(self) -> U64Deserializer<E> {
        U64Deserializer::new(self)
    }
}

impl<'de, 'a, E: Error> IdentifierDeserializer<'de, E> for &'a str {
    type Deserializer = StrDeserializer<'a, E>;
    fn from(self) -> StrDeserializer<'a, E> {
        StrDeserializer::new(self)
    }
}

impl<'de, 'a, E: Error> IdentifierDeserializer<'de, E> for &'a [u8] {
    type Deserializer = BytesDeserializer<'a, E>;
    fn from(self) -> BytesDeserializer<'a, E> {
        BytesDeserializer::new(self)
    }
}

impl<'de, E: Error> IdentifierDeserializer<'de, E> for Borrowed<'de, str> {
    type Deserializer = BorrowedStrDeserializer<'de, E>;
    fn from(self) -> BorrowedStrDeserializer<'de, E> {
        BorrowedStrDeserializer::new(self.0)
    }
}

impl<'de, E: Error> IdentifierDeserializer<'de, E> for Borrowed<'de, [u8]> {
    type Deserializer = BorrowedBytesDeserializer<'de, E>;
    fn from(self) -> BorrowedBytesDeserializer<'de, E> {
        BorrowedBytesDeserializer::new(self.0)
    }
}

// ---------------------------------------------------------------------------
// Absent and borrowed fields.

/// The value of a field absent from the input: `None` for an `Option`
/// (and for any type that reads an absent value as its empty case),
/// the missing-field error for everything else.
pub fn missing_field<'de, V, E>(field: &'static str) -> Result<V, E>
where
    V: Deserialize<'de>,
    E: Error,
{
    struct MissingFieldDeserializer<E>(&'static str, PhantomData<E>);

    impl<'de, E: Error> Deserializer<'de> for MissingFieldDeserializer<E> {
        type Error = E;
        fn deserialize_any<V: Visitor<'de>>(self, _visitor: V) -> Result<V::Value, E> {
            Err(E::missing_field(self.0))
        }
        fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
            visitor.visit_none()
        }
        crate::forward_to_deserialize_any! {
            bool i8 i16 i32 i64 i128 u8 u16 u32 u64 u128 f32 f64 char str string
            bytes byte_buf unit unit_struct newtype_struct seq tuple
            tuple_struct map struct enum identifier ignored_any
        }
    }

    V::deserialize(MissingFieldDeserializer(field, PhantomData))
}

/// Reads a `Cow<str>` field marked `borrow`: borrowed when the input lends
/// the text, owned when it can only give a copy.
pub fn borrow_cow_str<'de: 'a, 'a, D, R>(deserializer: D) -> Result<R, D::Error>
where
    D: Deserializer<'de>,
    R: From<Cow<'a, str>>,
{
    struct CowStrVisitor;

    impl<'a> Visitor<'a> for CowStrVisitor {
        type Value = Cow<'a, str>;
        fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
            f.write_str("a string")
        }
        fn visit_str<E: Error>(self, v: &str) -> Result<Self::Value, E> {
            Ok(Cow::Owned(v.to_owned()))
        }
        fn visit_borrowed_str<E: Error>(self, v: &'a str) -> Result<Self::Value, E> {
            Ok(Cow::Borrowed(v))
        }
        fn visit_string<E: Error>(self, v: String) -> Result<Self::Value, E> {
            Ok(Cow::Owned(v))
        }
        fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<Self::Value, E> {
            match core::str::from_utf8(v) {
                Ok(s) => Ok(Cow::Owned(s.to_owned())),
                Err(_) => Err(E::invalid_value(Unexpected::Bytes(v), &self)),
            }
        }
        fn visit_borrowed_bytes<E: Error>(self, v: &'a [u8]) -> Result<Self::Value, E> {
            match core::str::from_utf8(v) {
                Ok(s) => Ok(Cow::Borrowed(s)),
                Err(_) => Err(E::invalid_value(Unexpected::Bytes(v), &self)),
            }
        }
        fn visit_byte_buf<E: Error>(self, v: Vec<u8>) -> Result<Self::Value, E> {
            String::from_utf8(v)
                .map(Cow::Owned)
                .map_err(|e| E::invalid_value(Unexpected::Bytes(e.as_bytes()), &self))
        }
    }

    deserializer.deserialize_str(CowStrVisitor).map(From::from)
}

/// Reads a `Cow<[u8]>` field marked `borrow`: borrowed when the input
/// lends the bytes, owned otherwise.
pub fn borrow_cow_bytes<'de: 'a, 'a, D, R>(deserializer: D) -> Result<R, D::Error>
where
    D: Deserializer<'de>,
    R: From<Cow<'a, [u8]>>,
{
    struct CowBytesVisitor;

    impl<'a> Visitor<'a> for CowBytesVisitor {
        type Value = Cow<'a, [u8]>;
        fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
            f.write_str("a byte array")
        }
        fn visit_str<E: Error>(self, v: &str) -> Result<Self::Value, E> {
            Ok(Cow::Owned(v.as_bytes().to_vec()))
        }
        fn visit_borrowed_str<E: Error>(self, v: &'a str) -> Result<Self::Value, E> {
            Ok(Cow::Borrowed(v.as_bytes()))
        }
        fn visit_string<E: Error>(self, v: String) -> Result<Self::Value, E> {
            Ok(Cow::Owned(v.into_bytes()))
        }
        fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<Self::Value, E> {
            Ok(Cow::Owned(v.to_vec()))
        }
        fn visit_borrowed_bytes<E: Error>(self, v: &'a [u8]) -> Result<Self::Value, E> {
            Ok(Cow::Borrowed(v))
        }
        fn visit_byte_buf<E: Error>(self, v: Vec<u8>) -> Result<Self::Value, E> {
            Ok(Cow::Owned(v))
        }
    }

    deserializer
        .deserialize_bytes(CowBytesVisitor)
        .map(From::from)
}
