//! Reading a `Value` from any deserializer, and reading any `Deserialize`
//! type out of a `Value` ([`from_value`]).

use std::fmt;

use tarvo::de::{
    self, Deserialize, DeserializeSeed, Deserializer, EnumAccess, Error as _, MapAccess, SeqAccess, Unexpected,
    VariantAccess, Visitor,
};

use super::{Number, Value, N};
use crate::error::{Error, ErrorCode};
use crate::map::Map;
use crate::stack::{StackLimit, DEFAULT_STACK_BUDGET};

/// Elements and entries of the arrays and objects being read, kept on one
/// stack for the whole document: each array or object is then allocated
/// once, at its exact size, when it ends, instead of growing as it fills.
#[derive(Default)]
struct Stacks {
    values: Vec<Value>,
    entries: Vec<(String, Value)>,
}

struct ValueVisitor<'s> {
    stacks: &'s mut Stacks,
}

impl<'de> Visitor<'de> for ValueVisitor<'_> {
    type Value = Value;

    fn expecting(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str("any JSON value")
    }

    fn visit_bool<E: de::Error>(self, v: bool) -> Result<Value, E> {
        Ok(Value::Bool(v))
    }
    fn visit_i64<E: de::Error>(self, v: i64) -> Result<Value, E> {
        Ok(Value::from(v))
    }
    fn visit_u64<E: de::Error>(self, v: u64) -> Result<Value, E> {
        Ok(Value::from(v))
    }
    // A number holds 64-bit integers; a wider one is the float it rounds
    // to, as when the text is read directly.
    fn visit_i128<E: de::Error>(self, v: i128) -> Result<Value, E> {
        if let Ok(n) = i64::try_from(v) {
            Ok(Value::from(n))
        } else if let Ok(n) = u64::try_from(v) {
            Ok(Value::from(n))
        } else {
            Ok(Value::from(v as f64))
        }
    }
    fn visit_u128<E: de::Error>(self, v: u128) -> Result<Value, E> {
        Ok(u64::try_from(v).map(Value::from).unwrap_or_else(|_| Value::from(v as f64)))
    }
    fn visit_f64<E: de::Error>(self, v: f64) -> Result<Value, E> {
        Ok(Value::from(v))
    }
    fn visit_char<E: de::Error>(self, v: char) -> Result<Value, E> {
        Ok(Value::String(v.to_string()))
    }
    fn visit_str<E: de::Error>(self, v: &str) -> Result<Value, E> {
        Ok(Value::String(v.to_owned()))
    }
    fn visit_string<E: de::Error>(self, v: String) -> Result<Value, E> {
        Ok(Value::String(v))
    }
    fn visit_bytes<E: de::Error>(self, v: &[u8]) -> Result<Value, E> {
        Ok(Value::Array(v.iter().map(|&b| Value::from(b as u64)).collect()))
    }
    fn visit_none<E: de::Error>(self) -> Result<Value, E> {
        Ok(Value::Null)
    }
    fn visit_some<D: Deserializer<'de>>(self, d: D) -> Result<Value, D::Error> {
        ValueSeed { stacks: self.stacks }.deserialize(d)
    }
    fn visit_unit<E: de::Error>(self) -> Result<Value, E> {
        Ok(Value::Null)
    }
    fn visit_newtype_struct<D: Deserializer<'de>>(self, d: D) -> Result<Value, D::Error> {
        ValueSeed { stacks: self.stacks }.deserialize(d)
    }
    fn visit_seq<A: SeqAccess<'de>>(self, mut seq: A) -> Result<Value, A::Error> {
        let base = self.stacks.values.len();
        loop {
            match seq.next_element_seed(ValueSeed { stacks: &mut *self.stacks }) {
                Ok(Some(v)) => self.stacks.values.push(v),
                Ok(None) => break,
                Err(e) => {
                    self.stacks.values.truncate(base);
                    return Err(e);
                }
            }
        }
        // One allocation of the exact size and one copy of the elements.
        let values = &mut self.stacks.values;
        if base > 0 {
            return Ok(Value::Array(values.split_off(base)));
        }
        // `split_off(0)` and `mem::take` would hand over the whole stack,
        // spare capacity and all.
        #[allow(clippy::drain_collect)]
        let all = values.drain(..).collect();
        Ok(Value::Array(all))
    }
    fn visit_map<A: MapAccess<'de>>(self, mut access: A) -> Result<Value, A::Error> {
        let base = self.stacks.entries.len();
        let result = (|| {
            while let Some(k) = access.next_key_seed(KeySeed)? {
                let v = access.next_value_seed(ValueSeed { stacks: &mut *self.stacks })?;
                self.stacks.entries.push((k, v));
            }
            Ok(())
        })();
        if let Err(e) = result {
            self.stacks.entries.truncate(base);
            return Err(e);
        }
        // As for arrays: the entries moved out in one copy (`split_off`)
        // unless they are the whole stack.
        let entries = &mut self.stacks.entries;
        if base > 0 {
            return Ok(Value::Object(Map::from_vec(entries.split_off(base))));
        }
        Ok(Value::Object(Map::from_entries(entries.drain(..))))
    }
}

