//! Byte sources for the deserializer: a borrowed slice (strings can be lent
//! to the visitor) and an `io::Read` (everything is copied into scratch).
//!
//! Both scan strings and numbers themselves so that the slice source can
//! work on whole runs of bytes instead of one byte at a time.

use std::io;
use std::str;

use crate::error::{Error, ErrorCode, Position};
use crate::number::{digits_value, leading_digits, scan_short, Decimal, DecimalBuilder};
use crate::simd::Scanner;

/// A string produced by a source: lent from the input or decoded into the
/// caller's scratch buffer.
pub enum Reference<'b, 'c> {
    /// Lent from the input for as long as it lives.
    Borrowed(&'b str),
    /// Decoded into the scratch buffer; valid until the next read.
    Copied(&'c str),
}

impl std::ops::Deref for Reference<'_, '_> {
    type Target = str;
    fn deref(&self) -> &str {
        match *self {
            Reference::Borrowed(s) => s,
            Reference::Copied(s) => s,
        }
    }
}

/// The text of a number as the JSON grammar accepted it.
pub struct NumberText<'s> {
    /// The number's characters, sign included.
    pub text: &'s str,
    /// No fraction and no exponent.
    pub integer: bool,
    /// Its digits, gathered while the grammar was checked.
    pub decimal: Decimal,
}

/// Where a value began, recorded cheaply so that an error found later can
/// still point at its start.
#[derive(Clone, Copy)]
pub struct Mark {
    index: usize,
    line: usize,
    column: usize,
}

mod private {
    pub trait Sealed {}
}

/// A source of JSON bytes. Implemented only by this crate's sources.
pub trait Read<'de>: private::Sealed {
    #[doc(hidden)]
    fn peek(&mut self) -> Result<Option<u8>, Error>;
    /// Consumes the byte that `peek` returned.
    #[doc(hidden)]
    fn discard(&mut self);
    #[doc(hidden)]
    fn next(&mut self) -> Result<Option<u8>, Error>;
    /// Position of the last consumed byte.
    #[doc(hidden)]
    fn position(&self) -> Position;
    /// Position of the next byte, not yet consumed.
    #[doc(hidden)]
    fn peek_position(&self) -> Position;
    #[doc(hidden)]
    fn mark(&self) -> Mark;
    #[doc(hidden)]
    fn mark_position(&self, mark: Mark) -> Position;
    /// Skips JSON whitespace and peeks at the byte after it.
    #[doc(hidden)]
    #[inline]
    fn skip_whitespace(&mut self) -> Result<Option<u8>, Error> {
        loop {
            match self.peek()? {
                Some(b' ' | b'\n' | b'\t' | b'\r') => self.discard(),
                other => return Ok(other),
            }
        }
    }
    /// Consumes `bytes` if the input continues with them; takes nothing
    /// otherwise. Only a shortcut: this source may always say no.
    #[doc(hidden)]
    #[inline]
    fn eat(&mut self, _bytes: &[u8]) -> bool {
        false
    }
    /// Reads a string body; the opening quote has been consumed.
    #[doc(hidden)]
    fn parse_str<'s>(&'s mut self, scratch: &'s mut Vec<u8>) -> Result<Reference<'de, 's>, Error>;
    /// Skips a string body without keeping it (still validated); `scratch`
    /// is working space.
    #[doc(hidden)]
    fn ignore_str(&mut self, scratch: &mut Vec<u8>) -> Result<(), Error>;
    /// Reads a number; its first byte (`-` or a digit) has been peeked, not
    /// consumed.
    #[doc(hidden)]
    fn scan_number<'s>(&'s mut self, scratch: &'s mut Vec<u8>) -> Result<NumberText<'s>, Error>;
    /// Starts keeping the text of what is consumed from here on.
    #[doc(hidden)]
    fn begin_raw(&mut self);
    /// The text consumed since `begin_raw`, lent from the input if it can be.
    #[doc(hidden)]
    fn end_raw(&mut self) -> Result<Reference<'de, '_>, Error>;
    /// How many bytes have been consumed.
    #[doc(hidden)]
    fn byte_offset(&self) -> usize;
    /// The whole input stays at hand, so `recall_key` can read a key again.
    #[doc(hidden)]
    const KEEPS_INPUT: bool = false;
    /// The object key whose opening quote is at byte `at`, decoded again
    /// for the path of an error in its value.
    #[doc(hidden)]
    fn recall_key(&self, _at: usize) -> Option<String> {
        None
    }
}

