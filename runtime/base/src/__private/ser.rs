//! Serializing helpers of derived code: flattened fields, the tag entry of
//! internally tagged newtype variants, the tag value of adjacently tagged
//! enums.

use core::fmt::{self, Debug, Display};

use crate::ser::{self, Error, Impossible, Serialize, SerializeMap, SerializeStruct, Serializer};

#[cfg(feature = "alloc")]
mod content;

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
    Seq,
    Tuple,
    TupleStruct,
    #[cfg(not(feature = "alloc"))]
    TupleVariant,
    #[cfg(not(feature = "alloc"))]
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
            Kind::Seq => "a sequence",
            Kind::Tuple => "a tuple",
            Kind::TupleStruct => "a tuple struct",
            #[cfg(not(feature = "alloc"))]
            Kind::TupleVariant => "a tuple variant",
            #[cfg(not(feature = "alloc"))]
            Kind::StructVariant => "a struct variant",
        })
    }
}

/// Serializer methods that refuse a kind of value: each returns the error
/// that the serializer's `reject` builds for that kind.
macro_rules! reject_kinds {
    // What neither the tagged-newtype nor the flatten serializer can hold:
    // every plain value, sequences, tuples and tuple structs; without
    // `alloc`, also tuple and struct variants (their fields cannot be
    // recorded) and text written through `Display` (`collect_str` has no
    // default then).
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
            #[cfg(not(feature = "alloc"))]
            serialize_tuple_variant(&'static str, u32, &'static str, usize)
                -> SerializeTupleVariant => TupleVariant,
            #[cfg(not(feature = "alloc"))]
            serialize_struct_variant(&'static str, u32, &'static str, usize)
                -> SerializeStructVariant => StructVariant,
            $($more)*
        }
        #[cfg(not(feature = "alloc"))]
        fn collect_str<T: ?Sized + Display>(self, _: &T) -> Result<Self::Ok, Self::Error> {
            Err(self.reject(Kind::Str))
        }
    };
    ($($(#[$attr:meta])* $method:ident($($arg:ty),*) $(-> $state:ident)? => $kind:ident,)*) => {$(
        $(#[$attr])*
        fn $method(self, $(_: $arg),*) -> Result<reject_kinds!(@ok $($state)?), Self::Error> {
            Err(self.reject(Kind::$kind))
        }
    )*};
    (@ok) => { Self::Ok };
    (@ok $state:ident) => { Self::$state };
}

/// Writes the value of an internally tagged newtype variant as a map or
/// struct with the tag entry first:
///
/// - a struct or map: its own entries after the tag;
/// - unit or a unit struct: the tag alone;
/// - an enum (the inner value's variant): the tag, then one entry named
///   after the inner variant holding its content (unit for a unit variant),
///   which is how an externally tagged enum reads back from a map;
/// - newtype structs and `Some` are looked through; every other kind (plain
///   values, sequences, tuples, `None`) has nowhere to put the tag and is an
///   error.
///
/// The tag's value is the variant's name, or the number or bool it is
/// tagged with.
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

    /// A map of `len` entries whose first entry, the tag, is written.
    fn tag_map(self, len: Option<usize>) -> Result<S::SerializeMap, S::Error> {
        let mut map = self.delegate.serialize_map(len)?;
        map.serialize_entry(self.tag, self.variant_name)?;
        Ok(map)
    }

    /// The tag map of an inner tuple or struct variant, up to the value of
    /// its key; `record` gets whether the format is meant for people.
    #[cfg(feature = "alloc")]
    fn variant_content<R>(
        self,
        inner_variant: &'static str,
        record: impl FnOnce(bool) -> R,
    ) -> Result<TaggedVariantContent<S::SerializeMap, R>, S::Error> {
        let human_readable = self.delegate.is_human_readable();
        let mut map = self.tag_map(Some(2))?;
        map.serialize_key(inner_variant)?;
        Ok(TaggedVariantContent {
            map,
            content: record(human_readable),
        })
    }
}

/// The state of a tuple or struct variant inside an internally tagged
/// newtype variant: the tag and the inner variant's key are written, its
/// fields are recorded (`R`: as a tuple or as a struct) and become the
/// key's value at `end`.
#[cfg(feature = "alloc")]
pub struct TaggedVariantContent<M, R> {
    map: M,
    content: R,
}

