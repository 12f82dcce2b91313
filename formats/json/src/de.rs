//! Deserializing JSON text into the data model: the [`Deserializer`],
//! the sources it reads from ([`StrRead`], [`SliceRead`], [`IoRead`]),
//! and [`StreamDeserializer`] for many values in one input.

use std::io;

use tarvo::de::{self, DeserializeSeed, Unexpected, Visitor};
use tarvo::Deserialize;

use crate::error::{Error, ErrorCode, Result};
use crate::ignored::IgnoredOffsets;
use crate::path::{self, Segment, StreamKeys};
use crate::number::Decimal;
use crate::read::{Mark, Reference};
pub use crate::read::{IoRead, Read, SliceRead, StrRead};
use crate::stack::{Nesting, DEFAULT_STACK_BUDGET};
use crate::value::raw;

/// How deep arrays and objects may nest. Deeper input is an error rather
/// than a risk to the stack.
const MAX_DEPTH: usize = 128;

/// Reads JSON values from a source `R`: a `&str`, a byte slice or an
/// `io::Read`.
///
/// ```
/// use tarvo::Deserialize;
/// use tarvo_json::{Deserializer, Value};
///
/// let mut de = Deserializer::from_str(r#"{"id": 1} "#);
/// let value = Value::deserialize(&mut de).unwrap();
/// de.end().unwrap(); // only whitespace is left
/// assert_eq!(value["id"], 1u64);
///
/// let mut de = Deserializer::from_reader(&b"[1, 2] x"[..]);
/// let numbers = Vec::<u8>::deserialize(&mut de).unwrap();
/// assert_eq!(numbers, [1, 2]);
/// assert_eq!(de.end().unwrap_err().to_string(), "trailing characters at line 1 column 8");
/// ```
pub struct Deserializer<R> {
    read: R,
    scratch: Vec<u8>,
    nesting: Nesting,
    /// The keys of the objects being read from a stream, for error paths.
    keys: StreamKeys,
    /// Where values skipped as unknown began, when asked to note them.
    pub(crate) ignored: IgnoredOffsets,
}

/// An integer beyond 64 bits that fits 128, kept out of the common path.
#[cold]
#[inline(never)]
fn parse_wide_integer(text: &str) -> Option<ParsedNumber> {
    if text.starts_with('-') {
        text.parse::<i128>().ok().map(ParsedNumber::I128)
    } else {
        text.parse::<u128>().ok().map(ParsedNumber::U128)
    }
}

enum ParsedNumber {
    U64(u64),
    I64(i64),
    /// An integer beyond 64 bits: what `deserialize_any` visits, so that
    /// buffered 128-bit values keep every digit; other requests read it as
    /// the float it rounds to.
    U128(u128),
    I128(i128),
    F64(f64),
}

impl<'a> Deserializer<StrRead<'a>> {
    /// Reads from text; strings without escapes are lent from it.
    #[allow(clippy::should_implement_trait)]
    pub fn from_str(s: &'a str) -> Self {
        Deserializer::new(StrRead::new(s))
    }
}

impl<'a> Deserializer<SliceRead<'a>> {
    /// Reads from UTF-8 bytes (checked once, before reading); strings without
    /// escapes are lent from them.
    pub fn from_slice(bytes: &'a [u8]) -> Self {
        Deserializer::new(SliceRead::new(bytes))
    }
}

impl<R: io::Read> Deserializer<IoRead<R>> {
    /// Reads from a stream through a buffer of its own; nothing can be
    /// lent.
    pub fn from_reader(reader: R) -> Self {
        Deserializer::new(IoRead::new(reader))
    }
}

impl<'de, R: Read<'de>> Deserializer<R> {
    /// A deserializer over any source; `from_str`, `from_slice` and `from_reader` choose the source for you.
    pub fn new(read: R) -> Self {
        Deserializer {
            read,
            scratch: Vec::new(),
            nesting: Nesting::new(MAX_DEPTH, DEFAULT_STACK_BUDGET),
            keys: StreamKeys::default(),
            ignored: IgnoredOffsets::default(),
        }
    }

    /// Lifts the limit of 128 nested arrays and objects, for trusted
    /// documents that nest deeper (the output of compilers and other
    /// tools).
    ///
    /// Nesting stays bounded by the stack it takes: once reading has used
    /// the stack budget (1 MiB unless [`set_stack_budget`] says otherwise)
    /// the document fails with `recursion limit exceeded` instead of
    /// overflowing the stack. One level of a `Value` costs about 0.4 KiB
    /// optimized and 1.3 to 1.9 KiB unoptimized, so the default budget
    /// reads a few thousand levels optimized and several hundred in a debug
    /// build; for more, read on a thread with a larger stack and raise the
    /// budget.
    ///
    /// ```
    /// use tarvo_json::{Deserializer, Value};
    /// use tarvo::Deserialize;
    ///
    /// let deep = format!("{}{}", "[".repeat(300), "]".repeat(300));
    /// let mut de = Deserializer::from_str(&deep);
    /// assert!(Value::deserialize(&mut de).is_err()); // 300 > 128
    ///
    /// let mut de = Deserializer::from_str(&deep);
    /// de.disable_recursion_limit();
    /// let value = Value::deserialize(&mut de).unwrap();
    /// de.end().unwrap();
    /// assert_eq!(value.as_array().map(Vec::len), Some(1));
    ///
    /// // Far past any stack: an error, not a crash.
    /// let endless = "[".repeat(10_000_000);
    /// let mut de = Deserializer::from_str(&endless);
    /// de.disable_recursion_limit();
    /// let e = Value::deserialize(&mut de).unwrap_err();
    /// assert!(e.to_string().starts_with("recursion limit exceeded"));
    /// ```
    ///
    /// [`set_stack_budget`]: Deserializer::set_stack_budget
    pub fn disable_recursion_limit(&mut self) {
        self.nesting.set_max_depth(usize::MAX);
    }

    /// How many bytes of stack nesting may take before reading fails with
    /// `recursion limit exceeded`; 1 MiB unless set. The budget is
    /// measured from where the outermost array or object began, so the
    /// thread must have this much stack free there, plus room for what the
    /// caller and the visitors do below the deepest level.
    ///
    /// ```
    /// use tarvo_json::{Deserializer, Value};
    /// use tarvo::Deserialize;
    ///
    /// let levels = 20_000;
    /// let deep = format!("{}{}", "[".repeat(levels), "]".repeat(levels));
    /// let reader = std::thread::Builder::new().stack_size(256 << 20).spawn(move || {
    ///     let mut de = Deserializer::from_str(&deep);
    ///     de.disable_recursion_limit();
    ///     de.set_stack_budget(200 << 20);
    ///     Value::deserialize(&mut de).map(|v| v.as_array().is_some())
    /// });
    /// assert!(reader.unwrap().join().unwrap().unwrap());
    /// ```
    pub fn set_stack_budget(&mut self, bytes: usize) {
        self.nesting.set_stack_budget(bytes);
    }