/// Raw text is what the reader checked as JSON, so it is valid UTF-8; the
/// check here only guards that invariant.
fn raw_text(bytes: &[u8]) -> Result<&str, Error> {
    str::from_utf8(bytes).map_err(|_| Error::code(ErrorCode::InvalidUtf8))
}

fn hex_value(b: u8) -> Option<u16> {
    match b {
        b'0'..=b'9' => Some((b - b'0') as u16),
        b'a'..=b'f' => Some((b - b'a' + 10) as u16),
        b'A'..=b'F' => Some((b - b'A' + 10) as u16),
        _ => None,
    }
}

fn push_char(scratch: &mut Vec<u8>, c: char) {
    let mut buf = [0u8; 4];
    scratch.extend_from_slice(c.encode_utf8(&mut buf).as_bytes());
}

/// Decodes one escape after the backslash, pulling bytes from `next`.
/// Surrogate pairs must come as two `\u` escapes; a lone surrogate is an
/// error.
fn decode_escape<'de, R: Read<'de> + ?Sized>(read: &mut R, scratch: &mut Vec<u8>) -> Result<(), Error> {
    let b = match read.next()? {
        Some(b) => b,
        None => return Err(read_error(read, ErrorCode::EofWhileParsingString)),
    };
    let c = match b {
        b'"' => b'"',
        b'\\' => b'\\',
        b'/' => b'/',
        b'b' => 0x08,
        b'f' => 0x0c,
        b'n' => b'\n',
        b'r' => b'\r',
        b't' => b'\t',
        b'u' => {
            let first = read_hex4(read)?;
            let c = if (0xD800..0xDC00).contains(&first) {
                // A high surrogate: the low half must follow as `\uDC00`..`\uDFFF`.
                if read.peek()? != Some(b'\\') {
                    return Err(read_error(read, ErrorCode::LoneSurrogate));
                }
                read.discard();
                match read.next()? {
                    Some(b'u') => {}
                    None => return Err(read_error(read, ErrorCode::EofWhileParsingString)),
                    Some(_) => return Err(read_error(read, ErrorCode::LoneSurrogate)),
                }
                let second = read_hex4(read)?;
                if !(0xDC00..0xE000).contains(&second) {
                    return Err(read_error(read, ErrorCode::LoneSurrogate));
                }
                let code = 0x10000 + (((first as u32) - 0xD800) << 10) + ((second as u32) - 0xDC00);
                char::from_u32(code).ok_or_else(|| read_error(read, ErrorCode::LoneSurrogate))?
            } else if (0xDC00..0xE000).contains(&first) {
                return Err(read_error(read, ErrorCode::LoneSurrogate));
            } else {
                char::from_u32(first as u32).ok_or_else(|| read_error(read, ErrorCode::LoneSurrogate))?
            };
            push_char(scratch, c);
            return Ok(());
        }
        _ => return Err(read_error(read, ErrorCode::InvalidEscape)),
    };
    scratch.push(c);
    Ok(())
}

fn read_hex4<'de, R: Read<'de> + ?Sized>(read: &mut R) -> Result<u16, Error> {
    let mut n = 0u16;
    for _ in 0..4 {
        let b = match read.next()? {
            Some(b) => b,
            None => return Err(read_error(read, ErrorCode::EofWhileParsingString)),
        };
        match hex_value(b) {
            Some(v) => n = (n << 4) | v,
            None => return Err(read_error(read, ErrorCode::InvalidEscape)),
        }
    }
    Ok(n)
}

fn read_error<'de, R: Read<'de> + ?Sized>(read: &R, code: ErrorCode) -> Error {
    let p = read.position();
    Error::syntax(code, p.line, p.column)
}

fn peek_error<'de, R: Read<'de> + ?Sized>(read: &R, code: ErrorCode) -> Error {
    let p = read.peek_position();
    Error::syntax(code, p.line, p.column)
}

