//! Replaying buffered content into any visitor: by value
//! (`ContentDeserializer`) or by reference (`ContentRefDeserializer`, which
//! is `Copy`, so that one buffer can be offered to several attempts).
//!
//! Every nested level goes one step down the replay's depth budget. Map
//! keys are replayed as keys: a text key read as a number or a bool is
//! parsed, since text formats write such keys as strings.

use core::fmt;
use core::marker::PhantomData;

use super::content::{Container, Content, Parts, View};
use super::depth::{Nest, StackLimit};
use super::numbers::Numbers;
use super::untagged::Memo;
use crate::de::{
    Deserialize, DeserializeSeed, Deserializer, EnumAccess, Error, MapAccess, SeqAccess,
    Unexpected, VariantAccess, Visitor,
};

/// Replays an owned `Content` into any visitor.
pub struct ContentDeserializer<'de, E> {
    content: Content<'de>,
    nest: Nest,
    key: bool,
    err: PhantomData<E>,
}

impl<'de, E> ContentDeserializer<'de, E> {
    /// A replay that measures its depth from here.
    #[inline(always)]
    pub fn new(content: Content<'de>) -> Self {
        Self::within(content, None)
    }

    /// A replay that shares the depth budget `limit` of the reading it
    /// continues (`stack_limit` of its deserializer), or starts here.
    #[inline(always)]
    pub fn within(content: Content<'de>, limit: Option<StackLimit>) -> Self {
        ContentDeserializer { content, nest: Nest::within(limit), key: false, err: PhantomData }
    }

    fn at(content: Content<'de>, nest: Nest, key: bool) -> Self {
        ContentDeserializer { content, nest, key, err: PhantomData }
    }
}

/// Replays a borrowed `Content` into any visitor.
pub struct ContentRefDeserializer<'a, 'de: 'a, E> {
    content: &'a Content<'de>,
    /// The index of an element or entry that this view of a sequence or map
    /// leaves out (the tag of an internally tagged value), or `NO_SKIP`.
    skip: usize,
    nest: Nest,
    key: bool,
    memo: Option<&'a Memo>,
    err: PhantomData<E>,
}

const NO_SKIP: usize = usize::MAX;

/// The view of content that leaves nothing out.
pub(crate) const NO_VIEW: usize = NO_SKIP;

impl<'a, 'de, E> ContentRefDeserializer<'a, 'de, E> {
    #[inline(always)]
    pub fn new(content: &'a Content<'de>) -> Self {
        Self::at(content, Nest::here(), false, None)
    }

    pub(crate) fn at(content: &'a Content<'de>, nest: Nest, key: bool, memo: Option<&'a Memo>) -> Self {
        ContentRefDeserializer { content, skip: NO_SKIP, nest, key, memo, err: PhantomData }
    }

    /// A view of the sequence or map `content` without its element or
    /// entry at `skip`.
    pub(crate) fn without(self, skip: usize) -> Self {
        ContentRefDeserializer { skip, ..self }
    }

    /// A part of this content, replayed at the same level.
    pub(crate) fn part(self, content: &'a Content<'de>) -> Self {
        Self::at(content, self.nest, false, self.memo)
    }

    /// What tells this view apart from the content it shows.
    pub(crate) fn view(&self) -> usize {
        self.skip
    }

    pub(crate) fn content(&self) -> &'a Content<'de> {
        self.content
    }

    pub(crate) fn memo(&self) -> Option<&'a Memo> {
        self.memo
    }

    /// A tag read on this content named a variant.
    pub(crate) fn note_tag(&self) {
        if let Some(memo) = self.memo {
            memo.note_tag((self.content as *const Content<'de> as usize, self.skip));
        }
    }

    pub(crate) fn with_memo(self, memo: &'a Memo) -> Self {
        ContentRefDeserializer { memo: Some(memo), ..self }
    }

    /// The same content one level further down.
    pub(crate) fn deeper(self) -> Result<Self, E>
    where
        E: Error,
    {
        Ok(ContentRefDeserializer { nest: self.nest.deeper()?, ..self })
    }
}

impl<E> Clone for ContentRefDeserializer<'_, '_, E> {
    fn clone(&self) -> Self {
        *self
    }
}

impl<E> Copy for ContentRefDeserializer<'_, '_, E> {}

/// A reading that goes one way when its input is buffered content already
/// (which it then reads by reference, without buffering it again) and
/// another when the input streams.
pub trait BufferedOrStreamed<'de, E> {
    type Value;
    fn buffered(self, content: ContentRefDeserializer<'_, 'de, E>) -> Result<Self::Value, E>;
    fn streamed<D: Deserializer<'de, Error = E>>(self, deserializer: D) -> Result<Self::Value, E>;
}

