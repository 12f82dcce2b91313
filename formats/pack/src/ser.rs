//! Writing values: each `serialize_*` method appends its marker and its
//! payload to one buffer.

use tarvo::ser::{self, Serialize};

use crate::error::Error;
use crate::marker;
use crate::varint;

/// Writes `value` in this format.
pub fn to_vec<T: ?Sized + Serialize>(value: &T) -> Result<Vec<u8>, Error> {
    let mut serializer = Serializer::new();
    value.serialize(&mut serializer)?;
    Ok(serializer.into_inner())
}

/// The buffer values are written to.
#[derive(Default)]
pub struct Serializer {
    out: Vec<u8>,
}

impl Serializer {
    /// An empty buffer.
    pub fn new() -> Self {
        Serializer::default()
    }

    /// The bytes written so far.
    pub fn into_inner(self) -> Vec<u8> {
        self.out
    }

    /// A marker and a varint: integers and chars.
    fn varint(&mut self, marker: u8, value: u128) -> Result<(), Error> {
        self.out.push(marker);
        varint::write(&mut self.out, value);
        Ok(())
    }

    fn unsigned(&mut self, value: u128) -> Result<(), Error> {
        self.varint(marker::UNSIGNED, value)
    }

    fn signed(&mut self, value: i128) -> Result<(), Error> {
        self.varint(marker::SIGNED, varint::zigzag(value))
    }

    fn text(&mut self, marker: u8, bytes: &[u8]) -> Result<(), Error> {
        self.varint(marker, bytes.len() as u128)?;
        self.out.extend_from_slice(bytes);
        Ok(())
    }

    /// Opens a sequence or map: its marker and a count to fill in at the end.
    fn open(&mut self, marker: u8) -> Compound<'_> {
        self.out.push(marker);
        let count_at = self.out.len();
        self.out.extend_from_slice(&[0; 4]);
        Compound {
            ser: self,
            count_at,
            count: 0,
        }
    }

    /// The one-entry map of a variant with content, up to its value: the
    /// count is known, so it is written at once.
    fn variant_key(&mut self, variant: &str) -> Result<(), Error> {
        self.out.push(marker::MAP);
        self.out.extend_from_slice(&1u32.to_le_bytes());
        self.text(marker::STR, variant.as_bytes())
    }
}

/// A sequence or map being written; `end` fills in how many elements or
/// entries it got. The fields of a tuple or struct variant are one too,
/// inside the map `variant_key` opened.
pub struct Compound<'a> {
    ser: &'a mut Serializer,
    count_at: usize,
    count: u64,
}

impl Compound<'_> {
    fn element<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), Error> {
        self.count += 1;
        value.serialize(&mut *self.ser)
    }

    /// A struct is a map whose keys are its field names; skipped fields
    /// are simply not there.
    fn field<T: ?Sized + Serialize>(&mut self, key: &'static str, value: &T) -> Result<(), Error> {
        self.element(key)?;
        value.serialize(&mut *self.ser)
    }

    /// Fills in the count.
    fn finish(self) -> Result<(), Error> {
        let count = u32::try_from(self.count)
            .map_err(|_| <Error as ser::Error>::custom("more than 4294967295 elements"))?;
        self.ser.out[self.count_at..self.count_at + 4].copy_from_slice(&count.to_le_bytes());
        Ok(())
    }
}

impl<'a> ser::Serializer for &'a mut Serializer {
    type Ok = ();
    type Error = Error;
    type SerializeSeq = Compound<'a>;
    type SerializeTuple = Compound<'a>;
    type SerializeTupleStruct = Compound<'a>;
    type SerializeTupleVariant = Compound<'a>;
    type SerializeMap = Compound<'a>;
    type SerializeStruct = Compound<'a>;
    type SerializeStructVariant = Compound<'a>;