    /// Checks that only whitespace is left; call after the last value.
    pub fn end(&mut self) -> Result<()> {
        match self.parse_whitespace()? {
            None => Ok(()),
            Some(_) => Err(self.peek_error(ErrorCode::TrailingCharacters)),
        }
    }

    #[allow(clippy::should_implement_trait)]
    /// Turns this deserializer into an iterator over the values of the
    /// input, one after the other (separated by whitespace where needed).
    pub fn into_iter<T: Deserialize<'de>>(self) -> StreamDeserializer<'de, R, T> {
        StreamDeserializer { de: self, failed: false, offset: 0, _marker: std::marker::PhantomData }
    }

    fn peek_error(&self, code: ErrorCode) -> Error {
        let p = self.read.peek_position();
        Error::syntax(code, p.line, p.column)
    }

    fn error(&self, code: ErrorCode) -> Error {
        let p = self.read.position();
        Error::syntax(code, p.line, p.column)
    }

    fn fix(&self, e: Error) -> Error {
        e.at_if_missing(|| self.read.position())
    }

    fn fix_at(&self, e: Error, mark: Mark) -> Error {
        e.at_if_missing(|| self.read.mark_position(mark))
    }

    #[inline]
    fn parse_whitespace(&mut self) -> Result<Option<u8>> {
        self.read.skip_whitespace()
    }

    /// Reads the rest of `null`, `true` or `false` after its first byte.
    #[inline]
    fn parse_ident(&mut self, rest: &[u8]) -> Result<()> {
        if self.read.eat(rest) {
            return Ok(());
        }
        for &want in rest {
            match self.read.peek()? {
                Some(b) if b == want => self.read.discard(),
                Some(_) => return Err(self.peek_error(ErrorCode::ExpectedSomeIdent)),
                None => return Err(self.peek_error(ErrorCode::EofWhileParsingValue)),
            }
        }
        Ok(())
    }

    #[inline]
    fn parse_number(&mut self) -> Result<ParsedNumber> {
        let num = self.read.scan_number(&mut self.scratch)?;
        let text = num.text;
        let decimal = num.decimal;
        if num.integer {
            // Up to 19 digits: the scanner's mantissa is the value.
            if let Some(n) = decimal.small_integer() {
                // `-0` is the integer 0, not negative.
                if !decimal.negative || n == 0 {
                    return Ok(ParsedNumber::U64(n));
                }
                if n <= i64::MAX as u64 + 1 {
                    return Ok(ParsedNumber::I64((n as i64).wrapping_neg()));
                }
            }
        }
        if num.integer {
            // Twenty digits may still fit a `u64`.
            let (negative, digits) = match text.strip_prefix('-') {
                Some(d) => (true, d),
                None => (false, text),
            };
            // Up to 19 digits always fit; 20 may.
            if digits.len() <= 20 {
                let mut n: u64 = 0;
                let mut fits = true;
                for &d in digits.as_bytes() {
                    match n.checked_mul(10).and_then(|n| n.checked_add((d - b'0') as u64)) {
                        Some(m) => n = m,
                        None => {
                            fits = false;
                            break;
                        }
                    }
                }
                if fits {
                    // `-0` is the integer 0, not negative.
                    if !negative || n == 0 {
                        return Ok(ParsedNumber::U64(n));
                    }
                    if n <= i64::MAX as u64 + 1 {
                        return Ok(ParsedNumber::I64((n as i64).wrapping_neg()));
                    }
                }
            }
        }
        if num.integer {
            if let Some(wide) = parse_wide_integer(text) {
                return Ok(wide);
            }
        }
        let x = float_of(text, decimal);
        x.map(ParsedNumber::F64).map_err(|code| self.error(code))
    }

    /// The stack budget of the value being read, which a replay of buffered
    /// input shares.
    fn stack_limit(&self) -> Option<tarvo::__private::de::StackLimit> {
        self.nesting.outermost().map(|(base, budget)| tarvo::__private::de::StackLimit::new(base, budget))
    }

    /// Enters an array or object.
    #[inline]
    fn enter(&mut self) -> Result<()> {
        if !self.nesting.enter_compound() {
            return Err(self.too_deep());
        }
        Ok(())
    }

    #[cold]
    #[inline(never)]
    fn too_deep(&self) -> Error {
        self.peek_error(ErrorCode::RecursionLimitExceeded)
    }

    fn leave(&mut self) {
        self.nesting.leave_compound();
    }

    /// Runs `f` as a level that recurses without consuming input (an
    /// option's content, a newtype), so that a type such as
    /// `struct List(Option<Box<List>>)` read from `1` ends in an error
    /// rather than in a stack overflow.
    fn nested<T>(&mut self, f: impl FnOnce(&mut Self) -> Result<T>) -> Result<T> {
        if !self.nesting.enter() {
            return Err(self.peek_error(ErrorCode::RecursionLimitExceeded));
        }
        let result = f(self);
        self.nesting.leave();
        result
    }

    fn end_seq(&mut self) -> Result<()> {
        self.end_compound(b']', ErrorCode::EofWhileParsingList)
    }

    fn end_map(&mut self) -> Result<()> {
        self.end_compound(b'}', ErrorCode::EofWhileParsingObject)
    }

    /// Consumes the closing byte of an array or object; a comma before it
    /// is a trailing comma. The closing byte found where it belongs is
    /// decided inline, the rest out of the way.
    #[inline]
    fn end_compound(&mut self, close: u8, eof: ErrorCode) -> Result<()> {
        if self.parse_whitespace()? == Some(close) {
            self.read.discard();
            return Ok(());
        }
        self.end_compound_misplaced(close, eof)
    }

    #[cold]
    #[inline(never)]
    fn end_compound_misplaced(&mut self, close: u8, eof: ErrorCode) -> Result<()> {
        match self.parse_whitespace()? {
            Some(b) if b == close => {
                self.read.discard();
                Ok(())
            }
            Some(b',') => {
                self.read.discard();
                match self.parse_whitespace()? {
                    Some(b) if b == close => Err(self.peek_error(ErrorCode::TrailingComma)),
                    _ => Err(self.peek_error(ErrorCode::TrailingCharacters)),
                }
            }
            Some(_) => Err(self.peek_error(ErrorCode::TrailingCharacters)),
            None => Err(self.peek_error(eof)),
        }
    }

    /// Reads the end of an array or object after its visitor returned. An
    /// error that lacks a position gets the one after the closing byte;
    /// one that has a position is on its way out through every level, and
    /// looking for the end there would only build (and throw away) another
    /// error, whose line and column are counted from the start of a slice.
    fn close_compound<T>(&mut self, value: Result<T>, end: fn(&mut Self) -> Result<()>) -> Result<T> {
        match value {
            Ok(v) => end(self).map(|()| v).map_err(|e| self.fix(e)),
            Err(e) if e.has_position() => Err(e),
            Err(e) => {
                let _ = end(self);
                Err(self.fix(e))
            }
        }
    }