impl<S: Serializer, V: ?Sized + Serialize> Serializer for TaggedSerializer<S, V> {
    type Ok = S::Ok;
    type Error = S::Error;
    type SerializeSeq = Impossible<S::Ok, S::Error>;
    type SerializeTuple = Impossible<S::Ok, S::Error>;
    type SerializeTupleStruct = Impossible<S::Ok, S::Error>;
    #[cfg(feature = "alloc")]
    type SerializeTupleVariant =
        TaggedVariantContent<S::SerializeMap, content::RecordElements<S::Error>>;
    #[cfg(not(feature = "alloc"))]
    type SerializeTupleVariant = Impossible<S::Ok, S::Error>;
    type SerializeMap = S::SerializeMap;
    type SerializeStruct = S::SerializeStruct;
    #[cfg(feature = "alloc")]
    type SerializeStructVariant =
        TaggedVariantContent<S::SerializeMap, content::RecordFields<S::Error>>;
    #[cfg(not(feature = "alloc"))]
    type SerializeStructVariant = Impossible<S::Ok, S::Error>;

    reject_kinds! {
        @common
        serialize_none() => None,
    }
    fn serialize_some<T: ?Sized + Serialize>(self, value: &T) -> Result<S::Ok, S::Error> {
        value.serialize(self)
    }
    fn serialize_unit(self) -> Result<S::Ok, S::Error> {
        self.tag_map(Some(1))?.end()
    }
    fn serialize_unit_struct(self, name: &'static str) -> Result<S::Ok, S::Error> {
        let mut state = self.delegate.serialize_struct(name, 1)?;
        state.serialize_field(self.tag, self.variant_name)?;
        state.end()
    }
    fn serialize_unit_variant(
        self,
        _: &'static str,
        _: u32,
        inner_variant: &'static str,
    ) -> Result<S::Ok, S::Error> {
        let mut map = self.tag_map(Some(2))?;
        map.serialize_entry(inner_variant, &())?;
        map.end()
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
        inner_variant: &'static str,
        value: &T,
    ) -> Result<S::Ok, S::Error> {
        let mut map = self.tag_map(Some(2))?;
        map.serialize_entry(inner_variant, value)?;
        map.end()
    }
    #[cfg(feature = "alloc")]
    fn serialize_tuple_variant(
        self,
        _: &'static str,
        _: u32,
        inner_variant: &'static str,
        len: usize,
    ) -> Result<Self::SerializeTupleVariant, S::Error> {
        self.variant_content(inner_variant, |human_readable| {
            content::RecordElements::tuple(human_readable, len)
        })
    }
    #[cfg(feature = "alloc")]
    fn serialize_struct_variant(
        self,
        _: &'static str,
        _: u32,
        inner_variant: &'static str,
        len: usize,
    ) -> Result<Self::SerializeStructVariant, S::Error> {
        self.variant_content(inner_variant, |human_readable| {
            content::RecordFields::structure(human_readable, inner_variant, len)
        })
    }
    fn serialize_map(self, len: Option<usize>) -> Result<S::SerializeMap, S::Error> {
        self.tag_map(len.map(|n| n + 1))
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

#[cfg(feature = "alloc")]
impl<M: SerializeMap> ser::SerializeTupleVariant
    for TaggedVariantContent<M, content::RecordElements<M::Error>>
{
    type Ok = M::Ok;
    type Error = M::Error;
    fn serialize_field<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), M::Error> {
        self.content.push(value)
    }
    fn end(mut self) -> Result<M::Ok, M::Error> {
        self.map.serialize_value(&self.content.finish()?)?;
        self.map.end()
    }
}

#[cfg(feature = "alloc")]
impl<M: SerializeMap> ser::SerializeStructVariant
    for TaggedVariantContent<M, content::RecordFields<M::Error>>
{
    type Ok = M::Ok;
    type Error = M::Error;
    fn serialize_field<T: ?Sized + Serialize>(
        &mut self,
        key: &'static str,
        value: &T,
    ) -> Result<(), M::Error> {
        self.content.push(key, value)
    }
    fn end(mut self) -> Result<M::Ok, M::Error> {
        self.map.serialize_value(&self.content.finish()?)?;
        self.map.end()
    }
}

/// Serializes a flattened field into the map state of the enclosing
/// struct: a struct or map contributes its entries; an enum contributes
/// one entry named after its variant, holding the variant's content (unit
/// for a unit variant, the fields as a tuple or a struct for tuple and
/// struct variants), which is what the flattened deserializer looks for;
/// `None` and unit contribute nothing; newtype structs and `Some` are
/// looked through; every other kind is an error.
pub struct FlatMapSerializer<'a, M: 'a>(pub &'a mut M);

impl<'a, M: SerializeMap> FlatMapSerializer<'a, M> {
    fn reject(&self, kind: Kind) -> M::Error {
        M::Error::custom(format_args!(
            "can only flatten structs and maps (got {})",
            kind
        ))
    }

    /// Writes the key of a tuple or struct variant and starts recording
    /// its fields in both forms; `record` gets which form it records.
    #[cfg(feature = "alloc")]
    fn variant<R>(
        self,
        variant: &'static str,
        record: impl Fn(bool) -> R,
    ) -> Result<FlatMapVariant<'a, M, R>, M::Error> {
        self.0.serialize_key(variant)?;
        Ok(FlatMapVariant {
            map: self.0,
            readable: record(true),
            compact: record(false),
        })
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
    #[cfg(feature = "alloc")]
    type SerializeTupleVariant = FlatMapVariant<'a, M, content::RecordElements<M::Error>>;
    #[cfg(not(feature = "alloc"))]
    type SerializeTupleVariant = Impossible<(), M::Error>;
    type SerializeMap = FlatMapSerializeMap<'a, M>;
    type SerializeStruct = FlatMapSerializeStruct<'a, M>;
    #[cfg(feature = "alloc")]
    type SerializeStructVariant = FlatMapVariant<'a, M, content::RecordFields<M::Error>>;
    #[cfg(not(feature = "alloc"))]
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
    #[cfg(feature = "alloc")]
    fn serialize_tuple_variant(
        self,
        _: &'static str,
        _: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<Self::SerializeTupleVariant, M::Error> {
        self.variant(variant, |human_readable| {
            content::RecordElements::tuple(human_readable, len)
        })
    }
    #[cfg(feature = "alloc")]
    fn serialize_struct_variant(
        self,
        _: &'static str,
        _: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<Self::SerializeStructVariant, M::Error> {
        self.variant(variant, |human_readable| {
            content::RecordFields::structure(human_readable, variant, len)
        })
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

/// A flattened tuple or struct variant: its key is written into the
/// enclosing map, its fields are recorded (`R`: as a tuple, or as a struct
/// named after the variant) and written as the key's value at `end`. A map
/// state does not tell whether its format is meant for people, and fields
/// such as addresses are written differently for each, so the fields are
/// recorded in both forms and the map's serializer picks one.
#[cfg(feature = "alloc")]
pub struct FlatMapVariant<'a, M: 'a, R> {
    map: &'a mut M,
    readable: R,
    compact: R,
}

#[cfg(feature = "alloc")]
impl<'a, M: SerializeMap + 'a> ser::SerializeTupleVariant
    for FlatMapVariant<'a, M, content::RecordElements<M::Error>>
{
    type Ok = ();
    type Error = M::Error;
    fn serialize_field<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), M::Error> {
        self.readable.push(value)?;
        self.compact.push(value)
    }
    fn end(self) -> Result<(), M::Error> {
        let forms = content::BothForms::new(self.readable.finish()?, self.compact.finish()?);
        self.map.serialize_value(&forms)
    }
}

#[cfg(feature = "alloc")]
impl<'a, M: SerializeMap + 'a> ser::SerializeStructVariant
    for FlatMapVariant<'a, M, content::RecordFields<M::Error>>
{
    type Ok = ();
    type Error = M::Error;
    fn serialize_field<T: ?Sized + Serialize>(
        &mut self,
        key: &'static str,
        value: &T,
    ) -> Result<(), M::Error> {
        self.readable.push(key, value)?;
        self.compact.push(key, value)
    }
    fn end(self) -> Result<(), M::Error> {
        let forms = content::BothForms::new(self.readable.finish()?, self.compact.finish()?);
        self.map.serialize_value(&forms)
    }
}
