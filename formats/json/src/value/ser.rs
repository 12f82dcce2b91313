//! Writing a `Value` into any serializer, and building a `Value` from any
//! `Serialize` type ([`to_value`]).

use tarvo::ser::{self, Impossible, Serialize, SerializeMap as _, SerializeSeq as _};

use super::{raw, Number, Value, N};
use crate::error::{Error, ErrorCode, Result};
use crate::map::Map;
use crate::ser::{forward_states, reject_non_string_keys};
use crate::stack::{StackLimit, DEFAULT_STACK_BUDGET};

impl Serialize for Value {
    fn serialize<S: ser::Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        match self {
            Value::Null => serializer.serialize_unit(),
            Value::Bool(b) => serializer.serialize_bool(*b),
            Value::Number(n) => n.serialize(serializer),
            Value::String(s) => serializer.serialize_str(s),
            Value::Array(a) => {
                let mut seq = serializer.serialize_seq(Some(a.len()))?;
                for v in a {
                    seq.serialize_element(v)?;
                }
                seq.end()
            }
            Value::Object(m) => {
                let mut map = serializer.serialize_map(Some(m.len()))?;
                for (k, v) in m {
                    map.serialize_entry(k, v)?;
                }
                map.end()
            }
        }
    }
}

impl Serialize for Number {
    fn serialize<S: ser::Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        match self.n {
            N::PosInt(n) => serializer.serialize_u64(n),
            N::NegInt(n) => serializer.serialize_i64(n),
            N::Float(x) => serializer.serialize_f64(x),
        }
    }
}

impl Serialize for Map {
    fn serialize<S: ser::Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        let mut map = serializer.serialize_map(Some(self.len()))?;
        for (k, v) in self {
            map.serialize_entry(k, v)?;
        }
        map.end()
    }
}

/// Converts any `Serialize` value into a `Value`, the same shape
/// [`to_string`](crate::to_string) would write. Like writing text, nesting
/// that would take more than 1 MiB of stack fails with
/// `recursion limit exceeded`.
///
/// The value is taken as it is given: owned, or by reference (a reference
/// serializes like what it points to).
///
/// ```
/// use tarvo_json::{json, to_value};
///
/// let tags = vec!["a", "b"];
/// assert_eq!(to_value(&tags).unwrap(), json!(["a", "b"]));
/// assert_eq!(to_value(tags).unwrap(), json!(["a", "b"]));
/// assert_eq!(to_value("text").unwrap(), json!("text"));
/// ```
pub fn to_value<T: Serialize>(value: T) -> Result<Value> {
    value.serialize(ValueSerializer { limit: StackLimit::here(DEFAULT_STACK_BUDGET) })
}

/// Builds a `Value` from data-model calls.
#[derive(Clone, Copy)]
pub(crate) struct ValueSerializer {
    /// Where the outermost value began; every level passes it on.
    limit: StackLimit,
}

impl ValueSerializer {
    /// The serializer of a value nested in this one, if the stack allows.
    fn nested(self) -> Result<ValueSerializer> {
        match self.limit.nested() {
            Some(limit) => Ok(ValueSerializer { limit }),
            None => Err(Error::code(ErrorCode::RecursionLimitExceeded)),
        }
    }
}

impl ser::Serializer for ValueSerializer {
    type Ok = Value;
    type Error = Error;
    type SerializeSeq = SeqBuilder;
    type SerializeTuple = SeqBuilder;
    type SerializeTupleStruct = SeqBuilder;
    type SerializeTupleVariant = SeqBuilder;
    type SerializeMap = MapBuilder;
    type SerializeStruct = MapBuilder;
    type SerializeStructVariant = MapBuilder;

