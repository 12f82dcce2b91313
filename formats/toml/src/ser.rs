//! Writing: a value is first built as a `Value` (a table's plain keys must
//! be written before its sub-tables, whatever order the fields come in),
//! then laid out as a document by `write`.
//!
//! What TOML cannot hold fails here: `None` inside an array (a `None` field
//! or map value is left out instead), unit values, map keys that are not
//! strings, integers beyond `i64`, and nesting past `DEPTH_LIMIT`.

use std::borrow::Cow;

use tarvo::ser::{self, Serialize};

use crate::datetime;
use crate::direct::as_direct;
use crate::error::{article, Error, Result};
use crate::value::{Table, Value};
use crate::DEPTH_LIMIT;

/// Writes `value` as a TOML document; its top level must be a table (a
/// struct or a map).
/// A `Value` or `Table` is written as it stands, with the same text and
/// errors as through the data model. This is the checked way to write one:
/// its `Display` cannot fail, and shows a value too deep to write as
/// `<error: ...>`.
pub fn to_string<T: ?Sized + Serialize>(value: &T) -> Result<String> {
    match as_direct(value) {
        Some(direct) => direct.document(false),
        None => crate::write::document(&top_table(value)?, false),
    }
}

/// Like `to_string`, with a blank line before each header and arrays
/// spread one element per line.
pub fn to_string_pretty<T: ?Sized + Serialize>(value: &T) -> Result<String> {
    match as_direct(value) {
        Some(direct) => direct.document(true),
        None => crate::write::document(&top_table(value)?, true),
    }
}

/// Builds the `Value` that `value` serializes as.
pub fn to_value<T: ?Sized + Serialize>(value: &T) -> Result<Value> {
    value.serialize(ValueSerializer::new())?.ok_or_else(|| Error::write("`None` cannot be written as a TOML value"))
}

fn top_table<T: ?Sized + Serialize>(value: &T) -> Result<Table> {
    match to_value(value)? {
        Value::Table(t) => Ok(t),
        other => Err(not_a_table(&other)),
    }
}

pub(crate) fn not_a_table(v: &Value) -> Error {
    Error::write(format!("a TOML document is a table, this value is {} {}", article(v.type_str()), v.type_str()))
}

/// Builds a `Value`; `None` (an option that is absent) comes out as
/// `Ok(None)` so that the table holding it can leave the key out.
#[derive(Default)]
pub struct ValueSerializer {
    depth: usize,
}

type Slot = Option<Value>;

impl ValueSerializer {
    pub fn new() -> ValueSerializer {
        ValueSerializer { depth: 0 }
    }

    fn inner(&self) -> Result<ValueSerializer> {
        if self.depth >= DEPTH_LIMIT {
            return Err(Error::write(format!("nesting deeper than {DEPTH_LIMIT} levels")));
        }
        Ok(ValueSerializer { depth: self.depth + 1 })
    }
}

fn int<T: TryInto<i64> + std::fmt::Display + Copy>(v: T) -> Result<Slot> {
    v.try_into()
        .map(|i| Some(Value::Integer(i)))
        .map_err(|_| Error::write(format!("integer `{v}` is out of range of a TOML integer (64-bit signed)")))
}

/// Integers of every width, written as TOML's 64-bit signed ones.
macro_rules! integers {
    ($($method:ident($ty:ty))*) => {$(
        fn $method(self, v: $ty) -> Result<Slot> {
            int(v)
        }
    )*};
}

impl ser::Serializer for ValueSerializer {
    type Ok = Slot;
    type Error = Error;
    type SerializeSeq = SeqBuilder;
    type SerializeTuple = SeqBuilder;
    type SerializeTupleStruct = SeqBuilder;
    type SerializeTupleVariant = VariantBuilder<SeqBuilder>;
    type SerializeMap = MapBuilder;
    type SerializeStruct = MapBuilder;
    type SerializeStructVariant = VariantBuilder<MapBuilder>;