/// The text of a buffered key, when it is text.
fn key_text<'c>(content: &'c Content<'_>) -> Option<&'c str> {
    match content.view() {
        View::Str(s) => Some(s),
        View::String(s) => Some(s),
        _ => None,
    }
}

/// Whether `text` is an integer in the number grammar: an optional minus,
/// then `0` or digits without a leading zero.
fn is_integer(text: &str) -> bool {
    let digits = text.strip_prefix('-').unwrap_or(text).as_bytes();
    match digits {
        [] => false,
        [b'0'] => true,
        [b'0', ..] => false,
        _ => digits.iter().all(u8::is_ascii_digit),
    }
}

/// Visits a text key as a number or a bool, when the visitor asked for one.
macro_rules! key_scalars {
    ($($method:ident: $ty:ty => $visit:ident, $grammar:expr;)*) => {$(
        fn $method<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
            if self.key {
                if let Some(text) = key_text(&self.content) {
                    let check: fn(&str) -> bool = $grammar;
                    return match text.parse::<$ty>() {
                        Ok(value) if check(text) => visitor.$visit(value),
                        _ => Err(E::invalid_value(Unexpected::Str(text), &visitor)),
                    };
                }
            }
            self.deserialize_any(visitor)
        }
    )*};
}

macro_rules! key_methods {
    () => {
        key_scalars! {
            deserialize_bool: bool => visit_bool, |_| true;
            deserialize_i8: i8 => visit_i8, is_integer;
            deserialize_i16: i16 => visit_i16, is_integer;
            deserialize_i32: i32 => visit_i32, is_integer;
            deserialize_i64: i64 => visit_i64, is_integer;
            deserialize_i128: i128 => visit_i128, is_integer;
            deserialize_u8: u8 => visit_u8, is_integer;
            deserialize_u16: u16 => visit_u16, is_integer;
            deserialize_u32: u32 => visit_u32, is_integer;
            deserialize_u64: u64 => visit_u64, is_integer;
            deserialize_u128: u128 => visit_u128, is_integer;
            deserialize_f32: f32 => visit_f32, |_| true;
            deserialize_f64: f64 => visit_f64, |_| true;
        }
    };
}

