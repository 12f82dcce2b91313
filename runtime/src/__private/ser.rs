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

/// Serializer methods that refuse a kind of value: each returns the error
/// that the serializer's `reject` builds for that kind.
macro_rules! reject_kinds {
    // What neither the tagged-newtype nor the flatten serializer can hold:
    // every plain value, sequences, tuples, tuple and struct variants.
    (@common $($more:tt)*) => {
        reject_kinds! {
            serialize_bool(bool) => Bool,
            serialize_i8(i8) => Integer,
            serialize_i16(i16) => Integer,
            serialize_i32(i32) => Integer,
            serialize_i64(i64) => Integer,
            serialize_i128(i128) => Integer,
            serialize_u8(u8) => Integer,
            serialize_u16(u16) => Integer,
            serialize_u32(u32) => Integer,
            serialize_u64(u64) => Integer,
            serialize_u128(u128) => Integer,
            serialize_f32(f32) => Float,
            serialize_f64(f64) => Float,
            serialize_char(char) => Char,
            serialize_str(&str) => Str,
            serialize_bytes(&[u8]) => Bytes,
            serialize_seq(Option<usize>) -> SerializeSeq => Seq,
            serialize_tuple(usize) -> SerializeTuple => Tuple,
            serialize_tuple_struct(&'static str, usize) -> SerializeTupleStruct => TupleStruct,
            serialize_tuple_variant(&'static str, u32, &'static str, usize)
                -> SerializeTupleVariant => TupleVariant,
            serialize_struct_variant(&'static str, u32, &'static str, usize)
                -> SerializeStructVariant => StructVariant,
            $($more)*
        }
    };
    ($($method:ident($($arg:ty),*) $(-> $state:ident)? => $kind:ident,)*) => {$(
        fn $method(self, $(_: $arg),*) -> Result<reject_kinds!(@ok $($state)?), Self::Error> {
            Err(self.reject(Kind::$kind))
        }
    )*};
    (@ok) => { Self::Ok };
    (@ok $state:ident) => { Self::$state };
}

/// Writes the value of an internally tagged newtype variant with the tag
/// entry first. Only values written as a struct or a map can hold the tag;
/// newtype structs and `Some` are looked through. The tag's value is the
/// variant's name, or the number or bool it is tagged with.
pub fn serialize_tagged_newtype<S, T, V>(
    serializer: S,
    type_ident: &'static str,
    variant_ident: &'static str,
    tag: &'static str,
    variant_name: &'static V,
    value: &T,
) -> Result<S::Ok, S::Error>
where
    S: Serializer,
    T: ?Sized + Serialize,
    V: ?Sized + Serialize,
{
    value.serialize(TaggedSerializer {
        type_ident,
        variant_ident,
        tag,
        variant_name,
        delegate: serializer,
    })
}

struct TaggedSerializer<S, V: ?Sized + 'static> {
    type_ident: &'static str,
    variant_ident: &'static str,
    tag: &'static str,
    variant_name: &'static V,
    delegate: S,
}

impl<S: Serializer, V: ?Sized + Serialize> TaggedSerializer<S, V> {
    fn reject(&self, kind: Kind) -> S::Error {
        S::Error::custom(format_args!(
            "cannot serialize tagged newtype variant {}::{} containing {}",
            self.type_ident, self.variant_ident, kind
        ))
    }
}

impl<S: Serializer, V: ?Sized + Serialize> Serializer for TaggedSerializer<S, V> {
    type Ok = S::Ok;
    type Error = S::Error;
    type SerializeSeq = Impossible<S::Ok, S::Error>;
    type SerializeTuple = Impossible<S::Ok, S::Error>;
    type SerializeTupleStruct = Impossible<S::Ok, S::Error>;
    type SerializeTupleVariant = Impossible<S::Ok, S::Error>;
    type SerializeMap = S::SerializeMap;
    type SerializeStruct = S::SerializeStruct;
    type SerializeStructVariant = Impossible<S::Ok, S::Error>;

    reject_kinds! {
        @common
        serialize_none() => None,
        serialize_unit() => Unit,
        serialize_unit_struct(&'static str) => UnitStruct,
        serialize_unit_variant(&'static str, u32, &'static str) => UnitVariant,
    }
    fn serialize_some<T: ?Sized + Serialize>(self, value: &T) -> Result<S::Ok, S::Error> {
        value.serialize(self)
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
        Err(self.reject(Kind::NewtypeVariant))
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
    fn is_human_readable(&self) -> bool {
        self.delegate.is_human_readable()
    }
}

/// Serializes a flattened field into the map state of the enclosing
/// struct: a struct or map contributes its entries, a unit or newtype
/// variant the entry of its name, `None` and unit contribute nothing,
/// newtype structs and `Some` are looked through, and every other kind
/// (tuple and struct variants included) is an error.
pub struct FlatMapSerializer<'a, M: 'a>(pub &'a mut M);

impl<M: SerializeMap> FlatMapSerializer<'_, M> {
    fn reject(&self, kind: Kind) -> M::Error {
        M::Error::custom(format_args!(
            "can only flatten structs and maps (got {})",
            kind
        ))
    }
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

    reject_kinds! { @common }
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
    fn serialize_newtype_struct<T: ?Sized + Serialize>(
        self,
        _: &'static str,
        value: &T,
    ) -> Result<(), M::Error> {
        value.serialize(self)
    }
    /// An enum contributes one entry named after its variant, which is
    /// what the flattened deserializer looks for: a unit variant holds unit.
    fn serialize_unit_variant(
        self,
        _: &'static str,
        _: u32,
        variant: &'static str,
    ) -> Result<(), M::Error> {
        self.0.serialize_entry(variant, &())
    }
    fn serialize_newtype_variant<T: ?Sized + Serialize>(
        self,
        _: &'static str,
        _: u32,
        variant: &'static str,
        value: &T,
    ) -> Result<(), M::Error> {
        self.0.serialize_entry(variant, value)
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
