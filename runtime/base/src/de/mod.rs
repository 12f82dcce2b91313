//! The deserializing half of the data model.
//!
//! A [`Deserializer`] reads one value of its input and hands it to a
//! [`Visitor`], calling the `visit_*` method of the kind it found; the
//! `deserialize_*` method the caller chose is a hint of what it expects.
//! Compound values are handed over as access objects ([`SeqAccess`],
//! [`MapAccess`], [`EnumAccess`]) from which the visitor pulls the parts.

use core::fmt::{self, Display};
use core::marker::PhantomData;

#[cfg(feature = "alloc")]
use alloc::{string::String, vec::Vec};

mod atomics;
mod field_index;
mod ignored_any;
mod impls;
mod ranges;
pub mod value;

pub use self::ignored_any::IgnoredAny;
#[cfg(feature = "alloc")]
pub(crate) use self::impls::cautious;
#[doc(inline)]
pub use self::value::IntoDeserializer;

/// The standard error trait, which every deserializer error implements
/// (`impl de::StdError for MyError {}`); it is `core::error::Error`, the same
/// trait as `std::error::Error`, so it is there without `std` too.
pub use core::error::Error as StdError;

/// The error a deserializer reports. Only `custom` is required; the other
/// constructors build the usual messages out of it.
pub trait Error: Sized + StdError {
    /// An error with a free-form message; `Deserialize` impls use it for
    /// what the other constructors do not cover.
    fn custom<T: Display>(msg: T) -> Self;

    /// The input holds a value of the wrong kind.
    fn invalid_type(unexp: Unexpected<'_>, exp: &dyn Expected) -> Self {
        Error::custom(format_args!("invalid type: {}, expected {}", unexp, exp))
    }

    /// The input holds a value of the right kind but an unusable one.
    fn invalid_value(unexp: Unexpected<'_>, exp: &dyn Expected) -> Self {
        Error::custom(format_args!("invalid value: {}, expected {}", unexp, exp))
    }

    /// A sequence or map has the wrong number of elements.
    fn invalid_length(len: usize, exp: &dyn Expected) -> Self {
        Error::custom(format_args!("invalid length {}, expected {}", len, exp))
    }

    /// An enum's input names a variant it does not have; `expected` lists
    /// the variant names, for the message.
    fn unknown_variant(variant: &str, expected: &'static [&'static str]) -> Self {
        let (shown, more) = excerpt(variant);
        Error::custom(format_args!(
            "unknown variant `{}`{}, {}",
            shown,
            more,
            OneOf {
                names: expected,
                what: "variants"
            }
        ))
    }

    /// A struct's input holds a key that is none of its fields (only raised
    /// under `deny_unknown_fields` or by hand-written impls).
    fn unknown_field(field: &str, expected: &'static [&'static str]) -> Self {
        let (shown, more) = excerpt(field);
        Error::custom(format_args!(
            "unknown field `{}`{}, {}",
            shown,
            more,
            OneOf {
                names: expected,
                what: "fields"
            }
        ))
    }

    /// A required field is absent from the input.
    fn missing_field(field: &'static str) -> Self {
        Error::custom(format_args!("missing field `{}`", field))
    }

    /// A field appears twice in the input.
    fn duplicate_field(field: &'static str) -> Self {
        Error::custom(format_args!("duplicate field `{}`", field))
    }
}

/// How many characters of a piece of input a message quotes. Input can be
/// megabytes long; a message that repeated all of it would be unreadable and
/// as large as the input.
const QUOTED_CHARS: usize = 64;

/// The part of `text` that a message quotes: all of it when it is short,
/// else its first `QUOTED_CHARS` characters, with `"..."` to write after the
/// closing quote.
pub(crate) fn excerpt(text: &str) -> (&str, &'static str) {
    match text.char_indices().nth(QUOTED_CHARS) {
        Some((end, _)) => (&text[..end], "..."),
        None => (text, ""),
    }
}

/// The tail of the unknown-field and unknown-variant messages.
struct OneOf {
    names: &'static [&'static str],
    what: &'static str,
}

impl Display for OneOf {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        match self.names {
            [] => write!(f, "there are no {}", self.what),
            [one] => write!(f, "expected `{}`", one),
            [first, rest @ ..] => {
                write!(f, "expected one of `{}`", first)?;
                for name in rest {
                    write!(f, ", `{}`", name)?;
                }
                Ok(())
            }
        }
    }
}

