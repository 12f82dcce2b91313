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

    fn unsigned(&mut self, value: u128) {
        self.out.push(marker::UNSIGNED);
        varint::write(&mut self.out, value);
    }

    fn signed(&mut self, value: i128) {
        self.out.push(marker::SIGNED);
        varint::write(&mut self.out, varint::zigzag(value));
    }

    fn text(&mut self, marker: u8, bytes: &[u8]) {
        self.out.push(marker);
        varint::write(&mut self.out, bytes.len() as u128);
        self.out.extend_from_slice(bytes);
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

    /// The one-entry map of a variant with content, up to its value.
    fn variant_key(&mut self, variant: &str) -> Compound<'_> {
        let mut map = self.open(marker::MAP);
        map.ser.text(marker::STR, variant.as_bytes());
        map.count = 1;
        map
    }
}

/// A sequence or map being written; `end` fills in how many elements or
/// entries it got.
pub struct Compound<'a> {
    ser: &'a mut Serializer,
    count_at: usize,
    count: u64,
}

impl<'a> Compound<'a> {
    fn element<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), Error> {
        self.count += 1;
        value.serialize(&mut *self.ser)
    }

    /// Fills in the count; hands the buffer back for what encloses it.
    fn finish(self) -> Result<&'a mut Serializer, Error> {
        let count = u32::try_from(self.count)
            .map_err(|_| <Error as ser::Error>::custom("more than 4294967295 elements"))?;
        self.ser.out[self.count_at..self.count_at + 4].copy_from_slice(&count.to_le_bytes());
        Ok(self.ser)
    }
}

/// A tuple or struct variant being written: the one-entry map from its
/// name, whose value is the sequence or map of its fields.
pub struct VariantContent<'a> {
    fields: Compound<'a>,
    map_count_at: usize,
}

impl<'a> VariantContent<'a> {
    fn new(ser: &'a mut Serializer, variant: &str, fields_marker: u8) -> Self {
        let map_count_at = ser.variant_key(variant).count_at;
        VariantContent {
            fields: ser.open(fields_marker),
            map_count_at,
        }
    }

    fn finish(self) -> Result<(), Error> {
        let VariantContent {
            fields,
            map_count_at,
        } = self;
        let ser = fields.finish()?;
        ser.out[map_count_at..map_count_at + 4].copy_from_slice(&1u32.to_le_bytes());
        Ok(())
    }
}

impl<'a> ser::Serializer for &'a mut Serializer {
    type Ok = ();
    type Error = Error;
    type SerializeSeq = Compound<'a>;
    type SerializeTuple = Compound<'a>;
    type SerializeTupleStruct = Compound<'a>;
    type SerializeTupleVariant = VariantContent<'a>;
    type SerializeMap = Compound<'a>;
    type SerializeStruct = Compound<'a>;
    type SerializeStructVariant = VariantContent<'a>;

    fn serialize_bool(self, v: bool) -> Result<(), Error> {
        self.out.push(if v { marker::TRUE } else { marker::FALSE });
        Ok(())
    }
    fn serialize_i8(self, v: i8) -> Result<(), Error> {
        self.signed(v.into());
        Ok(())
    }
    fn serialize_i16(self, v: i16) -> Result<(), Error> {
        self.signed(v.into());
        Ok(())
    }
    fn serialize_i32(self, v: i32) -> Result<(), Error> {
        self.signed(v.into());
        Ok(())
    }
    fn serialize_i64(self, v: i64) -> Result<(), Error> {
        self.signed(v.into());
        Ok(())
    }
    fn serialize_i128(self, v: i128) -> Result<(), Error> {
        self.out.push(marker::SIGNED_128);
        varint::write(&mut self.out, varint::zigzag(v));
        Ok(())
    }
    fn serialize_u8(self, v: u8) -> Result<(), Error> {
        self.unsigned(v.into());
        Ok(())
    }
    fn serialize_u16(self, v: u16) -> Result<(), Error> {
        self.unsigned(v.into());
        Ok(())
    }
    fn serialize_u32(self, v: u32) -> Result<(), Error> {
        self.unsigned(v.into());
        Ok(())
    }
    fn serialize_u64(self, v: u64) -> Result<(), Error> {
        self.unsigned(v.into());
        Ok(())
    }
    fn serialize_u128(self, v: u128) -> Result<(), Error> {
        self.out.push(marker::UNSIGNED_128);
        varint::write(&mut self.out, v);
        Ok(())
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
        self.out.push(marker::CHAR);
        varint::write(&mut self.out, u128::from(u32::from(v)));
        Ok(())
    }
    fn serialize_str(self, v: &str) -> Result<(), Error> {
        self.text(marker::STR, v.as_bytes());
        Ok(())
    }
    fn serialize_bytes(self, v: &[u8]) -> Result<(), Error> {
        self.text(marker::BYTES, v);
        Ok(())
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
        let map = self.variant_key(variant);
        value.serialize(&mut *map.ser)?;
        map.finish().map(drop)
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
    ) -> Result<VariantContent<'a>, Error> {
        Ok(VariantContent::new(self, variant, marker::SEQ))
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
    ) -> Result<VariantContent<'a>, Error> {
        Ok(VariantContent::new(self, variant, marker::MAP))
    }
    /// Compact: addresses and other types with two forms write their
    /// compact one.
    fn is_human_readable(&self) -> bool {
        false
    }
}

/// Implements the element-state traits of `Compound`.
macro_rules! element_states {
    ($($trait_:ident::$method:ident,)*) => {$(
        impl ser::$trait_ for Compound<'_> {
            type Ok = ();
            type Error = Error;
            fn $method<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), Error> {
                self.element(value)
            }
            fn end(self) -> Result<(), Error> {
                self.finish().map(drop)
            }
        }
    )*};
}

element_states! {
    SerializeSeq::serialize_element,
    SerializeTuple::serialize_element,
    SerializeTupleStruct::serialize_field,
}

impl ser::SerializeTupleVariant for VariantContent<'_> {
    type Ok = ();
    type Error = Error;
    fn serialize_field<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), Error> {
        self.fields.element(value)
    }
    fn end(self) -> Result<(), Error> {
        self.finish()
    }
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
        self.finish().map(drop)
    }
}

/// A struct is a map whose keys are its field names; skipped fields are
/// simply not there.
impl ser::SerializeStruct for Compound<'_> {
    type Ok = ();
    type Error = Error;
    fn serialize_field<T: ?Sized + Serialize>(
        &mut self,
        key: &'static str,
        value: &T,
    ) -> Result<(), Error> {
        self.element(key)?;
        value.serialize(&mut *self.ser)
    }
    fn end(self) -> Result<(), Error> {
        self.finish().map(drop)
    }
}

impl ser::SerializeStructVariant for VariantContent<'_> {
    type Ok = ();
    type Error = Error;
    fn serialize_field<T: ?Sized + Serialize>(
        &mut self,
        key: &'static str,
        value: &T,
    ) -> Result<(), Error> {
        self.fields.element(key)?;
        value.serialize(&mut *self.fields.ser)
    }
    fn end(self) -> Result<(), Error> {
        self.finish()
    }
}
