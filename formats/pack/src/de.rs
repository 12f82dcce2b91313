//! Reading values: the marker of each value says what it is, so every
//! request is answered by what the input holds (the format describes
//! itself), with three exceptions that need the caller's hint: options,
//! enums and newtype structs.

use tarvo::de::{
    self, Deserialize, DeserializeSeed, EnumAccess, Error as _, MapAccess, SeqAccess,
    VariantAccess, Visitor,
};

use crate::error::Error;
use crate::marker;
use crate::varint;

/// How deeply sequences, maps and options may nest before the input is
/// refused: far beyond real data, and far from the end of the stack.
const MAX_DEPTH: usize = 128;

/// Reads a value of type `T` from the whole of `input`; text and bytes can
/// be borrowed from it.
pub fn from_slice<'de, T: Deserialize<'de>>(input: &'de [u8]) -> Result<T, Error> {
    let mut deserializer = Deserializer::new(input);
    let value = T::deserialize(&mut deserializer)?;
    deserializer.end()?;
    Ok(value)
}

/// The input and how far it has been read.
pub struct Deserializer<'de> {
    input: &'de [u8],
    pos: usize,
    depth: usize,
}

impl<'de> Deserializer<'de> {
    /// Reads from the start of `input`.
    pub fn new(input: &'de [u8]) -> Self {
        Deserializer {
            input,
            pos: 0,
            depth: 0,
        }
    }

    /// Checks that nothing follows the value read.
    pub fn end(&self) -> Result<(), Error> {
        if self.pos == self.input.len() {
            Ok(())
        } else {
            Err(Error::at("trailing bytes after the value", self.pos))
        }
    }

    fn error(&self, message: impl std::fmt::Display) -> Error {
        Error::at(message, self.pos)
    }

    fn peek(&self) -> Result<u8, Error> {
        self.input
            .get(self.pos)
            .copied()
            .ok_or_else(|| self.error("unexpected end of input"))
    }

    fn take(&mut self, len: usize) -> Result<&'de [u8], Error> {
        let input: &'de [u8] = self.input;
        let end = self.pos.checked_add(len).filter(|&end| end <= input.len());
        match end {
            Some(end) => {
                let bytes = &input[self.pos..end];
                self.pos = end;
                Ok(bytes)
            }
            None => Err(self.error("unexpected end of input")),
        }
    }

    fn array<const N: usize>(&mut self) -> Result<[u8; N], Error> {
        let bytes = self.take(N)?;
        Ok(bytes.try_into().expect("take returns N bytes"))
    }

    fn byte(&mut self) -> Result<u8, Error> {
        Ok(self.take(1)?[0])
    }

    fn varint(&mut self, bits: u32) -> Result<u128, Error> {
        match varint::read(&self.input[self.pos..], bits) {
            Ok((value, len)) => {
                self.pos += len;
                Ok(value)
            }
            Err(varint::Invalid::End) => Err(self.error("unexpected end of input")),
            Err(varint::Invalid::TooWide) => {
                Err(self.error(format_args!("integer does not fit {bits} bits")))
            }
        }
    }

    /// A length-prefixed text or byte string.
    fn text(&mut self) -> Result<&'de [u8], Error> {
        let len = self.varint(64)?;
        let len = usize::try_from(len).map_err(|_| self.error("length does not fit in memory"))?;
        self.take(len)
    }

    fn str(&mut self) -> Result<&'de str, Error> {
        let start = self.pos;
        let bytes = self.text()?;
        std::str::from_utf8(bytes).map_err(|_| Error::at("invalid UTF-8 in a string", start))
    }

    fn count(&mut self) -> Result<usize, Error> {
        Ok(u32::from_le_bytes(self.array()?) as usize)
    }

    /// Runs `read` one level deeper, refusing input nested past the limit;
    /// `start` is the offset of the marker that opened the level.
    fn nested<T>(
        &mut self,
        start: usize,
        read: impl FnOnce(&mut Self) -> Result<T, Error>,
    ) -> Result<T, Error> {
        if self.depth == MAX_DEPTH {
            return Err(Error::at(
                format_args!("nested more than {MAX_DEPTH} levels deep"),
                start,
            ));
        }
        self.depth += 1;
        let result = read(self);
        self.depth -= 1;
        result
    }

    /// Reads the count of a sequence or map, then lets `visit` take its
    /// elements one level deeper.
    fn elements<T>(
        &mut self,
        start: usize,
        what: &'static str,
        visit: impl FnOnce(&mut Elements<'_, 'de>) -> Result<T, Error>,
    ) -> Result<T, Error> {
        let count = self.count()?;
        self.nested(start, |de| {
            let mut access = Elements {
                de,
                total: count,
                left: count,
            };
            let value = visit(&mut access)?;
            access.finish(value, what)
        })
    }

    /// Errors from visitors carry no offset; they get the one reading had
    /// reached.
    fn located<T>(&self, result: Result<T, Error>) -> Result<T, Error> {
        result.map_err(|e| e.or_at(self.pos))
    }
}

