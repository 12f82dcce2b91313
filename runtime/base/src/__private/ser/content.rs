//! A serialized value kept for later: the fields of a tuple or struct
//! variant arrive one call at a time, but a map entry needs its value
//! whole, so the variant's content is recorded first and replayed as the
//! entry's value.

use alloc::boxed::Box;
use alloc::string::{String, ToString};
use alloc::vec::Vec;
use core::marker::PhantomData;

// Lengths a `Serialize` impl announces are only hints, capped as a
// deserializer caps the ones its input announces.
use crate::de::cautious;

use crate::ser::{
    self, Serialize, SerializeMap, SerializeSeq, SerializeStruct, SerializeStructVariant,
    SerializeTuple, SerializeTupleStruct, SerializeTupleVariant, Serializer,
};

/// One recorded value, with the names and indexes the serializer was given.
pub enum Content {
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
    Bytes(Vec<u8>),
    None,
    Some(Box<Content>),
    Unit,
    UnitStruct(&'static str),
    UnitVariant(&'static str, u32, &'static str),
    NewtypeStruct(&'static str, Box<Content>),
    NewtypeVariant(&'static str, u32, &'static str, Box<Content>),
    Seq(Vec<Content>),
    Tuple(Vec<Content>),
    TupleStruct(&'static str, Vec<Content>),
    TupleVariant(&'static str, u32, &'static str, Vec<Content>),
    Map(Vec<(Content, Content)>),
    Struct(&'static str, Vec<(&'static str, Content)>),
    StructVariant(
        &'static str,
        u32,
        &'static str,
        Vec<(&'static str, Content)>,
    ),
}

impl Serialize for Content {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        match *self {
            Content::Bool(v) => serializer.serialize_bool(v),
            Content::U8(v) => serializer.serialize_u8(v),
            Content::U16(v) => serializer.serialize_u16(v),
            Content::U32(v) => serializer.serialize_u32(v),
            Content::U64(v) => serializer.serialize_u64(v),
            Content::U128(v) => serializer.serialize_u128(v),
            Content::I8(v) => serializer.serialize_i8(v),
            Content::I16(v) => serializer.serialize_i16(v),
            Content::I32(v) => serializer.serialize_i32(v),
            Content::I64(v) => serializer.serialize_i64(v),
            Content::I128(v) => serializer.serialize_i128(v),
            Content::F32(v) => serializer.serialize_f32(v),
            Content::F64(v) => serializer.serialize_f64(v),
            Content::Char(v) => serializer.serialize_char(v),
            Content::String(ref v) => serializer.serialize_str(v),
            Content::Bytes(ref v) => serializer.serialize_bytes(v),
            Content::None => serializer.serialize_none(),
            Content::Some(ref v) => serializer.serialize_some(&**v),
            Content::Unit => serializer.serialize_unit(),
            Content::UnitStruct(name) => serializer.serialize_unit_struct(name),
            Content::UnitVariant(name, index, variant) => {
                serializer.serialize_unit_variant(name, index, variant)
            }
            Content::NewtypeStruct(name, ref v) => serializer.serialize_newtype_struct(name, &**v),
            Content::NewtypeVariant(name, index, variant, ref v) => {
                serializer.serialize_newtype_variant(name, index, variant, &**v)
            }
            Content::Seq(ref elements) => serializer.collect_seq(elements),
            Content::Tuple(ref elements) => {
                let mut state = serializer.serialize_tuple(elements.len())?;
                for element in elements {
                    state.serialize_element(element)?;
                }
                state.end()
            }
            Content::TupleStruct(name, ref fields) => {
                let mut state = serializer.serialize_tuple_struct(name, fields.len())?;
                for field in fields {
                    state.serialize_field(field)?;
                }
                state.end()
            }
            Content::TupleVariant(name, index, variant, ref fields) => {
                let mut state =
                    serializer.serialize_tuple_variant(name, index, variant, fields.len())?;
                for field in fields {
                    state.serialize_field(field)?;
                }
                state.end()
            }
            Content::Map(ref entries) => {
                serializer.collect_map(entries.iter().map(|(key, value)| (key, value)))
            }
            Content::Struct(name, ref fields) => {
                let mut state = serializer.serialize_struct(name, fields.len())?;
                for (key, value) in fields {
                    state.serialize_field(key, value)?;
                }
                state.end()
            }
            Content::StructVariant(name, index, variant, ref fields) => {
                let mut state =
                    serializer.serialize_struct_variant(name, index, variant, fields.len())?;
                for (key, value) in fields {
                    state.serialize_field(key, value)?;
                }
                state.end()
            }
        }
    }
}

/// A value recorded twice, once for formats meant for people and once for
/// compact ones, for callers that cannot ask the format which it is before
/// the value is gone: it replays the form the serializer it is given wants.
pub struct BothForms {
    readable: Content,
    compact: Content,
}

impl BothForms {
    pub fn new(readable: Content, compact: Content) -> Self {
        BothForms { readable, compact }
    }
}

impl Serialize for BothForms {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        if serializer.is_human_readable() {
            self.readable.serialize(serializer)
        } else {
            self.compact.serialize(serializer)
        }
    }
}

/// Records a value as `Content`. It answers `is_human_readable` as the
/// serializer the content is meant for does, so that types with two forms
/// (addresses) record the form that format would have written.
pub struct ContentSerializer<E> {
    human_readable: bool,
    error: PhantomData<E>,
}

impl<E> ContentSerializer<E> {
    pub fn new(human_readable: bool) -> Self {
        ContentSerializer {
            human_readable,
            error: PhantomData,
        }
    }