    fn serialize_bool(self, v: bool) -> Result<Value> {
        Ok(Value::Bool(v))
    }
    fn serialize_i8(self, v: i8) -> Result<Value> {
        Ok(Value::from(v as i64))
    }
    fn serialize_i16(self, v: i16) -> Result<Value> {
        Ok(Value::from(v as i64))
    }
    fn serialize_i32(self, v: i32) -> Result<Value> {
        Ok(Value::from(v as i64))
    }
    fn serialize_i64(self, v: i64) -> Result<Value> {
        Ok(Value::from(v))
    }
    /// 128-bit integers fit when they are within the 64-bit range.
    fn serialize_i128(self, v: i128) -> Result<Value> {
        if let Ok(n) = i64::try_from(v) {
            Ok(Value::from(n))
        } else if let Ok(n) = u64::try_from(v) {
            Ok(Value::from(n))
        } else {
            Err(Error::code(ErrorCode::NumberOutOfRange))
        }
    }
    fn serialize_u8(self, v: u8) -> Result<Value> {
        Ok(Value::from(v as u64))
    }
    fn serialize_u16(self, v: u16) -> Result<Value> {
        Ok(Value::from(v as u64))
    }
    fn serialize_u32(self, v: u32) -> Result<Value> {
        Ok(Value::from(v as u64))
    }
    fn serialize_u64(self, v: u64) -> Result<Value> {
        Ok(Value::from(v))
    }
    fn serialize_u128(self, v: u128) -> Result<Value> {
        u64::try_from(v).map(Value::from).map_err(|_| Error::code(ErrorCode::NumberOutOfRange))
    }
    fn serialize_f32(self, v: f32) -> Result<Value> {
        Ok(Value::from(v as f64))
    }
    fn serialize_f64(self, v: f64) -> Result<Value> {
        Ok(Value::from(v))
    }
    fn serialize_char(self, v: char) -> Result<Value> {
        Ok(Value::String(v.to_string()))
    }
    fn serialize_str(self, v: &str) -> Result<Value> {
        Ok(Value::String(v.to_owned()))
    }
    fn serialize_bytes(self, v: &[u8]) -> Result<Value> {
        Ok(Value::Array(v.iter().map(|&b| Value::from(b as u64)).collect()))
    }
    fn serialize_none(self) -> Result<Value> {
        Ok(Value::Null)
    }
    fn serialize_some<T: ?Sized + Serialize>(self, value: &T) -> Result<Value> {
        value.serialize(self.nested()?)
    }
    fn serialize_unit(self) -> Result<Value> {
        Ok(Value::Null)
    }
    fn serialize_unit_struct(self, _name: &'static str) -> Result<Value> {
        Ok(Value::Null)
    }
    fn serialize_unit_variant(self, _name: &'static str, _index: u32, variant: &'static str) -> Result<Value> {
        Ok(Value::String(variant.to_owned()))
    }
    fn serialize_newtype_struct<T: ?Sized + Serialize>(self, name: &'static str, value: &T) -> Result<Value> {
        if name == raw::TOKEN {
            return raw::parse(&raw::text_of(value)?);
        }
        value.serialize(self.nested()?)
    }
    fn serialize_newtype_variant<T: ?Sized + Serialize>(
        self,
        _name: &'static str,
        _index: u32,
        variant: &'static str,
        value: &T,
    ) -> Result<Value> {
        let mut m = Map::with_capacity(1);
        m.insert(variant.to_owned(), value.serialize(self.nested()?)?);
        Ok(Value::Object(m))
    }
    fn serialize_seq(self, len: Option<usize>) -> Result<SeqBuilder> {
        Ok(SeqBuilder { items: Vec::with_capacity(len.unwrap_or(0)), variant: None, ser: self })
    }
    fn serialize_tuple(self, len: usize) -> Result<SeqBuilder> {
        self.serialize_seq(Some(len))
    }
    fn serialize_tuple_struct(self, _name: &'static str, len: usize) -> Result<SeqBuilder> {
        self.serialize_seq(Some(len))
    }
    fn serialize_tuple_variant(
        self,
        _name: &'static str,
        _index: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<SeqBuilder> {
        Ok(SeqBuilder { items: Vec::with_capacity(len), variant: Some(variant), ser: self })
    }
    fn serialize_map(self, len: Option<usize>) -> Result<MapBuilder> {
        Ok(MapBuilder { map: Map::with_capacity(len.unwrap_or(0)), next_key: None, variant: None, ser: self })
    }
    fn serialize_struct(self, _name: &'static str, len: usize) -> Result<MapBuilder> {
        self.serialize_map(Some(len))
    }
    fn serialize_struct_variant(
        self,
        _name: &'static str,
        _index: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<MapBuilder> {
        Ok(MapBuilder { map: Map::with_capacity(len), next_key: None, variant: Some(variant), ser: self })
    }
}

/// Wraps the content of a tuple or struct variant as `{"V": content}`.
fn wrap_variant(variant: Option<&'static str>, content: Value) -> Value {
    match variant {
        None => content,
        Some(name) => {
            let mut m = Map::with_capacity(1);
            m.insert(name.to_owned(), content);
            Value::Object(m)
        }
    }
}

pub(crate) struct SeqBuilder {
    items: Vec<Value>,
    variant: Option<&'static str>,
    ser: ValueSerializer,
}

impl SeqBuilder {
    fn push<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<()> {
        self.items.push(value.serialize(self.ser.nested()?)?);
        Ok(())
    }
    fn finish(self) -> Result<Value> {
        Ok(wrap_variant(self.variant, Value::Array(self.items)))
    }
}

forward_states! {
    [] SeqBuilder => Value;
    SerializeSeq::serialize_element() => push, finish;
    SerializeTuple::serialize_element() => push, finish;
    SerializeTupleStruct::serialize_field() => push, finish;
    SerializeTupleVariant::serialize_field() => push, finish;
}

pub(crate) struct MapBuilder {
    map: Map,
    next_key: Option<String>,
    variant: Option<&'static str>,
    ser: ValueSerializer,
}

impl MapBuilder {
    fn field<T: ?Sized + Serialize>(&mut self, key: &'static str, value: &T) -> Result<()> {
        self.map.insert(key.to_owned(), value.serialize(self.ser.nested()?)?);
        Ok(())
    }
    fn finish(self) -> Result<Value> {
        Ok(wrap_variant(self.variant, Value::Object(self.map)))
    }
}

impl ser::SerializeMap for MapBuilder {
    type Ok = Value;
    type Error = Error;
    fn serialize_key<T: ?Sized + Serialize>(&mut self, key: &T) -> Result<()> {
        self.next_key = Some(key.serialize(KeySerializer)?);
        Ok(())
    }
    fn serialize_value<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<()> {
        let key = self.next_key.take().ok_or_else(|| Error::message("serialize_value called before serialize_key".into()))?;
        self.map.insert(key, value.serialize(self.ser.nested()?)?);
        Ok(())
    }
    fn end(self) -> Result<Value> {
        self.finish()
    }
}

forward_states! {
    [] MapBuilder => Value;
    SerializeStruct::serialize_field(key: &'static str) => field, finish;
    SerializeStructVariant::serialize_field(key: &'static str) => field, finish;
}

/// Turns a map key into the string the text form would hold; the same
/// kinds are accepted as when writing text.
pub(crate) struct KeySerializer;

macro_rules! text_keys {
    ($($method:ident($ty:ty),)*) => {$(
        fn $method(self, v: $ty) -> Result<String> {
            Ok(v.to_string())
        }
    )*};
}

impl ser::Serializer for KeySerializer {
    type Ok = String;
    type Error = Error;
    type SerializeSeq = Impossible<String, Error>;
    type SerializeTuple = Impossible<String, Error>;
    type SerializeTupleStruct = Impossible<String, Error>;
    type SerializeTupleVariant = Impossible<String, Error>;
    type SerializeMap = Impossible<String, Error>;
    type SerializeStruct = Impossible<String, Error>;
    type SerializeStructVariant = Impossible<String, Error>;

    // Keys of these kinds are their `Display` text, as in written JSON.
    text_keys! {
        serialize_bool(bool),
        serialize_i8(i8),
        serialize_i16(i16),
        serialize_i32(i32),
        serialize_i64(i64),
        serialize_i128(i128),
        serialize_u8(u8),
        serialize_u16(u16),
        serialize_u32(u32),
        serialize_u64(u64),
        serialize_u128(u128),
    }
    fn serialize_char(self, v: char) -> Result<String> {
        Ok(v.to_string())
    }
    fn serialize_str(self, v: &str) -> Result<String> {
        Ok(v.to_owned())
    }
    fn serialize_unit_variant(self, _name: &'static str, _index: u32, variant: &'static str) -> Result<String> {
        Ok(variant.to_owned())
    }
    /// A raw value is a key only when its text is a string.
    fn serialize_newtype_struct<T: ?Sized + Serialize>(self, name: &'static str, value: &T) -> Result<String> {
        if name == raw::TOKEN {
            let text = raw::text_of(value)?;
            return crate::from_str(&text).map_err(|_| crate::ser::key_must_be_a_string());
        }
        value.serialize(self)
    }
    reject_non_string_keys!();
}