    /// Runs a visitor over an array whose `[` has been peeked.
    fn visit_array<V: Visitor<'de>>(&mut self, visitor: V) -> Result<V::Value> {
        self.enter()?;
        self.read.discard();
        let value = visitor.visit_seq(SeqAccess { de: self, first: true, index: 0 });
        self.leave();
        self.close_compound(value, Self::end_seq)
    }

    /// Runs a visitor over an object whose `{` has been peeked.
    fn visit_object<V: Visitor<'de>>(&mut self, visitor: V) -> Result<V::Value> {
        self.enter()?;
        self.read.discard();
        let level = if R::KEEPS_INPUT { 0 } else { self.keys.open() };
        let value = visitor.visit_map(MapAccess { de: self, first: true, key: 0, level });
        if !R::KEEPS_INPUT {
            self.keys.close(level);
        }
        self.leave();
        self.close_compound(value, Self::end_map)
    }

    /// Runs a visitor over a string whose `"` has been peeked.
    #[inline]
    fn visit_string<V: Visitor<'de>>(&mut self, visitor: V) -> Result<V::Value> {
        self.read.discard();
        let result = match self.read.parse_str(&mut self.scratch)? {
            Reference::Borrowed(s) => visitor.visit_borrowed_str(s),
            Reference::Copied(s) => visitor.visit_str(s),
        };
        result.map_err(|e| self.fix(e))
    }

    fn visit_number<V: Visitor<'de>>(&mut self, visitor: V) -> Result<V::Value> {
        let result = match self.parse_number()? {
            ParsedNumber::U64(n) => visitor.visit_u64(n),
            ParsedNumber::I64(n) => visitor.visit_i64(n),
            ParsedNumber::U128(n) => visitor.visit_u128(n),
            ParsedNumber::I128(n) => visitor.visit_i128(n),
            ParsedNumber::F64(x) => visitor.visit_f64(x),
        };
        result.map_err(|e| self.fix(e))
    }

    /// Skips one value, checking it as thoroughly as parsing it would.
    fn ignore_value(&mut self) -> Result<()> {
        match self.parse_whitespace()? {
            Some(b'n') => {
                self.read.discard();
                self.parse_ident(b"ull")
            }
            Some(b't') => {
                self.read.discard();
                self.parse_ident(b"rue")
            }
            Some(b'f') => {
                self.read.discard();
                self.parse_ident(b"alse")
            }
            // Checked against the grammar; converted only when it could be
            // out of range (an exponent, or more digits than any finite
            // double has), so that skipping rejects what parsing rejects.
            Some(b'-' | b'0'..=b'9') => {
                let num = self.read.scan_number(&mut self.scratch)?;
                let could_overflow = num.text.len() > 300 || num.text.bytes().any(|b| b == b'e' || b == b'E');
                if could_overflow && float_of(num.text, num.decimal).is_err() {
                    return Err(self.error(ErrorCode::NumberOutOfRange));
                }
                Ok(())
            }
            Some(b'"') => {
                self.read.discard();
                self.read.ignore_str(&mut self.scratch)
            }
            Some(b'[') => {
                self.enter()?;
                self.read.discard();
                let mut first = true;
                loop {
                    match self.parse_whitespace()? {
                        Some(b']') if first => break,
                        _ if first => first = false,
                        Some(b',') => {
                            self.read.discard();
                            // Reported as parsing reports it.
                            if self.parse_whitespace()? == Some(b']') {
                                return Err(self.peek_error(ErrorCode::TrailingComma));
                            }
                        }
                        _ => break,
                    }
                    self.ignore_value()?;
                }
                self.leave();
                self.end_seq()
            }
            Some(b'{') => {
                self.enter()?;
                self.read.discard();
                let mut first = true;
                loop {
                    match self.parse_whitespace()? {
                        Some(b'}') if first => break,
                        _ if first => first = false,
                        Some(b',') => self.read.discard(),
                        _ => break,
                    }
                    match self.parse_whitespace()? {
                        Some(b'"') => {
                            self.read.discard();
                            self.read.ignore_str(&mut self.scratch)?;
                        }
                        Some(b'}') => return Err(self.peek_error(ErrorCode::TrailingComma)),
                        Some(_) => return Err(self.peek_error(ErrorCode::ExpectedObjectKey)),
                        None => return Err(self.peek_error(ErrorCode::EofWhileParsingObject)),
                    }
                    self.parse_object_colon()?;
                    self.ignore_value()?;
                }
                self.leave();
                self.end_map()
            }
            Some(_) => Err(self.peek_error(ErrorCode::ExpectedSomeValue)),
            None => Err(self.peek_error(ErrorCode::EofWhileParsingValue)),
        }
    }

    /// The colon after a key, which nearly always follows its closing quote
    /// at once: that case is one comparison, inlined.
    #[inline(always)]
    fn parse_object_colon(&mut self) -> Result<()> {
        if self.read.eat(b":") {
            return Ok(());
        }
        self.parse_object_colon_after_whitespace()
    }

    #[inline(never)]
    fn parse_object_colon_after_whitespace(&mut self) -> Result<()> {
        match self.parse_whitespace()? {
            Some(b':') => {
                self.read.discard();
                Ok(())
            }
            Some(_) => Err(self.peek_error(ErrorCode::ExpectedColon)),
            None => Err(self.peek_error(ErrorCode::EofWhileParsingObject)),
        }
    }

    /// Parses an integer for a typed request; `fits` checks the range and
    /// `visit` hands the value over. An integer out of range is an invalid
    /// value, reported where the number began.
    fn deserialize_integer<V: Visitor<'de>>(
        &mut self,
        visitor: V,
        fits: impl FnOnce(ParsedInteger) -> bool,
        visit: impl FnOnce(V, ParsedInteger) -> Result<V::Value>,
    ) -> Result<V::Value> {
        match self.parse_whitespace()? {
            Some(b'-' | b'0'..=b'9') => {}
            _ => return self.deserialize_any_inner(visitor),
        }
        let mark = self.read.mark();
        let int = match self.parse_number()? {
            ParsedNumber::U64(n) => ParsedInteger::U64(n),
            ParsedNumber::I64(n) => ParsedInteger::I64(n),
            ParsedNumber::U128(n) => return visitor.visit_f64(n as f64).map_err(|e| self.fix_at(e, mark)),
            ParsedNumber::I128(n) => return visitor.visit_f64(n as f64).map_err(|e| self.fix_at(e, mark)),
            ParsedNumber::F64(x) => return visitor.visit_f64(x).map_err(|e| self.fix_at(e, mark)),
        };
        if fits(int) {
            return visit(visitor, int).map_err(|e| self.fix_at(e, mark));
        }
        let unexpected = match int {
            ParsedInteger::U64(n) => Unexpected::Unsigned(n),
            ParsedInteger::I64(n) => Unexpected::Signed(n),
        };
        Err(self.fix_at(<Error as de::Error>::invalid_value(unexpected, &visitor), mark))
    }

    /// Reads what the input holds, as `deserialize_any_inner` does, taking
    /// the kind `hint` begins (a string, array or object) without going
    /// through the others.
    #[inline]
    fn deserialize_hinted<V: Visitor<'de>>(&mut self, hint: u8, visitor: V) -> Result<V::Value> {
        match self.parse_whitespace()? {
            Some(b'"') if hint == b'"' => self.visit_string(visitor),
            Some(b'[') if hint == b'[' => self.visit_array(visitor),
            Some(b'{') if hint == b'{' => self.visit_object(visitor),
            _ => self.deserialize_any_inner(visitor),
        }
    }

    fn deserialize_any_inner<V: Visitor<'de>>(&mut self, visitor: V) -> Result<V::Value> {
        match self.parse_whitespace()? {
            Some(b'n') => {
                self.read.discard();
                self.parse_ident(b"ull")?;
                visitor.visit_unit().map_err(|e| self.fix(e))
            }
            Some(b't') => {
                self.read.discard();
                self.parse_ident(b"rue")?;
                visitor.visit_bool(true).map_err(|e| self.fix(e))
            }
            Some(b'f') => {
                self.read.discard();
                self.parse_ident(b"alse")?;
                visitor.visit_bool(false).map_err(|e| self.fix(e))
            }
            Some(b'-' | b'0'..=b'9') => self.visit_number(visitor),
            Some(b'"') => self.visit_string(visitor),
            Some(b'[') => self.visit_array(visitor),
            Some(b'{') => self.visit_object(visitor),
            Some(_) => Err(self.peek_error(ErrorCode::ExpectedSomeValue)),
            None => Err(self.peek_error(ErrorCode::EofWhileParsingValue)),
        }
    }
}

