use tarvo::de::value::BorrowedStrDeserializer;
use tarvo::de::{self, Deserialize, DeserializeSeed, Error as _, Unexpected, Visitor};

use crate::error::Error;
use crate::token::Token;

/// A deserializer that replays a list of tokens into whatever visitor asks
/// for a value: each token goes to the `visit_*` method of its kind, and
/// compound tokens hand out access objects that read up to the matching
/// end token.
pub struct Deserializer<'de> {
    tokens: &'de [Token],
    human_readable: bool,
}

impl<'de> Deserializer<'de> {
    /// A human-readable deserializer over `tokens`.
    pub fn new(tokens: &'de [Token]) -> Self {
        Deserializer {
            tokens,
            human_readable: true,
        }
    }

    /// The same deserializer, telling values that the format is compact.
    pub fn compact(mut self) -> Self {
        self.human_readable = false;
        self
    }

    /// The tokens not yet replayed.
    pub fn remaining(&self) -> &'de [Token] {
        self.tokens
    }

    fn peek(&self) -> Option<Token> {
        self.tokens.first().copied()
    }

    fn next(&mut self) -> Result<Token, Error> {
        match self.tokens.split_first() {
            Some((token, rest)) => {
                self.tokens = rest;
                Ok(*token)
            }
            None => Err(Error::new(
                "ran out of tokens, expected another value".to_owned(),
            )),
        }
    }

    /// Consumes the end token of a compound value; anything else means the
    /// visitor stopped before the value's end.
    fn expect_end(&mut self, end: Token) -> Result<(), Error> {
        match self.next() {
            Ok(token) if token == end => Ok(()),
            Ok(token) => Err(Error::new(format!("expected {} but found {}", end, token))),
            Err(_) => Err(Error::new(format!("ran out of tokens, expected {}", end))),
        }
    }

    fn visit_seq<V: Visitor<'de>>(
        &mut self,
        len: Option<usize>,
        end: Token,
        visitor: V,
    ) -> Result<V::Value, Error> {
        let value = visitor.visit_seq(SeqAccess { de: self, len, end })?;
        self.expect_end(end)?;
        Ok(value)
    }

    fn visit_map<V: Visitor<'de>>(
        &mut self,
        len: Option<usize>,
        end: Token,
        visitor: V,
    ) -> Result<V::Value, Error> {
        let value = visitor.visit_map(MapAccess { de: self, len, end })?;
        self.expect_end(end)?;
        Ok(value)
    }

    /// The next element of a sequence or key of a map, or `None` at its
    /// `end` token; `len` counts down what the size hint announces.
    fn next_part<S: DeserializeSeed<'de>>(
        &mut self,
        len: &mut Option<usize>,
        end: Token,
        seed: S,
    ) -> Result<Option<S::Value>, Error> {
        match self.peek() {
            Some(token) if token == end => Ok(None),
            None => Err(Error::new(format!("ran out of tokens, expected {}", end))),
            Some(_) => {
                *len = len.map(|n| n.saturating_sub(1));
                seed.deserialize(self).map(Some)
            }
        }
    }

    /// A named token (struct, enum, variant) must carry the name the
    /// visitor asked for; unnamed tokens (a `Map` for a struct) pass.
    fn check_name(&self, expected: &'static str) -> Result<(), Error> {
        let found = match self.peek() {
            Some(
                Token::UnitStruct { name }
                | Token::NewtypeStruct { name }
                | Token::TupleStruct { name, .. }
                | Token::Struct { name, .. }
                | Token::Enum { name }
                | Token::UnitVariant { name, .. }
                | Token::NewtypeVariant { name, .. }
                | Token::TupleVariant { name, .. }
                | Token::StructVariant { name, .. },
            ) => name,
            _ => return Ok(()),
        };
        if found == expected {
            Ok(())
        } else {
            let token = self.peek().map(|t| t.to_string()).unwrap_or_default();
            Err(Error::new(format!(
                "expected the name `{}` but found {}",
                expected, token
            )))
        }
    }

    /// Skips one whole value, however nested.
    fn skip_value(&mut self) -> Result<(), Error> {
        let token = self.next()?;
        let end = match token {
            Token::Some | Token::NewtypeStruct { .. } | Token::NewtypeVariant { .. } => {
                return self.skip_value();
            }
            Token::Enum { .. } => {
                self.skip_value()?;
                return self.skip_value();
            }
            Token::Seq { .. } => Token::SeqEnd,
            Token::Tuple { .. } => Token::TupleEnd,
            Token::TupleStruct { .. } => Token::TupleStructEnd,
            Token::TupleVariant { .. } => Token::TupleVariantEnd,
            Token::Map { .. } => Token::MapEnd,
            Token::Struct { .. } => Token::StructEnd,
            Token::StructVariant { .. } => Token::StructVariantEnd,
            end if is_end(end) => return Err(unexpected(end)),
            _ => return Ok(()),
        };
        while self.peek() != Some(end) {
            self.skip_value()?;
        }
        self.expect_end(end)
    }
}

