use std::fmt;

use tarvo::ser::{self, Serialize};

use crate::error::Error;
use crate::token::Token;

/// A serializer that checks every call it receives against a list of
/// expected tokens, in order. The first call that does not match, or that
/// comes after the last token, fails with an error naming both.
pub struct Serializer<'a> {
    tokens: &'a [Token],
    human_readable: bool,
}

/// What one serializer call produced; text and bytes are only lent, so
/// they cannot be stored in a `Token`.
enum Event<'v> {
    Token(Token),
    Str(&'v str),
    Bytes(&'v [u8]),
}

impl fmt::Display for Event<'_> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        match self {
            Event::Token(token) => write!(f, "{}", token),
            Event::Str(s) => write!(f, "Token::Str({:?})", s),
            Event::Bytes(b) => write!(f, "Token::Bytes({:?})", b),
        }
    }
}

impl Event<'_> {
    /// Text matches any of the three text tokens and bytes any of the
    /// three byte tokens, so one token list serves both directions.
    fn matches(&self, expected: &Token) -> bool {
        match (self, expected) {
            (Event::Str(s), Token::Str(e) | Token::BorrowedStr(e) | Token::String(e)) => s == e,
            (Event::Bytes(b), Token::Bytes(e) | Token::BorrowedBytes(e) | Token::ByteBuf(e)) => {
                b == e
            }
            // Floats compare by bits, so that NaN matches NaN.
            (Event::Token(Token::F32(a)), Token::F32(b)) => a.to_bits() == b.to_bits(),
            (Event::Token(Token::F64(a)), Token::F64(b)) => a.to_bits() == b.to_bits(),
            (Event::Token(actual), expected) => actual == expected,
            _ => false,
        }
    }
}

impl<'a> Serializer<'a> {
    /// A human-readable serializer expecting `tokens`.
    pub fn new(tokens: &'a [Token]) -> Self {
        Serializer {
            tokens,
            human_readable: true,
        }
    }

    /// The same serializer, telling values that the format is compact
    /// (types with two forms then choose their compact one).
    pub fn compact(mut self) -> Self {
        self.human_readable = false;
        self
    }

    /// The expected tokens not yet matched.
    pub fn remaining(&self) -> &'a [Token] {
        self.tokens
    }

    fn event(&mut self, event: Event<'_>) -> Result<(), Error> {
        match self.tokens.split_first() {
            Some((expected, rest)) if event.matches(expected) => {
                self.tokens = rest;
                Ok(())
            }
            Some((expected, _)) => Err(Error::new(format!(
                "expected {} but serialized as {}",
                expected, event
            ))),
            None => Err(Error::new(format!(
                "expected no more tokens but serialized as {}",
                event
            ))),
        }
    }

    fn token(&mut self, token: Token) -> Result<(), Error> {
        self.event(Event::Token(token))
    }
}

/// Plain values: one token holding the value.
macro_rules! scalar_tokens {
    ($($method:ident($ty:ty) => $token:ident,)*) => {$(
        fn $method(self, v: $ty) -> Result<(), Error> {
            self.token(Token::$token(v))
        }
    )*};
}

/// Compound kinds: the opening token is checked and the serializer itself
/// is the state that takes the parts.
macro_rules! opening_tokens {
    ($($method:ident($($arg:ident: $ty:ty),*) => $token:ident { $($field:ident),* },)*) => {$(
        fn $method(self, $($arg: $ty),*) -> Result<Self, Error> {
            self.token(Token::$token { $($field),* })?;
            Ok(self)
        }
    )*};
}

impl<'s, 'a> ser::Serializer for &'s mut Serializer<'a> {
    type Ok = ();
    type Error = Error;
    type SerializeSeq = Self;
    type SerializeTuple = Self;
    type SerializeTupleStruct = Self;
    type SerializeTupleVariant = Self;
    type SerializeMap = Self;
    type SerializeStruct = Self;
    type SerializeStructVariant = Self;