/// The `f64` nearest to a number: built from its digits, or where that
/// cannot decide, by the standard parser from its text (whose grammar was
/// checked). Past the range of `f64` it is out of range.
///
/// Inlined whole, so that the digits reach the conversion in registers: a
/// call would take the decimal through memory, where reading its flags back
/// as one word waits for the bytes written one by one.
#[inline(always)]
fn float_of(text: &str, decimal: Decimal) -> std::result::Result<f64, ErrorCode> {
    if let Some(x) = decimal.to_f64() {
        return Ok(x);
    }
    float_of_text(text)
}

/// The standard parser's answer, for the few numbers the fast paths leave.
#[cold]
#[inline(never)]
fn float_of_text(text: &str) -> std::result::Result<f64, ErrorCode> {
    match text.parse::<f64>() {
        Ok(x) if x.is_infinite() => Err(ErrorCode::NumberOutOfRange),
        Ok(x) => Ok(x),
        Err(_) => Err(ErrorCode::InvalidNumber),
    }
}

/// An integer as parsed, before the request narrows it.
#[derive(Clone, Copy)]
enum ParsedInteger {
    U64(u64),
    I64(i64),
}

macro_rules! deserialize_integer {
    ($method:ident, $ty:ty, $visit:ident) => {
        fn $method<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value> {
            self.deserialize_integer(
                visitor,
                |n| match n {
                    ParsedInteger::U64(n) => <$ty>::try_from(n).is_ok(),
                    ParsedInteger::I64(n) => <$ty>::try_from(n).is_ok(),
                },
                |v, n| match n {
                    ParsedInteger::U64(n) => v.$visit(n as $ty),
                    ParsedInteger::I64(n) => v.$visit(n as $ty),
                },
            )
        }
    };
}

/// `deserialize_*` methods that all hand their visitor to one reading
/// method, `self.deserialize_any_inner` or `self.de.visit_string`.
macro_rules! forward_requests {
    (self.deserialize_any_inner; $($method:ident($($arg:ident: $ty:ty),*);)*) => {$(
        fn $method<V: Visitor<'de>>(self, $($arg: $ty,)* visitor: V) -> Result<V::Value> {
            self.deserialize_any_inner(visitor)
        }
    )*};
    (self.deserialize_hinted($hint:literal); $($method:ident($($arg:ident: $ty:ty),*);)*) => {$(
        #[inline]
        fn $method<V: Visitor<'de>>(self, $($arg: $ty,)* visitor: V) -> Result<V::Value> {
            self.deserialize_hinted($hint, visitor)
        }
    )*};
    (self.de.visit_string; $($method:ident($($arg:ident: $ty:ty),*);)*) => {$(
        fn $method<V: Visitor<'de>>(self, $($arg: $ty,)* visitor: V) -> Result<V::Value> {
            self.de.visit_string(visitor)
        }
    )*};
}

