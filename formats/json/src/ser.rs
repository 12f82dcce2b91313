//! Serializing the data model as JSON text: the [`Serializer`] and the
//! [`Formatter`]s that lay the text out.
//!
//! ```
//! use tarvo::Serialize;
//! use tarvo_json::json;
//! use tarvo_json::ser::{PrettyFormatter, Serializer};
//!
//! let mut out = Vec::new();
//! let mut ser = Serializer::with_formatter(&mut out, PrettyFormatter::with_indent(b"    "));
//! json!({"a": [1]}).serialize(&mut ser).unwrap();
//! assert_eq!(String::from_utf8(out).unwrap(), "{\n    \"a\": [\n        1\n    ]\n}");
//! ```

use std::io::{self, Write};

use tarvo::ser::{self, Impossible, Serialize};

use crate::error::{Error, ErrorCode, Result};
use crate::stack::{Nesting, Open, DEFAULT_STACK_BUDGET};
use crate::value::raw;
use crate::write as w;
pub use crate::write::{CompactFormatter, Formatter, PrettyFormatter};

/// Writes JSON into `W`, laid out by `F`.
///
/// Writes go straight to `W`; [`to_writer`] puts a buffer in front of an
/// unbuffered stream, while `Vec<u8>` (used by [`to_vec`] and
/// [`to_string`]) needs none.
///
/// Nesting is bounded by the stack it takes: a value nested so deep that
/// writing it would use more than 1 MiB of stack (about a thousand levels
/// in a debug build, several thousand optimized) fails with
/// `recursion limit exceeded` instead of overflowing the stack.
pub struct Serializer<W, F = CompactFormatter> {
    writer: W,
    formatter: F,
    nesting: Nesting,
}

impl<W: Write> Serializer<W> {
    /// Compact output: no whitespace at all.
    pub fn new(writer: W) -> Self {
        Serializer::with_formatter(writer, CompactFormatter)
    }
}

impl<W: Write> Serializer<W, PrettyFormatter<'static>> {
    /// Pretty output, indented by two spaces.
    pub fn pretty(writer: W) -> Self {
        Serializer::with_formatter(writer, PrettyFormatter::new())
    }
}

impl<W: Write, F: Formatter> Serializer<W, F> {
    /// Output laid out by `formatter`, for instance
    /// `PrettyFormatter::with_indent(b"    ")`.
    pub fn with_formatter(writer: W, formatter: F) -> Self {
        Serializer { writer, formatter, nesting: Nesting::new(usize::MAX, DEFAULT_STACK_BUDGET) }
    }

    /// How many bytes of stack nesting may take before writing fails with
    /// `recursion limit exceeded`; 1 MiB unless set. Raise it on a thread
    /// with a larger stack to write what such a thread could read (see
    /// [`Deserializer::set_stack_budget`](crate::Deserializer::set_stack_budget)).
    pub fn set_stack_budget(&mut self, bytes: usize) {
        self.nesting.set_stack_budget(bytes);
    }

    /// The writer, to flush or to take the output.
    pub fn into_inner(self) -> W {
        self.writer
    }
}

fn io_err(e: io::Error) -> Error {
    Error::io(e)
}

fn too_deep() -> Error {
    Error::code(ErrorCode::RecursionLimitExceeded)
}

/// Implements state traits by forwarding each element or field to a method
/// of the state type, and `end` to another.
macro_rules! forward_states {
    ($gen:tt $ty:ty => $ok:ty;
     $($trait_:ident::$method:ident($($arg:ident: $aty:ty)?) => $inner:ident, $end:ident;)*) => {$(
        forward_states!(@impl $gen $ty => $ok; $trait_::$method($($arg: $aty)?) => $inner, $end);
    )*};
    (@impl [$($gen:tt)*] $ty:ty => $ok:ty;
     $trait_:ident::$method:ident($($arg:ident: $aty:ty)?) => $inner:ident, $end:ident) => {
        impl<$($gen)*> ::tarvo::ser::$trait_ for $ty {
            type Ok = $ok;
            type Error = $crate::error::Error;
            // Inlined into the caller, so that what the state writes before
            // the value (a field's name, a literal there) is known where it
            // is written. Not forced in unoptimised builds: there every
            // inlined copy keeps its own stack slots, and a derived struct of
            // thousands of fields would overflow the stack.
            #[cfg_attr(not(debug_assertions), inline(always))]
            #[cfg_attr(debug_assertions, inline)]
            fn $method<T: ?Sized + ::tarvo::Serialize>(
                &mut self,
                $($arg: $aty,)?
                value: &T,
            ) -> $crate::error::Result<()> {
                self.$inner($($arg,)? value)
            }
            fn end(self) -> $crate::error::Result<$ok> {
                self.$end()
            }
        }
    };
}
pub(crate) use forward_states;

