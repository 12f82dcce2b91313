//! Serializing helpers of derived code: flattened fields, the tag entry of
//! internally tagged newtype variants, the tag value of adjacently tagged
//! enums.

use std::fmt::{self, Debug, Display};

use crate::ser::{self, Error, Impossible, Serialize, SerializeMap, SerializeStruct, Serializer};

/// Fixes the type of a field reference reached through a remote type.
#[inline]
pub fn constrain<T: ?Sized>(t: &T) -> &T {
    t
}

/// The message of a variant that a non-exhaustive remote enum has and its
/// local mirror does not declare; shows the value, which names the variant.
pub struct CannotSerializeVariant<T>(pub T);

impl<T: Debug> Display for CannotSerializeVariant<T> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "enum variant cannot be serialized: {:?}", self.0)
    }
}

/// The tag value of an adjacently tagged enum: written as the unit variant
/// it names.
pub struct AdjacentlyTaggedEnumVariant {
    pub enum_name: &'static str,
    pub variant_index: u32,
    pub variant_name: &'static str,
}

impl Serialize for AdjacentlyTaggedEnumVariant {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_unit_variant(self.enum_name, self.variant_index, self.variant_name)
    }
}

/// The kind of a value that cannot take part where a struct or map is
/// needed, for error messages.
#[derive(Clone, Copy)]
enum Kind {
    Bool,
    Integer,
    Float,
    Char,
    Str,
    Bytes,
    None,
    Unit,
    UnitStruct,
    UnitVariant,
    NewtypeVariant,
    Seq,
    Tuple,
    TupleStruct,
    TupleVariant,
    StructVariant,
}

impl Display for Kind {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str(match self {
            Kind::Bool => "a boolean",
            Kind::Integer => "an integer",
            Kind::Float => "a float",
            Kind::Char => "a char",
            Kind::Str => "a string",
            Kind::Bytes => "a byte array",
            Kind::None => "none",
            Kind::Unit => "unit",
            Kind::UnitStruct => "a unit struct",
            Kind::UnitVariant => "a unit variant",
            Kind::NewtypeVariant => "a newtype variant",
            Kind::Seq => "a sequence",
            Kind::Tuple => "a tuple",
            Kind::TupleStruct => "a tuple struct",
            Kind::TupleVariant => "a tuple variant",
            Kind::StructVariant => "a struct variant",
        })
    }
}

/// Writes the value of an internally tagged newtype variant with the tag
/// entry first. Only values written as a struct or a map can hold the tag;
/// newtype structs and `Some` are looked through.
pub fn serialize_tagged_newtype<S, T>(
    serializer: S,
    type_ident: &'static str,
    variant_ident: &'static str,
    tag: &'static str,
    variant_name: &'static str,
    value: &T,
) -> Result<S::Ok, S::Error>
where
    S: Serializer,
    T: ?Sized + Serialize,
{
    value.serialize(TaggedSerializer {
        type_ident,
        variant_ident,
        tag,
        variant_name,
        delegate: serializer,
    })
}

struct TaggedSerializer<S> {
    type_ident: &'static str,
    variant_ident: &'static str,
    tag: &'static str,
    variant_name: &'static str,
    delegate: S,
}

impl<S: Serializer> TaggedSerializer<S> {
    fn bad_type(&self, kind: Kind) -> S::Error {
        S::Error::custom(format_args!(
            "cannot serialize tagged newtype variant {}::{} containing {}",
            self.type_ident, self.variant_ident, kind
        ))
    }
}

impl<S: Serializer> Serializer for TaggedSerializer<S> {
    type Ok = S::Ok;
    type Error = S::Error;
    type SerializeSeq = Impossible<S::Ok, S::Error>;
    type SerializeTuple = Impossible<S::Ok, S::Error>;
    type SerializeTupleStruct = Impossible<S::Ok, S::Error>;
    type SerializeTupleVariant = Impossible<S::Ok, S::Error>;
    type SerializeMap = S::SerializeMap;
    type SerializeStruct = S::SerializeStruct;
    type SerializeStructVariant = Impossible<S::Ok, S::Error>;