/// Checks the JSON number grammar byte by byte, handing each accepted byte
/// to `keep` and its digits to a [`DecimalBuilder`]. Stops at the first
/// byte that cannot continue the number; returns whether it is an integer
/// (no fraction, no exponent) and its digits.
fn scan_number_generic<'de, R: Read<'de> + ?Sized>(
    read: &mut R,
    mut keep: impl FnMut(u8),
) -> Result<(bool, Decimal), Error> {
    let mut digits = DecimalBuilder::default();
    let mut integer = true;
    let mut b = read.peek()?;
    if b == Some(b'-') {
        keep(b'-');
        digits.negative();
        read.discard();
        b = read.peek()?;
    }
    match b {
        Some(b'0') => {
            keep(b'0');
            read.discard();
            if let Some(b'0'..=b'9') = read.peek()? {
                return Err(peek_error(read, ErrorCode::InvalidNumber));
            }
        }
        Some(d @ b'1'..=b'9') => {
            keep(d);
            digits.integer_digit(d - b'0');
            read.discard();
            while let Some(d @ b'0'..=b'9') = read.peek()? {
                keep(d);
                digits.integer_digit(d - b'0');
                read.discard();
            }
        }
        Some(_) => return Err(peek_error(read, ErrorCode::InvalidNumber)),
        None => return Err(peek_error(read, ErrorCode::EofWhileParsingValue)),
    }
    if read.peek()? == Some(b'.') {
        integer = false;
        keep(b'.');
        read.discard();
        keep_digits(read, &mut keep, |d| digits.fraction_digit(d))?;
    }
    if let Some(e @ (b'e' | b'E')) = read.peek()? {
        integer = false;
        keep(e);
        read.discard();
        if let Some(s @ (b'+' | b'-')) = read.peek()? {
            keep(s);
            if s == b'-' {
                digits.exponent_negative();
            }
            read.discard();
        }
        keep_digits(read, &mut keep, |d| digits.exponent_digit(d))?;
    }
    Ok((integer, digits.finish()))
}

/// Takes the digits of a fraction or an exponent, of which there must be
/// at least one, handing each to `digit` as its value.
fn keep_digits<'de, R: Read<'de> + ?Sized>(
    read: &mut R,
    keep: &mut impl FnMut(u8),
    mut digit: impl FnMut(u8),
) -> Result<(), Error> {
    let mut any = false;
    while let Some(d @ b'0'..=b'9') = read.peek()? {
        keep(d);
        digit(d - b'0');
        read.discard();
        any = true;
    }
    if any {
        Ok(())
    } else {
        Err(peek_error(read, ErrorCode::InvalidNumber))
    }
}

/// Hands `take` the digits from `i` on, up to eight at a time as
/// `(count, value)`, while it accepts them; returns where the digits it did
/// not take begin (the caller goes on one by one from there).
#[inline]
fn digits_by_words(s: &[u8], mut i: usize, mut take: impl FnMut(u32, u64) -> bool) -> usize {
    while let Some(chunk) = s.get(i..i + 8) {
        let x = u64::from_le_bytes(chunk.try_into().expect("eight bytes"));
        let count = leading_digits(x);
        if count == 0 || !take(count, digits_value(x, count)) {
            break;
        }
        i += count as usize;
        if count < 8 {
            break;
        }
    }
    i
}

// ---------------------------------------------------------------------------

/// Reads from a byte slice; strings without escapes are lent from it.
pub struct SliceRead<'a> {
    slice: &'a [u8],
    index: usize,
    /// The bytes before this index are known to be UTF-8: all of a `&str`,
    /// and of other input what one check of the whole slice found valid.
    /// Only a string run reaching past it is checked on its own, so that an
    /// error still points at the first bad byte of the string it is in, and
    /// only once the reader gets there.
    utf8_valid_until: usize,
    raw_start: usize,
    scanner: Scanner,
}

impl<'a> SliceRead<'a> {
    /// Reads from `slice`, checking its UTF-8 where strings are read.
    pub fn new(slice: &'a [u8]) -> Self {
        let scanner = Scanner::detect();
        let valid = crate::utf8::valid_up_to(slice, scanner);
        SliceRead { slice, index: 0, utf8_valid_until: valid, raw_start: 0, scanner }
    }