fn is_end(token: Token) -> bool {
    matches!(
        token,
        Token::SeqEnd
            | Token::TupleEnd
            | Token::TupleStructEnd
            | Token::TupleVariantEnd
            | Token::MapEnd
            | Token::StructEnd
            | Token::StructVariantEnd
    )
}

fn unexpected(token: Token) -> Error {
    Error::new(format!("unexpected {}, expected a value", token))
}

/// Requests for a named kind: the name is checked, then the token is read
/// as for `deserialize_any`.
macro_rules! named_kinds {
    ($($method:ident($($arg:ident: $ty:ty)?),)*) => {$(
        fn $method<V: Visitor<'de>>(
            self,
            name: &'static str,
            $($arg: $ty,)?
            visitor: V,
        ) -> Result<V::Value, Error> {
            self.check_name(name)?;
            self.deserialize_any(visitor)
        }
    )*};
}

impl<'de> de::Deserializer<'de> for &mut Deserializer<'de> {
    type Error = Error;

    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Error> {
        let token = self.next()?;
        match token {
            Token::Bool(v) => visitor.visit_bool(v),
            Token::I8(v) => visitor.visit_i8(v),
            Token::I16(v) => visitor.visit_i16(v),
            Token::I32(v) => visitor.visit_i32(v),
            Token::I64(v) => visitor.visit_i64(v),
            Token::U8(v) => visitor.visit_u8(v),
            Token::U16(v) => visitor.visit_u16(v),
            Token::U32(v) => visitor.visit_u32(v),
            Token::U64(v) => visitor.visit_u64(v),
            Token::F32(v) => visitor.visit_f32(v),
            Token::F64(v) => visitor.visit_f64(v),
            Token::Char(v) => visitor.visit_char(v),
            Token::Str(v) => visitor.visit_str(v),
            Token::BorrowedStr(v) => visitor.visit_borrowed_str(v),
            Token::String(v) => visitor.visit_string(v.to_owned()),
            Token::Bytes(v) => visitor.visit_bytes(v),
            Token::BorrowedBytes(v) => visitor.visit_borrowed_bytes(v),
            Token::ByteBuf(v) => visitor.visit_byte_buf(v.to_vec()),
            Token::None => visitor.visit_none(),
            Token::Some => visitor.visit_some(self),
            Token::Unit | Token::UnitStruct { .. } => visitor.visit_unit(),
            Token::NewtypeStruct { .. } => visitor.visit_newtype_struct(self),
            Token::Seq { len } => self.visit_seq(len, Token::SeqEnd, visitor),
            Token::Tuple { len } => self.visit_seq(Some(len), Token::TupleEnd, visitor),
            Token::TupleStruct { len, .. } => {
                self.visit_seq(Some(len), Token::TupleStructEnd, visitor)
            }
            Token::Map { len } => self.visit_map(len, Token::MapEnd, visitor),
            Token::Struct { len, .. } => self.visit_map(Some(len), Token::StructEnd, visitor),
            // Asked for anything, an enum reads as its variant name (a unit
            // variant) or as a map of one entry from the name to the
            // content, so that buffering visitors can keep it.
            Token::UnitVariant { variant, .. } => visitor.visit_borrowed_str(variant),
            Token::NewtypeVariant { variant, .. } => visitor.visit_map(VariantAsMap {
                de: self,
                key: Some(variant),
                content: VariantContent::Value,
            }),
            Token::TupleVariant { variant, len, .. } => visitor.visit_map(VariantAsMap {
                de: self,
                key: Some(variant),
                content: VariantContent::Tuple(len),
            }),
            Token::StructVariant { variant, len, .. } => visitor.visit_map(VariantAsMap {
                de: self,
                key: Some(variant),
                content: VariantContent::Struct(len),
            }),
            Token::Enum { .. } => visitor.visit_map(EnumAsMap {
                de: self,
                read_key: false,
            }),
            end => Err(unexpected(end)),
        }
    }

    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Error> {
        match self.peek() {
            Some(Token::None) => {
                self.next()?;
                visitor.visit_none()
            }
            Some(Token::Some) => {
                self.next()?;
                visitor.visit_some(self)
            }
            _ => self.deserialize_any(visitor),
        }
    }

    named_kinds! {
        deserialize_unit_struct(),
        deserialize_newtype_struct(),
        deserialize_tuple_struct(_len: usize),
        deserialize_struct(_fields: &'static [&'static str]),
    }

    fn deserialize_enum<V: Visitor<'de>>(
        self,
        name: &'static str,
        _variants: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, Error> {
        self.check_name(name)?;
        match self.peek() {
            Some(
                token @ (Token::UnitVariant { .. }
                | Token::NewtypeVariant { .. }
                | Token::TupleVariant { .. }
                | Token::StructVariant { .. }),
            ) => {
                self.next()?;
                visitor.visit_enum(EnumAccess {
                    de: self,
                    form: EnumForm::Variant(token),
                })
            }
            Some(Token::Enum { .. }) => {
                self.next()?;
                visitor.visit_enum(EnumAccess {
                    de: self,
                    form: EnumForm::Enum,
                })
            }
            _ => self.deserialize_any(visitor),
        }
    }

    fn deserialize_ignored_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Error> {
        self.skip_value()?;
        visitor.visit_unit()
    }

    tarvo::forward_to_deserialize_any! {
        bool i8 i16 i32 i64 i128 u8 u16 u32 u64 u128 f32 f64 char str string
        bytes byte_buf unit seq tuple map identifier
    }

    fn is_human_readable(&self) -> bool {
        self.human_readable
    }
}

