//! Deserializers over compound values: an iterator of elements or entries
//! that the caller holds, or the access object a visitor was handed.

use core::fmt;
use core::marker::PhantomData;

use super::IntoDeserializer;
use crate::de::{
    DeserializeSeed, Deserializer, EnumAccess, Error, Expected, MapAccess, SeqAccess,
    VariantAccess, Visitor,
};

/// Reads an iterator of values as a sequence. Elements left over after the
/// visitor returns are an error: the visitor expected fewer.
pub struct SeqDeserializer<I, E> {
    iter: core::iter::Fuse<I>,
    count: usize,
    marker: PhantomData<E>,
}

impl<I: Iterator, E> SeqDeserializer<I, E> {
    /// A deserializer of the elements `iter` yields.
    pub fn new(iter: I) -> Self {
        SeqDeserializer {
            iter: iter.fuse(),
            count: 0,
            marker: PhantomData,
        }
    }
}

impl<I, E> SeqDeserializer<I, E>
where
    I: Iterator,
    E: Error,
{
    /// Checks that every element was read; formats call it after driving
    /// the sequence themselves.
    pub fn end(self) -> Result<(), E> {
        all_taken(self.iter, self.count, "in sequence")
    }
}

impl<'de, I, T, E> Deserializer<'de> for SeqDeserializer<I, E>
where
    I: Iterator<Item = T>,
    T: IntoDeserializer<'de, E>,
    E: Error,
{
    type Error = E;
    fn deserialize_any<V: Visitor<'de>>(mut self, visitor: V) -> Result<V::Value, E> {
        let value = visitor.visit_seq(&mut self)?;
        self.end()?;
        Ok(value)
    }
    crate::forward_to_deserialize_any! {
        bool i8 i16 i32 i64 i128 u8 u16 u32 u64 u128 f32 f64 char str string
        bytes byte_buf option unit unit_struct newtype_struct seq tuple
        tuple_struct map struct enum identifier ignored_any
    }
}

impl<'de, I, T, E> SeqAccess<'de> for SeqDeserializer<I, E>
where
    I: Iterator<Item = T>,
    T: IntoDeserializer<'de, E>,
    E: Error,
{
    type Error = E;
    fn next_element_seed<S: DeserializeSeed<'de>>(
        &mut self,
        seed: S,
    ) -> Result<Option<S::Value>, E> {
        match self.iter.next() {
            Some(value) => {
                self.count += 1;
                seed.deserialize(value.into_deserializer()).map(Some)
            }
            None => Ok(None),
        }
    }
    fn size_hint(&self) -> Option<usize> {
        exact(self.iter.size_hint())
    }
}

/// Reads an iterator of key-value pairs as a map. As with
/// [`SeqDeserializer`], entries the visitor leaves are an error.
pub struct MapDeserializer<'de, I, E>
where
    I: Iterator,
    I::Item: Pair,
{
    iter: core::iter::Fuse<I>,
    value: Option<<I::Item as Pair>::Second>,
    count: usize,
    marker: PhantomData<(&'de (), E)>,
}

/// A key-value pair that [`MapDeserializer`] takes apart.
pub trait Pair {
    /// The key.
    type First;
    /// The value.
    type Second;
    /// The key and the value, apart.
    fn split(self) -> (Self::First, Self::Second);
}

impl<A, B> Pair for (A, B) {
    type First = A;
    type Second = B;
    fn split(self) -> (A, B) {
        self
    }
}

impl<'de, I, E> MapDeserializer<'de, I, E>
where
    I: Iterator,
    I::Item: Pair,
{
    /// A deserializer of the entries `iter` yields.
    pub fn new(iter: I) -> Self {
        MapDeserializer {
            iter: iter.fuse(),
            value: None,
            count: 0,
            marker: PhantomData,
        }
    }
}

impl<'de, I, E> MapDeserializer<'de, I, E>
where
    I: Iterator,
    I::Item: Pair,
    E: Error,
{
    /// Checks that every entry was read.
    pub fn end(self) -> Result<(), E> {
        all_taken(self.iter, self.count, "in map")
    }
}

impl<'de, I, E> Deserializer<'de> for MapDeserializer<'de, I, E>
where
    I: Iterator,
    I::Item: Pair,
    <I::Item as Pair>::First: IntoDeserializer<'de, E>,
    <I::Item as Pair>::Second: IntoDeserializer<'de, E>,
    E: Error,
{
    type Error = E;
    fn deserialize_any<V: Visitor<'de>>(mut self, visitor: V) -> Result<V::Value, E> {
        let value = visitor.visit_map(&mut self)?;
        self.end()?;
        Ok(value)
    }
    crate::forward_to_deserialize_any! {
        bool i8 i16 i32 i64 i128 u8 u16 u32 u64 u128 f32 f64 char str string
        bytes byte_buf option unit unit_struct newtype_struct seq tuple
        tuple_struct map struct enum identifier ignored_any
    }
}