    fn serialize_bool(self, v: bool) -> Result<Slot> {
        Ok(Some(Value::Boolean(v)))
    }
    integers! {
        serialize_i8(i8) serialize_i16(i16) serialize_i32(i32) serialize_i64(i64) serialize_i128(i128)
        serialize_u8(u8) serialize_u16(u16) serialize_u32(u32) serialize_u64(u64) serialize_u128(u128)
    }
    fn serialize_f32(self, v: f32) -> Result<Slot> {
        // Through the shortest text of the `f32`, so that 0.1f32 is written
        // `0.1` rather than the digits of its exact binary value.
        let wide = if v.is_finite() { v.to_string().parse().unwrap_or(f64::from(v)) } else { f64::from(v) };
        Ok(Some(Value::Float(wide)))
    }
    fn serialize_f64(self, v: f64) -> Result<Slot> {
        Ok(Some(Value::Float(v)))
    }
    fn serialize_char(self, v: char) -> Result<Slot> {
        Ok(Some(Value::String(v.to_string())))
    }
    fn serialize_str(self, v: &str) -> Result<Slot> {
        Ok(Some(Value::String(v.to_owned())))
    }
    fn serialize_bytes(self, v: &[u8]) -> Result<Slot> {
        Ok(Some(Value::Array(v.iter().map(|&b| Value::Integer(b.into())).collect())))
    }
    fn serialize_none(self) -> Result<Slot> {
        Ok(None)
    }
    fn serialize_some<T: ?Sized + Serialize>(self, value: &T) -> Result<Slot> {
        value.serialize(self)
    }
    fn serialize_unit(self) -> Result<Slot> {
        Err(Error::write("a unit value cannot be written in TOML"))
    }
    fn serialize_unit_struct(self, name: &'static str) -> Result<Slot> {
        Err(Error::write(format!("the unit struct `{name}` cannot be written in TOML")))
    }
    fn serialize_unit_variant(self, _name: &'static str, _index: u32, variant: &'static str) -> Result<Slot> {
        Ok(Some(Value::String(variant.to_owned())))
    }
    fn serialize_newtype_struct<T: ?Sized + Serialize>(self, name: &'static str, value: &T) -> Result<Slot> {
        if name == datetime::NAME {
            let text = match value.serialize(ValueSerializer { depth: self.depth })? {
                Some(Value::String(s)) => s,
                _ => return Err(Error::write("a date-time must serialize its text")),
            };
            let dt = text.parse().map_err(|e| Error::write(format!("{e}")))?;
            return Ok(Some(Value::Datetime(dt)));
        }
        value.serialize(self.inner()?)
    }
    fn serialize_newtype_variant<T: ?Sized + Serialize>(
        self,
        _name: &'static str,
        _index: u32,
        variant: &'static str,
        value: &T,
    ) -> Result<Slot> {
        let content = value.serialize(self.inner()?)?;
        Ok(variant_table(variant, content))
    }
    fn serialize_seq(self, len: Option<usize>) -> Result<SeqBuilder> {
        Ok(SeqBuilder { items: Vec::with_capacity(len.unwrap_or(0).min(4096)), inner: self.inner()? })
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
    ) -> Result<VariantBuilder<SeqBuilder>> {
        let inner = self.inner()?.serialize_seq(Some(len))?;
        Ok(VariantBuilder { variant, inner })
    }
    fn serialize_map(self, len: Option<usize>) -> Result<MapBuilder> {
        Ok(MapBuilder { table: Table::with_capacity(len.unwrap_or(0).min(4096)), key: None, inner: self.inner()? })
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
    ) -> Result<VariantBuilder<MapBuilder>> {
        let inner = self.inner()?.serialize_map(Some(len))?;
        Ok(VariantBuilder { variant, inner })
    }
}

pub struct SeqBuilder {
    items: Vec<Value>,
    inner: ValueSerializer,
}