impl<'de, R: Read<'de>> de::Deserializer<'de> for &mut Deserializer<R> {
    type Error = Error;

    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value> {
        self.deserialize_any_inner(visitor)
    }

    fn __private_stack_limit(&self) -> Option<tarvo::__private::de::StackLimit> {
        self.stack_limit()
    }

    deserialize_integer!(deserialize_u8, u8, visit_u8);
    deserialize_integer!(deserialize_u16, u16, visit_u16);
    deserialize_integer!(deserialize_u32, u32, visit_u32);
    deserialize_integer!(deserialize_u64, u64, visit_u64);
    deserialize_integer!(deserialize_i8, i8, visit_i8);
    deserialize_integer!(deserialize_i16, i16, visit_i16);
    deserialize_integer!(deserialize_i32, i32, visit_i32);
    deserialize_integer!(deserialize_i64, i64, visit_i64);

    fn deserialize_u128<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value> {
        self.deserialize_wide_integer(visitor, true)
    }

    fn deserialize_i128<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value> {
        self.deserialize_wide_integer(visitor, false)
    }

    fn deserialize_f32<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value> {
        self.deserialize_single(visitor)
    }

    fn deserialize_f64<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value> {
        self.deserialize_float(visitor)
    }

    // These kinds are read as whatever the input holds: the visitor of
    // the requested type accepts or rejects it (structs come from objects,
    // or from arrays in field order).
    /// `true` and `false` matched whole where the source can; anything
    /// else, a literal cut short included, is read as any value is.
    #[inline]
    fn deserialize_bool<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value> {
        let value = match self.parse_whitespace()? {
            Some(b't') if self.read.eat(b"true") => true,
            Some(b'f') if self.read.eat(b"false") => false,
            _ => return self.deserialize_any_inner(visitor),
        };
        visitor.visit_bool(value).map_err(|e| self.fix(e))
    }

    forward_requests! {
        self.deserialize_any_inner;
        deserialize_char();
        deserialize_unit();
        deserialize_unit_struct(_name: &'static str);
    }
    // The same, with the case the request expects tried first.
    forward_requests! {
        self.deserialize_hinted(b'"');
        deserialize_str();
        deserialize_string();
        deserialize_identifier();
    }
    forward_requests! {
        self.deserialize_hinted(b'[');
        deserialize_seq();
        deserialize_tuple(_len: usize);
        deserialize_tuple_struct(_name: &'static str, _len: usize);
    }
    forward_requests! {
        self.deserialize_hinted(b'{');
        deserialize_map();
        deserialize_struct(_name: &'static str, _fields: &'static [&'static str]);
    }

    /// Bytes come from a string (its UTF-8) or from an array of numbers.
    fn deserialize_bytes<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value> {
        match self.parse_whitespace()? {
            Some(b'"') => {
                self.read.discard();
                let result = match self.read.parse_str(&mut self.scratch)? {
                    Reference::Borrowed(s) => visitor.visit_borrowed_bytes(s.as_bytes()),
                    Reference::Copied(s) => visitor.visit_bytes(s.as_bytes()),
                };
                result.map_err(|e| self.fix(e))
            }
            _ => self.deserialize_any_inner(visitor),
        }
    }

    fn deserialize_byte_buf<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value> {
        self.deserialize_bytes(visitor)
    }

    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value> {
        match self.parse_whitespace()? {
            Some(b'n') => {
                self.read.discard();
                self.parse_ident(b"ull")?;
                visitor.visit_none().map_err(|e| self.fix(e))
            }
            _ => self.nested(|de| visitor.visit_some(de)),
        }
    }

    fn deserialize_newtype_struct<V: Visitor<'de>>(self, name: &'static str, visitor: V) -> Result<V::Value> {
        if name == raw::TOKEN {
            return self.deserialize_raw_value(visitor);
        }
        self.nested(|de| visitor.visit_newtype_struct(de))
    }

    /// `"V"` for a unit variant, `{"V": content}` for any variant.
    fn deserialize_enum<V: Visitor<'de>>(
        self,
        _name: &'static str,
        _variants: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value> {
        match self.parse_whitespace()? {
            Some(b'"') => visitor.visit_enum(UnitVariantAccess { de: self }).map_err(|e| self.fix(e)),
            Some(b'{') => {
                self.enter()?;
                self.read.discard();
                let level = if R::KEEPS_INPUT { 0 } else { self.keys.open() };
                let value = visitor.visit_enum(VariantAccess { de: self, key: 0, level });
                if !R::KEEPS_INPUT {
                    self.keys.close(level);
                }
                self.leave();
                let value = value.map_err(|e| self.fix(e))?;
                match self.parse_whitespace()? {
                    Some(b'}') => {
                        self.read.discard();
                        Ok(value)
                    }
                    Some(_) => Err(self.peek_error(ErrorCode::ExpectedEnumEnd)),
                    None => Err(self.peek_error(ErrorCode::EofWhileParsingObject)),
                }
            }
            Some(_) => self.deserialize_any_inner(visitor),
            None => Err(self.peek_error(ErrorCode::EofWhileParsingValue)),
        }
    }

    fn deserialize_ignored_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value> {
        if self.ignored.is_noting() {
            self.parse_whitespace()?;
            self.ignored.note(self.read.byte_offset());
        }
        self.ignore_value()?;
        visitor.visit_unit()
    }
}

impl<'de, R: Read<'de>> Deserializer<R> {
    /// A raw value: the next value is checked as when skipped, and its text
    /// handed over, lent from a slice or copied from a stream.
    fn deserialize_raw_value<V: Visitor<'de>>(&mut self, visitor: V) -> Result<V::Value> {
        self.parse_whitespace()?;
        self.read.begin_raw();
        self.ignore_value()?;
        let result = match self.read.end_raw()? {
            Reference::Borrowed(text) => visitor.visit_borrowed_str(text),
            Reference::Copied(text) => visitor.visit_str(text),
        };
        result.map_err(|e| self.fix(e))
    }

    /// Floats, read as `f64`: an integer converts as the integer it is
    /// (`-0` is zero), anything else is built from its digits. An error of
    /// the visitor points where the number begins, as for integers.
    #[inline]
    fn deserialize_float<V: Visitor<'de>>(&mut self, visitor: V) -> Result<V::Value> {
        match self.parse_whitespace()? {
            Some(b'-' | b'0'..=b'9') => {
                let mark = self.read.mark();
                let num = self.read.scan_number(&mut self.scratch)?;
                let decimal = num.decimal;
                // `as` rounds an integer to the nearest double, as reading
                // its digits does.
                let x = match decimal.small_integer() {
                    Some(n) if num.integer && (!decimal.negative || n == 0) => Ok(n as f64),
                    Some(n) if num.integer && n <= i64::MAX as u64 + 1 => Ok((n as i64).wrapping_neg() as f64),
                    _ => float_of(num.text, decimal),
                };
                let x = x.map_err(|code| self.error(code))?;
                visitor.visit_f64(x).map_err(|e| self.fix_at(e, mark))
            }
            _ => self.deserialize_any_inner(visitor),
        }
    }

    /// `f32`, rounded once from the text, not through `f64`
    /// (`1.0000000596046448` is `1.0000001`). A finite number past the
    /// range of `f32` is handed over as the `f64` it is, for the visitor to
    /// reject as it rejects one from any other source; `-0` is the integer
    /// zero, as for every other request.
    fn deserialize_single<V: Visitor<'de>>(&mut self, visitor: V) -> Result<V::Value> {
        match self.parse_whitespace()? {
            Some(b'-' | b'0'..=b'9') => {
                let mark = self.read.mark();
                let num = self.read.scan_number(&mut self.scratch)?;
                let (text, integer, decimal) = (num.text, num.integer, num.decimal);
                let single = match decimal.to_f32() {
                    Some(_) if integer && decimal.mantissa == 0 && !decimal.truncated => Ok(0.0),
                    Some(x) => Ok(x),
                    None => text.parse::<f32>().map_err(|_| ErrorCode::InvalidNumber),
                };
                let single = match single {
                    Ok(x) if x.is_infinite() => float_of(text, decimal).map(Err),
                    other => other.map(Ok),
                };
                let result = match single.map_err(|code| self.error(code))? {
                    Ok(x) => visitor.visit_f32(x),
                    Err(wide) => visitor.visit_f64(wide),
                };
                result.map_err(|e| self.fix_at(e, mark))
            }
            _ => self.deserialize_any_inner(visitor),
        }
    }

    /// 128-bit integers: parsed from the number's text, so values past the
    /// 64-bit range keep every digit.
    fn deserialize_wide_integer<V: Visitor<'de>>(&mut self, visitor: V, unsigned: bool) -> Result<V::Value> {
        match self.parse_whitespace()? {
            Some(b'-' | b'0'..=b'9') => {}
            _ => return self.deserialize_any_inner(visitor),
        }
        let mark = self.read.mark();
        let num = self.read.scan_number(&mut self.scratch)?;
        if !num.integer {
            // As in `parse_number`: a float too large for `f64` is out of
            // range rather than infinite.
            let x: f64 = num.text.parse().map_err(|_| self.error(ErrorCode::InvalidNumber))?;
            if x.is_infinite() {
                return Err(self.error(ErrorCode::NumberOutOfRange));
            }
            return visitor.visit_f64(x).map_err(|e| self.fix_at(e, mark));
        }
        // `-0` is the integer 0, as for the narrower widths.
        let text = if num.text == "-0" { "0" } else { num.text };
        let result = if unsigned {
            match text.parse::<u128>() {
                Ok(n) => visitor.visit_u128(n),
                Err(_) => {
                    let e = <Error as de::Error>::invalid_value(Unexpected::Other(num.text), &visitor);
                    Err(e)
                }
            }
        } else {
            match text.parse::<i128>() {
                Ok(n) => visitor.visit_i128(n),
                Err(_) => {
                    let e = <Error as de::Error>::invalid_value(Unexpected::Other(num.text), &visitor);
                    Err(e)
                }
            }
        };
        result.map_err(|e| self.fix_at(e, mark))
    }
}