/// The value that was found where it does not fit, for error messages.
#[derive(Clone, Copy, Debug, PartialEq)]
pub enum Unexpected<'a> {
    /// A boolean.
    Bool(bool),
    /// A non-negative integer.
    Unsigned(u64),
    /// A negative (or signed) integer.
    Signed(i64),
    /// A floating-point number.
    Float(f64),
    /// A character.
    Char(char),
    /// A string; long ones are cut to their first 64 characters in messages.
    Str(&'a str),
    /// A byte string.
    Bytes(&'a [u8]),
    /// The unit value.
    Unit,
    /// An `Option`.
    Option,
    /// A newtype struct.
    NewtypeStruct,
    /// A sequence.
    Seq,
    /// A map.
    Map,
    /// An enum.
    Enum,
    /// A unit variant.
    UnitVariant,
    /// A newtype variant.
    NewtypeVariant,
    /// A tuple variant.
    TupleVariant,
    /// A struct variant.
    StructVariant,
    /// Any other description, written as given. Formats also pass input
    /// text this way (the digits of a number too long for any integer), so
    /// past 64 characters it is cut like `Str`.
    Other(&'a str),
}

impl Display for Unexpected<'_> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        match *self {
            Unexpected::Bool(b) => write!(f, "boolean `{}`", b),
            Unexpected::Unsigned(n) => write!(f, "integer `{}`", n),
            Unexpected::Signed(n) => write!(f, "integer `{}`", n),
            Unexpected::Float(x) => write!(f, "floating point `{}`", FloatText(x)),
            Unexpected::Char(c) => write!(f, "character `{}`", c),
            Unexpected::Str(s) => {
                let (shown, more) = excerpt(s);
                write!(f, "string {:?}{}", shown, more)
            }
            Unexpected::Bytes(_) => f.write_str("byte array"),
            Unexpected::Unit => f.write_str("unit value"),
            Unexpected::Option => f.write_str("Option value"),
            Unexpected::NewtypeStruct => f.write_str("newtype struct"),
            Unexpected::Seq => f.write_str("sequence"),
            Unexpected::Map => f.write_str("map"),
            Unexpected::Enum => f.write_str("enum"),
            Unexpected::UnitVariant => f.write_str("unit variant"),
            Unexpected::NewtypeVariant => f.write_str("newtype variant"),
            Unexpected::TupleVariant => f.write_str("tuple variant"),
            Unexpected::StructVariant => f.write_str("struct variant"),
            Unexpected::Other(other) => {
                let (shown, more) = excerpt(other);
                write!(f, "{}{}", shown, more)
            }
        }
    }
}

/// Writes a float so that a whole number still reads as a float (`1.0`)
/// and a very large or small one keeps its exponent (`1e39`, not forty
/// digits): the shortest text that reads back as the value.
struct FloatText(f64);

impl Display for FloatText {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "{:?}", self.0)
    }
}

/// What was expected instead, for error messages. Every visitor is one
/// (through its `expecting`), and so is a plain text.
pub trait Expected {
    /// Writes the description, as in "expected {description}".
    fn fmt(&self, formatter: &mut fmt::Formatter) -> fmt::Result;
}

impl<'de, T> Expected for T
where
    T: Visitor<'de>,
{
    fn fmt(&self, formatter: &mut fmt::Formatter) -> fmt::Result {
        self.expecting(formatter)
    }
}

impl Expected for &str {
    fn fmt(&self, formatter: &mut fmt::Formatter) -> fmt::Result {
        formatter.write_str(self)
    }
}

impl Display for dyn Expected + '_ {
    fn fmt(&self, formatter: &mut fmt::Formatter) -> fmt::Result {
        Expected::fmt(self, formatter)
    }
}

/// A value that can be read from any [`Deserializer`] whose input lives for
/// `'de`; a type that borrows from the input ties its lifetime to `'de`.
///
/// Usually derived. By hand, `deserialize` asks the deserializer for the kind
/// it expects and gives it a [`Visitor`] that builds the value:
///
/// ```
/// # extern crate tarvo_base as tarvo;
/// use std::fmt;
/// use tarvo::de::value::{Error, U32Deserializer};
/// use tarvo::de::{self, Deserialize, Deserializer, Visitor};
///
/// #[derive(Debug, PartialEq)]
/// struct Even(u32);
///
/// struct EvenVisitor;
///
/// impl<'de> Visitor<'de> for EvenVisitor {
///     type Value = Even;
///     fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
///         f.write_str("an even number")
///     }
///     fn visit_u64<E: de::Error>(self, n: u64) -> Result<Even, E> {
///         match u32::try_from(n) {
///             Ok(n) if n % 2 == 0 => Ok(Even(n)),
///             _ => Err(E::invalid_value(de::Unexpected::Unsigned(n), &self)),
///         }
///     }
/// }
///
/// impl<'de> Deserialize<'de> for Even {
///     fn deserialize<D: Deserializer<'de>>(deserializer: D) -> Result<Even, D::Error> {
///         deserializer.deserialize_u32(EvenVisitor)
///     }
/// }
///
/// assert_eq!(Even::deserialize(U32Deserializer::<Error>::new(4)), Ok(Even(4)));
/// let err = Even::deserialize(U32Deserializer::<Error>::new(5)).unwrap_err();
/// assert_eq!(err.to_string(), "invalid value: integer `5`, expected an even number");
/// ```
pub trait Deserialize<'de>: Sized {
    /// Reads a value of this type from `deserializer`.
    fn deserialize<D>(deserializer: D) -> Result<Self, D::Error>
    where
        D: Deserializer<'de>;

    /// Reads a value into an existing place, for formats that reuse the
    /// allocations of the old value. This default reads a new value and
    /// assigns it; on error the place keeps its old value.
    #[doc(hidden)]
    fn deserialize_in_place<D>(deserializer: D, place: &mut Self) -> Result<(), D::Error>
    where
        D: Deserializer<'de>,
    {
        *place = Deserialize::deserialize(deserializer)?;
        Ok(())
    }
}