struct ValueSeed<'s> {
    stacks: &'s mut Stacks,
}

impl<'de> DeserializeSeed<'de> for ValueSeed<'_> {
    type Value = Value;
    fn deserialize<D: Deserializer<'de>>(self, d: D) -> Result<Value, D::Error> {
        d.deserialize_any(ValueVisitor { stacks: self.stacks })
    }
}

/// Reads an object key as an owned string.
struct KeySeed;

impl<'de> DeserializeSeed<'de> for KeySeed {
    type Value = String;
    fn deserialize<D: Deserializer<'de>>(self, d: D) -> Result<String, D::Error> {
        d.deserialize_string(KeyVisitor)
    }
}

struct KeyVisitor;

impl<'de> Visitor<'de> for KeyVisitor {
    type Value = String;
    fn expecting(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str("a string key")
    }
    fn visit_str<E: de::Error>(self, v: &str) -> Result<String, E> {
        Ok(v.to_owned())
    }
    fn visit_string<E: de::Error>(self, v: String) -> Result<String, E> {
        Ok(v)
    }
}

impl<'de> Deserialize<'de> for Value {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Value, D::Error> {
        let mut stacks = Stacks::default();
        ValueSeed { stacks: &mut stacks }.deserialize(d)
    }
}

impl<'de> Deserialize<'de> for Map {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Map, D::Error> {
        match Value::deserialize(d)? {
            Value::Object(m) => Ok(m),
            other => Err(D::Error::invalid_type(unexpected(&other), &"a JSON object")),
        }
    }
}

impl<'de> Deserialize<'de> for Number {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Number, D::Error> {
        match Value::deserialize(d)? {
            Value::Number(n) => Ok(n),
            other => Err(D::Error::invalid_type(unexpected(&other), &"a JSON number")),
        }
    }
}

fn unexpected(v: &Value) -> Unexpected<'_> {
    match v {
        Value::Null => Unexpected::Unit,
        Value::Bool(b) => Unexpected::Bool(*b),
        Value::Number(n) => match n.n {
            N::PosInt(u) => Unexpected::Unsigned(u),
            N::NegInt(i) => Unexpected::Signed(i),
            N::Float(x) => Unexpected::Float(x),
        },
        Value::String(s) => Unexpected::Str(s),
        Value::Array(_) => Unexpected::Seq,
        Value::Object(_) => Unexpected::Map,
    }
}

/// Reads a `T` out of a `Value`, the same way it would be read from the
/// value's JSON text. Nesting that would take more than 1 MiB of stack
/// fails with `recursion limit exceeded`.
///
/// ```
/// use tarvo_json::json;
///
/// let pair: (String, Option<u8>) = tarvo_json::from_value(json!(["x", null])).unwrap();
/// assert_eq!(pair, ("x".to_string(), None));
/// ```
pub fn from_value<T: for<'de> Deserialize<'de>>(value: Value) -> Result<T, Error> {
    T::deserialize(value)
}