impl<'de> de::Deserializer<'de> for &mut Deserializer<'de> {
    type Error = Error;

    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Error> {
        let start = self.pos;
        let result = match self.byte()? {
            marker::UNIT => visitor.visit_unit(),
            marker::NONE => visitor.visit_none(),
            marker::SOME => self.nested(start, |de| visitor.visit_some(&mut *de)),
            marker::FALSE => visitor.visit_bool(false),
            marker::TRUE => visitor.visit_bool(true),
            marker::SIGNED => {
                let value = varint::unzigzag(self.varint(64)?);
                visitor.visit_i64(value as i64)
            }
            marker::SIGNED_128 => visitor.visit_i128(varint::unzigzag(self.varint(128)?)),
            marker::UNSIGNED => visitor.visit_u64(self.varint(64)? as u64),
            marker::UNSIGNED_128 => visitor.visit_u128(self.varint(128)?),
            marker::F32 => visitor.visit_f32(f32::from_le_bytes(self.array()?)),
            marker::F64 => visitor.visit_f64(f64::from_le_bytes(self.array()?)),
            marker::CHAR => {
                let value = self.varint(32)?;
                match char::from_u32(value as u32) {
                    Some(c) => visitor.visit_char(c),
                    None => return Err(Error::at("invalid char", start)),
                }
            }
            marker::STR => visitor.visit_borrowed_str(self.str()?),
            marker::BYTES => visitor.visit_borrowed_bytes(self.text()?),
            marker::SEQ => self.elements(start, "in sequence", |access| visitor.visit_seq(access)),
            marker::MAP => self.elements(start, "in map", |access| visitor.visit_map(access)),
            other => {
                return Err(Error::at(
                    format_args!("unknown marker 0x{other:02x}"),
                    start,
                ))
            }
        };
        self.located(result)
    }

    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Error> {
        match self.peek()? {
            marker::NONE => {
                self.pos += 1;
                self.located(visitor.visit_none())
            }
            marker::SOME => {
                let start = self.pos;
                self.pos += 1;
                let result = self.nested(start, |de| visitor.visit_some(&mut *de));
                self.located(result)
            }
            _ => self.deserialize_any(visitor),
        }
    }

    fn deserialize_newtype_struct<V: Visitor<'de>>(
        self,
        _name: &'static str,
        visitor: V,
    ) -> Result<V::Value, Error> {
        let result = visitor.visit_newtype_struct(&mut *self);
        self.located(result)
    }

    /// An enum is a string (a unit variant) or a map of one entry from the
    /// variant's name to its content.
    fn deserialize_enum<V: Visitor<'de>>(
        self,
        _name: &'static str,
        _variants: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, Error> {
        let start = self.pos;
        let result = match self.peek()? {
            marker::STR => visitor.visit_enum(Variant {
                de: &mut *self,
                content: false,
            }),
            marker::MAP => {
                self.pos += 1;
                if self.count()? != 1 {
                    return Err(Error::at(
                        "an enum's map must have exactly one entry",
                        start,
                    ));
                }
                self.nested(start, |de| {
                    visitor.visit_enum(Variant { de, content: true })
                })
            }
            other => {
                let what = marker::describe(other);
                return Err(Error::at(
                    format_args!("expected an enum, found {what}"),
                    start,
                ));
            }
        };
        self.located(result)
    }

    tarvo::forward_to_deserialize_any! {
        bool i8 i16 i32 i64 i128 u8 u16 u32 u64 u128 f32 f64 char str string
        bytes byte_buf unit unit_struct seq tuple tuple_struct map struct
        identifier ignored_any
    }

    fn is_human_readable(&self) -> bool {
        false
    }
}