impl SeqBuilder {
    fn push<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<()> {
        let index = self.items.len();
        match value.serialize(ValueSerializer { depth: self.inner.depth }) {
            Ok(Some(v)) => {
                self.items.push(v);
                Ok(())
            }
            Ok(None) => Err(Error::write("`None` cannot be written inside a TOML array").in_index(index)),
            Err(e) => Err(e.in_index(index)),
        }
    }
}

macro_rules! seq_state {
    ($($trait_:ident::$method:ident),*) => {$(
        impl ser::$trait_ for SeqBuilder {
            type Ok = Slot;
            type Error = Error;
            fn $method<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<()> {
                self.push(value)
            }
            fn end(self) -> Result<Slot> {
                Ok(Some(Value::Array(self.items)))
            }
        }
    )*};
}

seq_state!(SerializeSeq::serialize_element, SerializeTuple::serialize_element, SerializeTupleStruct::serialize_field);

pub struct MapBuilder {
    table: Table,
    key: Option<String>,
    inner: ValueSerializer,
}

impl MapBuilder {
    fn entry<T: ?Sized + Serialize>(&mut self, key: Cow<'static, str>, value: &T) -> Result<()> {
        // A `None` leaves the key out.
        match value.serialize(ValueSerializer { depth: self.inner.depth }) {
            Ok(Some(v)) => {
                if let Err(key) = self.table.insert_new(key, v) {
                    return Err(Error::write(format!("duplicate key `{key}`")));
                }
            }
            Ok(None) => {}
            Err(e) => return Err(e.in_key(&key)),
        }
        Ok(())
    }
}

impl ser::SerializeMap for MapBuilder {
    type Ok = Slot;
    type Error = Error;
    fn serialize_key<T: ?Sized + Serialize>(&mut self, key: &T) -> Result<()> {
        self.key = Some(key.serialize(KeySerializer)?);
        Ok(())
    }
    fn serialize_value<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<()> {
        let key = self.key.take().expect("tarvo_toml: a map value was written before its key");
        self.entry(Cow::Owned(key), value)
    }
    fn end(self) -> Result<Slot> {
        Ok(Some(Value::Table(self.table)))
    }
}

impl ser::SerializeStruct for MapBuilder {
    type Ok = Slot;
    type Error = Error;
    fn serialize_field<T: ?Sized + Serialize>(&mut self, key: &'static str, value: &T) -> Result<()> {
        self.entry(Cow::Borrowed(key), value)
    }
    fn end(self) -> Result<Slot> {
        Ok(Some(Value::Table(self.table)))
    }
}

/// A tuple or struct variant: its content under the variant's name.
pub struct VariantBuilder<S> {
    variant: &'static str,
    inner: S,
}

/// A variant with content: a table of one key, the variant's name (of no
/// key when the content is `None`).
fn variant_table(variant: &'static str, content: Slot) -> Slot {
    let mut table = Table::new();
    if let Some(v) = content {
        table.insert(variant, v);
    }
    Some(Value::Table(table))
}

impl ser::SerializeTupleVariant for VariantBuilder<SeqBuilder> {
    type Ok = Slot;
    type Error = Error;
    fn serialize_field<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<()> {
        self.inner.push(value)
    }
    fn end(self) -> Result<Slot> {
        Ok(variant_table(self.variant, Some(Value::Array(self.inner.items))))
    }
}

impl ser::SerializeStructVariant for VariantBuilder<MapBuilder> {
    type Ok = Slot;
    type Error = Error;
    fn serialize_field<T: ?Sized + Serialize>(&mut self, key: &'static str, value: &T) -> Result<()> {
        self.inner.entry(Cow::Borrowed(key), value)
    }
    fn end(self) -> Result<Slot> {
        Ok(variant_table(self.variant, Some(Value::Table(self.inner.table))))
    }
}

/// Map keys: TOML keys are strings, so only strings, chars and unit
/// variants (enum keys) are taken.
struct KeySerializer;