    fn serialize_bool(self, _: bool) -> Result<S::Ok, S::Error> {
        Err(self.bad_type(Kind::Bool))
    }
    fn serialize_i8(self, _: i8) -> Result<S::Ok, S::Error> {
        Err(self.bad_type(Kind::Integer))
    }
    fn serialize_i16(self, _: i16) -> Result<S::Ok, S::Error> {
        Err(self.bad_type(Kind::Integer))
    }
    fn serialize_i32(self, _: i32) -> Result<S::Ok, S::Error> {
        Err(self.bad_type(Kind::Integer))
    }
    fn serialize_i64(self, _: i64) -> Result<S::Ok, S::Error> {
        Err(self.bad_type(Kind::Integer))
    }
    fn serialize_i128(self, _: i128) -> Result<S::Ok, S::Error> {
        Err(self.bad_type(Kind::Integer))
    }
    fn serialize_u8(self, _: u8) -> Result<S::Ok, S::Error> {
        Err(self.bad_type(Kind::Integer))
    }
    fn serialize_u16(self, _: u16) -> Result<S::Ok, S::Error> {
        Err(self.bad_type(Kind::Integer))
    }
    fn serialize_u32(self, _: u32) -> Result<S::Ok, S::Error> {
        Err(self.bad_type(Kind::Integer))
    }
    fn serialize_u64(self, _: u64) -> Result<S::Ok, S::Error> {
        Err(self.bad_type(Kind::Integer))
    }
    fn serialize_u128(self, _: u128) -> Result<S::Ok, S::Error> {
        Err(self.bad_type(Kind::Integer))
    }
    fn serialize_f32(self, _: f32) -> Result<S::Ok, S::Error> {
        Err(self.bad_type(Kind::Float))
    }
    fn serialize_f64(self, _: f64) -> Result<S::Ok, S::Error> {
        Err(self.bad_type(Kind::Float))
    }
    fn serialize_char(self, _: char) -> Result<S::Ok, S::Error> {
        Err(self.bad_type(Kind::Char))
    }
    fn serialize_str(self, _: &str) -> Result<S::Ok, S::Error> {
        Err(self.bad_type(Kind::Str))
    }
    fn serialize_bytes(self, _: &[u8]) -> Result<S::Ok, S::Error> {
        Err(self.bad_type(Kind::Bytes))
    }
    fn serialize_none(self) -> Result<S::Ok, S::Error> {
        Err(self.bad_type(Kind::None))
    }
    fn serialize_some<T: ?Sized + Serialize>(self, value: &T) -> Result<S::Ok, S::Error> {
        value.serialize(self)
    }
    fn serialize_unit(self) -> Result<S::Ok, S::Error> {
        Err(self.bad_type(Kind::Unit))
    }
    fn serialize_unit_struct(self, _: &'static str) -> Result<S::Ok, S::Error> {
        Err(self.bad_type(Kind::UnitStruct))
    }
    fn serialize_unit_variant(
        self,
        _: &'static str,
        _: u32,
        _: &'static str,
    ) -> Result<S::Ok, S::Error> {
        Err(self.bad_type(Kind::UnitVariant))
    }
    fn serialize_newtype_struct<T: ?Sized + Serialize>(
        self,
        _: &'static str,
        value: &T,
    ) -> Result<S::Ok, S::Error> {
        value.serialize(self)
    }
    fn serialize_newtype_variant<T: ?Sized + Serialize>(
        self,
        _: &'static str,
        _: u32,
        _: &'static str,
        _: &T,
    ) -> Result<S::Ok, S::Error> {
        Err(self.bad_type(Kind::NewtypeVariant))
    }
    fn serialize_seq(self, _: Option<usize>) -> Result<Self::SerializeSeq, S::Error> {
        Err(self.bad_type(Kind::Seq))
    }
    fn serialize_tuple(self, _: usize) -> Result<Self::SerializeTuple, S::Error> {
        Err(self.bad_type(Kind::Tuple))
    }
    fn serialize_tuple_struct(
        self,
        _: &'static str,
        _: usize,
    ) -> Result<Self::SerializeTupleStruct, S::Error> {
        Err(self.bad_type(Kind::TupleStruct))
    }
    fn serialize_tuple_variant(
        self,
        _: &'static str,
        _: u32,
        _: &'static str,
        _: usize,
    ) -> Result<Self::SerializeTupleVariant, S::Error> {
        Err(self.bad_type(Kind::TupleVariant))
    }
    fn serialize_map(self, len: Option<usize>) -> Result<S::SerializeMap, S::Error> {
        let mut map = self.delegate.serialize_map(len.map(|n| n + 1))?;
        map.serialize_entry(self.tag, self.variant_name)?;
        Ok(map)
    }
    fn serialize_struct(
        self,
        name: &'static str,
        len: usize,
    ) -> Result<S::SerializeStruct, S::Error> {
        let mut state = self.delegate.serialize_struct(name, len + 1)?;
        state.serialize_field(self.tag, self.variant_name)?;
        Ok(state)
    }
    fn serialize_struct_variant(
        self,
        _: &'static str,
        _: u32,
        _: &'static str,
        _: usize,
    ) -> Result<Self::SerializeStructVariant, S::Error> {
        Err(self.bad_type(Kind::StructVariant))
    }
    fn is_human_readable(&self) -> bool {
        self.delegate.is_human_readable()
    }
}