struct SeqAccess<'a, R> {
    de: &'a mut Deserializer<R>,
    first: bool,
    /// Of the element read next, for the path of an error in it.
    index: usize,
}

impl<'de, R: Read<'de>> de::SeqAccess<'de> for SeqAccess<'_, R> {
    type Error = Error;

    fn next_element_seed<T: DeserializeSeed<'de>>(&mut self, seed: T) -> Result<Option<T::Value>> {
        match self.de.parse_whitespace()? {
            Some(b']') => return Ok(None),
            Some(b',') if !self.first => {
                self.de.read.discard();
                if self.de.parse_whitespace()? == Some(b']') {
                    return Err(self.de.peek_error(ErrorCode::TrailingComma));
                }
            }
            Some(_) if self.first => self.first = false,
            Some(_) => return Err(self.de.peek_error(ErrorCode::ExpectedListCommaOrEnd)),
            None => return Err(self.de.peek_error(ErrorCode::EofWhileParsingList)),
        }
        match seed.deserialize(&mut *self.de) {
            Ok(value) => {
                self.index += 1;
                Ok(Some(value))
            }
            Err(e) => Err(e.within(Segment::Index(self.index))),
        }
    }
}

struct MapAccess<'a, R> {
    de: &'a mut Deserializer<R>,
    first: bool,
    /// Where the current key began in the input, or for a stream the
    /// object's level among those open, for the path of an error.
    key: usize,
    level: usize,
}

impl<'de, R: Read<'de>> de::MapAccess<'de> for MapAccess<'_, R> {
    type Error = Error;

    fn next_key_seed<K: DeserializeSeed<'de>>(&mut self, seed: K) -> Result<Option<K::Value>> {
        match self.de.parse_whitespace()? {
            Some(b'}') => return Ok(None),
            Some(b',') if !self.first => {
                self.de.read.discard();
                self.de.parse_whitespace()?;
            }
            Some(_) if self.first => self.first = false,
            Some(_) => return Err(self.de.peek_error(ErrorCode::ExpectedObjectCommaOrEnd)),
            None => return Err(self.de.peek_error(ErrorCode::EofWhileParsingObject)),
        }
        match self.de.read.peek()? {
            Some(b'"') => {
                self.key = self.de.read.byte_offset();
                let key = seed.deserialize(MapKey { de: &mut *self.de })?;
                if !R::KEEPS_INPUT {
                    // A stream decodes every key into the scratch buffer.
                    self.de.keys.keep(self.level, &mut self.de.scratch);
                }
                Ok(Some(key))
            }
            Some(b'}') => Err(self.de.peek_error(ErrorCode::TrailingComma)),
            Some(_) => Err(self.de.peek_error(ErrorCode::ExpectedObjectKey)),
            None => Err(self.de.peek_error(ErrorCode::EofWhileParsingObject)),
        }
    }

    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value> {
        self.de.parse_object_colon()?;
        seed.deserialize(&mut *self.de)
            .map_err(|e| path::leaving_entry(e, &self.de.read, &self.de.keys, self.level, self.key))
    }

    fn __private_stack_limit(&self) -> Option<tarvo::__private::de::StackLimit> {
        self.de.stack_limit()
    }

    /// A struct with flattened fields read from this object names the keys
    /// it buffered and none of them read, once it has seen the closing
    /// brace, which names the object.
    fn __private_unclaimed(&mut self, entries: &tarvo::__private::de::FlatEntries<'de>) {
        if self.de.ignored.is_noting() {
            self.de.ignored.note_unread(self.de.read.byte_offset(), entries);
        }
    }
}

/// Deserializes an object key (its `"` peeked). Keys are always strings in
/// JSON; numbers, bools and chars are read from the string's text so that
/// maps with such keys round-trip.
struct MapKey<'a, R> {
    de: &'a mut Deserializer<R>,
}

impl<'de, R: Read<'de>> MapKey<'_, R> {
    /// Reads the key text and parses it with `parse`, turning a failure into
    /// an invalid value naming the text.
    fn parse_key<V: Visitor<'de>, T>(
        self,
        visitor: V,
        parse: impl FnOnce(&str) -> Option<T>,
        visit: impl FnOnce(V, T) -> Result<V::Value>,
    ) -> Result<V::Value> {
        let mark = self.de.read.mark();
        self.de.read.discard();
        let parsed = {
            let s = self.de.read.parse_str(&mut self.de.scratch)?;
            // Only the plain digits form; `+1` or ` 1` would not round-trip.
            let plain = !s.starts_with('+') && !s.starts_with(char::is_whitespace);
            match parsed_if(plain, || parse(&s)) {
                Some(t) => Ok(t),
                None => Err(<Error as de::Error>::invalid_value(Unexpected::Str(&s), &visitor)),
            }
        };
        // Like a number value, a key the visitor rejects is pointed at
        // where it begins.
        parsed.and_then(|t| visit(visitor, t)).map_err(|e| self.de.fix_at(e, mark))
    }
}

fn parsed_if<T>(ok: bool, f: impl FnOnce() -> Option<T>) -> Option<T> {
    if ok {
        f()
    } else {
        None
    }
}

macro_rules! deserialize_key_number {
    ($method:ident, $ty:ty, $visit:ident) => {
        fn $method<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value> {
            self.parse_key(visitor, |s| s.parse::<$ty>().ok(), |v, n| v.$visit(n))
        }
    };
    // Integers follow the number grammar: `01` is no key of `1`, or two
    // keys could name the same entry.
    ($method:ident, $ty:ty, $visit:ident, integer) => {
        fn $method<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value> {
            self.parse_key(visitor, |s| parsed_if(is_integer_text(s), || s.parse::<$ty>().ok()), |v, n| v.$visit(n))
        }
    };
}

/// Whether `text` is an integer in the number grammar: an optional minus,
/// then `0` or digits without a leading zero.
fn is_integer_text(text: &str) -> bool {
    let digits = text.strip_prefix('-').unwrap_or(text).as_bytes();
    match digits {
        [] => false,
        [b'0'] => true,
        [b'0', ..] => false,
        _ => digits.iter().all(u8::is_ascii_digit),
    }
}

impl<'de, R: Read<'de>> de::Deserializer<'de> for MapKey<'_, R> {
    type Error = Error;

    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value> {
        self.de.visit_string(visitor)
    }