/// Numbers: written by the `write` function of their width.
macro_rules! number_writes {
    ($($method:ident($ty:ty) => $write:ident($wide:ty),)*) => {$(
        fn $method(self, v: $ty) -> Result<()> {
            w::$write(&mut self.writer, <$wide>::from(v)).map_err(io_err)
        }
    )*};
}

impl<'a, W: Write, F: Formatter> ser::Serializer for &'a mut Serializer<W, F> {
    type Ok = ();
    type Error = Error;
    type SerializeSeq = Compound<'a, W, F>;
    type SerializeTuple = Compound<'a, W, F>;
    type SerializeTupleStruct = Compound<'a, W, F>;
    type SerializeTupleVariant = Compound<'a, W, F>;
    type SerializeMap = Compound<'a, W, F>;
    type SerializeStruct = Compound<'a, W, F>;
    type SerializeStructVariant = Compound<'a, W, F>;

    fn serialize_bool(self, v: bool) -> Result<()> {
        self.writer.write_all(if v { b"true" } else { b"false" }).map_err(io_err)
    }
    number_writes! {
        serialize_i8(i8) => write_i64(i64),
        serialize_i16(i16) => write_i64(i64),
        serialize_i32(i32) => write_i64(i64),
        serialize_i64(i64) => write_i64(i64),
        serialize_i128(i128) => write_i128(i128),
        serialize_u8(u8) => write_u64(u64),
        serialize_u16(u16) => write_u64(u64),
        serialize_u32(u32) => write_u64(u64),
        serialize_u64(u64) => write_u64(u64),
        serialize_u128(u128) => write_u128(u128),
        serialize_f32(f32) => write_f32(f32),
        serialize_f64(f64) => write_f64(f64),
    }
    fn serialize_char(self, v: char) -> Result<()> {
        let mut buf = [0u8; 4];
        w::write_escaped_str(&mut self.writer, v.encode_utf8(&mut buf)).map_err(io_err)
    }
    fn serialize_str(self, v: &str) -> Result<()> {
        w::write_escaped_str(&mut self.writer, v).map_err(io_err)
    }
    /// Bytes become an array of numbers.
    fn serialize_bytes(self, v: &[u8]) -> Result<()> {
        use ser::SerializeSeq;
        let mut seq = self.serialize_seq(Some(v.len()))?;
        for b in v {
            seq.serialize_element(b)?;
        }
        seq.end()
    }
    fn serialize_none(self) -> Result<()> {
        self.serialize_unit()
    }
    fn serialize_some<T: ?Sized + Serialize>(self, value: &T) -> Result<()> {
        self.nested(|ser| value.serialize(ser))
    }
    fn serialize_unit(self) -> Result<()> {
        self.writer.write_all(b"null").map_err(io_err)
    }
    fn serialize_unit_struct(self, _name: &'static str) -> Result<()> {
        self.serialize_unit()
    }
    fn serialize_unit_variant(self, _name: &'static str, _index: u32, variant: &'static str) -> Result<()> {
        self.serialize_str(variant)
    }
    fn serialize_newtype_struct<T: ?Sized + Serialize>(self, name: &'static str, value: &T) -> Result<()> {
        if name == raw::TOKEN {
            return self.writer.write_all(raw::text_of(value)?.as_bytes()).map_err(io_err);
        }
        self.nested(|ser| value.serialize(ser))
    }
    fn serialize_newtype_variant<T: ?Sized + Serialize>(
        self,
        _name: &'static str,
        _index: u32,
        variant: &'static str,
        value: &T,
    ) -> Result<()> {
        // The compound stands for the `{"variant": ...}` around the value.
        let mut level = Compound::open(self, false)?;
        level.ser.begin_variant(variant)?;
        level.value_of(value)?;
        level.ser.nesting.restore(level.outer);
        level.ser.formatter.end_object(&mut level.ser.writer, false).map_err(io_err)
    }
    fn serialize_seq(self, _len: Option<usize>) -> Result<Compound<'a, W, F>> {
        let c = Compound::open(self, false)?;
        c.ser.formatter.begin_array(&mut c.ser.writer).map_err(io_err)?;
        Ok(c)
    }
    fn serialize_tuple(self, len: usize) -> Result<Compound<'a, W, F>> {
        self.serialize_seq(Some(len))
    }
    fn serialize_tuple_struct(self, _name: &'static str, len: usize) -> Result<Compound<'a, W, F>> {
        self.serialize_seq(Some(len))
    }
    fn serialize_tuple_variant(
        self,
        _name: &'static str,
        _index: u32,
        variant: &'static str,
        _len: usize,
    ) -> Result<Compound<'a, W, F>> {
        let c = Compound::open(self, true)?;
        c.ser.begin_variant(variant)?;
        c.ser.formatter.begin_array(&mut c.ser.writer).map_err(io_err)?;
        Ok(c)
    }
    fn serialize_map(self, _len: Option<usize>) -> Result<Compound<'a, W, F>> {
        let c = Compound::open(self, false)?;
        c.ser.formatter.begin_object(&mut c.ser.writer).map_err(io_err)?;
        Ok(c)
    }
    fn serialize_struct(self, _name: &'static str, len: usize) -> Result<Compound<'a, W, F>> {
        self.serialize_map(Some(len))
    }
    fn serialize_struct_variant(
        self,
        _name: &'static str,
        _index: u32,
        variant: &'static str,
        _len: usize,
    ) -> Result<Compound<'a, W, F>> {
        let c = Compound::open(self, true)?;
        c.ser.begin_variant(variant)?;
        c.ser.formatter.begin_object(&mut c.ser.writer).map_err(io_err)?;
        Ok(c)
    }
    fn collect_str<T: ?Sized + std::fmt::Display>(self, value: &T) -> Result<()> {
        // Escape while formatting, without an intermediate String.
        struct Escaper<'w, W: ?Sized> {
            w: &'w mut W,
            err: Option<io::Error>,
        }
        impl<W: ?Sized + Write> std::fmt::Write for Escaper<'_, W> {
            fn write_str(&mut self, s: &str) -> std::fmt::Result {
                w::write_escaped_fragment(self.w, s).map_err(|e| {
                    self.err = Some(e);
                    std::fmt::Error
                })
            }
        }
        self.writer.write_all(b"\"").map_err(io_err)?;
        let mut esc = Escaper { w: &mut self.writer, err: None };
        if std::fmt::Write::write_fmt(&mut esc, format_args!("{value}")).is_err() {
            return Err(match esc.err {
                Some(e) => io_err(e),
                None => Error::message("a Display implementation returned an error".into()),
            });
        }
        self.writer.write_all(b"\"").map_err(io_err)
    }
}