struct SeqAccess<'a, 'de> {
    de: &'a mut Deserializer<'de>,
    len: Option<usize>,
    end: Token,
}

impl<'de> de::SeqAccess<'de> for SeqAccess<'_, 'de> {
    type Error = Error;

    fn next_element_seed<T: DeserializeSeed<'de>>(
        &mut self,
        seed: T,
    ) -> Result<Option<T::Value>, Error> {
        self.de.next_part(&mut self.len, self.end, seed)
    }

    fn size_hint(&self) -> Option<usize> {
        self.len
    }
}

struct MapAccess<'a, 'de> {
    de: &'a mut Deserializer<'de>,
    len: Option<usize>,
    end: Token,
}

impl<'de> de::MapAccess<'de> for MapAccess<'_, 'de> {
    type Error = Error;

    fn next_key_seed<K: DeserializeSeed<'de>>(
        &mut self,
        seed: K,
    ) -> Result<Option<K::Value>, Error> {
        self.de.next_part(&mut self.len, self.end, seed)
    }

    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value, Error> {
        seed.deserialize(&mut *self.de)
    }

    fn size_hint(&self) -> Option<usize> {
        self.len
    }
}

/// How the enum arrived: as one of the four variant tokens (already
/// consumed), or as `Enum` followed by the identifier and the content.
#[derive(Clone, Copy)]
enum EnumForm {
    Variant(Token),
    Enum,
}

struct EnumAccess<'a, 'de> {
    de: &'a mut Deserializer<'de>,
    form: EnumForm,
}

impl<'a, 'de> de::EnumAccess<'de> for EnumAccess<'a, 'de> {
    type Error = Error;
    type Variant = Self;

    fn variant_seed<V: DeserializeSeed<'de>>(self, seed: V) -> Result<(V::Value, Self), Error> {
        let value = match self.form {
            EnumForm::Variant(
                Token::UnitVariant { variant, .. }
                | Token::NewtypeVariant { variant, .. }
                | Token::TupleVariant { variant, .. }
                | Token::StructVariant { variant, .. },
            ) => seed.deserialize(BorrowedStrDeserializer::<Error>::new(variant))?,
            EnumForm::Variant(other) => return Err(unexpected(other)),
            EnumForm::Enum => seed.deserialize(&mut *self.de)?,
        };
        Ok((value, self))
    }
}

fn unexpected_variant(token: Token) -> Unexpected<'static> {
    match token {
        Token::UnitVariant { .. } => Unexpected::UnitVariant,
        Token::NewtypeVariant { .. } => Unexpected::NewtypeVariant,
        Token::TupleVariant { .. } => Unexpected::TupleVariant,
        _ => Unexpected::StructVariant,
    }
}

impl<'de> de::VariantAccess<'de> for EnumAccess<'_, 'de> {
    type Error = Error;

    fn unit_variant(self) -> Result<(), Error> {
        match self.form {
            EnumForm::Variant(Token::UnitVariant { .. }) => Ok(()),
            EnumForm::Variant(other) => Err(Error::invalid_type(
                unexpected_variant(other),
                &"unit variant",
            )),
            EnumForm::Enum => <()>::deserialize(&mut *self.de),
        }
    }