impl<'de, I, E> MapAccess<'de> for MapDeserializer<'de, I, E>
where
    I: Iterator,
    I::Item: Pair,
    <I::Item as Pair>::First: IntoDeserializer<'de, E>,
    <I::Item as Pair>::Second: IntoDeserializer<'de, E>,
    E: Error,
{
    type Error = E;
    fn next_key_seed<K: DeserializeSeed<'de>>(&mut self, seed: K) -> Result<Option<K::Value>, E> {
        match self.iter.next() {
            Some(pair) => {
                let (key, value) = pair.split();
                self.count += 1;
                self.value = Some(value);
                seed.deserialize(key.into_deserializer()).map(Some)
            }
            None => Ok(None),
        }
    }
    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value, E> {
        match self.value.take() {
            Some(value) => seed.deserialize(value.into_deserializer()),
            None => Err(E::custom("MapAccess::next_value called before next_key")),
        }
    }
    fn size_hint(&self) -> Option<usize> {
        exact(self.iter.size_hint())
    }
}

/// Refuses what `rest` still holds after a visitor took `taken` items: it
/// expected fewer than there are.
fn all_taken<E: Error>(rest: impl Iterator, taken: usize, what: &'static str) -> Result<(), E> {
    match rest.count() {
        0 => Ok(()),
        remaining => Err(E::invalid_length(
            taken + remaining,
            &ExpectedCount(taken, what),
        )),
    }
}

/// A size hint that is exact, as `SeqAccess::size_hint` promises.
fn exact(hint: (usize, Option<usize>)) -> Option<usize> {
    match hint {
        (lo, Some(hi)) if lo == hi => Some(lo),
        _ => None,
    }
}

/// "`n` elements in sequence" / "1 element in map": what a visitor took
/// before it stopped.
struct ExpectedCount(usize, &'static str);

impl Expected for ExpectedCount {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        if self.0 == 1 {
            write!(f, "1 element {}", self.1)
        } else {
            write!(f, "{} elements {}", self.0, self.1)
        }
    }
}

/// Hands a visitor's [`SeqAccess`] on as a deserializer of the sequence,
/// so that a visitor can pass what it was given to another type's
/// `Deserialize`.
pub struct SeqAccessDeserializer<A> {
    seq: A,
}

impl<A> SeqAccessDeserializer<A> {
    /// A deserializer of the sequence `seq` gives access to.
    pub fn new(seq: A) -> Self {
        SeqAccessDeserializer { seq }
    }
}

impl<'de, A: SeqAccess<'de>> Deserializer<'de> for SeqAccessDeserializer<A> {
    type Error = A::Error;
    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, A::Error> {
        visitor.visit_seq(self.seq)
    }
    crate::forward_to_deserialize_any! {
        bool i8 i16 i32 i64 i128 u8 u16 u32 u64 u128 f32 f64 char str string
        bytes byte_buf option unit unit_struct newtype_struct seq tuple
        tuple_struct map struct enum identifier ignored_any
    }
}

/// Hands a visitor's [`MapAccess`] on as a deserializer of the map. As an
/// enum, the map's first key names the variant and its value holds the
/// content.
pub struct MapAccessDeserializer<A> {
    map: A,
}

impl<A> MapAccessDeserializer<A> {
    /// A deserializer of the map `map` gives access to.
    pub fn new(map: A) -> Self {
        MapAccessDeserializer { map }
    }
}

impl<'de, A: MapAccess<'de>> Deserializer<'de> for MapAccessDeserializer<A> {
    type Error = A::Error;
    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, A::Error> {
        visitor.visit_map(self.map)
    }
    fn deserialize_enum<V: Visitor<'de>>(
        self,
        _name: &'static str,
        _variants: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, A::Error> {
        visitor.visit_enum(self)
    }
    crate::forward_to_deserialize_any! {
        bool i8 i16 i32 i64 i128 u8 u16 u32 u64 u128 f32 f64 char str string
        bytes byte_buf option unit unit_struct newtype_struct seq tuple
        tuple_struct map struct identifier ignored_any
    }
}

impl<'de, A: MapAccess<'de>> EnumAccess<'de> for MapAccessDeserializer<A> {
    type Error = A::Error;
    type Variant = MapAsEnum<A>;
    fn variant_seed<T: DeserializeSeed<'de>>(
        mut self,
        seed: T,
    ) -> Result<(T::Value, MapAsEnum<A>), A::Error> {
        match self.map.next_key_seed(seed)? {
            Some(key) => Ok((key, MapAsEnum { map: self.map })),
            None => Err(A::Error::invalid_type(
                crate::de::Unexpected::Map,
                &"map with a single key",
            )),
        }
    }
}

/// The content of an enum read from a map: the value of its first entry.
pub struct MapAsEnum<A> {
    map: A,
}