/// The elements of a sequence, or the entries of a map: `total` of them,
/// `left` still to be read.
struct Elements<'a, 'de> {
    de: &'a mut Deserializer<'de>,
    total: usize,
    left: usize,
}

impl<'de> Elements<'_, 'de> {
    /// A visitor that stops early leaves elements unread, which would be
    /// read as the next value: refuse instead, saying how many it took.
    fn finish<T>(&self, value: T, what: &'static str) -> Result<T, Error> {
        if self.left == 0 {
            return Ok(value);
        }
        let taken = ElementsTaken(self.total - self.left, what);
        Err(Error::invalid_length(self.total, &taken).or_at(self.de.pos))
    }

    fn next<T: DeserializeSeed<'de>>(&mut self, seed: T) -> Result<Option<T::Value>, Error> {
        if self.left == 0 {
            return Ok(None);
        }
        self.left -= 1;
        seed.deserialize(&mut *self.de).map(Some)
    }

    /// At most one element per byte left, whatever the count claims.
    fn hint(&self) -> Option<usize> {
        Some(self.left.min(self.de.input.len() - self.de.pos))
    }
}

impl<'de> SeqAccess<'de> for Elements<'_, 'de> {
    type Error = Error;
    fn next_element_seed<T: DeserializeSeed<'de>>(
        &mut self,
        seed: T,
    ) -> Result<Option<T::Value>, Error> {
        self.next(seed)
    }
    fn size_hint(&self) -> Option<usize> {
        self.hint()
    }
}

impl<'de> MapAccess<'de> for Elements<'_, 'de> {
    type Error = Error;
    fn next_key_seed<K: DeserializeSeed<'de>>(
        &mut self,
        seed: K,
    ) -> Result<Option<K::Value>, Error> {
        self.next(seed)
    }
    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value, Error> {
        seed.deserialize(&mut *self.de)
    }
    fn size_hint(&self) -> Option<usize> {
        self.hint()
    }
}

/// An enum being read: the variant's name, then (`content`) its value.
struct Variant<'a, 'de> {
    de: &'a mut Deserializer<'de>,
    content: bool,
}

impl<'de> EnumAccess<'de> for Variant<'_, 'de> {
    type Error = Error;
    type Variant = Self;
    fn variant_seed<T: DeserializeSeed<'de>>(self, seed: T) -> Result<(T::Value, Self), Error> {
        let name = seed.deserialize(&mut *self.de)?;
        Ok((name, self))
    }
}

impl Variant<'_, '_> {
    /// A variant written by its name alone is a unit variant, whatever the
    /// caller expects.
    fn has_content(&self, expected: &'static str) -> Result<(), Error> {
        if self.content {
            Ok(())
        } else {
            Err(Error::invalid_type(de::Unexpected::UnitVariant, &expected))
        }
    }
}

impl<'de> VariantAccess<'de> for Variant<'_, 'de> {
    type Error = Error;
    fn unit_variant(self) -> Result<(), Error> {
        if self.content {
            <()>::deserialize(self.de)
        } else {
            Ok(())
        }
    }
    fn newtype_variant_seed<T: DeserializeSeed<'de>>(self, seed: T) -> Result<T::Value, Error> {
        self.has_content("newtype variant")?;
        seed.deserialize(self.de)
    }
    fn tuple_variant<V: Visitor<'de>>(self, _len: usize, visitor: V) -> Result<V::Value, Error> {
        self.has_content("tuple variant")?;
        de::Deserializer::deserialize_any(self.de, visitor)
    }
    fn struct_variant<V: Visitor<'de>>(
        self,
        _fields: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, Error> {
        self.has_content("struct variant")?;
        de::Deserializer::deserialize_any(self.de, visitor)
    }
}

/// "1 element in sequence", "3 elements in map": what a visitor took before
/// it stopped.
struct ElementsTaken(usize, &'static str);

impl de::Expected for ElementsTaken {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        match self.0 {
            1 => write!(f, "1 element {}", self.1),
            n => write!(f, "{n} elements {}", self.1),
        }
    }
}