impl<W: Write, F: Formatter> Serializer<W, F> {
    /// Runs `f` as a level that recurses without opening an array or object
    /// (an option's content, a newtype), which some types nest without
    /// bound, checking the stack first.
    fn nested(&mut self, f: impl FnOnce(&mut Self) -> Result<()>) -> Result<()> {
        if !self.nesting.enter() {
            return Err(too_deep());
        }
        let result = f(self);
        self.nesting.leave();
        result
    }

    /// Opens `{"variant":` around the content of a variant.
    fn begin_variant(&mut self, variant: &str) -> Result<()> {
        self.formatter.begin_object(&mut self.writer).map_err(io_err)?;
        self.formatter.begin_object_key(&mut self.writer, true).map_err(io_err)?;
        w::write_escaped_str(&mut self.writer, variant).map_err(io_err)?;
        self.formatter.begin_object_value(&mut self.writer).map_err(io_err)
    }
}

/// The state of an array or object being written.
pub struct Compound<'a, W, F> {
    ser: &'a mut Serializer<W, F>,
    first: bool,
    /// Wrapped in `{"variant": ... }`, which `end` closes too.
    variant: bool,
    /// The levels open around this one.
    outer: Open,
}

impl<'a, W: Write, F: Formatter> Compound<'a, W, F> {
    /// Enters one level of nesting, or fails if the stack budget is spent.
    /// `end` leaves it, and so does a failure inside, whose levels are never
    /// ended. (A `Drop` impl would cover every case but slows the writing
    /// of small objects by a seventh; what it would catch beyond these, a
    /// `Serialize` impl failing on its own at the outermost level, is
    /// healed when the next value starts, see `Nesting::enter`.)
    fn open(ser: &'a mut Serializer<W, F>, variant: bool) -> Result<Self> {
        let outer = ser.nesting.snapshot();
        // Writing has no limit on the depth, only the stack check, which
        // treats every level alike.
        if !ser.nesting.enter() {
            return Err(too_deep());
        }
        Ok(Compound { ser, first: true, variant, outer })
    }