impl<'de, A: MapAccess<'de>> VariantAccess<'de> for MapAsEnum<A> {
    type Error = A::Error;
    fn unit_variant(mut self) -> Result<(), A::Error> {
        self.map.next_value()
    }
    fn newtype_variant_seed<T: DeserializeSeed<'de>>(
        mut self,
        seed: T,
    ) -> Result<T::Value, A::Error> {
        self.map.next_value_seed(seed)
    }
    fn tuple_variant<V: Visitor<'de>>(
        mut self,
        len: usize,
        visitor: V,
    ) -> Result<V::Value, A::Error> {
        self.map.next_value_seed(TupleSeed { len, visitor })
    }
    fn struct_variant<V: Visitor<'de>>(
        mut self,
        _fields: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, A::Error> {
        self.map.next_value_seed(MapSeed { visitor })
    }
}

/// Reads the value of an entry as a tuple of `len` through `visitor`.
struct TupleSeed<V> {
    len: usize,
    visitor: V,
}

impl<'de, V: Visitor<'de>> DeserializeSeed<'de> for TupleSeed<V> {
    type Value = V::Value;
    fn deserialize<D: Deserializer<'de>>(self, deserializer: D) -> Result<V::Value, D::Error> {
        deserializer.deserialize_tuple(self.len, self.visitor)
    }
}

/// Reads the value of an entry as a map through `visitor`.
struct MapSeed<V> {
    visitor: V,
}

impl<'de, V: Visitor<'de>> DeserializeSeed<'de> for MapSeed<V> {
    type Value = V::Value;
    fn deserialize<D: Deserializer<'de>>(self, deserializer: D) -> Result<V::Value, D::Error> {
        deserializer.deserialize_map(self.visitor)
    }
}

/// Hands a visitor's [`EnumAccess`] on as a deserializer of the enum.
pub struct EnumAccessDeserializer<A> {
    access: A,
}

impl<A> EnumAccessDeserializer<A> {
    /// A deserializer of the enum `access` gives access to.
    pub fn new(access: A) -> Self {
        EnumAccessDeserializer { access }
    }
}

impl<'de, A: EnumAccess<'de>> Deserializer<'de> for EnumAccessDeserializer<A> {
    type Error = A::Error;
    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, A::Error> {
        visitor.visit_enum(self.access)
    }
    crate::forward_to_deserialize_any! {
        bool i8 i16 i32 i64 i128 u8 u16 u32 u64 u128 f32 f64 char str string
        bytes byte_buf option unit unit_struct newtype_struct seq tuple
        tuple_struct map struct enum identifier ignored_any
    }
}

/// Collections as deserializers of their elements or entries.
#[cfg(feature = "alloc")]
mod collections {
    use alloc::collections::{BTreeMap, BTreeSet};
    use alloc::vec::Vec;

    use super::{MapDeserializer, SeqDeserializer};
    use crate::de::value::IntoDeserializer;
    use crate::de::Error;

    impl<'de, T, E> IntoDeserializer<'de, E> for Vec<T>
    where
        T: IntoDeserializer<'de, E>,
        E: Error,
    {
        type Deserializer = SeqDeserializer<alloc::vec::IntoIter<T>, E>;
        fn into_deserializer(self) -> Self::Deserializer {
            SeqDeserializer::new(self.into_iter())
        }
    }

    impl<'de, T, E> IntoDeserializer<'de, E> for BTreeSet<T>
    where
        T: IntoDeserializer<'de, E> + Eq + Ord,
        E: Error,
    {
        type Deserializer = SeqDeserializer<alloc::collections::btree_set::IntoIter<T>, E>;
        fn into_deserializer(self) -> Self::Deserializer {
            SeqDeserializer::new(self.into_iter())
        }
    }

    impl<'de, K, V, E> IntoDeserializer<'de, E> for BTreeMap<K, V>
    where
        K: IntoDeserializer<'de, E> + Eq + Ord,
        V: IntoDeserializer<'de, E>,
        E: Error,
    {
        type Deserializer = MapDeserializer<'de, alloc::collections::btree_map::IntoIter<K, V>, E>;
        fn into_deserializer(self) -> Self::Deserializer {
            MapDeserializer::new(self.into_iter())
        }
    }

    #[cfg(feature = "std")]
    impl<'de, T, S, E> IntoDeserializer<'de, E> for std::collections::HashSet<T, S>
    where
        T: IntoDeserializer<'de, E> + Eq + core::hash::Hash,
        S: core::hash::BuildHasher,
        E: Error,
    {
        type Deserializer = SeqDeserializer<std::collections::hash_set::IntoIter<T>, E>;
        fn into_deserializer(self) -> Self::Deserializer {
            SeqDeserializer::new(self.into_iter())
        }
    }

    #[cfg(feature = "std")]
    impl<'de, K, V, S, E> IntoDeserializer<'de, E> for std::collections::HashMap<K, V, S>
    where
        K: IntoDeserializer<'de, E> + Eq + core::hash::Hash,
        V: IntoDeserializer<'de, E>,
        S: core::hash::BuildHasher,
        E: Error,
    {
        type Deserializer = MapDeserializer<'de, std::collections::hash_map::IntoIter<K, V>, E>;
        fn into_deserializer(self) -> Self::Deserializer {
            MapDeserializer::new(self.into_iter())
        }
    }
}