/// A value that can be read from input of any lifetime: it borrows nothing.
pub trait DeserializeOwned: for<'de> Deserialize<'de> {}
impl<T> DeserializeOwned for T where T: for<'de> Deserialize<'de> {}

/// A deserialization that carries state: the seed is consumed to produce
/// the value. `PhantomData<T>` is the stateless seed of a `Deserialize` type.
pub trait DeserializeSeed<'de>: Sized {
    /// The type of the value produced.
    type Value;
    /// Reads the value from `deserializer`, using the seed's state.
    fn deserialize<D>(self, deserializer: D) -> Result<Self::Value, D::Error>
    where
        D: Deserializer<'de>;
}

impl<'de, T> DeserializeSeed<'de> for PhantomData<T>
where
    T: Deserialize<'de>,
{
    type Value = T;
    #[inline]
    fn deserialize<D>(self, deserializer: D) -> Result<T, D::Error>
    where
        D: Deserializer<'de>,
    {
        T::deserialize(deserializer)
    }
}

/// Declares `deserialize_*` methods that take only the visitor.
macro_rules! visit_requests {
    ($($(#[$doc:meta])* $method:ident;)*) => {$(
        $(#[$doc])*
        fn $method<V>(self, visitor: V) -> Result<V::Value, Self::Error>
        where
            V: Visitor<'de>;
    )*};
}

/// Declares `deserialize_*` methods whose default fails with `message`.
macro_rules! unsupported_requests {
    ($($(#[$doc:meta])* $method:ident => $message:literal;)*) => {$(
        $(#[$doc])*
        fn $method<V>(self, visitor: V) -> Result<V::Value, Self::Error>
        where
            V: Visitor<'de>,
        {
            let _ = visitor;
            Err(Error::custom($message))
        }
    )*};
}

/// A data format that can read values of the data model.
///
/// The caller names the kind it expects by the `deserialize_*` method it
/// calls, and passes a [`Visitor`]; the deserializer calls the visitor's
/// `visit_*` method for what the input holds (a self-describing format may
/// pick it from the input, others follow the hint). `'de` is how long the
/// input lives: text and bytes that live that long can be lent to the value
/// (`visit_borrowed_str`).
///
/// ```
/// # extern crate tarvo_base as tarvo;
/// use tarvo::de::value::Error;
/// use tarvo::de::{Deserialize, Deserializer, Visitor};
///
/// /// Input that is one borrowed word.
/// struct Word<'de>(&'de str);
///
/// impl<'de> Deserializer<'de> for Word<'de> {
///     type Error = Error;
///     fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Error> {
///         visitor.visit_borrowed_str(self.0)
///     }
///     tarvo::forward_to_deserialize_any! {
///         bool i8 i16 i32 i64 i128 u8 u16 u32 u64 u128 f32 f64 char str string
///         bytes byte_buf option unit unit_struct newtype_struct seq tuple
///         tuple_struct map struct enum identifier ignored_any
///     }
/// }
///
/// let input = String::from("hello");
/// let lent: &str = Deserialize::deserialize(Word(&input)).unwrap();
/// assert_eq!(lent, "hello");
/// let owned: String = Deserialize::deserialize(Word(&input)).unwrap();
/// assert_eq!(owned, "hello");
/// let err = u8::deserialize(Word(&input)).unwrap_err();
/// assert_eq!(err.to_string(), "invalid type: string \"hello\", expected u8");
/// ```
pub trait Deserializer<'de>: Sized {
    /// The error of every method of the deserializer and of its accesses.
    type Error: Error;

    visit_requests! {
        /// Reads whatever the input holds; self-describing formats implement
        /// it, others return an error.
        deserialize_any;
        /// Expects a `bool`.
        deserialize_bool;
        /// Expects an `i8`.
        deserialize_i8;
        /// Expects an `i16`.
        deserialize_i16;
        /// Expects an `i32`.
        deserialize_i32;
        /// Expects an `i64`.
        deserialize_i64;
    }
    unsupported_requests! {
        /// Formats without 128-bit integers keep this default, which fails.
        deserialize_i128 => "i128 is not supported";
    }
    visit_requests! {
        /// Expects a `u8`.
        deserialize_u8;
        /// Expects a `u16`.
        deserialize_u16;
        /// Expects a `u32`.
        deserialize_u32;
        /// Expects a `u64`.
        deserialize_u64;
    }
    unsupported_requests! {
        /// Formats without 128-bit integers keep this default, which fails.
        deserialize_u128 => "u128 is not supported";
    }
    visit_requests! {
        /// Expects an `f32`.
        deserialize_f32;
        /// Expects an `f64`.
        deserialize_f64;
        /// Expects a `char`.
        deserialize_char;
        /// Expects a string the visitor only looks at (it may be lent or borrowed).
        deserialize_str;
        /// Expects a string the visitor keeps; a format holding an owned one may give it away (`visit_string`).
        deserialize_string;
        /// Expects a byte string the visitor only looks at.
        deserialize_bytes;
        /// Expects a byte string the visitor keeps.
        deserialize_byte_buf;
        /// Expects an `Option`: `visit_none`, or `visit_some` with a deserializer of the value.
        deserialize_option;
        /// Expects `()`.
        deserialize_unit;
    }
    /// Expects the unit struct `name`.
    fn deserialize_unit_struct<V>(
        self,
        name: &'static str,
        visitor: V,
    ) -> Result<V::Value, Self::Error>
    where
        V: Visitor<'de>;
    /// Expects the newtype struct `name`; most formats call
    /// `visit_newtype_struct` with a deserializer of the inner value.
    fn deserialize_newtype_struct<V>(
        self,
        name: &'static str,
        visitor: V,
    ) -> Result<V::Value, Self::Error>
    where
        V: Visitor<'de>;
    visit_requests! {
        /// Expects a sequence, handed over as a [`SeqAccess`].
        deserialize_seq;
    }
    /// Expects a tuple of `len` elements, as a sequence.
    fn deserialize_tuple<V>(self, len: usize, visitor: V) -> Result<V::Value, Self::Error>
    where
        V: Visitor<'de>;
    /// Expects the tuple struct `name` of `len` fields, as a sequence.
    fn deserialize_tuple_struct<V>(
        self,
        name: &'static str,
        len: usize,
        visitor: V,
    ) -> Result<V::Value, Self::Error>
    where
        V: Visitor<'de>;
    visit_requests! {
        /// Expects a map, handed over as a [`MapAccess`].
        deserialize_map;
    }
    /// Expects the struct `name` with the given field names, as a map (or,
    /// where the format has no names, a sequence of the fields in order).
    fn deserialize_struct<V>(
        self,
        name: &'static str,
        fields: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, Self::Error>
    where
        V: Visitor<'de>;
    /// Expects the enum `name` with the given variant names, handed over as
    /// an [`EnumAccess`].
    fn deserialize_enum<V>(
        self,
        name: &'static str,
        variants: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, Self::Error>
    where
        V: Visitor<'de>;
    visit_requests! {
        /// Reads the name or index of a struct field or enum variant.
        deserialize_identifier;
        /// Skips a value whose content nobody needs.
        deserialize_ignored_any;
    }

    /// Whether the format is meant to be read by people; types with both a
    /// textual and a compact form choose by it. The default is `true`.
    fn is_human_readable(&self) -> bool {
        true
    }

    /// The depth budget of this reading, for formats that measure their
    /// nesting: a replay of buffered content that continues the reading
    /// shares it instead of starting a budget of its own.
    #[doc(hidden)]
    #[cfg(feature = "alloc")]
    fn __private_stack_limit(&self) -> Option<crate::__private::de::StackLimit> {
        None
    }

    /// Reads this input through `seed`: by reference when it is buffered
    /// content already, as a stream otherwise.
    #[doc(hidden)]
    #[cfg(feature = "alloc")]
    fn __private_if_buffered<S>(self, seed: S) -> Result<S::Value, Self::Error>
    where
        S: crate::__private::de::BufferedOrStreamed<'de, Self::Error>,
    {
        seed.streamed(self)
    }

    /// Runs `f` on this input as buffered content. Buffered content hands
    /// itself over by reference, so that nested untagged enums read one
    /// buffer; any other input is buffered first.
    #[doc(hidden)]
    #[cfg(feature = "alloc")]
    fn __private_deserialize_buffered<F, T>(self, f: F) -> Result<T, Self::Error>
    where
        F: for<'a> FnOnce(crate::__private::de::ContentRefDeserializer<'a, 'de, Self::Error>) -> Result<T, Self::Error>,
    {
        crate::__private::de::buffer_and_replay(self, f)
    }
}

/// Default `visit_*` methods of the widest kinds: they reject the value,
/// naming it in the `invalid_type` error.
macro_rules! rejecting_visits {
    ($($method:ident($ty:ty) => $kind:ident,)*) => {$(
        #[doc = concat!("Receives a `", stringify!($ty), "`; the default rejects it with `invalid_type`.")]
        fn $method<E: Error>(self, v: $ty) -> Result<Self::Value, E> {
            Err(Error::invalid_type(Unexpected::$kind(v), &self))
        }
    )*};
}

/// Default `visit_*` methods of the narrower kinds, each widening its value
/// losslessly and handing it to the wider method.
macro_rules! narrower_visits {
    ($($method:ident($ty:ty) => $wider:ident($wide:ty),)*) => {$(
        #[doc = concat!("Receives a `", stringify!($ty), "`; the default hands it to `", stringify!($wider), "`.")]
        fn $method<E: Error>(self, v: $ty) -> Result<Self::Value, E> {
            self.$wider(<$wide>::from(v))
        }
    )*};
}

/// Default `visit_*` methods of the 128-bit kinds: values that fit 64 bits
/// go to the 64-bit method, others are rejected.
macro_rules! wider_visits {
    ($($(#[$doc:meta])* $method:ident($ty:ty) => $narrow:ident($n:ty),)*) => {$(
        $(#[$doc])*
        fn $method<E: Error>(self, v: $ty) -> Result<Self::Value, E> {
            match <$n>::try_from(v) {
                Ok(v) => self.$narrow(v),
                Err(_) => Err(Error::invalid_type(
                    Unexpected::Other("128-bit integer"),
                    &self,
                )),
            }
        }
    )*};
}

/// Receives one value from a [`Deserializer`]. Every `visit_*` method that a
/// visitor does not implement rejects the value with `invalid_type`; the
/// narrower methods forward to the wider ones (small integers to 64 bits,
/// `f32` to `f64`, `char` to `str`, owned and borrowed text and bytes to the
/// plain forms), so a visitor implements only what it accepts.
pub trait Visitor<'de>: Sized {
    /// The type of the value the visitor builds.
    type Value;

    /// Says what the visitor accepts; completes "expected ..." in errors.
    fn expecting(&self, formatter: &mut fmt::Formatter) -> fmt::Result;

    rejecting_visits! {
        visit_bool(bool) => Bool,
    }
    narrower_visits! {
        visit_i8(i8) => visit_i64(i64),
        visit_i16(i16) => visit_i64(i64),
        visit_i32(i32) => visit_i64(i64),
    }
    rejecting_visits! {
        visit_i64(i64) => Signed,
    }
    wider_visits! {
        /// Values that fit 64 bits go to `visit_i64`; others are rejected.
        visit_i128(i128) => visit_i64(i64),
    }
    narrower_visits! {
        visit_u8(u8) => visit_u64(u64),
        visit_u16(u16) => visit_u64(u64),
        visit_u32(u32) => visit_u64(u64),
    }
    rejecting_visits! {
        visit_u64(u64) => Unsigned,
    }
    wider_visits! {
        /// Values that fit 64 bits go to `visit_u64`; others are rejected.
        visit_u128(u128) => visit_u64(u64),
    }
    narrower_visits! {
        visit_f32(f32) => visit_f64(f64),
    }
    rejecting_visits! {
        visit_f64(f64) => Float,
    }
    /// Receives a `char`; the default hands its text to `visit_str`.
    fn visit_char<E: Error>(self, v: char) -> Result<Self::Value, E> {
        self.visit_str(v.encode_utf8(&mut [0u8; 4]))
    }
    rejecting_visits! {
        visit_str(&str) => Str,
    }
    /// Text that lives as long as the input; visitors that can keep a
    /// borrow implement this.
    fn visit_borrowed_str<E: Error>(self, v: &'de str) -> Result<Self::Value, E> {
        self.visit_str(v)
    }
    /// Text the deserializer owns already and can give away.
    #[cfg(feature = "alloc")]
    fn visit_string<E: Error>(self, v: String) -> Result<Self::Value, E> {
        self.visit_str(&v)
    }
    rejecting_visits! {
        visit_bytes(&[u8]) => Bytes,
    }
    /// Bytes that live as long as the input; the default hands them to `visit_bytes`.
    fn visit_borrowed_bytes<E: Error>(self, v: &'de [u8]) -> Result<Self::Value, E> {
        self.visit_bytes(v)
    }
    /// Bytes the deserializer owns already and can give away; the default hands them to `visit_bytes`.
    #[cfg(feature = "alloc")]
    fn visit_byte_buf<E: Error>(self, v: Vec<u8>) -> Result<Self::Value, E> {
        self.visit_bytes(&v)
    }
    /// Receives the absent value of an `Option`; rejected by default.
    fn visit_none<E: Error>(self) -> Result<Self::Value, E> {
        Err(Error::invalid_type(Unexpected::Option, &self))
    }
    /// Receives a present `Option` value, to be read from `deserializer`; rejected by default.
    fn visit_some<D>(self, deserializer: D) -> Result<Self::Value, D::Error>
    where
        D: Deserializer<'de>,
    {
        let _ = deserializer;
        Err(Error::invalid_type(Unexpected::Option, &self))
    }
    /// Receives `()`; rejected by default.
    fn visit_unit<E: Error>(self) -> Result<Self::Value, E> {
        Err(Error::invalid_type(Unexpected::Unit, &self))
    }
    /// Receives a newtype struct whose inner value is read from `deserializer`; rejected by default.
    fn visit_newtype_struct<D>(self, deserializer: D) -> Result<Self::Value, D::Error>
    where
        D: Deserializer<'de>,
    {
        let _ = deserializer;
        Err(Error::invalid_type(Unexpected::NewtypeStruct, &self))
    }
    /// Receives a sequence, whose elements are pulled from `seq`; rejected by default.
    fn visit_seq<A>(self, seq: A) -> Result<Self::Value, A::Error>
    where
        A: SeqAccess<'de>,
    {
        let _ = seq;
        Err(Error::invalid_type(Unexpected::Seq, &self))
    }
    /// Receives a map, whose entries are pulled from `map`; rejected by default.
    fn visit_map<A>(self, map: A) -> Result<Self::Value, A::Error>
    where
        A: MapAccess<'de>,
    {
        let _ = map;
        Err(Error::invalid_type(Unexpected::Map, &self))
    }
    /// Receives an enum: its variant and content come from `data`; rejected by default.
    fn visit_enum<A>(self, data: A) -> Result<Self::Value, A::Error>
    where
        A: EnumAccess<'de>,
    {
        let _ = data;
        Err(Error::invalid_type(Unexpected::Enum, &self))
    }

    /// Used by the buffer of flattened fields: the visitor of `Option`
    /// answers with `None` when the inner value cannot be read, every other
    /// visitor declines with `Err(())`.
    #[doc(hidden)]
    #[allow(clippy::result_unit_err)]
    fn __private_visit_untagged_option<D>(self, deserializer: D) -> Result<Self::Value, ()>
    where
        D: Deserializer<'de>,
    {
        let _ = deserializer;
        Err(())
    }
}

/// The elements of a sequence, pulled one at a time.
pub trait SeqAccess<'de> {
    /// The deserializer's error.
    type Error: Error;

    /// The next element read through a seed, or `None` at the end.
    fn next_element_seed<T>(&mut self, seed: T) -> Result<Option<T::Value>, Self::Error>
    where
        T: DeserializeSeed<'de>;

    /// The next element, or `None` at the end.
    fn next_element<T>(&mut self) -> Result<Option<T>, Self::Error>
    where
        T: Deserialize<'de>,
    {
        self.next_element_seed(PhantomData)
    }

    /// The number of elements left, when known.
    fn size_hint(&self) -> Option<usize> {
        None
    }
}

impl<'de, A> SeqAccess<'de> for &mut A
where
    A: ?Sized + SeqAccess<'de>,
{
    type Error = A::Error;
    fn next_element_seed<T>(&mut self, seed: T) -> Result<Option<T::Value>, Self::Error>
    where
        T: DeserializeSeed<'de>,
    {
        (**self).next_element_seed(seed)
    }
    fn size_hint(&self) -> Option<usize> {
        (**self).size_hint()
    }
}

/// The entries of a map, pulled key by key; each key is followed by exactly
/// one call for its value.
pub trait MapAccess<'de> {
    /// The deserializer's error.
    type Error: Error;

    /// The next key read through a seed, or `None` at the end; its value must be read next.
    fn next_key_seed<K>(&mut self, seed: K) -> Result<Option<K::Value>, Self::Error>
    where
        K: DeserializeSeed<'de>;

    /// The value of the key just read, through a seed.
    fn next_value_seed<V>(&mut self, seed: V) -> Result<V::Value, Self::Error>
    where
        V: DeserializeSeed<'de>;

    /// The next key and its value through two seeds, or `None` at the end.
    #[allow(clippy::type_complexity)]
    fn next_entry_seed<K, V>(
        &mut self,
        kseed: K,
        vseed: V,
    ) -> Result<Option<(K::Value, V::Value)>, Self::Error>
    where
        K: DeserializeSeed<'de>,
        V: DeserializeSeed<'de>,
    {
        match self.next_key_seed(kseed)? {
            Some(key) => {
                let value = self.next_value_seed(vseed)?;
                Ok(Some((key, value)))
            }
            None => Ok(None),
        }
    }

    /// The next key, or `None` at the end; its value must be read next.
    fn next_key<K>(&mut self) -> Result<Option<K>, Self::Error>
    where
        K: Deserialize<'de>,
    {
        self.next_key_seed(PhantomData)
    }

    /// The value of the key just read.
    fn next_value<V>(&mut self) -> Result<V, Self::Error>
    where
        V: Deserialize<'de>,
    {
        self.next_value_seed(PhantomData)
    }

    /// The next key and its value, or `None` at the end.
    fn next_entry<K, V>(&mut self) -> Result<Option<(K, V)>, Self::Error>
    where
        K: Deserialize<'de>,
        V: Deserialize<'de>,
    {
        self.next_entry_seed(PhantomData, PhantomData)
    }

    /// The number of entries left, when known.
    fn size_hint(&self) -> Option<usize> {
        None
    }

    /// As `Deserializer::__private_stack_limit`, for the reading of a map.
    #[doc(hidden)]
    #[cfg(feature = "alloc")]
    fn __private_stack_limit(&self) -> Option<crate::__private::de::StackLimit> {
        None
    }

    /// Told by a struct with flattened fields that is read from this map
    /// which entries none of its flattened fields read.
    #[doc(hidden)]
    #[cfg(feature = "alloc")]
    fn __private_unclaimed(&mut self, entries: &crate::__private::de::FlatEntries<'de>) {
        let _ = entries;
    }
}

impl<'de, A> MapAccess<'de> for &mut A
where
    A: ?Sized + MapAccess<'de>,
{
    type Error = A::Error;
    fn next_key_seed<K>(&mut self, seed: K) -> Result<Option<K::Value>, Self::Error>
    where
        K: DeserializeSeed<'de>,
    {
        (**self).next_key_seed(seed)
    }
    fn next_value_seed<V>(&mut self, seed: V) -> Result<V::Value, Self::Error>
    where
        V: DeserializeSeed<'de>,
    {
        (**self).next_value_seed(seed)
    }
    fn size_hint(&self) -> Option<usize> {
        (**self).size_hint()
    }
    #[cfg(feature = "alloc")]
    fn __private_stack_limit(&self) -> Option<crate::__private::de::StackLimit> {
        (**self).__private_stack_limit()
    }
    #[cfg(feature = "alloc")]
    fn __private_unclaimed(&mut self, entries: &crate::__private::de::FlatEntries<'de>) {
        (**self).__private_unclaimed(entries)
    }
}

/// An enum value: first the variant's identifier, then its content through
/// the returned [`VariantAccess`].
pub trait EnumAccess<'de>: Sized {
    /// The deserializer's error.
    type Error: Error;
    /// The access to the variant's content.
    type Variant: VariantAccess<'de, Error = Self::Error>;

    /// Reads the variant's identifier through a seed, and returns it with the access to the content.
    fn variant_seed<V>(self, seed: V) -> Result<(V::Value, Self::Variant), Self::Error>
    where
        V: DeserializeSeed<'de>;

    /// Reads the variant's identifier, and returns it with the access to the content.
    fn variant<V>(self) -> Result<(V, Self::Variant), Self::Error>
    where
        V: Deserialize<'de>,
    {
        self.variant_seed(PhantomData)
    }
}

/// The content of one enum variant, read in the shape the caller expects.
pub trait VariantAccess<'de>: Sized {
    /// The deserializer's error.
    type Error: Error;

    /// The variant is a unit variant: checks that it has no content.
    fn unit_variant(self) -> Result<(), Self::Error>;

    /// The variant is a newtype variant: reads its value through a seed.
    fn newtype_variant_seed<T>(self, seed: T) -> Result<T::Value, Self::Error>
    where
        T: DeserializeSeed<'de>;

    /// The variant is a newtype variant: reads its value.
    fn newtype_variant<T>(self) -> Result<T, Self::Error>
    where
        T: Deserialize<'de>,
    {
        self.newtype_variant_seed(PhantomData)
    }

    /// The variant is a tuple variant of `len` fields, handed to the visitor as a sequence.
    fn tuple_variant<V>(self, len: usize, visitor: V) -> Result<V::Value, Self::Error>
    where
        V: Visitor<'de>;

    /// The variant is a struct variant with these fields, handed to the visitor as a map or sequence.
    fn struct_variant<V>(
        self,
        fields: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, Self::Error>
    where
        V: Visitor<'de>;
}

/// Implements the listed `deserialize_*` methods of a [`Deserializer`] by
/// forwarding them to `deserialize_any`, for formats (and buffers) whose
/// input describes itself.
///
/// ```
/// # extern crate tarvo_base as tarvo;
/// use tarvo::de::{Deserializer, Visitor};
///
/// /// Input that always holds the number 42.
/// struct FortyTwo;
///
/// impl<'de> Deserializer<'de> for FortyTwo {
///     type Error = tarvo::de::value::Error;
///     fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Self::Error> {
///         visitor.visit_u8(42)
///     }
///     tarvo::forward_to_deserialize_any! {
///         bool i8 i16 i32 i64 i128 u8 u16 u32 u64 u128 f32 f64 char str string
///         bytes byte_buf option unit unit_struct newtype_struct seq tuple
///         tuple_struct map struct enum identifier ignored_any
///     }
/// }
///
/// let n: u16 = tarvo::Deserialize::deserialize(FortyTwo).unwrap();
/// assert_eq!(n, 42);
/// ```
///
/// A deserializer whose lifetime is not called `'de`, or that wants another
/// name for the visitor's type, names both first:
/// `forward_to_deserialize_any! { <W: Visitor<'q>> bool u8 ... }`.
#[macro_export]
macro_rules! forward_to_deserialize_any {
    (<$visitor:ident: Visitor<$lifetime:tt>> $($kind:ident)*) => {
        $($crate::__forward_to_deserialize_any_method! { ($visitor $lifetime) $kind })*
    };
    ($($kind:ident)*) => {
        $($crate::__forward_to_deserialize_any_method! { (__V 'de) $kind })*
    };
}

#[doc(hidden)]
#[macro_export]
macro_rules! __forward_to_deserialize_any_method {
    (@with ($v:ident $l:tt) $method:ident($($arg:ident: $ty:ty),*)) => {
        #[inline]
        fn $method<$v>(
            self,
            $($arg: $ty,)*
            visitor: $v,
        ) -> $crate::__private::Result<$v::Value, Self::Error>
        where
            $v: $crate::de::Visitor<$l>,
        {
            $crate::Deserializer::deserialize_any(self, visitor)
        }
    };
    ($vl:tt bool) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_bool() }
    };
    ($vl:tt i8) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_i8() }
    };
    ($vl:tt i16) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_i16() }
    };
    ($vl:tt i32) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_i32() }
    };
    ($vl:tt i64) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_i64() }
    };
    ($vl:tt i128) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_i128() }
    };
    ($vl:tt u8) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_u8() }
    };
    ($vl:tt u16) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_u16() }
    };
    ($vl:tt u32) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_u32() }
    };
    ($vl:tt u64) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_u64() }
    };
    ($vl:tt u128) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_u128() }
    };
    ($vl:tt f32) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_f32() }
    };
    ($vl:tt f64) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_f64() }
    };
    ($vl:tt char) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_char() }
    };
    ($vl:tt str) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_str() }
    };
    ($vl:tt string) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_string() }
    };
    ($vl:tt bytes) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_bytes() }
    };
    ($vl:tt byte_buf) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_byte_buf() }
    };
    ($vl:tt option) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_option() }
    };
    ($vl:tt unit) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_unit() }
    };
    ($vl:tt seq) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_seq() }
    };
    ($vl:tt map) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_map() }
    };
    ($vl:tt identifier) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_identifier() }
    };
    ($vl:tt ignored_any) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_ignored_any() }
    };
    ($vl:tt unit_struct) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_unit_struct(_name: &'static str) }
    };
    ($vl:tt newtype_struct) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_newtype_struct(_name: &'static str) }
    };
    ($vl:tt tuple) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_tuple(_len: usize) }
    };
    ($vl:tt tuple_struct) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_tuple_struct(_name: &'static str, _len: usize) }
    };
    ($vl:tt struct) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_struct(_name: &'static str, _fields: &'static [&'static str]) }
    };
    ($vl:tt enum) => {
        $crate::__forward_to_deserialize_any_method! { @with $vl deserialize_enum(_name: &'static str, _variants: &'static [&'static str]) }
    };
}