    /// Writes a nested value; if that fails, this level and those inside
    /// are closed.
    fn value_of<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<()> {
        let result = value.serialize(&mut *self.ser);
        if result.is_err() {
            self.ser.nesting.restore(self.outer);
        }
        result
    }

    fn element<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<()> {
        self.ser.formatter.begin_array_value(&mut self.ser.writer, self.first).map_err(io_err)?;
        self.first = false;
        self.value_of(value)
    }

    fn end_array(self) -> Result<()> {
        self.ser.nesting.restore(self.outer);
        self.ser.formatter.end_array(&mut self.ser.writer, self.first).map_err(io_err)?;
        if self.variant {
            self.ser.formatter.end_object(&mut self.ser.writer, false).map_err(io_err)?;
        }
        Ok(())
    }

    fn key<T: ?Sized + Serialize>(&mut self, key: &T) -> Result<()> {
        self.ser.formatter.begin_object_key(&mut self.ser.writer, self.first).map_err(io_err)?;
        self.first = false;
        key.serialize(MapKeySerializer { writer: &mut self.ser.writer })
    }

    #[cfg_attr(not(debug_assertions), inline(always))]
    #[cfg_attr(debug_assertions, inline)]
    fn field<T: ?Sized + Serialize>(&mut self, key: &'static str, value: &T) -> Result<()> {
        self.ser.formatter.write_field_name(&mut self.ser.writer, self.first, key).map_err(io_err)?;
        self.first = false;
        self.value_of(value)
    }

    fn value<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<()> {
        self.ser.formatter.begin_object_value(&mut self.ser.writer).map_err(io_err)?;
        self.value_of(value)
    }

    fn end_object(self) -> Result<()> {
        self.ser.nesting.restore(self.outer);
        self.ser.formatter.end_object(&mut self.ser.writer, self.first).map_err(io_err)?;
        if self.variant {
            self.ser.formatter.end_object(&mut self.ser.writer, false).map_err(io_err)?;
        }
        Ok(())
    }
}

forward_states! {
    [W: Write, F: Formatter] Compound<'_, W, F> => ();
    SerializeSeq::serialize_element() => element, end_array;
    SerializeTuple::serialize_element() => element, end_array;
    SerializeTupleStruct::serialize_field() => element, end_array;
    SerializeTupleVariant::serialize_field() => element, end_array;
}

impl<W: Write, F: Formatter> ser::SerializeMap for Compound<'_, W, F> {
    type Ok = ();
    type Error = Error;
    fn serialize_key<T: ?Sized + Serialize>(&mut self, key: &T) -> Result<()> {
        self.key(key)
    }
    fn serialize_value<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<()> {
        self.value(value)
    }
    fn end(self) -> Result<()> {
        self.end_object()
    }
}