    /// Reads from `s`, whose UTF-8 need not be checked again.
    pub fn new_str(s: &'a str) -> Self {
        SliceRead { slice: s.as_bytes(), index: 0, utf8_valid_until: s.len(), raw_start: 0, scanner: Scanner::detect() }
    }

    /// The same reader scanning with `scanner`, so that tests can hold
    /// every implementation against the others.
    #[cfg(test)]
    pub(crate) fn with_scanner(mut self, scanner: Scanner) -> Self {
        self.scanner = scanner;
        self
    }

    /// Line and column of the byte at index `i`; a newline belongs to the
    /// line it ends.
    fn position_of(&self, i: usize) -> Position {
        let i = i.min(self.slice.len());
        let before = &self.slice[..i];
        let line = 1 + before.iter().filter(|&&b| b == b'\n').count();
        let line_start = before.iter().rposition(|&b| b == b'\n').map_or(0, |p| p + 1);
        Position { line, column: i - line_start + 1 }
    }

    /// Scans a raw run from `self.index` up to the next stop byte, checking
    /// UTF-8 if needed.
    #[inline(always)]
    fn raw_run(&mut self) -> Result<&'a [u8], Error> {
        let start = self.index;
        let slice = self.slice;
        let i = self.scanner.string_run_end(slice, start);
        let run = &slice[start..i];
        if i > self.utf8_valid_until {
            if let Err(e) = str::from_utf8(run) {
                self.index = start + e.valid_up_to() + 1;
                return Err(read_error(self, ErrorCode::InvalidUtf8));
            }
        }
        self.index = i;
        Ok(run)
    }

    /// `scan_number` for what `scan_short` leaves: more than 19 digits, and
    /// every malformed number, whose error it reports.
    #[cold]
    #[inline(never)]
    fn scan_number_full(&mut self) -> Result<NumberText<'a>, Error> {
        let s = self.slice;
        let start = self.index;
        let mut i = start;
        let mut digits = DecimalBuilder::default();
        let fail = |this: &mut Self, at: usize, code: ErrorCode| {
            this.index = at;
            Err(peek_error(this, code))
        };
        if s.get(i) == Some(&b'-') {
            digits.negative();
            i += 1;
        }
        match s.get(i) {
            Some(b'0') => {
                i += 1;
                if s.get(i).is_some_and(u8::is_ascii_digit) {
                    return fail(self, i, ErrorCode::InvalidNumber);
                }
            }
            Some(b'1'..=b'9') => {
                i = digits_by_words(s, i, |n, v| digits.integer_digits(n, v));
                while let Some(&d @ b'0'..=b'9') = s.get(i) {
                    digits.integer_digit(d - b'0');
                    i += 1;
                }
            }
            Some(_) => return fail(self, i, ErrorCode::InvalidNumber),
            None => return fail(self, i, ErrorCode::EofWhileParsingValue),
        }
        let mut integer = true;
        if s.get(i) == Some(&b'.') {
            integer = false;
            i += 1;
            let from = i;
            i = digits_by_words(s, i, |n, v| digits.fraction_digits(n, v));
            while let Some(&d @ b'0'..=b'9') = s.get(i) {
                digits.fraction_digit(d - b'0');
                i += 1;
            }
            if i == from {
                return fail(self, i, ErrorCode::InvalidNumber);
            }
        }
        if let Some(b'e' | b'E') = s.get(i) {
            integer = false;
            i += 1;
            match s.get(i) {
                Some(b'-') => {
                    digits.exponent_negative();
                    i += 1;
                }
                Some(b'+') => i += 1,
                _ => {}
            }
            let from = i;
            while let Some(&d @ b'0'..=b'9') = s.get(i) {
                digits.exponent_digit(d - b'0');
                i += 1;
            }
            if i == from {
                return fail(self, i, ErrorCode::InvalidNumber);
            }
        }
        self.index = i;
        // SAFETY: only ASCII bytes of the number grammar were accepted.
        let text = unsafe { str::from_utf8_unchecked(&self.slice[start..i]) };
        Ok(NumberText { text, integer, decimal: digits.finish() })
    }

    /// `parse_str` run by run: copies the runs between escapes into
    /// `scratch`, decoding each escape, and checks UTF-8 past the part of
    /// the input checked up front.
    #[inline(never)]
    fn parse_str_runs<'s>(&'s mut self, scratch: &'s mut Vec<u8>) -> Result<Reference<'a, 's>, Error> {
        let mut copied = false;
        loop {
            let run = self.raw_run()?;
            match self.slice.get(self.index) {
                Some(b'"') => {
                    self.index += 1;
                    return Ok(if copied {
                        scratch.extend_from_slice(run);
                        // SAFETY: every run is UTF-8 (inside the part of the
                        // input checked up front, or checked by `raw_run`) and
                        // escapes decode to whole characters.
                        Reference::Copied(unsafe { str::from_utf8_unchecked(scratch) })
                    } else {
                        // SAFETY: `raw_run` returns UTF-8 runs only.
                        Reference::Borrowed(unsafe { str::from_utf8_unchecked(run) })
                    });
                }
                Some(b'\\') => {
                    if !copied {
                        scratch.clear();
                        copied = true;
                    }
                    scratch.extend_from_slice(run);
                    self.index += 1;
                    decode_escape(self, scratch)?;
                }
                Some(_) => {
                    self.index += 1;
                    return Err(read_error(self, ErrorCode::ControlCharacterInString));
                }
                None => return Err(read_error(self, ErrorCode::EofWhileParsingString)),
            }
        }
    }
}