impl<'de, E: Error> Deserializer<'de> for ContentDeserializer<'de, E> {
    type Error = E;

    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        let nest = self.nest;
        match self.content.into_parts() {
            Parts::Bool(v) => visitor.visit_bool(v),
            Parts::U8(v) => visitor.visit_u8(v),
            Parts::U16(v) => visitor.visit_u16(v),
            Parts::U32(v) => visitor.visit_u32(v),
            Parts::U64(v) => visitor.visit_u64(v),
            Parts::U128(v) => visitor.visit_u128(v),
            Parts::I8(v) => visitor.visit_i8(v),
            Parts::I16(v) => visitor.visit_i16(v),
            Parts::I32(v) => visitor.visit_i32(v),
            Parts::I64(v) => visitor.visit_i64(v),
            Parts::I128(v) => visitor.visit_i128(v),
            Parts::F32(v) => visitor.visit_f32(v),
            Parts::F64(v) => visitor.visit_f64(v),
            Parts::Char(v) => visitor.visit_char(v),
            Parts::String(v) => visitor.visit_string(v),
            Parts::Str(v) => visitor.visit_borrowed_str(v),
            Parts::ByteBuf(v) => visitor.visit_byte_buf(v),
            Parts::Bytes(v) => visitor.visit_borrowed_bytes(v),
            Parts::None => visitor.visit_none(),
            Parts::Some(v) => visitor.visit_some(Self::at(*v, nest.deeper()?, false)),
            Parts::Unit => visitor.visit_unit(),
            Parts::Newtype(v) => visitor.visit_newtype_struct(Self::at(*v, nest.deeper()?, false)),
            Parts::Seq(v) => visit_content_seq(v.into_iter(), nest.deeper()?, (), visitor),
            Parts::Numbers(v) => visit_numbers(&v, nest.deeper()?, visitor),
            Parts::Map(v) => visit_content_map(v.into_iter(), nest.deeper()?, (), visitor),
        }
    }

    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        let nest = self.nest.deeper()?;
        if let View::None | View::Unit = self.content.view() {
            return visitor.visit_none();
        }
        match self.content.into_some() {
            Ok(v) => visitor.visit_some(Self::at(v, nest, false)),
            Err(content) => visitor.visit_some(Self::at(content, nest, self.key)),
        }
    }

    /// Unit is also what an internally tagged newtype variant holding unit
    /// leaves once its tag is taken: an empty map.
    fn deserialize_unit<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        match self.content.view() {
            View::Map([]) => visitor.visit_unit(),
            _ => self.deserialize_any(visitor),
        }
    }

    fn deserialize_unit_struct<V: Visitor<'de>>(self, _name: &'static str, visitor: V) -> Result<V::Value, E> {
        match self.content.view() {
            View::Map([]) | View::Seq([]) => visitor.visit_unit(),
            _ => self.deserialize_any(visitor),
        }
    }

    fn deserialize_newtype_struct<V: Visitor<'de>>(self, _name: &'static str, visitor: V) -> Result<V::Value, E> {
        let nest = self.nest.deeper()?;
        match self.content.into_newtype() {
            Ok(v) => visitor.visit_newtype_struct(Self::at(v, nest, false)),
            Err(content) => visitor.visit_newtype_struct(Self::at(content, nest, self.key)),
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
        let nest = self.nest.deeper()?;
        let (variant, value) = match self.content.into_container() {
            Ok(Container::Map(entries)) => {
                let mut iter = entries.into_iter();
                match (iter.next(), iter.next()) {
                    (Some((variant, value)), None) => (variant, Some(value)),
                    _ => return Err(E::invalid_value(Unexpected::Map, &"map with a single key")),
                }
            }
            Ok(Container::Seq(_) | Container::Numbers(_)) => {
                return Err(E::invalid_type(Unexpected::Seq, &"string or map"))
            }
            Err(s) if matches!(s.view(), View::String(_) | View::Str(_)) => (s, None),
            Err(other) => return Err(E::invalid_type(other.unexpected(), &"string or map")),
        };
        visitor.visit_enum(EnumDeserializer { variant, value, nest, memo: (), err: PhantomData })
    }

    fn deserialize_ignored_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        drop(self);
        visitor.visit_unit()
    }

    key_methods!();

    crate::forward_to_deserialize_any! {
        char str string bytes byte_buf seq tuple tuple_struct map struct identifier
    }

    fn is_human_readable(&self) -> bool {
        self.nest.limit().human_readable()
    }

    fn __private_stack_limit(&self) -> Option<StackLimit> {
        Some(self.nest.limit())
    }

    fn __private_deserialize_buffered<F, T>(self, f: F) -> Result<T, E>
    where
        F: for<'a> FnOnce(ContentRefDeserializer<'a, 'de, E>) -> Result<T, E>,
    {
        f(ContentRefDeserializer::at(&self.content, self.nest, self.key, None))
    }

    fn __private_if_buffered<S: BufferedOrStreamed<'de, E>>(self, seed: S) -> Result<S::Value, E> {
        seed.buffered(ContentRefDeserializer::at(&self.content, self.nest, self.key, None))
    }
}