/// A `Value` is a deserializer of itself; nested values are read through
/// `ValueDeserializer`, which carries the stack limit of the outermost.
impl<'de> Deserializer<'de> for Value {
    type Error = Error;

    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Error> {
        ValueDeserializer::outermost(self).deserialize_any(visitor)
    }

    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Error> {
        ValueDeserializer::outermost(self).deserialize_option(visitor)
    }

    fn deserialize_newtype_struct<V: Visitor<'de>>(self, name: &'static str, visitor: V) -> Result<V::Value, Error> {
        ValueDeserializer::outermost(self).deserialize_newtype_struct(name, visitor)
    }

    fn deserialize_enum<V: Visitor<'de>>(
        self,
        name: &'static str,
        variants: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, Error> {
        ValueDeserializer::outermost(self).deserialize_enum(name, variants, visitor)
    }

    fn deserialize_ignored_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Error> {
        ValueDeserializer::outermost(self).deserialize_ignored_any(visitor)
    }

    forward_kinds_held!();
}

/// The requests that both deserializers of values answer with whatever the
/// value holds.
macro_rules! forward_kinds_held {
    () => {
        tarvo::forward_to_deserialize_any! {
            bool i8 i16 i32 i64 i128 u8 u16 u32 u64 u128 f32 f64 char str string
            bytes byte_buf unit unit_struct seq tuple tuple_struct map struct identifier
        }
    };
}
use forward_kinds_held;

/// A value being read, with the stack position of the outermost one.
struct ValueDeserializer {
    value: Value,
    limit: StackLimit,
}

impl ValueDeserializer {
    fn outermost(value: Value) -> ValueDeserializer {
        ValueDeserializer { value, limit: StackLimit::here(DEFAULT_STACK_BUDGET) }
    }
}

/// Fails when reading one level deeper would pass the stack budget. The
/// values `held` at that level, which are left unread, are taken apart
/// first: dropping them whole could recurse as deep as they go.
fn descend<'v>(limit: StackLimit, held: impl Iterator<Item = &'v mut Value>) -> Result<(), Error> {
    if limit.allows() {
        return Ok(());
    }
    held.for_each(|v| super::walk::dismantle(std::mem::take(v)));
    Err(Error::code(ErrorCode::RecursionLimitExceeded))
}

impl<'de> Deserializer<'de> for ValueDeserializer {
    type Error = Error;

    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Error> {
        match self.value {
            Value::Null => visitor.visit_unit(),
            Value::Bool(b) => visitor.visit_bool(b),
            Value::Number(n) => match n.n {
                N::PosInt(u) => visitor.visit_u64(u),
                N::NegInt(i) => visitor.visit_i64(i),
                N::Float(x) => visitor.visit_f64(x),
            },
            Value::String(s) => visitor.visit_string(s),
            Value::Array(a) => visit_array(a, visitor, self.limit),
            Value::Object(m) => visit_object(m, visitor, self.limit),
        }
    }

    fn deserialize_option<V: Visitor<'de>>(mut self, visitor: V) -> Result<V::Value, Error> {
        match self.value {
            Value::Null => visitor.visit_none(),
            _ => {
                descend(self.limit, std::iter::once(&mut self.value))?;
                visitor.visit_some(self)
            }
        }
    }

    /// A raw value gets the value's compact text.
    fn deserialize_newtype_struct<V: Visitor<'de>>(mut self, name: &'static str, visitor: V) -> Result<V::Value, Error> {
        if name == super::raw::TOKEN {
            return visitor.visit_string(self.value.to_string());
        }
        descend(self.limit, std::iter::once(&mut self.value))?;
        visitor.visit_newtype_struct(self)
    }

    fn deserialize_enum<V: Visitor<'de>>(
        self,
        _name: &'static str,
        _variants: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, Error> {
        let limit = self.limit;
        match self.value {
            Value::String(variant) => visitor.visit_enum(EnumDeserializer { variant, value: None, limit }),
            Value::Object(m) if m.len() == 1 => {
                let (variant, value) = m.into_iter().next().expect("one entry");
                visitor.visit_enum(EnumDeserializer { variant, value: Some(value), limit })
            }
            Value::Object(_) => {
                Err(Error::invalid_value(Unexpected::Map, &"an object with exactly one entry, the variant"))
            }
            other => Err(Error::invalid_type(unexpected(&other), &"a string or an object naming a variant")),
        }
    }

    fn deserialize_ignored_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Error> {
        drop(self);
        visitor.visit_unit()
    }

    forward_kinds_held!();
}

