//! A state type for serializers that reject some compound kinds, such as a
//! map-key serializer that accepts only strings.

use core::marker::PhantomData;

use super::{
    Error, Serialize, SerializeMap, SerializeSeq, SerializeStruct, SerializeStructVariant,
    SerializeTuple, SerializeTupleStruct, SerializeTupleVariant,
};

/// A state that can never be created: a serializer names it as the state
/// type of a kind it always rejects (its `serialize_*` method returns an
/// error before any state exists).
pub struct Impossible<Ok, Error> {
    void: Void,
    marker: PhantomData<(Ok, Error)>,
}

enum Void {}

macro_rules! impossible_state {
    ($($trait_:ident :: $method:ident;)*) => {$(
        impl<Ok, E: Error> $trait_ for Impossible<Ok, E> {
            type Ok = Ok;
            type Error = E;
            fn $method<T>(&mut self, _value: &T) -> Result<(), E>
            where
                T: ?Sized + Serialize,
            {
                let _ = &self.marker;
                match self.void {}
            }
            fn end(self) -> Result<Ok, E> {
                match self.void {}
            }
        }
    )*};
}

impossible_state! {
    SerializeSeq::serialize_element;
    SerializeTuple::serialize_element;
    SerializeTupleStruct::serialize_field;
    SerializeTupleVariant::serialize_field;
}

impl<Ok, E: Error> SerializeMap for Impossible<Ok, E> {
    type Ok = Ok;
    type Error = E;
    fn serialize_key<T>(&mut self, _key: &T) -> Result<(), E>
    where
        T: ?Sized + Serialize,
    {
        match self.void {}
    }
    fn serialize_value<T>(&mut self, _value: &T) -> Result<(), E>
    where
        T: ?Sized + Serialize,
    {
        match self.void {}
    }
    fn end(self) -> Result<Ok, E> {
        match self.void {}
    }
}

macro_rules! impossible_field_state {
    ($($trait_:ident,)*) => {$(
        impl<Ok, E: Error> $trait_ for Impossible<Ok, E> {
            type Ok = Ok;
            type Error = E;
            fn serialize_field<T>(&mut self, _key: &'static str, _value: &T) -> Result<(), E>
            where
                T: ?Sized + Serialize,
            {
                match self.void {}
            }
            fn end(self) -> Result<Ok, E> {
                match self.void {}
            }
        }
    )*};
}

impossible_field_state! {
    SerializeStruct,
    SerializeStructVariant,
}
