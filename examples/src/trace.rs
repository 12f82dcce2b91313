//! A serializer that writes down every call it receives, one line per call, indented by depth.

use std::fmt::{self, Display, Write};

use tarvo::ser::{self, Serialize};

#[derive(Debug)]
pub struct Error(String);

impl Display for Error {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str(&self.0)
    }
}

impl std::error::Error for Error {}

impl ser::Error for Error {
    fn custom<T: Display>(msg: T) -> Self {
        Error(msg.to_string())
    }
}

#[derive(Default)]
pub struct Trace {
    depth: usize,
    pub lines: String,
}

/// The calls `value` makes, one per line.
pub fn trace<T: ?Sized + Serialize>(value: &T) -> Result<String, Error> {
    let mut trace = Trace::default();
    value.serialize(&mut trace)?;
    Ok(trace.lines)
}

impl Trace {
    fn line(&mut self, call: fmt::Arguments<'_>) {
        let _ = writeln!(self.lines, "{:indent$}{call}", "", indent = self.depth * 2);
    }
    fn open(&mut self, call: fmt::Arguments<'_>) -> &mut Self {
        self.line(call);
        self.depth += 1;
        self
    }
    fn nested<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), Error> {
        self.depth += 1;
        let result = value.serialize(&mut *self);
        self.depth -= 1;
        result
    }
    fn close(&mut self) -> Result<(), Error> {
        self.depth -= 1;
        self.line(format_args!("end"));
        Ok(())
    }
}

macro_rules! scalar {
    ($($method:ident($ty:ty)),* $(,)?) => {
        $(fn $method(self, v: $ty) -> Result<(), Error> {
            self.line(format_args!("{}({v:?})", stringify!($method)));
            Ok(())
        })*
    };
}

impl ser::Serializer for &mut Trace {
    type Ok = ();
    type Error = Error;
    type SerializeSeq = Self;
    type SerializeTuple = Self;
    type SerializeTupleStruct = Self;
    type SerializeTupleVariant = Self;
    type SerializeMap = Self;
    type SerializeStruct = Self;
    type SerializeStructVariant = Self;

    scalar!(
        serialize_bool(bool), serialize_i8(i8), serialize_i16(i16), serialize_i32(i32),
        serialize_i64(i64), serialize_u8(u8), serialize_u16(u16), serialize_u32(u32),
        serialize_u64(u64), serialize_f32(f32), serialize_f64(f64), serialize_char(char),
        serialize_str(&str), serialize_bytes(&[u8]),
    );

    fn serialize_none(self) -> Result<(), Error> {
        self.line(format_args!("serialize_none"));
        Ok(())
    }
    fn serialize_some<T: ?Sized + Serialize>(self, value: &T) -> Result<(), Error> {
        self.line(format_args!("serialize_some"));
        self.nested(value)
    }
    fn serialize_unit(self) -> Result<(), Error> {
        self.line(format_args!("serialize_unit"));
        Ok(())
    }
    fn serialize_unit_struct(self, name: &'static str) -> Result<(), Error> {
        self.line(format_args!("serialize_unit_struct({name:?})"));
        Ok(())
    }
    fn serialize_unit_variant(self, name: &'static str, index: u32, variant: &'static str) -> Result<(), Error> {
        self.line(format_args!("serialize_unit_variant({name:?}, {index}, {variant:?})"));
        Ok(())
    }
    fn serialize_newtype_struct<T: ?Sized + Serialize>(self, name: &'static str, value: &T) -> Result<(), Error> {
        self.line(format_args!("serialize_newtype_struct({name:?})"));
        self.nested(value)
    }
    fn serialize_newtype_variant<T: ?Sized + Serialize>(
        self,
        name: &'static str,
        index: u32,
        variant: &'static str,
        value: &T,
    ) -> Result<(), Error> {
        self.line(format_args!("serialize_newtype_variant({name:?}, {index}, {variant:?})"));
        self.nested(value)
    }
    fn serialize_seq(self, len: Option<usize>) -> Result<Self, Error> {
        Ok(self.open(format_args!("serialize_seq({len:?})")))
    }
    fn serialize_tuple(self, len: usize) -> Result<Self, Error> {
        Ok(self.open(format_args!("serialize_tuple({len})")))
    }
    fn serialize_tuple_struct(self, name: &'static str, len: usize) -> Result<Self, Error> {
        Ok(self.open(format_args!("serialize_tuple_struct({name:?}, {len})")))
    }
    fn serialize_tuple_variant(
        self,
        name: &'static str,
        index: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<Self, Error> {
        Ok(self.open(format_args!("serialize_tuple_variant({name:?}, {index}, {variant:?}, {len})")))
    }
    fn serialize_map(self, len: Option<usize>) -> Result<Self, Error> {
        Ok(self.open(format_args!("serialize_map({len:?})")))
    }
    fn serialize_struct(self, name: &'static str, len: usize) -> Result<Self, Error> {
        Ok(self.open(format_args!("serialize_struct({name:?}, {len})")))
    }
    fn serialize_struct_variant(
        self,
        name: &'static str,
        index: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<Self, Error> {
        Ok(self.open(format_args!("serialize_struct_variant({name:?}, {index}, {variant:?}, {len})")))
    }
}

macro_rules! elements {
    ($($trait:ident :: $method:ident),* $(,)?) => {
        $(impl ser::$trait for &mut Trace {
            type Ok = ();
            type Error = Error;
            fn $method<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), Error> {
                value.serialize(&mut **self)
            }
            fn end(self) -> Result<(), Error> {
                self.close()
            }
        })*
    };
}

elements!(
    SerializeSeq::serialize_element,
    SerializeTuple::serialize_element,
    SerializeTupleStruct::serialize_field,
    SerializeTupleVariant::serialize_field,
);

impl ser::SerializeMap for &mut Trace {
    type Ok = ();
    type Error = Error;
    fn serialize_key<T: ?Sized + Serialize>(&mut self, key: &T) -> Result<(), Error> {
        self.line(format_args!("key"));
        self.nested(key)
    }
    fn serialize_value<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), Error> {
        self.line(format_args!("value"));
        self.nested(value)
    }
    fn end(self) -> Result<(), Error> {
        self.close()
    }
}

macro_rules! fields {
    ($($trait:ident),* $(,)?) => {
        $(impl ser::$trait for &mut Trace {
            type Ok = ();
            type Error = Error;
            fn serialize_field<T: ?Sized + Serialize>(&mut self, key: &'static str, value: &T) -> Result<(), Error> {
                self.line(format_args!("field {key:?}"));
                self.nested(value)
            }
            fn skip_field(&mut self, key: &'static str) -> Result<(), Error> {
                self.line(format_args!("skip_field {key:?}"));
                Ok(())
            }
            fn end(self) -> Result<(), Error> {
                self.close()
            }
        })*
    };
}

fields!(SerializeStruct, SerializeStructVariant);