forward_states! {
    [W: Write, F: Formatter] Compound<'_, W, F> => ();
    SerializeStruct::serialize_field(key: &'static str) => field, end_object;
    SerializeStructVariant::serialize_field(key: &'static str) => field, end_object;
}

/// Writes a map key: strings as they are; integers, chars and bools as
/// their text in quotes; unit variants as their name. Anything else cannot
/// be an object key.
struct MapKeySerializer<'a, W> {
    writer: &'a mut W,
}

pub(crate) fn key_must_be_a_string() -> Error {
    Error::code(ErrorCode::KeyMustBeAString)
}

/// The methods of a map-key serializer for every kind that cannot be an
/// object key: floats, bytes, options, unit, newtype variants and all
/// compound kinds.
macro_rules! reject_non_string_keys {
    () => {
        reject_non_string_keys! {
            serialize_f32(f32),
            serialize_f64(f64),
            serialize_bytes(&[u8]),
            serialize_none(),
            serialize_unit(),
            serialize_unit_struct(&'static str),
            serialize_seq(Option<usize>) -> SerializeSeq,
            serialize_tuple(usize) -> SerializeTuple,
            serialize_tuple_struct(&'static str, usize) -> SerializeTupleStruct,
            serialize_tuple_variant(&'static str, u32, &'static str, usize) -> SerializeTupleVariant,
            serialize_map(Option<usize>) -> SerializeMap,
            serialize_struct(&'static str, usize) -> SerializeStruct,
            serialize_struct_variant(&'static str, u32, &'static str, usize) -> SerializeStructVariant,
        }
        fn serialize_some<T: ?Sized + ::tarvo::Serialize>(self, _value: &T) -> $crate::error::Result<Self::Ok> {
            Err($crate::ser::key_must_be_a_string())
        }
        fn serialize_newtype_variant<T: ?Sized + ::tarvo::Serialize>(
            self,
            _name: &'static str,
            _index: u32,
            _variant: &'static str,
            _value: &T,
        ) -> $crate::error::Result<Self::Ok> {
            Err($crate::ser::key_must_be_a_string())
        }
    };
    ($($method:ident($($arg:ty),*) $(-> $state:ident)?,)*) => {$(
        fn $method(self, $(_: $arg),*) -> $crate::error::Result<reject_non_string_keys!(@ok $($state)?)> {
            Err($crate::ser::key_must_be_a_string())
        }
    )*};
    (@ok) => { Self::Ok };
    (@ok $state:ident) => { Self::$state };
}
pub(crate) use reject_non_string_keys;

impl<W: Write> MapKeySerializer<'_, W> {
    fn quoted(self, digits: impl FnOnce(&mut W) -> io::Result<()>) -> Result<()> {
        self.writer.write_all(b"\"").map_err(io_err)?;
        digits(self.writer).map_err(io_err)?;
        self.writer.write_all(b"\"").map_err(io_err)
    }
}

/// Integer keys: the number's digits in quotes.
macro_rules! quoted_keys {
    ($($method:ident($ty:ty) => $write:ident($wide:ty),)*) => {$(
        fn $method(self, v: $ty) -> Result<()> {
            self.quoted(|w| w::$write(w, <$wide>::from(v)))
        }
    )*};
}

impl<W: Write> ser::Serializer for MapKeySerializer<'_, W> {
    type Ok = ();
    type Error = Error;
    type SerializeSeq = Impossible<(), Error>;
    type SerializeTuple = Impossible<(), Error>;
    type SerializeTupleStruct = Impossible<(), Error>;
    type SerializeTupleVariant = Impossible<(), Error>;
    type SerializeMap = Impossible<(), Error>;
    type SerializeStruct = Impossible<(), Error>;
    type SerializeStructVariant = Impossible<(), Error>;

    fn serialize_bool(self, v: bool) -> Result<()> {
        self.writer.write_all(if v { b"\"true\"" } else { b"\"false\"" }).map_err(io_err)
    }
    quoted_keys! {
        serialize_i8(i8) => write_i64(i64),
        serialize_i16(i16) => write_i64(i64),
        serialize_i32(i32) => write_i64(i64),
        serialize_i64(i64) => write_i64(i64),
        serialize_i128(i128) => write_i128(i128),
        serialize_u8(u8) => write_u64(u64),
        serialize_u16(u16) => write_u64(u64),
        serialize_u32(u32) => write_u64(u64),
        serialize_u64(u64) => write_u64(u64),
        serialize_u128(u128) => write_u128(u128),
    }
    fn serialize_char(self, v: char) -> Result<()> {
        let mut buf = [0u8; 4];
        w::write_escaped_str(self.writer, v.encode_utf8(&mut buf)).map_err(io_err)
    }
    fn serialize_str(self, v: &str) -> Result<()> {
        w::write_escaped_str(self.writer, v).map_err(io_err)
    }
    fn serialize_unit_variant(self, _name: &'static str, _index: u32, variant: &'static str) -> Result<()> {
        self.serialize_str(variant)
    }
    /// A newtype key is its inner value, so `struct Id(u32)` works as a key.
    /// A raw value is a key only when its text is a string.
    fn serialize_newtype_struct<T: ?Sized + Serialize>(self, name: &'static str, value: &T) -> Result<()> {
        if name == raw::TOKEN {
            let text = raw::text_of(value)?;
            if !text.starts_with('"') {
                return Err(key_must_be_a_string());
            }
            return self.writer.write_all(text.as_bytes()).map_err(io_err);
        }
        value.serialize(self)
    }
    reject_non_string_keys!();
    fn collect_str<T: ?Sized + std::fmt::Display>(self, value: &T) -> Result<()> {
        let mut ser = Serializer::new(&mut *self.writer);
        ser::Serializer::collect_str(&mut ser, value)
    }
}

impl ser::Error for Error {
    fn custom<T: std::fmt::Display>(msg: T) -> Error {
        Error::message(msg.to_string())
    }
}

/// Writes `value` as compact JSON into `writer`, through a buffer so that
/// an unbuffered stream sees few large writes.
///
/// ```
/// let mut out = Vec::new();
/// tarvo_json::to_writer(&mut out, &(1, "two", [3.5])).unwrap();
/// assert_eq!(out, br#"[1,"two",[3.5]]"#);
/// ```
pub fn to_writer<W: Write, T: ?Sized + Serialize>(writer: W, value: &T) -> Result<()> {
    let mut buffered = io::BufWriter::with_capacity(8 * 1024, writer);
    {
        let mut ser = Serializer::new(&mut buffered);
        value.serialize(&mut ser)?;
    }
    buffered.flush().map_err(io_err)
}

/// Writes `value` as pretty JSON into `writer`, buffered like [`to_writer`].
pub fn to_writer_pretty<W: Write, T: ?Sized + Serialize>(writer: W, value: &T) -> Result<()> {
    let mut buffered = io::BufWriter::with_capacity(8 * 1024, writer);
    {
        let mut ser = Serializer::pretty(&mut buffered);
        value.serialize(&mut ser)?;
    }
    buffered.flush().map_err(io_err)
}

/// `value` as compact JSON bytes.
pub fn to_vec<T: ?Sized + Serialize>(value: &T) -> Result<Vec<u8>> {
    let mut out = Vec::with_capacity(128);
    value.serialize(&mut Serializer::new(&mut out))?;
    Ok(out)
}

/// `value` as JSON bytes, indented by two spaces.
pub fn to_vec_pretty<T: ?Sized + Serialize>(value: &T) -> Result<Vec<u8>> {
    let mut out = Vec::with_capacity(128);
    value.serialize(&mut Serializer::pretty(&mut out))?;
    Ok(out)
}

/// `value` as compact JSON text.
///
/// ```
/// use std::collections::BTreeMap;
///
/// let scores = BTreeMap::from([("ada", vec![3, 5]), ("bo", vec![])]);
/// assert_eq!(tarvo_json::to_string(&scores).unwrap(), r#"{"ada":[3,5],"bo":[]}"#);
/// assert_eq!(tarvo_json::to_string("tab\t").unwrap(), r#""tab\t""#);
/// ```
pub fn to_string<T: ?Sized + Serialize>(value: &T) -> Result<String> {
    let out = to_vec(value)?;
    // SAFETY: the serializer writes only UTF-8: escaped `&str` text and
    // ASCII.
    Ok(unsafe { String::from_utf8_unchecked(out) })
}

/// `value` as JSON text, indented by two spaces.
pub fn to_string_pretty<T: ?Sized + Serialize>(value: &T) -> Result<String> {
    let out = to_vec_pretty(value)?;
    // SAFETY: as for `to_string`; the layout adds only ASCII.
    Ok(unsafe { String::from_utf8_unchecked(out) })
}