    deserialize_key_number!(deserialize_u8, u8, visit_u8, integer);
    deserialize_key_number!(deserialize_u16, u16, visit_u16, integer);
    deserialize_key_number!(deserialize_u32, u32, visit_u32, integer);
    deserialize_key_number!(deserialize_u64, u64, visit_u64, integer);
    deserialize_key_number!(deserialize_u128, u128, visit_u128, integer);
    deserialize_key_number!(deserialize_i8, i8, visit_i8, integer);
    deserialize_key_number!(deserialize_i16, i16, visit_i16, integer);
    deserialize_key_number!(deserialize_i32, i32, visit_i32, integer);
    deserialize_key_number!(deserialize_i64, i64, visit_i64, integer);
    deserialize_key_number!(deserialize_i128, i128, visit_i128, integer);
    // Read as `f64`, as numbers are, so that the visitor sees a key past
    // the range of `f32` instead of an infinity.
    deserialize_key_number!(deserialize_f32, f64, visit_f64);
    deserialize_key_number!(deserialize_f64, f64, visit_f64);

    fn deserialize_bool<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value> {
        self.parse_key(
            visitor,
            |s| match s {
                "true" => Some(true),
                "false" => Some(false),
                _ => None,
            },
            |v, b| v.visit_bool(b),
        )
    }

    // Every other kind is handed the key's text.
    forward_requests! {
        self.de.visit_string;
        deserialize_char();
        deserialize_str();
        deserialize_string();
        deserialize_unit();
        deserialize_unit_struct(_name: &'static str);
        deserialize_seq();
        deserialize_tuple(_len: usize);
        deserialize_tuple_struct(_name: &'static str, _len: usize);
        deserialize_map();
        deserialize_struct(_name: &'static str, _fields: &'static [&'static str]);
        deserialize_identifier();
        deserialize_ignored_any();
    }
    fn deserialize_bytes<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value> {
        de::Deserializer::deserialize_bytes(&mut *self.de, visitor)
    }
    fn deserialize_byte_buf<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value> {
        de::Deserializer::deserialize_bytes(&mut *self.de, visitor)
    }
    /// A key is never `null`, so an optional key is always present.
    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value> {
        self.de.nested(|de| visitor.visit_some(MapKey { de }))
    }
    fn deserialize_newtype_struct<V: Visitor<'de>>(self, _name: &'static str, visitor: V) -> Result<V::Value> {
        self.de.nested(|de| visitor.visit_newtype_struct(MapKey { de }))
    }
    /// A key can name a unit variant.
    fn deserialize_enum<V: Visitor<'de>>(
        self,
        _name: &'static str,
        _variants: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value> {
        visitor.visit_enum(UnitVariantAccess { de: self.de })
    }
}

/// An enum written as a bare string: a unit variant.
struct UnitVariantAccess<'a, R> {
    de: &'a mut Deserializer<R>,
}

impl<'de, 'a, R: Read<'de>> de::EnumAccess<'de> for UnitVariantAccess<'a, R> {
    type Error = Error;
    type Variant = Self;

    fn variant_seed<V: DeserializeSeed<'de>>(self, seed: V) -> Result<(V::Value, Self)> {
        let variant = seed.deserialize(&mut *self.de)?;
        Ok((variant, self))
    }
}

impl<'de, R: Read<'de>> de::VariantAccess<'de> for UnitVariantAccess<'_, R> {
    type Error = Error;

    fn unit_variant(self) -> Result<()> {
        Ok(())
    }

    fn newtype_variant_seed<T: DeserializeSeed<'de>>(self, _seed: T) -> Result<T::Value> {
        Err(<Error as de::Error>::invalid_type(Unexpected::UnitVariant, &"newtype variant"))
    }

    fn tuple_variant<V: Visitor<'de>>(self, _len: usize, _visitor: V) -> Result<V::Value> {
        Err(<Error as de::Error>::invalid_type(Unexpected::UnitVariant, &"tuple variant"))
    }

    fn struct_variant<V: Visitor<'de>>(self, _fields: &'static [&'static str], _visitor: V) -> Result<V::Value> {
        Err(<Error as de::Error>::invalid_type(Unexpected::UnitVariant, &"struct variant"))
    }
}

/// An enum written as `{"V": content}`; the `{` has been consumed.
struct VariantAccess<'a, R> {
    de: &'a mut Deserializer<R>,
    /// The variant's key, as `MapAccess` keeps one, for the path of an
    /// error in the content.
    key: usize,
    level: usize,
}

impl<'de, R: Read<'de>> VariantAccess<'_, R> {
    fn leaving_content(&self, e: Error) -> Error {
        path::leaving_entry(e, &self.de.read, &self.de.keys, self.level, self.key)
    }
}

impl<'de, 'a, R: Read<'de>> de::EnumAccess<'de> for VariantAccess<'a, R> {
    type Error = Error;
    type Variant = Self;

    fn variant_seed<V: DeserializeSeed<'de>>(mut self, seed: V) -> Result<(V::Value, Self)> {
        let variant = match self.de.parse_whitespace()? {
            Some(b'"') => {
                self.key = self.de.read.byte_offset();
                let variant = seed.deserialize(MapKey { de: &mut *self.de })?;
                if !R::KEEPS_INPUT {
                    self.de.keys.keep(self.level, &mut self.de.scratch);
                }
                variant
            }
            Some(_) => return Err(self.de.peek_error(ErrorCode::ExpectedObjectKey)),
            None => return Err(self.de.peek_error(ErrorCode::EofWhileParsingObject)),
        };
        self.de.parse_object_colon()?;
        Ok((variant, self))
    }
}

impl<'de, R: Read<'de>> de::VariantAccess<'de> for VariantAccess<'_, R> {
    type Error = Error;

    /// `{"V": null}` is accepted for a unit variant too.
    fn unit_variant(self) -> Result<()> {
        let unit = match self.de.parse_whitespace()? {
            Some(b'n') => {
                self.de.read.discard();
                self.de.parse_ident(b"ull")
            }
            _ => Err(self.de.peek_error(ErrorCode::ExpectedSomeIdent)),
        };
        unit.map_err(|e| self.leaving_content(e))
    }

    fn newtype_variant_seed<T: DeserializeSeed<'de>>(self, seed: T) -> Result<T::Value> {
        seed.deserialize(&mut *self.de).map_err(|e| self.leaving_content(e))
    }

    fn tuple_variant<V: Visitor<'de>>(self, _len: usize, visitor: V) -> Result<V::Value> {
        de::Deserializer::deserialize_seq(&mut *self.de, visitor).map_err(|e| self.leaving_content(e))
    }

    fn struct_variant<V: Visitor<'de>>(self, _fields: &'static [&'static str], visitor: V) -> Result<V::Value> {
        de::Deserializer::deserialize_any(&mut *self.de, visitor).map_err(|e| self.leaving_content(e))
    }
}