    fn serialize_bool(self, v: bool) -> Result<(), Error> {
        self.out.push(if v { marker::TRUE } else { marker::FALSE });
        Ok(())
    }
    fn serialize_i8(self, v: i8) -> Result<(), Error> {
        self.signed(v.into())
    }
    fn serialize_i16(self, v: i16) -> Result<(), Error> {
        self.signed(v.into())
    }
    fn serialize_i32(self, v: i32) -> Result<(), Error> {
        self.signed(v.into())
    }
    fn serialize_i64(self, v: i64) -> Result<(), Error> {
        self.signed(v.into())
    }
    fn serialize_i128(self, v: i128) -> Result<(), Error> {
        self.varint(marker::SIGNED_128, varint::zigzag(v))
    }
    fn serialize_u8(self, v: u8) -> Result<(), Error> {
        self.unsigned(v.into())
    }
    fn serialize_u16(self, v: u16) -> Result<(), Error> {
        self.unsigned(v.into())
    }
    fn serialize_u32(self, v: u32) -> Result<(), Error> {
        self.unsigned(v.into())
    }
    fn serialize_u64(self, v: u64) -> Result<(), Error> {
        self.unsigned(v.into())
    }
    fn serialize_u128(self, v: u128) -> Result<(), Error> {
        self.varint(marker::UNSIGNED_128, v)
    }
    fn serialize_f32(self, v: f32) -> Result<(), Error> {
        self.out.push(marker::F32);
        self.out.extend_from_slice(&v.to_le_bytes());
        Ok(())
    }
    fn serialize_f64(self, v: f64) -> Result<(), Error> {
        self.out.push(marker::F64);
        self.out.extend_from_slice(&v.to_le_bytes());
        Ok(())
    }
    fn serialize_char(self, v: char) -> Result<(), Error> {
        self.varint(marker::CHAR, u128::from(u32::from(v)))
    }
    fn serialize_str(self, v: &str) -> Result<(), Error> {
        self.text(marker::STR, v.as_bytes())
    }
    fn serialize_bytes(self, v: &[u8]) -> Result<(), Error> {
        self.text(marker::BYTES, v)
    }
    fn serialize_none(self) -> Result<(), Error> {
        self.out.push(marker::NONE);
        Ok(())
    }
    fn serialize_some<T: ?Sized + Serialize>(self, value: &T) -> Result<(), Error> {
        self.out.push(marker::SOME);
        value.serialize(self)
    }
    fn serialize_unit(self) -> Result<(), Error> {
        self.out.push(marker::UNIT);
        Ok(())
    }
    fn serialize_unit_struct(self, _name: &'static str) -> Result<(), Error> {
        self.serialize_unit()
    }
    /// A unit variant is its name.
    fn serialize_unit_variant(
        self,
        _name: &'static str,
        _index: u32,
        variant: &'static str,
    ) -> Result<(), Error> {
        self.serialize_str(variant)
    }
    fn serialize_newtype_struct<T: ?Sized + Serialize>(
        self,
        _name: &'static str,
        value: &T,
    ) -> Result<(), Error> {
        value.serialize(self)
    }
    /// A variant with content is a map of one entry, from its name to the content.
    fn serialize_newtype_variant<T: ?Sized + Serialize>(
        self,
        _name: &'static str,
        _index: u32,
        variant: &'static str,
        value: &T,
    ) -> Result<(), Error> {
        self.variant_key(variant)?;
        value.serialize(self)
    }
    fn serialize_seq(self, _len: Option<usize>) -> Result<Compound<'a>, Error> {
        Ok(self.open(marker::SEQ))
    }
    fn serialize_tuple(self, _len: usize) -> Result<Compound<'a>, Error> {
        Ok(self.open(marker::SEQ))
    }
    fn serialize_tuple_struct(
        self,
        _name: &'static str,
        _len: usize,
    ) -> Result<Compound<'a>, Error> {
        Ok(self.open(marker::SEQ))
    }
    fn serialize_tuple_variant(
        self,
        _name: &'static str,
        _index: u32,
        variant: &'static str,
        _len: usize,
    ) -> Result<Compound<'a>, Error> {
        self.variant_key(variant)?;
        Ok(self.open(marker::SEQ))
    }
    fn serialize_map(self, _len: Option<usize>) -> Result<Compound<'a>, Error> {
        Ok(self.open(marker::MAP))
    }
    fn serialize_struct(self, _name: &'static str, _len: usize) -> Result<Compound<'a>, Error> {
        Ok(self.open(marker::MAP))
    }
    fn serialize_struct_variant(
        self,
        _name: &'static str,
        _index: u32,
        variant: &'static str,
        _len: usize,
    ) -> Result<Compound<'a>, Error> {
        self.variant_key(variant)?;
        Ok(self.open(marker::MAP))
    }
    /// Compact: addresses and other types with two forms write their
    /// compact one.
    fn is_human_readable(&self) -> bool {
        false
    }
}

/// Implements the state traits of `Compound`: each of its methods is one
/// of `element` (sequences, map keys), `field` (struct fields) or writing a
/// map value after its key.
macro_rules! compound_states {
    ($($trait_:ident { $($method:ident($($arg:ident: $ty:ty),*) => $helper:ident;)* })*) => {$(
        impl ser::$trait_ for Compound<'_> {
            type Ok = ();
            type Error = Error;
            $(fn $method<T: ?Sized + Serialize>(&mut self, $($arg: $ty,)* value: &T) -> Result<(), Error> {
                self.$helper($($arg,)* value)
            })*
            fn end(self) -> Result<(), Error> {
                self.finish()
            }
        }
    )*};
}

compound_states! {
    SerializeSeq { serialize_element() => element; }
    SerializeTuple { serialize_element() => element; }
    SerializeTupleStruct { serialize_field() => element; }
    SerializeTupleVariant { serialize_field() => element; }
    SerializeStruct { serialize_field(key: &'static str) => field; }
    SerializeStructVariant { serialize_field(key: &'static str) => field; }
}

/// Map entries count once per key; values follow their keys.
impl ser::SerializeMap for Compound<'_> {
    type Ok = ();
    type Error = Error;
    fn serialize_key<T: ?Sized + Serialize>(&mut self, key: &T) -> Result<(), Error> {
        self.element(key)
    }
    fn serialize_value<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), Error> {
        value.serialize(&mut *self.ser)
    }
    fn end(self) -> Result<(), Error> {
        self.finish()
    }
}