    fn newtype_variant_seed<T: DeserializeSeed<'de>>(self, seed: T) -> Result<T::Value, Error> {
        match self.form {
            EnumForm::Variant(Token::NewtypeVariant { .. }) | EnumForm::Enum => {
                seed.deserialize(&mut *self.de)
            }
            EnumForm::Variant(other) => Err(Error::invalid_type(
                unexpected_variant(other),
                &"newtype variant",
            )),
        }
    }

    fn tuple_variant<V: Visitor<'de>>(self, _len: usize, visitor: V) -> Result<V::Value, Error> {
        match self.form {
            EnumForm::Variant(Token::TupleVariant { len, .. }) => {
                self.de
                    .visit_seq(Some(len), Token::TupleVariantEnd, visitor)
            }
            EnumForm::Enum => de::Deserializer::deserialize_seq(&mut *self.de, visitor),
            EnumForm::Variant(other) => Err(Error::invalid_type(
                unexpected_variant(other),
                &"tuple variant",
            )),
        }
    }

    fn struct_variant<V: Visitor<'de>>(
        self,
        _fields: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, Error> {
        match self.form {
            EnumForm::Variant(Token::StructVariant { len, .. }) => {
                self.de
                    .visit_map(Some(len), Token::StructVariantEnd, visitor)
            }
            EnumForm::Enum => de::Deserializer::deserialize_map(&mut *self.de, visitor),
            EnumForm::Variant(other) => Err(Error::invalid_type(
                unexpected_variant(other),
                &"struct variant",
            )),
        }
    }
}

/// What follows a variant token that is read as a one-entry map.
#[derive(Clone, Copy)]
enum VariantContent {
    /// One value (a newtype variant).
    Value,
    /// Elements up to `TupleVariantEnd`.
    Tuple(usize),
    /// Fields up to `StructVariantEnd`.
    Struct(usize),
}

/// A variant token read as a map from the variant name to its content.
struct VariantAsMap<'a, 'de> {
    de: &'a mut Deserializer<'de>,
    key: Option<&'static str>,
    content: VariantContent,
}

impl<'de> de::MapAccess<'de> for VariantAsMap<'_, 'de> {
    type Error = Error;

    fn next_key_seed<K: DeserializeSeed<'de>>(
        &mut self,
        seed: K,
    ) -> Result<Option<K::Value>, Error> {
        match self.key.take() {
            Some(variant) => seed
                .deserialize(BorrowedStrDeserializer::<Error>::new(variant))
                .map(Some),
            None => Ok(None),
        }
    }

    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value, Error> {
        match self.content {
            VariantContent::Value => seed.deserialize(&mut *self.de),
            content => seed.deserialize(VariantContentDeserializer {
                de: &mut *self.de,
                content,
            }),
        }
    }

    fn size_hint(&self) -> Option<usize> {
        Some(usize::from(self.key.is_some()))
    }
}

/// The elements or fields of a tuple or struct variant as one value.
struct VariantContentDeserializer<'a, 'de> {
    de: &'a mut Deserializer<'de>,
    content: VariantContent,
}

impl<'de> de::Deserializer<'de> for VariantContentDeserializer<'_, 'de> {
    type Error = Error;

    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Error> {
        match self.content {
            VariantContent::Tuple(len) => {
                self.de
                    .visit_seq(Some(len), Token::TupleVariantEnd, visitor)
            }
            VariantContent::Struct(len) => {
                self.de
                    .visit_map(Some(len), Token::StructVariantEnd, visitor)
            }
            VariantContent::Value => de::Deserializer::deserialize_any(self.de, visitor),
        }
    }

    tarvo::forward_to_deserialize_any! {
        bool i8 i16 i32 i64 i128 u8 u16 u32 u64 u128 f32 f64 char str string
        bytes byte_buf option unit unit_struct newtype_struct seq tuple
        tuple_struct map struct enum identifier ignored_any
    }
}

/// `Enum { name }` read as a map of one entry: the identifier token that
/// follows is the key, the content after it the value.
struct EnumAsMap<'a, 'de> {
    de: &'a mut Deserializer<'de>,
    read_key: bool,
}

impl<'de> de::MapAccess<'de> for EnumAsMap<'_, 'de> {
    type Error = Error;

    fn next_key_seed<K: DeserializeSeed<'de>>(
        &mut self,
        seed: K,
    ) -> Result<Option<K::Value>, Error> {
        if self.read_key {
            return Ok(None);
        }
        self.read_key = true;
        seed.deserialize(&mut *self.de).map(Some)
    }

    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value, Error> {
        seed.deserialize(&mut *self.de)
    }
}