impl private::Sealed for SliceRead<'_> {}

impl<'a> Read<'a> for SliceRead<'a> {
    #[inline]
    fn peek(&mut self) -> Result<Option<u8>, Error> {
        Ok(self.slice.get(self.index).copied())
    }

    #[inline]
    fn discard(&mut self) {
        self.index += 1;
    }

    #[inline]
    fn next(&mut self) -> Result<Option<u8>, Error> {
        let b = self.slice.get(self.index).copied();
        if b.is_some() {
            self.index += 1;
        }
        Ok(b)
    }

    #[inline]
    fn eat(&mut self, bytes: &[u8]) -> bool {
        let found = self.slice[self.index..].starts_with(bytes);
        if found {
            self.index += bytes.len();
        }
        found
    }

    #[inline]
    fn skip_whitespace(&mut self) -> Result<Option<u8>, Error> {
        let i = self.scanner.whitespace_end(self.slice, self.index);
        self.index = i;
        Ok(self.slice.get(i).copied())
    }

    fn position(&self) -> Position {
        if self.index == 0 {
            return Position { line: 1, column: 0 };
        }
        self.position_of(self.index - 1)
    }

    fn peek_position(&self) -> Position {
        if self.index >= self.slice.len() {
            // At the end, point at the last byte there is.
            return self.position();
        }
        self.position_of(self.index)
    }

    fn mark(&self) -> Mark {
        Mark { index: self.index, line: 0, column: 0 }
    }

    fn mark_position(&self, mark: Mark) -> Position {
        self.position_of(mark.index)
    }

    /// A string whose first run of plain bytes ends at its closing quote,
    /// as most do, is lent straight away; escapes, bytes past the checked
    /// UTF-8 and errors go through `parse_str_runs`.
    #[inline(always)]
    fn parse_str<'s>(&'s mut self, scratch: &'s mut Vec<u8>) -> Result<Reference<'a, 's>, Error> {
        let start = self.index;
        let slice = self.slice;
        let i = self.scanner.string_run_end(slice, start);
        if i <= self.utf8_valid_until && slice.get(i) == Some(&b'"') {
            self.index = i + 1;
            // SAFETY: the run lies inside the part of the input known to
            // be UTF-8, and ends before a quote, which starts a character.
            return Ok(Reference::Borrowed(unsafe { str::from_utf8_unchecked(&slice[start..i]) }));
        }
        self.parse_str_runs(scratch)
    }

    fn ignore_str(&mut self, scratch: &mut Vec<u8>) -> Result<(), Error> {
        loop {
            self.raw_run()?;
            match self.slice.get(self.index) {
                Some(b'"') => {
                    self.index += 1;
                    return Ok(());
                }
                Some(b'\\') => {
                    self.index += 1;
                    scratch.clear();
                    decode_escape(self, scratch)?;
                }
                Some(_) => {
                    self.index += 1;
                    return Err(read_error(self, ErrorCode::ControlCharacterInString));
                }
                None => return Err(read_error(self, ErrorCode::EofWhileParsingString)),
            }
        }
    }

    /// The same grammar as `scan_number_generic`, over the slice directly.
    /// A well-formed number of at most 19 digits, nearly every number of
    /// real documents, is read by one tight pass (`scan_short`), inlined so
    /// that the digits stay in registers on their way to the float;
    /// anything else, errors included, by `scan_number_full`.
    #[inline(always)]
    fn scan_number<'s>(&'s mut self, _scratch: &'s mut Vec<u8>) -> Result<NumberText<'s>, Error> {
        let start = self.index;
        let (end, integer, decimal) = scan_short(self.slice, start);
        if end != 0 {
            self.index = end;
            // SAFETY: only ASCII bytes of the number grammar were accepted.
            let text = unsafe { str::from_utf8_unchecked(&self.slice[start..end]) };
            return Ok(NumberText { text, integer, decimal });
        }
        self.scan_number_full()
    }

    fn begin_raw(&mut self) {
        self.raw_start = self.index;
    }

    fn end_raw(&mut self) -> Result<Reference<'a, '_>, Error> {
        raw_text(&self.slice[self.raw_start..self.index]).map(Reference::Borrowed)
    }

    fn byte_offset(&self) -> usize {
        self.index
    }

    const KEEPS_INPUT: bool = true;

    fn recall_key(&self, at: usize) -> Option<String> {
        let mut again = SliceRead { index: at + 1, raw_start: 0, ..*self };
        let mut scratch = Vec::new();
        again.parse_str(&mut scratch).ok().map(|key| key.to_owned())
    }
}