impl<'a, 'de, E: Error> Deserializer<'de> for ContentRefDeserializer<'a, 'de, E> {
    type Error = E;

    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        let (nest, memo, skip) = (self.nest, self.memo, self.skip);
        match self.content.view() {
            View::Bool(v) => visitor.visit_bool(v),
            View::U8(v) => visitor.visit_u8(v),
            View::U16(v) => visitor.visit_u16(v),
            View::U32(v) => visitor.visit_u32(v),
            View::U64(v) => visitor.visit_u64(v),
            View::U128(v) => visitor.visit_u128(v),
            View::I8(v) => visitor.visit_i8(v),
            View::I16(v) => visitor.visit_i16(v),
            View::I32(v) => visitor.visit_i32(v),
            View::I64(v) => visitor.visit_i64(v),
            View::I128(v) => visitor.visit_i128(v),
            View::F32(v) => visitor.visit_f32(v),
            View::F64(v) => visitor.visit_f64(v),
            View::Char(v) => visitor.visit_char(v),
            View::String(v) => visitor.visit_str(v),
            View::Str(v) => visitor.visit_borrowed_str(v),
            View::ByteBuf(v) => visitor.visit_bytes(v),
            View::Bytes(v) => visitor.visit_borrowed_bytes(v),
            View::None => visitor.visit_none(),
            View::Some(v) => visitor.visit_some(Self::at(v, nest.deeper()?, false, memo)),
            View::Unit => visitor.visit_unit(),
            View::Newtype(v) => visitor.visit_newtype_struct(Self::at(v, nest.deeper()?, false, memo)),
            View::Seq(v) => visit_content_seq(Skipping::new(v, skip), nest.deeper()?, memo, visitor),
            View::Numbers(v) => visit_numbers(v, nest.deeper()?, visitor),
            View::Map(v) => visit_content_map(Skipping::new(v, skip), nest.deeper()?, memo, visitor),
        }
    }

    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        let nest = self.nest.deeper()?;
        match self.content.view() {
            View::None | View::Unit => visitor.visit_none(),
            View::Some(v) => visitor.visit_some(Self::at(v, nest, false, self.memo)),
            _ => visitor.visit_some(ContentRefDeserializer { nest, ..self }),
        }
    }

    /// As for [`ContentDeserializer`]: an empty map is unit too.
    fn deserialize_unit<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        match self.content.view() {
            View::Map(v) if Skipping::new(v, self.skip).len() == 0 => visitor.visit_unit(),
            _ => self.deserialize_any(visitor),
        }
    }

    fn deserialize_unit_struct<V: Visitor<'de>>(self, _name: &'static str, visitor: V) -> Result<V::Value, E> {
        match self.content.view() {
            View::Map(v) if Skipping::new(v, self.skip).len() == 0 => visitor.visit_unit(),
            View::Seq(v) if Skipping::new(v, self.skip).len() == 0 => visitor.visit_unit(),
            _ => self.deserialize_any(visitor),
        }
    }

    fn deserialize_newtype_struct<V: Visitor<'de>>(self, _name: &'static str, visitor: V) -> Result<V::Value, E> {
        let nest = self.nest.deeper()?;
        match self.content.view() {
            View::Newtype(v) => visitor.visit_newtype_struct(Self::at(v, nest, false, self.memo)),
            _ => visitor.visit_newtype_struct(ContentRefDeserializer { nest, ..self }),
        }
    }

    /// As for [`ContentDeserializer`]: a variant name or a one-entry map.
    fn deserialize_enum<V: Visitor<'de>>(
        self,
        _name: &'static str,
        _variants: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, E> {
        let nest = self.nest.deeper()?;
        let (variant, value) = match self.content.view() {
            View::Map(entries) => {
                let mut entries = Skipping::new(entries, self.skip);
                match (entries.next(), entries.next()) {
                    (Some((variant, value)), None) => (variant, Some(value)),
                    _ => return Err(E::invalid_value(Unexpected::Map, &"map with a single key")),
                }
            }
            View::String(_) | View::Str(_) => (self.content, None),
            other => return Err(E::invalid_type(other.unexpected(), &"string or map")),
        };
        let access = EnumDeserializer { variant, value, nest, memo: self.memo, err: PhantomData };
        visitor.visit_enum(NotingTag { access, content: self })
    }

    fn deserialize_ignored_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_unit()
    }

    /// Field names and text are mostly borrowed text: handed over at once,
    /// as `deserialize_any` would.
    #[inline]
    fn deserialize_identifier<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        match self.content.view() {
            View::Str(v) => visitor.visit_borrowed_str(v),
            View::String(v) => visitor.visit_str(v),
            _ => self.deserialize_any(visitor),
        }
    }

    #[inline]
    fn deserialize_str<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        self.deserialize_identifier(visitor)
    }

    #[inline]
    fn deserialize_string<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        self.deserialize_identifier(visitor)
    }

    key_methods!();

    crate::forward_to_deserialize_any! {
        char bytes byte_buf seq tuple tuple_struct map struct
    }

    fn is_human_readable(&self) -> bool {
        self.nest.limit().human_readable()
    }

    fn __private_stack_limit(&self) -> Option<StackLimit> {
        Some(self.nest.limit())
    }

    fn __private_deserialize_buffered<F, T>(self, f: F) -> Result<T, E>
    where
        F: for<'b> FnOnce(ContentRefDeserializer<'b, 'de, E>) -> Result<T, E>,
    {
        f(self)
    }

    fn __private_if_buffered<S: BufferedOrStreamed<'de, E>>(self, seed: S) -> Result<S::Value, E> {
        seed.buffered(self)
    }
}