impl de::Error for Error {
    fn custom<T: std::fmt::Display>(msg: T) -> Error {
        Error::message(msg.to_string())
    }

    fn missing_field(field: &'static str) -> Error {
        Error::code(ErrorCode::MissingField(field))
    }
}

/// Iterator over the values of one input, one after the other: JSON lines,
/// or any values separated by whitespace (arrays, objects and strings need
/// none). An error ends the iteration.
///
/// ```
/// use tarvo_json::de::{IoRead, StreamDeserializer};
/// use tarvo_json::{json, Value};
///
/// let input = "{\"id\": 1}\n{\"id\": 2}\n{\"id\": 3";
/// let mut messages = StreamDeserializer::<_, Value>::new(IoRead::new(input.as_bytes()));
/// assert_eq!(messages.next().unwrap().unwrap(), json!({"id": 1}));
/// assert_eq!(messages.byte_offset(), 9);
/// assert_eq!(messages.next().unwrap().unwrap(), json!({"id": 2}));
/// // The last message is cut short: an EOF error, and the offset still
/// // points after the last complete value, where reading can resume.
/// assert!(messages.next().unwrap().unwrap_err().is_eof());
/// assert_eq!(messages.byte_offset(), 19);
/// assert!(messages.next().is_none());
/// ```
pub struct StreamDeserializer<'de, R, T> {
    de: Deserializer<R>,
    failed: bool,
    offset: usize,
    _marker: std::marker::PhantomData<fn() -> (T, &'de ())>,
}

impl<'de, R: Read<'de>, T: Deserialize<'de>> StreamDeserializer<'de, R, T> {
    /// The values of `read`, one after the other.
    pub fn new(read: R) -> Self {
        Deserializer::new(read).into_iter()
    }

    /// How many bytes of the input the values read so far took, up to the
    /// end of the last one read without error (whitespace after it not
    /// counted). After an error it tells where the failed value began, at
    /// most some whitespace earlier.
    pub fn byte_offset(&self) -> usize {
        self.offset
    }
}

impl<'de, R: Read<'de>, T: Deserialize<'de>> Iterator for StreamDeserializer<'de, R, T> {
    type Item = Result<T>;

    fn next(&mut self) -> Option<Result<T>> {
        if self.failed {
            return None;
        }
        let first = match self.de.parse_whitespace() {
            Ok(None) => return None,
            Ok(Some(b)) => b,
            Err(e) => {
                self.failed = true;
                return Some(Err(e));
            }
        };
        let result = T::deserialize(&mut self.de).map_err(|e| self.de.fix(e)).and_then(|value| {
            // Values that do not end in a delimiter must be followed by one
            // or by whitespace, so that `1 2` is two values but `1true` is
            // not accepted as two.
            let delimited_end = matches!(first, b'[' | b'{' | b'"');
            match self.de.read.peek()? {
                None | Some(b' ' | b'\n' | b'\t' | b'\r') => Ok(value),
                Some(b'[' | b'{' | b'"') => Ok(value),
                Some(_) if delimited_end => Ok(value),
                Some(_) => Err(self.de.peek_error(ErrorCode::TrailingCharacters)),
            }
        });
        match result {
            Ok(_) => self.offset = self.de.read.byte_offset(),
            Err(_) => self.failed = true,
        }
        Some(result)
    }
}

impl<'de, R: Read<'de>> Deserializer<R> {
    /// Reads one value that only whitespace may follow.
    pub(crate) fn read_to_end<T: Deserialize<'de>>(&mut self) -> Result<T> {
        // An impl may fail after its value was read (a conversion, say): the
        // error then points just past that value.
        let value = T::deserialize(&mut *self).map_err(|e| self.fix(e))?;
        self.end()?;
        Ok(value)
    }
}

fn from_trait<'de, R: Read<'de>, T: Deserialize<'de>>(read: R) -> Result<T> {
    Deserializer::new(read).read_to_end()
}

/// Reads one value from `s`; strings without escapes are borrowed from it.
///
/// ```
/// use std::collections::BTreeMap;
///
/// let ages: BTreeMap<String, u8> = tarvo_json::from_str(r#"{"ada": 36, "bo": 7}"#).unwrap();
/// assert_eq!(ages["bo"], 7);
///
/// // Borrowed text: no copy of "plain" is made.
/// let words: Vec<&str> = tarvo_json::from_str(r#"["plain", "text"]"#).unwrap();
/// assert_eq!(words, ["plain", "text"]);
///
/// let err = tarvo_json::from_str::<Vec<u8>>("[1, 2,]").unwrap_err();
/// assert_eq!(err.to_string(), "trailing comma at line 1 column 7");
/// ```
pub fn from_str<'a, T: Deserialize<'a>>(s: &'a str) -> Result<T> {
    from_trait(StrRead::new(s))
}

/// Reads one value from UTF-8 bytes (checked once, before reading).
pub fn from_slice<'a, T: Deserialize<'a>>(bytes: &'a [u8]) -> Result<T> {
    from_trait(SliceRead::new(bytes))
}

/// Reads one value from a stream; nothing can be borrowed, so `T` must own
/// its data.
///
/// ```
/// let input: &[u8] = b"[true, false]";
/// let flags: Vec<bool> = tarvo_json::from_reader(input).unwrap();
/// assert_eq!(flags, [true, false]);
/// ```
pub fn from_reader<R: io::Read, T: for<'de> Deserialize<'de>>(reader: R) -> Result<T> {
    from_trait(IoRead::new(reader))
}

#[cfg(test)]
mod tests {
    /// `f32` requests round once from the text, through every source.
    #[test]
    fn single_floats_are_rounded_once_from_the_text() {
        let cases: &[(&str, Result<f32, &str>)] = &[
            // Through `f64` this would be 1.0 (it rounds to 1 + 2^-24, a tie).
            ("1.0000000596046448", Ok(1.000_000_1)),
            ("16777217", Ok(16_777_216.0)),
            ("-0", Ok(0.0)),
            ("-0.0", Ok(-0.0)),
            ("3.4028235e38", Ok(f32::MAX)),
            ("1e-50", Ok(0.0)),
            ("0.1", Ok(0.1)),
            ("123456789012345678901234567890", Ok(1.234_567_9e29)),
            ("1e39", Err("invalid value: floating point `1e39`, expected f32 at line 1 column 1")),
            ("1e400", Err("number out of range at line 1 column 5")),
        ];
        for &(text, want) in cases {
            let got = [
                super::from_str::<f32>(text),
                super::from_slice::<f32>(text.as_bytes()),
                super::from_reader::<_, f32>(text.as_bytes()),
            ];
            for got in got {
                match (got, want) {
                    (Ok(x), Ok(w)) => assert_eq!(x.to_bits(), w.to_bits(), "{text}: {x:e}"),
                    (Err(e), Err(w)) => assert_eq!(e.to_string(), w, "{text}"),
                    (got, _) => panic!("{text}: {got:?}"),
                }
            }
        }
    }
}