fn visit_array<'de, V: Visitor<'de>>(mut a: Vec<Value>, visitor: V, limit: StackLimit) -> Result<V::Value, Error> {
    descend(limit, a.iter_mut())?;
    let len = a.len();
    let mut seq = SeqDeserializer { iter: a.into_iter(), limit };
    let value = visitor.visit_seq(&mut seq)?;
    if seq.iter.len() == 0 {
        Ok(value)
    } else {
        Err(Error::invalid_length(len, &"fewer elements in array"))
    }
}

fn visit_object<'de, V: Visitor<'de>>(m: Map, visitor: V, limit: StackLimit) -> Result<V::Value, Error> {
    // A map takes its values apart when dropped.
    descend(limit, std::iter::empty())?;
    let len = m.len();
    let mut map = MapDeserializer { iter: m.into_iter(), value: None, limit };
    let value = visitor.visit_map(&mut map)?;
    if map.iter.len() == 0 {
        Ok(value)
    } else {
        Err(Error::invalid_length(len, &"fewer elements in map"))
    }
}

struct SeqDeserializer {
    iter: std::vec::IntoIter<Value>,
    limit: StackLimit,
}

impl<'de> SeqAccess<'de> for SeqDeserializer {
    type Error = Error;
    fn next_element_seed<T: DeserializeSeed<'de>>(&mut self, seed: T) -> Result<Option<T::Value>, Error> {
        let limit = self.limit;
        self.iter.next().map(|value| seed.deserialize(ValueDeserializer { value, limit })).transpose()
    }
    fn size_hint(&self) -> Option<usize> {
        Some(self.iter.len())
    }
}

struct MapDeserializer {
    iter: std::vec::IntoIter<(String, Value)>,
    value: Option<Value>,
    limit: StackLimit,
}

impl<'de> MapAccess<'de> for MapDeserializer {
    type Error = Error;
    fn next_key_seed<K: DeserializeSeed<'de>>(&mut self, seed: K) -> Result<Option<K::Value>, Error> {
        match self.iter.next() {
            Some((k, v)) => {
                self.value = Some(v);
                seed.deserialize(KeyDeserializer { key: k }).map(Some)
            }
            None => Ok(None),
        }
    }
    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value, Error> {
        match self.value.take() {
            Some(value) => seed.deserialize(ValueDeserializer { value, limit: self.limit }),
            None => Err(Error::custom("value is missing")),
        }
    }
    fn size_hint(&self) -> Option<usize> {
        Some(self.iter.len())
    }
}

/// An object key out of a `Value`: a string, from which numbers and bools
/// are parsed when asked for, as when reading text.
struct KeyDeserializer {
    key: String,
}

macro_rules! key_number {
    ($method:ident, $ty:ty, $visit:ident) => {
        fn $method<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Error> {
            match self.key.parse::<$ty>() {
                Ok(n) if !self.key.starts_with('+') => visitor.$visit(n),
                _ => Err(Error::invalid_value(Unexpected::Str(&self.key), &visitor)),
            }
        }
    };
}

impl<'de> Deserializer<'de> for KeyDeserializer {
    type Error = Error;

    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Error> {
        visitor.visit_string(self.key)
    }