/// A buffered value, owned (`Content`) or borrowed (`&Content`), turned
/// into the deserializer that replays it at a given level.
trait Replay<'de, E>: Carry {
    type Deserializer: Deserializer<'de, Error = E>;
    fn replay(self, nest: Nest, key: bool, memo: Self::Memo) -> Self::Deserializer;
}

/// What the replay of buffered content carries along: for borrowed content,
/// the failures of untagged attempts already known.
trait Carry: Sized {
    type Memo: Copy;
}

impl Carry for Content<'_> {
    type Memo = ();
}

impl<'a> Carry for &'a Content<'_> {
    type Memo = Option<&'a Memo>;
}

impl<'de, E: Error> Replay<'de, E> for Content<'de> {
    type Deserializer = ContentDeserializer<'de, E>;
    fn replay(self, nest: Nest, key: bool, _memo: ()) -> ContentDeserializer<'de, E> {
        ContentDeserializer::at(self, nest, key)
    }
}

impl<'a, 'de, E: Error> Replay<'de, E> for &'a Content<'de> {
    type Deserializer = ContentRefDeserializer<'a, 'de, E>;
    fn replay(self, nest: Nest, key: bool, memo: Option<&'a Memo>) -> ContentRefDeserializer<'a, 'de, E> {
        ContentRefDeserializer::at(self, nest, key, memo)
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
fn visit_content_seq<'de, I, V, E>(
    iter: I,
    nest: Nest,
    memo: <I::Item as Carry>::Memo,
    visitor: V,
) -> Result<V::Value, E>
where
    I: ExactSizeIterator,
    I::Item: Replay<'de, E>,
    V: Visitor<'de>,
    E: Error,
{
    let len = iter.len();
    let mut seq = SeqDeserializer::<I, _, E> { iter, nest, memo, count: 0, err: PhantomData };
    let value = visitor.visit_seq(&mut seq)?;
    if seq.iter.len() == 0 {
        Ok(value)
    } else {
        Err(E::invalid_length(len, &ExpectedIn("sequence", seq.count)))
    }
}

/// Hands buffered entries to `visitor.visit_map`; entries the visitor
/// leaves unread are an error.
fn visit_content_map<'de, I, V, E>(
    iter: I,
    nest: Nest,
    memo: <<I::Item as Entry>::Part as Carry>::Memo,
    visitor: V,
) -> Result<V::Value, E>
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
        nest,
        memo,
        count: 0,
        err: PhantomData,
    };
    let value = visitor.visit_map(&mut map)?;
    if map.iter.len() == 0 {
        Ok(value)
    } else {
        Err(E::invalid_length(len, &ExpectedIn("map", map.count)))
    }
}

/// The items of a slice but the one at `skip`.
struct Skipping<'a, T> {
    items: core::slice::Iter<'a, T>,
    index: usize,
    skip: usize,
}

impl<'a, T> Skipping<'a, T> {
    fn new(items: &'a [T], skip: usize) -> Self {
        Skipping { items: items.iter(), index: 0, skip }
    }
}

impl<'a, T> Iterator for Skipping<'a, T> {
    type Item = &'a T;
    fn next(&mut self) -> Option<&'a T> {
        loop {
            let item = self.items.next()?;
            self.index += 1;
            if self.index - 1 != self.skip {
                return Some(item);
            }
        }
    }
    fn size_hint(&self) -> (usize, Option<usize>) {
        let len = self.len();
        (len, Some(len))
    }
}

impl<T> ExactSizeIterator for Skipping<'_, T> {
    fn len(&self) -> usize {
        let rest = self.items.len();
        let skipped_ahead = self.skip >= self.index && self.skip - self.index < rest;
        rest - usize::from(skipped_ahead)
    }
}