/// Serializes a flattened field into the map state of the enclosing
/// struct: a struct or map contributes its entries, `None` and unit
/// contribute nothing, newtype structs and `Some` are looked through, and
/// every other kind is an error.
pub struct FlatMapSerializer<'a, M: 'a>(pub &'a mut M);

fn flatten_error<E: Error>(kind: Kind) -> E {
    E::custom(format_args!(
        "can only flatten structs and maps (got {})",
        kind
    ))
}

impl<'a, M> Serializer for FlatMapSerializer<'a, M>
where
    M: SerializeMap + 'a,
{
    type Ok = ();
    type Error = M::Error;
    type SerializeSeq = Impossible<(), M::Error>;
    type SerializeTuple = Impossible<(), M::Error>;
    type SerializeTupleStruct = Impossible<(), M::Error>;
    type SerializeTupleVariant = Impossible<(), M::Error>;
    type SerializeMap = FlatMapSerializeMap<'a, M>;
    type SerializeStruct = FlatMapSerializeStruct<'a, M>;
    type SerializeStructVariant = Impossible<(), M::Error>;

    fn serialize_bool(self, _: bool) -> Result<(), M::Error> {
        Err(flatten_error(Kind::Bool))
    }
    fn serialize_i8(self, _: i8) -> Result<(), M::Error> {
        Err(flatten_error(Kind::Integer))
    }
    fn serialize_i16(self, _: i16) -> Result<(), M::Error> {
        Err(flatten_error(Kind::Integer))
    }
    fn serialize_i32(self, _: i32) -> Result<(), M::Error> {
        Err(flatten_error(Kind::Integer))
    }
    fn serialize_i64(self, _: i64) -> Result<(), M::Error> {
        Err(flatten_error(Kind::Integer))
    }
    fn serialize_i128(self, _: i128) -> Result<(), M::Error> {
        Err(flatten_error(Kind::Integer))
    }
    fn serialize_u8(self, _: u8) -> Result<(), M::Error> {
        Err(flatten_error(Kind::Integer))
    }
    fn serialize_u16(self, _: u16) -> Result<(), M::Error> {
        Err(flatten_error(Kind::Integer))
    }
    fn serialize_u32(self, _: u32) -> Result<(), M::Error> {
        Err(flatten_error(Kind::Integer))
    }
    fn serialize_u64(self, _: u64) -> Result<(), M::Error> {
        Err(flatten_error(Kind::Integer))
    }
    fn serialize_u128(self, _: u128) -> Result<(), M::Error> {
        Err(flatten_error(Kind::Integer))
    }
    fn serialize_f32(self, _: f32) -> Result<(), M::Error> {
        Err(flatten_error(Kind::Float))
    }
    fn serialize_f64(self, _: f64) -> Result<(), M::Error> {
        Err(flatten_error(Kind::Float))
    }
    fn serialize_char(self, _: char) -> Result<(), M::Error> {
        Err(flatten_error(Kind::Char))
    }
    fn serialize_str(self, _: &str) -> Result<(), M::Error> {
        Err(flatten_error(Kind::Str))
    }
    fn serialize_bytes(self, _: &[u8]) -> Result<(), M::Error> {
        Err(flatten_error(Kind::Bytes))
    }
    fn serialize_none(self) -> Result<(), M::Error> {
        Ok(())
    }
    fn serialize_some<T: ?Sized + Serialize>(self, value: &T) -> Result<(), M::Error> {
        value.serialize(self)
    }
    fn serialize_unit(self) -> Result<(), M::Error> {
        Ok(())
    }
    fn serialize_unit_struct(self, _: &'static str) -> Result<(), M::Error> {
        Ok(())
    }
    fn serialize_unit_variant(
        self,
        _: &'static str,
        _: u32,
        _: &'static str,
    ) -> Result<(), M::Error> {
        Err(flatten_error(Kind::UnitVariant))
    }
    fn serialize_newtype_struct<T: ?Sized + Serialize>(
        self,
        _: &'static str,
        value: &T,
    ) -> Result<(), M::Error> {
        value.serialize(self)
    }
    fn serialize_newtype_variant<T: ?Sized + Serialize>(
        self,
        _: &'static str,
        _: u32,
        _: &'static str,
        _: &T,
    ) -> Result<(), M::Error> {
        Err(flatten_error(Kind::NewtypeVariant))
    }
    fn serialize_seq(self, _: Option<usize>) -> Result<Self::SerializeSeq, M::Error> {
        Err(flatten_error(Kind::Seq))
    }
    fn serialize_tuple(self, _: usize) -> Result<Self::SerializeTuple, M::Error> {
        Err(flatten_error(Kind::Tuple))
    }
    fn serialize_tuple_struct(
        self,
        _: &'static str,
        _: usize,
    ) -> Result<Self::SerializeTupleStruct, M::Error> {
        Err(flatten_error(Kind::TupleStruct))
    }
    fn serialize_tuple_variant(
        self,
        _: &'static str,
        _: u32,
        _: &'static str,
        _: usize,
    ) -> Result<Self::SerializeTupleVariant, M::Error> {
        Err(flatten_error(Kind::TupleVariant))
    }
    fn serialize_map(self, _: Option<usize>) -> Result<Self::SerializeMap, M::Error> {
        Ok(FlatMapSerializeMap(self.0))
    }
    fn serialize_struct(
        self,
        _: &'static str,
        _: usize,
    ) -> Result<Self::SerializeStruct, M::Error> {
        Ok(FlatMapSerializeStruct(self.0))
    }
    fn serialize_struct_variant(
        self,
        _: &'static str,
        _: u32,
        _: &'static str,
        _: usize,
    ) -> Result<Self::SerializeStructVariant, M::Error> {
        Err(flatten_error(Kind::StructVariant))
    }
}

/// The entries of a flattened map, written into the enclosing map.
pub struct FlatMapSerializeMap<'a, M: 'a>(&'a mut M);

impl<'a, M: SerializeMap + 'a> ser::SerializeMap for FlatMapSerializeMap<'a, M> {
    type Ok = ();
    type Error = M::Error;
    fn serialize_key<T: ?Sized + Serialize>(&mut self, key: &T) -> Result<(), M::Error> {
        self.0.serialize_key(key)
    }
    fn serialize_value<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), M::Error> {
        self.0.serialize_value(value)
    }
    fn serialize_entry<K, V>(&mut self, key: &K, value: &V) -> Result<(), M::Error>
    where
        K: ?Sized + Serialize,
        V: ?Sized + Serialize,
    {
        self.0.serialize_entry(key, value)
    }
    fn end(self) -> Result<(), M::Error> {
        Ok(())
    }
}

/// The fields of a flattened struct, written as entries of the enclosing map.
pub struct FlatMapSerializeStruct<'a, M: 'a>(&'a mut M);

impl<'a, M: SerializeMap + 'a> ser::SerializeStruct for FlatMapSerializeStruct<'a, M> {
    type Ok = ();
    type Error = M::Error;
    fn serialize_field<T: ?Sized + Serialize>(
        &mut self,
        key: &'static str,
        value: &T,
    ) -> Result<(), M::Error> {
        self.0.serialize_entry(key, value)
    }
    fn end(self) -> Result<(), M::Error> {
        Ok(())
    }
}