    fn nested(&self) -> Self {
        ContentSerializer::new(self.human_readable)
    }
}

/// Serializer methods that record a plain value.
macro_rules! record_plain {
    ($($method:ident($ty:ty) => $kind:ident,)*) => {$(
        fn $method(self, v: $ty) -> Result<Content, E> {
            Ok(Content::$kind(v))
        }
    )*};
}

impl<E: ser::Error> Serializer for ContentSerializer<E> {
    type Ok = Content;
    type Error = E;
    type SerializeSeq = RecordElements<E>;
    type SerializeTuple = RecordElements<E>;
    type SerializeTupleStruct = RecordElements<E>;
    type SerializeTupleVariant = RecordElements<E>;
    type SerializeMap = RecordMap<E>;
    type SerializeStruct = RecordFields<E>;
    type SerializeStructVariant = RecordFields<E>;

    record_plain! {
        serialize_bool(bool) => Bool,
        serialize_i8(i8) => I8,
        serialize_i16(i16) => I16,
        serialize_i32(i32) => I32,
        serialize_i64(i64) => I64,
        serialize_i128(i128) => I128,
        serialize_u8(u8) => U8,
        serialize_u16(u16) => U16,
        serialize_u32(u32) => U32,
        serialize_u64(u64) => U64,
        serialize_u128(u128) => U128,
        serialize_f32(f32) => F32,
        serialize_f64(f64) => F64,
        serialize_char(char) => Char,
    }
    fn serialize_str(self, v: &str) -> Result<Content, E> {
        Ok(Content::String(v.to_string()))
    }
    fn serialize_bytes(self, v: &[u8]) -> Result<Content, E> {
        Ok(Content::Bytes(v.to_vec()))
    }
    fn serialize_none(self) -> Result<Content, E> {
        Ok(Content::None)
    }
    fn serialize_some<T: ?Sized + Serialize>(self, value: &T) -> Result<Content, E> {
        Ok(Content::Some(Box::new(value.serialize(self)?)))
    }
    fn serialize_unit(self) -> Result<Content, E> {
        Ok(Content::Unit)
    }
    fn serialize_unit_struct(self, name: &'static str) -> Result<Content, E> {
        Ok(Content::UnitStruct(name))
    }
    fn serialize_unit_variant(
        self,
        name: &'static str,
        index: u32,
        variant: &'static str,
    ) -> Result<Content, E> {
        Ok(Content::UnitVariant(name, index, variant))
    }
    fn serialize_newtype_struct<T: ?Sized + Serialize>(
        self,
        name: &'static str,
        value: &T,
    ) -> Result<Content, E> {
        Ok(Content::NewtypeStruct(
            name,
            Box::new(value.serialize(self)?),
        ))
    }
    fn serialize_newtype_variant<T: ?Sized + Serialize>(
        self,
        name: &'static str,
        index: u32,
        variant: &'static str,
        value: &T,
    ) -> Result<Content, E> {
        let value = Box::new(value.serialize(self)?);
        Ok(Content::NewtypeVariant(name, index, variant, value))
    }
    fn serialize_seq(self, len: Option<usize>) -> Result<RecordElements<E>, E> {
        Ok(RecordElements::new(self.nested(), Shape::Seq, len))
    }
    fn serialize_tuple(self, len: usize) -> Result<RecordElements<E>, E> {
        Ok(RecordElements::new(self.nested(), Shape::Tuple, Some(len)))
    }
    fn serialize_tuple_struct(
        self,
        name: &'static str,
        len: usize,
    ) -> Result<RecordElements<E>, E> {
        Ok(RecordElements::new(
            self.nested(),
            Shape::TupleStruct(name),
            Some(len),
        ))
    }
    fn serialize_tuple_variant(
        self,
        name: &'static str,
        index: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<RecordElements<E>, E> {
        let shape = Shape::TupleVariant(name, index, variant);
        Ok(RecordElements::new(self.nested(), shape, Some(len)))
    }
    fn serialize_map(self, len: Option<usize>) -> Result<RecordMap<E>, E> {
        Ok(RecordMap {
            inner: self.nested(),
            entries: Vec::with_capacity(cautious::<(Content, Content)>(len)),
            key: None,
        })
    }
    fn serialize_struct(self, name: &'static str, len: usize) -> Result<RecordFields<E>, E> {
        Ok(RecordFields::new(self.nested(), None, name, len))
    }
    fn serialize_struct_variant(
        self,
        name: &'static str,
        index: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<RecordFields<E>, E> {
        Ok(RecordFields::new(
            self.nested(),
            Some((name, index)),
            variant,
            len,
        ))
    }
    fn is_human_readable(&self) -> bool {
        self.human_readable
    }
}

/// Which kind of element list is being recorded.
enum Shape {
    Seq,
    Tuple,
    TupleStruct(&'static str),
    TupleVariant(&'static str, u32, &'static str),
}

/// The state of a sequence, tuple, tuple struct or tuple variant being recorded.
pub struct RecordElements<E> {
    inner: ContentSerializer<E>,
    shape: Shape,
    elements: Vec<Content>,
}

impl<E: ser::Error> RecordElements<E> {
    fn new(inner: ContentSerializer<E>, shape: Shape, len: Option<usize>) -> Self {
        RecordElements {
            inner,
            shape,
            elements: Vec::with_capacity(cautious::<Content>(len)),
        }
    }

    /// The fields of a tuple of `len`, for a serializer whose
    /// `is_human_readable` is the one given.
    pub fn tuple(human_readable: bool, len: usize) -> Self {
        RecordElements::new(
            ContentSerializer::new(human_readable),
            Shape::Tuple,
            Some(len),
        )
    }

    pub fn push<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), E> {
        self.elements.push(value.serialize(self.inner.nested())?);
        Ok(())
    }

    pub fn finish(self) -> Result<Content, E> {
        Ok(match self.shape {
            Shape::Seq => Content::Seq(self.elements),
            Shape::Tuple => Content::Tuple(self.elements),
            Shape::TupleStruct(name) => Content::TupleStruct(name, self.elements),
            Shape::TupleVariant(name, index, variant) => {
                Content::TupleVariant(name, index, variant, self.elements)
            }
        })
    }
}

/// Implements the element-state traits of `RecordElements`.
macro_rules! record_elements {
    ($($trait_:ident::$method:ident,)*) => {$(
        impl<E: ser::Error> $trait_ for RecordElements<E> {
            type Ok = Content;
            type Error = E;
            fn $method<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), E> {
                self.push(value)
            }
            fn end(self) -> Result<Content, E> {
                self.finish()
            }
        }
    )*};
}

record_elements! {
    SerializeSeq::serialize_element,
    SerializeTuple::serialize_element,
    SerializeTupleStruct::serialize_field,
    SerializeTupleVariant::serialize_field,
}

/// The state of a map being recorded.
pub struct RecordMap<E> {
    inner: ContentSerializer<E>,
    entries: Vec<(Content, Content)>,
    key: Option<Content>,
}

impl<E: ser::Error> SerializeMap for RecordMap<E> {
    type Ok = Content;
    type Error = E;
    fn serialize_key<T: ?Sized + Serialize>(&mut self, key: &T) -> Result<(), E> {
        self.key = Some(key.serialize(self.inner.nested())?);
        Ok(())
    }
    fn serialize_value<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), E> {
        let key = self
            .key
            .take()
            .ok_or_else(|| E::custom("serialize_value called before serialize_key"))?;
        let value = value.serialize(self.inner.nested())?;
        self.entries.push((key, value));
        Ok(())
    }
    fn end(self) -> Result<Content, E> {
        Ok(Content::Map(self.entries))
    }
}

/// The state of a struct or struct variant being recorded; `variant` holds
/// the enum's name and the variant index of a struct variant.
pub struct RecordFields<E> {
    inner: ContentSerializer<E>,
    variant: Option<(&'static str, u32)>,
    name: &'static str,
    fields: Vec<(&'static str, Content)>,
}

impl<E: ser::Error> RecordFields<E> {
    fn new(
        inner: ContentSerializer<E>,
        variant: Option<(&'static str, u32)>,
        name: &'static str,
        len: usize,
    ) -> Self {
        RecordFields {
            inner,
            variant,
            name,
            fields: Vec::with_capacity(cautious::<(&str, Content)>(Some(len))),
        }
    }

    /// The fields of a struct named `name`, for a serializer whose
    /// `is_human_readable` is the one given.
    pub fn structure(human_readable: bool, name: &'static str, len: usize) -> Self {
        RecordFields::new(ContentSerializer::new(human_readable), None, name, len)
    }

    pub fn push<T: ?Sized + Serialize>(&mut self, key: &'static str, value: &T) -> Result<(), E> {
        self.fields
            .push((key, value.serialize(self.inner.nested())?));
        Ok(())
    }

    pub fn finish(self) -> Result<Content, E> {
        Ok(match self.variant {
            None => Content::Struct(self.name, self.fields),
            Some((name, index)) => Content::StructVariant(name, index, self.name, self.fields),
        })
    }
}

/// Implements the field-state traits of `RecordFields`.
macro_rules! record_fields {
    ($($trait_:ident,)*) => {$(
        impl<E: ser::Error> $trait_ for RecordFields<E> {
            type Ok = Content;
            type Error = E;
            fn serialize_field<T: ?Sized + Serialize>(
                &mut self,
                key: &'static str,
                value: &T,
            ) -> Result<(), E> {
                self.push(key, value)
            }
            fn end(self) -> Result<Content, E> {
                self.finish()
            }
        }
    )*};
}

record_fields! {
    SerializeStruct,
    SerializeStructVariant,
}