// ---------------------------------------------------------------------------

/// Reads from a `&str`: a [`SliceRead`] that knows its input is UTF-8
/// already, so strings are lent without checking them again.
pub struct StrRead<'a> {
    slice: SliceRead<'a>,
}

impl<'a> StrRead<'a> {
    /// Reads from `s`.
    pub fn new(s: &'a str) -> Self {
        StrRead { slice: SliceRead::new_str(s) }
    }
}

impl private::Sealed for StrRead<'_> {}

/// Every method is the slice reader's; `mut` marks those taking `&mut self`.
macro_rules! forward_to_slice {
    ($($kind:ident $method:ident($($arg:ident: $ty:ty),*) -> $ret:ty;)*) => {$(
        forward_to_slice!(@one $kind $method($($arg: $ty),*) -> $ret);
    )*};
    (@one mut $method:ident($($arg:ident: $ty:ty),*) -> $ret:ty) => {
        #[inline]
        fn $method(&mut self, $($arg: $ty),*) -> $ret {
            self.slice.$method($($arg),*)
        }
    };
    (@one ref $method:ident($($arg:ident: $ty:ty),*) -> $ret:ty) => {
        #[inline]
        fn $method(&self, $($arg: $ty),*) -> $ret {
            self.slice.$method($($arg),*)
        }
    };
}

impl<'a> Read<'a> for StrRead<'a> {
    forward_to_slice! {
        mut peek() -> Result<Option<u8>, Error>;
        mut discard() -> ();
        mut next() -> Result<Option<u8>, Error>;
        ref position() -> Position;
        ref peek_position() -> Position;
        ref mark() -> Mark;
        ref mark_position(mark: Mark) -> Position;
        mut skip_whitespace() -> Result<Option<u8>, Error>;
        mut eat(bytes: &[u8]) -> bool;
        mut ignore_str(scratch: &mut Vec<u8>) -> Result<(), Error>;
        mut begin_raw() -> ();
        mut end_raw() -> Result<Reference<'a, '_>, Error>;
        ref byte_offset() -> usize;
    }
    #[inline(always)]
    fn parse_str<'s>(&'s mut self, scratch: &'s mut Vec<u8>) -> Result<Reference<'a, 's>, Error> {
        self.slice.parse_str(scratch)
    }
    #[inline(always)]
    fn scan_number<'s>(&'s mut self, scratch: &'s mut Vec<u8>) -> Result<NumberText<'s>, Error> {
        self.slice.scan_number(scratch)
    }
    const KEEPS_INPUT: bool = true;
    fn recall_key(&self, at: usize) -> Option<String> {
        self.slice.recall_key(at)
    }
}

// ---------------------------------------------------------------------------