    key_number!(deserialize_u8, u8, visit_u8);
    key_number!(deserialize_u16, u16, visit_u16);
    key_number!(deserialize_u32, u32, visit_u32);
    key_number!(deserialize_u64, u64, visit_u64);
    key_number!(deserialize_u128, u128, visit_u128);
    key_number!(deserialize_i8, i8, visit_i8);
    key_number!(deserialize_i16, i16, visit_i16);
    key_number!(deserialize_i32, i32, visit_i32);
    key_number!(deserialize_i64, i64, visit_i64);
    key_number!(deserialize_i128, i128, visit_i128);
    // As when reading text: through `f64`, so that `f32` rejects a key
    // past its range.
    key_number!(deserialize_f32, f64, visit_f64);
    key_number!(deserialize_f64, f64, visit_f64);

    fn deserialize_bool<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Error> {
        match self.key.as_str() {
            "true" => visitor.visit_bool(true),
            "false" => visitor.visit_bool(false),
            _ => Err(Error::invalid_value(Unexpected::Str(&self.key), &visitor)),
        }
    }

    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Error> {
        visitor.visit_some(self)
    }

    fn deserialize_newtype_struct<V: Visitor<'de>>(self, _name: &'static str, visitor: V) -> Result<V::Value, Error> {
        visitor.visit_newtype_struct(self)
    }

    fn deserialize_enum<V: Visitor<'de>>(
        self,
        _name: &'static str,
        _variants: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, Error> {
        let limit = StackLimit::here(DEFAULT_STACK_BUDGET);
        visitor.visit_enum(EnumDeserializer { variant: self.key, value: None, limit })
    }

    tarvo::forward_to_deserialize_any! {
        char str string bytes byte_buf unit unit_struct seq tuple tuple_struct map struct
        identifier ignored_any
    }
}

struct EnumDeserializer {
    variant: String,
    value: Option<Value>,
    limit: StackLimit,
}

impl<'de> EnumAccess<'de> for EnumDeserializer {
    type Error = Error;
    type Variant = VariantDeserializer;
    fn variant_seed<V: DeserializeSeed<'de>>(self, seed: V) -> Result<(V::Value, VariantDeserializer), Error> {
        let variant = seed.deserialize(KeyDeserializer { key: self.variant })?;
        Ok((variant, VariantDeserializer { value: self.value, limit: self.limit }))
    }
}

struct VariantDeserializer {
    value: Option<Value>,
    limit: StackLimit,
}

impl<'de> VariantAccess<'de> for VariantDeserializer {
    type Error = Error;

    fn unit_variant(self) -> Result<(), Error> {
        match self.value {
            None | Some(Value::Null) => Ok(()),
            Some(other) => Err(Error::invalid_type(unexpected(&other), &"unit variant")),
        }
    }

    fn newtype_variant_seed<T: DeserializeSeed<'de>>(self, seed: T) -> Result<T::Value, Error> {
        match self.value {
            Some(mut value) => {
                descend(self.limit, std::iter::once(&mut value))?;
                seed.deserialize(ValueDeserializer { value, limit: self.limit })
            }
            None => Err(Error::invalid_type(Unexpected::UnitVariant, &"newtype variant")),
        }
    }

    fn tuple_variant<V: Visitor<'de>>(self, _len: usize, visitor: V) -> Result<V::Value, Error> {
        match self.value {
            Some(Value::Array(a)) => visit_array(a, visitor, self.limit),
            Some(other) => Err(Error::invalid_type(unexpected(&other), &"tuple variant")),
            None => Err(Error::invalid_type(Unexpected::UnitVariant, &"tuple variant")),
        }
    }

    fn struct_variant<V: Visitor<'de>>(self, _fields: &'static [&'static str], visitor: V) -> Result<V::Value, Error> {
        match self.value {
            Some(Value::Object(m)) => visit_object(m, visitor, self.limit),
            Some(Value::Array(a)) => visit_array(a, visitor, self.limit),
            Some(other) => Err(Error::invalid_type(unexpected(&other), &"struct variant")),
            None => Err(Error::invalid_type(Unexpected::UnitVariant, &"struct variant")),
        }
    }
}
