//! A serializer that writes the calls the test format does not record: variant indexes and
//! the fields a struct reports as skipped. Everything else is written as a short text too, so
//! that the order of the calls shows.

use std::fmt::{self, Display};

use tarvo::ser::{self, Serialize};

#[derive(Debug)]
pub struct ProbeError(String);

impl Display for ProbeError {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str(&self.0)
    }
}

impl std::error::Error for ProbeError {}

impl ser::Error for ProbeError {
    fn custom<T: Display>(msg: T) -> Self {
        ProbeError(msg.to_string())
    }
}

#[derive(Default)]
pub struct Probe {
    pub calls: Vec<String>,
}

/// The calls `value` makes, one text each.
pub fn probe<T: ?Sized + Serialize>(value: &T) -> Result<Vec<String>, String> {
    let mut probe = Probe::default();
    value.serialize(&mut probe).map_err(|e| e.0)?;
    Ok(probe.calls)
}

type R = Result<(), ProbeError>;

macro_rules! scalars {
    ($($method:ident: $ty:ty,)*) => {$(
        fn $method(self, v: $ty) -> R {
            self.calls.push(format!("{:?}", v));
            Ok(())
        }
    )*};
}

impl<'a> ser::Serializer for &'a mut Probe {
    type Ok = ();
    type Error = ProbeError;
    type SerializeSeq = Self;
    type SerializeTuple = Self;
    type SerializeTupleStruct = Self;
    type SerializeTupleVariant = Self;
    type SerializeMap = Self;
    type SerializeStruct = Self;
    type SerializeStructVariant = Self;

    scalars! {
        serialize_bool: bool, serialize_i8: i8, serialize_i16: i16, serialize_i32: i32,
        serialize_i64: i64, serialize_u8: u8, serialize_u16: u16, serialize_u32: u32,
        serialize_u64: u64, serialize_f32: f32, serialize_f64: f64, serialize_char: char,
        serialize_str: &str, serialize_bytes: &[u8],
    }
    fn serialize_none(self) -> R {
        self.calls.push("none".into());
        Ok(())
    }
    fn serialize_some<T: ?Sized + Serialize>(self, value: &T) -> R {
        value.serialize(self)
    }
    fn serialize_unit(self) -> R {
        self.calls.push("unit".into());
        Ok(())
    }
    fn serialize_unit_struct(self, name: &'static str) -> R {
        self.calls.push(format!("unit_struct {}", name));
        Ok(())
    }
    fn serialize_unit_variant(self, name: &'static str, index: u32, variant: &'static str) -> R {
        self.calls.push(format!("unit_variant {} {} {}", name, index, variant));
        Ok(())
    }
    fn serialize_newtype_struct<T: ?Sized + Serialize>(self, name: &'static str, value: &T) -> R {
        self.calls.push(format!("newtype_struct {}", name));
        value.serialize(self)
    }
    fn serialize_newtype_variant<T: ?Sized + Serialize>(
        self,
        name: &'static str,
        index: u32,
        variant: &'static str,
        value: &T,
    ) -> R {
        self.calls.push(format!("newtype_variant {} {} {}", name, index, variant));
        value.serialize(self)
    }
    fn serialize_seq(self, len: Option<usize>) -> Result<Self, ProbeError> {
        self.calls.push(format!("seq {:?}", len));
        Ok(self)
    }
    fn serialize_tuple(self, len: usize) -> Result<Self, ProbeError> {
        self.calls.push(format!("tuple {}", len));
        Ok(self)
    }
    fn serialize_tuple_struct(self, name: &'static str, len: usize) -> Result<Self, ProbeError> {
        self.calls.push(format!("tuple_struct {} {}", name, len));
        Ok(self)
    }
    fn serialize_tuple_variant(
        self,
        name: &'static str,
        index: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<Self, ProbeError> {
        self.calls.push(format!("tuple_variant {} {} {} {}", name, index, variant, len));
        Ok(self)
    }
    fn serialize_map(self, len: Option<usize>) -> Result<Self, ProbeError> {
        self.calls.push(format!("map {:?}", len));
        Ok(self)
    }
    fn serialize_struct(self, name: &'static str, len: usize) -> Result<Self, ProbeError> {
        self.calls.push(format!("struct {} {}", name, len));
        Ok(self)
    }
    fn serialize_struct_variant(
        self,
        name: &'static str,
        index: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<Self, ProbeError> {
        self.calls.push(format!("struct_variant {} {} {} {}", name, index, variant, len));
        Ok(self)
    }
}

macro_rules! element_states {
    ($($trait_:ident :: $method:ident,)*) => {$(
        impl<'a> ser::$trait_ for &'a mut Probe {
            type Ok = ();
            type Error = ProbeError;
            fn $method<T: ?Sized + Serialize>(&mut self, value: &T) -> R {
                value.serialize(&mut **self)
            }
            fn end(self) -> R {
                self.calls.push("end".into());
                Ok(())
            }
        }
    )*};
}

element_states! {
    SerializeSeq::serialize_element,
    SerializeTuple::serialize_element,
    SerializeTupleStruct::serialize_field,
    SerializeTupleVariant::serialize_field,
}

impl<'a> ser::SerializeMap for &'a mut Probe {
    type Ok = ();
    type Error = ProbeError;
    fn serialize_key<T: ?Sized + Serialize>(&mut self, key: &T) -> R {
        key.serialize(&mut **self)
    }
    fn serialize_value<T: ?Sized + Serialize>(&mut self, value: &T) -> R {
        value.serialize(&mut **self)
    }
    fn end(self) -> R {
        self.calls.push("end".into());
        Ok(())
    }
}

macro_rules! field_states {
    ($($trait_:ident,)*) => {$(
        impl<'a> ser::$trait_ for &'a mut Probe {
            type Ok = ();
            type Error = ProbeError;
            fn serialize_field<T: ?Sized + Serialize>(&mut self, key: &'static str, value: &T) -> R {
                self.calls.push(format!("field {}", key));
                value.serialize(&mut **self)
            }
            fn skip_field(&mut self, key: &'static str) -> R {
                self.calls.push(format!("skip {}", key));
                Ok(())
            }
            fn end(self) -> R {
                self.calls.push("end".into());
                Ok(())
            }
        }
    )*};
}

field_states! { SerializeStruct, SerializeStructVariant, }