/// Reads from an `io::Read` through its own buffer, keeping line and column
/// as it goes.
pub struct IoRead<R> {
    inner: R,
    buf: Box<[u8]>,
    pos: usize,
    len: usize,
    /// Position of the last consumed byte.
    line: usize,
    column: usize,
    /// The last consumed byte was a newline: the next one starts a line.
    after_newline: bool,
    eof: bool,
    /// While raw text is kept: where it resumes in `buf`, and what earlier
    /// buffers held of it.
    raw_from: Option<usize>,
    raw: Vec<u8>,
    /// Bytes of the stream before the current buffer.
    consumed_before: usize,
    scanner: Scanner,
}

impl<R: io::Read> IoRead<R> {
    /// Reads from `inner` through a 16 KiB buffer of its own.
    pub fn new(inner: R) -> Self {
        IoRead {
            inner,
            buf: vec![0; 16 * 1024].into_boxed_slice(),
            pos: 0,
            len: 0,
            line: 1,
            column: 0,
            after_newline: false,
            eof: false,
            raw_from: None,
            raw: Vec::new(),
            consumed_before: 0,
            scanner: Scanner::detect(),
        }
    }

    fn fill(&mut self) -> Result<bool, Error> {
        if let Some(from) = self.raw_from {
            // The buffer is about to be overwritten: keep its raw part.
            self.raw.extend_from_slice(&self.buf[from..self.len]);
            self.raw_from = Some(self.len);
        }
        loop {
            match self.inner.read(&mut self.buf) {
                Ok(0) => {
                    self.eof = true;
                    return Ok(false);
                }
                Ok(n) => {
                    self.consumed_before += self.len;
                    self.pos = 0;
                    self.len = n;
                    if self.raw_from.is_some() {
                        self.raw_from = Some(0);
                    }
                    return Ok(true);
                }
                Err(e) if e.kind() == io::ErrorKind::Interrupted => continue,
                Err(e) => return Err(Error::io(e)),
            }
        }
    }

    #[inline]
    fn advance(&mut self, b: u8) {
        self.pos += 1;
        if self.after_newline {
            self.line += 1;
            self.column = 1;
        } else {
            self.column += 1;
        }
        self.after_newline = b == b'\n';
    }

    fn next_position(&self) -> Position {
        if self.after_newline {
            Position { line: self.line + 1, column: 1 }
        } else {
            Position { line: self.line, column: self.column + 1 }
        }
    }

    fn string_body(&mut self, scratch: &mut Vec<u8>) -> Result<(), Error> {
        loop {
            if self.pos == self.len && !self.fill()? {
                return Err(read_error(self, ErrorCode::EofWhileParsingString));
            }
            // Copy the raw run available in the buffer at once.
            let start = self.pos;
            let i = self.scanner.string_run_end(&self.buf[..self.len], start);
            scratch.extend_from_slice(&self.buf[start..i]);
            // No newline can be in a run (it is a control character).
            if i > start {
                self.advance(self.buf[start]);
                self.column += i - start - 1;
            }
            self.pos = i;
            if i == self.len {
                continue;
            }
            let b = self.buf[i];
            self.advance(b);
            match b {
                b'"' => return Ok(()),
                b'\\' => decode_escape(self, scratch)?,
                _ => return Err(read_error(self, ErrorCode::ControlCharacterInString)),
            }
        }
    }

    /// Checks the bytes copied from the input; the error points near the bad
    /// byte.
    fn check_utf8(&self, scratch: &[u8]) -> Result<(), Error> {
        str::from_utf8(scratch).map(|_| ()).map_err(|_| read_error(self, ErrorCode::InvalidUtf8))
    }
}

impl<R> private::Sealed for IoRead<R> {}

impl<'de, R: io::Read> Read<'de> for IoRead<R> {
    #[inline]
    fn peek(&mut self) -> Result<Option<u8>, Error> {
        if self.pos == self.len && !self.fill()? {
            return Ok(None);
        }
        Ok(Some(self.buf[self.pos]))
    }

    #[inline]
    fn discard(&mut self) {
        let b = self.buf[self.pos];
        self.advance(b);
    }

    #[inline]
    fn next(&mut self) -> Result<Option<u8>, Error> {
        let b = self.peek()?;
        if let Some(b) = b {
            self.advance(b);
        }
        Ok(b)
    }