    scalar_tokens! {
        serialize_bool(bool) => Bool,
        serialize_i8(i8) => I8,
        serialize_i16(i16) => I16,
        serialize_i32(i32) => I32,
        serialize_i64(i64) => I64,
        serialize_u8(u8) => U8,
        serialize_u16(u16) => U16,
        serialize_u32(u32) => U32,
        serialize_u64(u64) => U64,
        serialize_f32(f32) => F32,
        serialize_f64(f64) => F64,
        serialize_char(char) => Char,
    }
    fn serialize_str(self, v: &str) -> Result<(), Error> {
        self.event(Event::Str(v))
    }
    fn serialize_bytes(self, v: &[u8]) -> Result<(), Error> {
        self.event(Event::Bytes(v))
    }
    fn serialize_none(self) -> Result<(), Error> {
        self.token(Token::None)
    }
    fn serialize_some<T: ?Sized + Serialize>(self, value: &T) -> Result<(), Error> {
        self.token(Token::Some)?;
        value.serialize(self)
    }
    fn serialize_unit(self) -> Result<(), Error> {
        self.token(Token::Unit)
    }
    fn serialize_unit_struct(self, name: &'static str) -> Result<(), Error> {
        self.token(Token::UnitStruct { name })
    }
    fn serialize_unit_variant(
        self,
        name: &'static str,
        _variant_index: u32,
        variant: &'static str,
    ) -> Result<(), Error> {
        self.token(Token::UnitVariant { name, variant })
    }
    fn serialize_newtype_struct<T: ?Sized + Serialize>(
        self,
        name: &'static str,
        value: &T,
    ) -> Result<(), Error> {
        self.token(Token::NewtypeStruct { name })?;
        value.serialize(self)
    }
    fn serialize_newtype_variant<T: ?Sized + Serialize>(
        self,
        name: &'static str,
        _variant_index: u32,
        variant: &'static str,
        value: &T,
    ) -> Result<(), Error> {
        self.token(Token::NewtypeVariant { name, variant })?;
        value.serialize(self)
    }
    opening_tokens! {
        serialize_seq(len: Option<usize>) => Seq { len },
        serialize_tuple(len: usize) => Tuple { len },
        serialize_tuple_struct(name: &'static str, len: usize) => TupleStruct { name, len },
        serialize_tuple_variant(name: &'static str, _variant_index: u32, variant: &'static str, len: usize)
            => TupleVariant { name, variant, len },
        serialize_map(len: Option<usize>) => Map { len },
        serialize_struct(name: &'static str, len: usize) => Struct { name, len },
        serialize_struct_variant(name: &'static str, _variant_index: u32, variant: &'static str, len: usize)
            => StructVariant { name, variant, len },
    }
    fn is_human_readable(&self) -> bool {
        self.human_readable
    }
}

/// The state traits of the element-wise kinds: each element is serialized
/// in place, `end` expects the closing token.
macro_rules! element_state {
    ($($trait_:ident :: $method:ident => $end:ident,)*) => {$(
        impl ser::$trait_ for &mut Serializer<'_> {
            type Ok = ();
            type Error = Error;
            fn $method<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), Error> {
                value.serialize(&mut **self)
            }
            fn end(self) -> Result<(), Error> {
                self.token(Token::$end)
            }
        }
    )*};
}

element_state! {
    SerializeSeq::serialize_element => SeqEnd,
    SerializeTuple::serialize_element => TupleEnd,
    SerializeTupleStruct::serialize_field => TupleStructEnd,
    SerializeTupleVariant::serialize_field => TupleVariantEnd,
}

impl ser::SerializeMap for &mut Serializer<'_> {
    type Ok = ();
    type Error = Error;
    fn serialize_key<T: ?Sized + Serialize>(&mut self, key: &T) -> Result<(), Error> {
        key.serialize(&mut **self)
    }
    fn serialize_value<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), Error> {
        value.serialize(&mut **self)
    }
    fn end(self) -> Result<(), Error> {
        self.token(Token::MapEnd)
    }
}

/// Fields are recorded as their name (`Str`) followed by the value; a
/// skipped field records nothing.
macro_rules! field_state {
    ($($trait_:ident => $end:ident,)*) => {$(
        impl ser::$trait_ for &mut Serializer<'_> {
            type Ok = ();
            type Error = Error;
            fn serialize_field<T: ?Sized + Serialize>(
                &mut self,
                key: &'static str,
                value: &T,
            ) -> Result<(), Error> {
                self.event(Event::Str(key))?;
                value.serialize(&mut **self)
            }
            fn end(self) -> Result<(), Error> {
                self.token(Token::$end)
            }
        }
    )*};
}

field_state! {
    SerializeStruct => StructEnd,
    SerializeStructVariant => StructVariantEnd,
}