/// Hands packed numbers to `visitor.visit_seq`, each as it was visited;
/// elements the visitor leaves unread are an error.
fn visit_numbers<'de, V, E>(numbers: &Numbers, nest: Nest, visitor: V) -> Result<V::Value, E>
where
    V: Visitor<'de>,
    E: Error,
{
    let mut seq = NumbersAccess::<E> { numbers, next: 0, nest, err: PhantomData };
    let value = visitor.visit_seq(&mut seq)?;
    if seq.next == numbers.len() {
        Ok(value)
    } else {
        Err(E::invalid_length(numbers.len(), &ExpectedIn("sequence", seq.next)))
    }
}

struct NumbersAccess<'a, E> {
    numbers: &'a Numbers,
    next: usize,
    nest: Nest,
    err: PhantomData<E>,
}

impl<'de, E: Error> SeqAccess<'de> for NumbersAccess<'_, E> {
    type Error = E;
    fn next_element_seed<T: DeserializeSeed<'de>>(&mut self, seed: T) -> Result<Option<T::Value>, E> {
        if self.next == self.numbers.len() {
            return Ok(None);
        }
        let number = self.numbers.get(self.next);
        self.next += 1;
        seed.deserialize(ContentDeserializer::at(number, self.nest, false)).map(Some)
    }
    fn size_hint(&self) -> Option<usize> {
        Some(self.numbers.len() - self.next)
    }
}

/// "N elements in sequence" (or map), for a visitor that stopped early.
struct ExpectedIn(&'static str, usize);

impl crate::de::Expected for ExpectedIn {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        if self.1 == 1 {
            write!(f, "1 element in {}", self.0)
        } else {
            write!(f, "{} elements in {}", self.1, self.0)
        }
    }
}

struct SeqDeserializer<I, M, E> {
    iter: I,
    nest: Nest,
    memo: M,
    count: usize,
    err: PhantomData<E>,
}

impl<'de, I, E> SeqAccess<'de> for SeqDeserializer<I, <I::Item as Carry>::Memo, E>
where
    I: ExactSizeIterator,
    I::Item: Replay<'de, E>,
    E: Error,
{
    type Error = E;
    fn next_element_seed<T: DeserializeSeed<'de>>(&mut self, seed: T) -> Result<Option<T::Value>, E> {
        match self.iter.next() {
            Some(content) => {
                self.count += 1;
                seed.deserialize(content.replay(self.nest, false, self.memo)).map(Some)
            }
            None => Ok(None),
        }
    }
    fn size_hint(&self) -> Option<usize> {
        Some(self.iter.len())
    }
}

struct MapDeserializer<I, C: Carry, E> {
    iter: I,
    value: Option<C>,
    nest: Nest,
    memo: C::Memo,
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
                seed.deserialize(key.replay(self.nest, true, self.memo)).map(Some)
            }
            None => Ok(None),
        }
    }
    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value, E> {
        match self.value.take() {
            Some(value) => seed.deserialize(value.replay(self.nest, false, self.memo)),
            None => Err(E::custom("value is missing")),
        }
    }
    fn size_hint(&self) -> Option<usize> {
        Some(self.iter.len())
    }
    fn __private_stack_limit(&self) -> Option<StackLimit> {
        Some(self.nest.limit())
    }
}

/// An enum from buffered content, owned or borrowed: the variant
/// identifier, and the content when the variant has any.
struct EnumDeserializer<C: Carry, E> {
    variant: C,
    value: Option<C>,
    nest: Nest,
    memo: C::Memo,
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
    fn variant_seed<V: DeserializeSeed<'de>>(self, seed: V) -> Result<(V::Value, Self::Variant), E> {
        let variant = seed.deserialize(self.variant.replay(self.nest, true, self.memo))?;
        Ok((variant, VariantDeserializer { value: self.value, nest: self.nest, memo: self.memo, err: PhantomData }))
    }
}

/// The enum of a buffered node, telling the node's memo when its variant
/// identifier was read.
struct NotingTag<'a, 'de, A, E> {
    access: A,
    content: ContentRefDeserializer<'a, 'de, E>,
}

impl<'de, A, E> EnumAccess<'de> for NotingTag<'_, 'de, A, E>
where
    A: EnumAccess<'de, Error = E>,
    E: Error,
{
    type Error = E;
    type Variant = A::Variant;
    fn variant_seed<V: DeserializeSeed<'de>>(self, seed: V) -> Result<(V::Value, A::Variant), E> {
        let variant = self.access.variant_seed(seed)?;
        self.content.note_tag();
        Ok(variant)
    }
}