    fn position(&self) -> Position {
        Position { line: self.line, column: self.column }
    }

    fn peek_position(&self) -> Position {
        if self.eof && self.pos == self.len {
            return self.position();
        }
        self.next_position()
    }

    fn mark(&self) -> Mark {
        let p = self.next_position();
        Mark { index: 0, line: p.line, column: p.column }
    }

    fn mark_position(&self, mark: Mark) -> Position {
        Position { line: mark.line, column: mark.column }
    }

    fn parse_str<'s>(&'s mut self, scratch: &'s mut Vec<u8>) -> Result<Reference<'de, 's>, Error> {
        scratch.clear();
        self.string_body(scratch)?;
        self.check_utf8(scratch)?;
        // SAFETY: checked just above.
        Ok(Reference::Copied(unsafe { str::from_utf8_unchecked(scratch) }))
    }

    fn ignore_str(&mut self, scratch: &mut Vec<u8>) -> Result<(), Error> {
        scratch.clear();
        self.string_body(scratch)?;
        self.check_utf8(scratch)
    }

    fn scan_number<'s>(&'s mut self, scratch: &'s mut Vec<u8>) -> Result<NumberText<'s>, Error> {
        scratch.clear();
        let (integer, decimal) = scan_number_generic(self, |b| scratch.push(b))?;
        // SAFETY: only ASCII bytes of the number grammar were kept.
        Ok(NumberText { text: unsafe { str::from_utf8_unchecked(scratch) }, integer, decimal })
    }

    fn begin_raw(&mut self) {
        self.raw.clear();
        self.raw_from = Some(self.pos);
    }

    fn end_raw(&mut self) -> Result<Reference<'de, '_>, Error> {
        if let Some(from) = self.raw_from.take() {
            self.raw.extend_from_slice(&self.buf[from..self.pos]);
        }
        raw_text(&self.raw).map(Reference::Copied)
    }

    fn byte_offset(&self) -> usize {
        self.consumed_before + self.pos
    }
}

#[cfg(test)]
mod tests {
    use super::*;
    use crate::{Deserializer, Value};
    use tarvo::Deserialize;

    /// What reading `input` as a `Value` gives with `scanner`: the value or
    /// the error's text.
    fn read_with(scanner: Scanner, input: &[u8]) -> Result<Value, String> {
        let mut de = Deserializer::new(SliceRead::new(input).with_scanner(scanner));
        Value::deserialize(&mut de).and_then(|v| de.end().map(|()| v)).map_err(|e| e.to_string())
    }

    #[test]
    fn every_scanner_reads_strings_and_whitespace_alike() {
        // An escape, a control byte or a bad UTF-8 sequence at each offset
        // of strings that end inside, at and after a 64-byte block, and
        // whitespace runs of every length before a value.
        let odd: &[&[u8]] = &[b"\\n", b"\\u00e9", b"\\\"", b"\x01", b"\x1f", b"\t", b"\xff", b"\xc3", b"\xe2\x82\xac"];
        let mut inputs: Vec<Vec<u8>> = Vec::new();
        for len in [15usize, 31, 32, 63, 64, 65, 70] {
            for at in 0..=len {
                for o in odd {
                    let mut s = b"[\"".to_vec();
                    s.extend(std::iter::repeat_n(b'x', at));
                    s.extend_from_slice(o);
                    s.extend(std::iter::repeat_n(b'y', len - at));
                    s.extend_from_slice(b"\"]");
                    inputs.push(s);
                }
            }
            let ws = b" \n\t\r".iter().cycle().take(len).copied();
            inputs.push(ws.clone().chain(*b"[1,").chain(ws.clone()).chain(*b"2]").chain(ws).collect());
        }
        let mut errors = 0;
        for input in &inputs {
            let want = read_with(Scanner::Portable, input);
            errors += want.is_err() as usize;
            for scanner in Scanner::available() {
                assert_eq!(read_with(scanner, input), want, "{scanner:?} on {:?}", String::from_utf8_lossy(input));
            }
        }
        // Control bytes and bad UTF-8 are rejected, escapes are not.
        assert!(errors > inputs.len() / 3 && errors < inputs.len(), "{errors} errors of {}", inputs.len());
    }
}