fn not_a_string_key<T>(kind: &str) -> Result<T> {
    Err(Error::write(format!("a TOML key must be a string, this map has {} {kind} key", article(kind))))
}

/// Key methods for plain values that are not text.
macro_rules! not_string_keys {
    ($($method:ident($ty:ty) => $kind:literal,)*) => {$(
        fn $method(self, _: $ty) -> Result<String> {
            not_a_string_key($kind)
        }
    )*};
}

impl ser::Serializer for KeySerializer {
    type Ok = String;
    type Error = Error;
    type SerializeSeq = ser::Impossible<String, Error>;
    type SerializeTuple = ser::Impossible<String, Error>;
    type SerializeTupleStruct = ser::Impossible<String, Error>;
    type SerializeTupleVariant = ser::Impossible<String, Error>;
    type SerializeMap = ser::Impossible<String, Error>;
    type SerializeStruct = ser::Impossible<String, Error>;
    type SerializeStructVariant = ser::Impossible<String, Error>;

    fn serialize_str(self, v: &str) -> Result<String> {
        Ok(v.to_owned())
    }
    fn serialize_char(self, v: char) -> Result<String> {
        Ok(v.to_string())
    }
    fn serialize_unit_variant(self, _name: &'static str, _index: u32, variant: &'static str) -> Result<String> {
        Ok(variant.to_owned())
    }
    fn serialize_newtype_struct<T: ?Sized + Serialize>(self, _name: &'static str, value: &T) -> Result<String> {
        value.serialize(self)
    }
    not_string_keys! {
        serialize_bool(bool) => "boolean",
        serialize_i8(i8) => "integer",
        serialize_i16(i16) => "integer",
        serialize_i32(i32) => "integer",
        serialize_i64(i64) => "integer",
        serialize_u8(u8) => "integer",
        serialize_u16(u16) => "integer",
        serialize_u32(u32) => "integer",
        serialize_u64(u64) => "integer",
        serialize_f32(f32) => "float",
        serialize_f64(f64) => "float",
    }
    fn serialize_bytes(self, _: &[u8]) -> Result<String> {
        not_a_string_key("bytes")
    }
    fn serialize_none(self) -> Result<String> {
        not_a_string_key("`None`")
    }
    fn serialize_some<T: ?Sized + Serialize>(self, value: &T) -> Result<String> {
        value.serialize(self)
    }
    fn serialize_unit(self) -> Result<String> {
        not_a_string_key("unit")
    }
    fn serialize_unit_struct(self, _: &'static str) -> Result<String> {
        not_a_string_key("unit struct")
    }
    fn serialize_newtype_variant<T: ?Sized + Serialize>(
        self,
        _: &'static str,
        _: u32,
        _: &'static str,
        _: &T,
    ) -> Result<String> {
        not_a_string_key("enum variant")
    }
    fn serialize_seq(self, _: Option<usize>) -> Result<Self::SerializeSeq> {
        not_a_string_key("sequence")
    }
    fn serialize_tuple(self, _: usize) -> Result<Self::SerializeTuple> {
        not_a_string_key("tuple")
    }
    fn serialize_tuple_struct(self, _: &'static str, _: usize) -> Result<Self::SerializeTupleStruct> {
        not_a_string_key("tuple struct")
    }
    fn serialize_tuple_variant(
        self,
        _: &'static str,
        _: u32,
        _: &'static str,
        _: usize,
    ) -> Result<Self::SerializeTupleVariant> {
        not_a_string_key("enum variant")
    }
    fn serialize_map(self, _: Option<usize>) -> Result<Self::SerializeMap> {
        not_a_string_key("map")
    }
    fn serialize_struct(self, _: &'static str, _: usize) -> Result<Self::SerializeStruct> {
        not_a_string_key("struct")
    }
    fn serialize_struct_variant(
        self,
        _: &'static str,
        _: u32,
        _: &'static str,
        _: usize,
    ) -> Result<Self::SerializeStructVariant> {
        not_a_string_key("enum variant")
    }
}