struct VariantDeserializer<C: Carry, E> {
    value: Option<C>,
    nest: Nest,
    memo: C::Memo,
    err: PhantomData<E>,
}

/// What a tuple or struct variant reads from its buffered value: the
/// elements, the entries, the packed numbers, or another kind of value.
enum Shape<S, M, N, O> {
    Seq(S),
    Map(M),
    Numbers(N),
    Other(O),
}

type OwnedShape<'de> = Shape<
    alloc::vec::IntoIter<Content<'de>>,
    alloc::vec::IntoIter<(Content<'de>, Content<'de>)>,
    alloc::boxed::Box<Numbers>,
    Content<'de>,
>;

type RefShape<'a, 'de> = Shape<
    core::slice::Iter<'a, Content<'de>>,
    core::slice::Iter<'a, (Content<'de>, Content<'de>)>,
    &'a Numbers,
    &'a Content<'de>,
>;

fn owned_shape(content: Content<'_>) -> OwnedShape<'_> {
    match content.into_container() {
        Ok(Container::Seq(v)) => Shape::Seq(v.into_iter()),
        Ok(Container::Map(v)) => Shape::Map(v.into_iter()),
        Ok(Container::Numbers(v)) => Shape::Numbers(v),
        Err(other) => Shape::Other(other),
    }
}

fn ref_shape<'a, 'de>(content: &'a Content<'de>) -> RefShape<'a, 'de> {
    match content.view() {
        View::Seq(v) => Shape::Seq(v.iter()),
        View::Map(v) => Shape::Map(v.iter()),
        View::Numbers(v) => Shape::Numbers(v),
        _ => Shape::Other(content),
    }
}

/// The variant access of owned and of borrowed content: the same reading,
/// which looks at the content's kind and so is written once for each.
macro_rules! variant_access {
    ($([$($gen:tt)*] $content:ty, $shape:ident;)*) => {$(
        impl<$($gen)*, E: Error> VariantAccess<'de> for VariantDeserializer<$content, E> {
            type Error = E;
            fn unit_variant(self) -> Result<(), E> {
                match self.value {
                    Some(value) => <()>::deserialize(value.replay(self.nest, false, self.memo)),
                    None => Ok(()),
                }
            }
            fn newtype_variant_seed<T: DeserializeSeed<'de>>(self, seed: T) -> Result<T::Value, E> {
                match self.value {
                    Some(value) => seed.deserialize(value.replay(self.nest, false, self.memo)),
                    None => Err(E::invalid_type(Unexpected::UnitVariant, &"newtype variant")),
                }
            }
            fn tuple_variant<V: Visitor<'de>>(self, _len: usize, visitor: V) -> Result<V::Value, E> {
                let nest = self.nest.deeper()?;
                match self.value.map($shape) {
                    Some(Shape::Seq(v)) => visit_content_seq(v, nest, self.memo, visitor),
                    Some(Shape::Numbers(ref v)) => visit_numbers(v, nest, visitor),
                    Some(Shape::Map(_)) => Err(E::invalid_type(Unexpected::Map, &"tuple variant")),
                    Some(Shape::Other(other)) => Err(E::invalid_type(other.unexpected(), &"tuple variant")),
                    None => Err(E::invalid_type(Unexpected::UnitVariant, &"tuple variant")),
                }
            }
            fn struct_variant<V: Visitor<'de>>(
                self,
                _fields: &'static [&'static str],
                visitor: V,
            ) -> Result<V::Value, E> {
                let nest = self.nest.deeper()?;
                match self.value.map($shape) {
                    Some(Shape::Map(v)) => visit_content_map(v, nest, self.memo, visitor),
                    Some(Shape::Seq(v)) => visit_content_seq(v, nest, self.memo, visitor),
                    Some(Shape::Numbers(ref v)) => visit_numbers(v, nest, visitor),
                    Some(Shape::Other(other)) => Err(E::invalid_type(other.unexpected(), &"struct variant")),
                    None => Err(E::invalid_type(Unexpected::UnitVariant, &"struct variant")),
                }
            }
        }
    )*};
}

variant_access! {
    ['de] Content<'de>, owned_shape;
    ['a, 'de] &'a Content<'de>, ref_shape;
}
