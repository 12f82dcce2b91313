//! Writing JSON text: layout (compact or pretty), string escaping and number
//! formatting, all into an `io::Write` without allocating per value.

use std::io::{self, Write};

/// Decides the whitespace between tokens. The serializer calls these hooks
/// around every array and object element; the compact layout writes only
/// the punctuation.
pub trait Formatter {
    /// Writes the start of an array.
    fn begin_array<W: ?Sized + Write>(&mut self, w: &mut W) -> io::Result<()> {
        w.write_all(b"[")
    }
    /// Writes the end of an array; `empty` when it had no elements.
    fn end_array<W: ?Sized + Write>(&mut self, w: &mut W, _empty: bool) -> io::Result<()> {
        w.write_all(b"]")
    }
    /// Writes what goes before an element; `first` for the first one.
    fn begin_array_value<W: ?Sized + Write>(&mut self, w: &mut W, first: bool) -> io::Result<()> {
        if first {
            Ok(())
        } else {
            w.write_all(b",")
        }
    }
    /// Writes the start of an object.
    fn begin_object<W: ?Sized + Write>(&mut self, w: &mut W) -> io::Result<()> {
        w.write_all(b"{")
    }
    /// Writes the end of an object; `empty` when it had no entries.
    fn end_object<W: ?Sized + Write>(&mut self, w: &mut W, _empty: bool) -> io::Result<()> {
        w.write_all(b"}")
    }
    /// Writes what goes before a key; `first` for the first entry.
    fn begin_object_key<W: ?Sized + Write>(&mut self, w: &mut W, first: bool) -> io::Result<()> {
        if first {
            Ok(())
        } else {
            w.write_all(b",")
        }
    }
    /// Writes what goes between a key and its value.
    fn begin_object_value<W: ?Sized + Write>(&mut self, w: &mut W) -> io::Result<()> {
        w.write_all(b":")
    }
    /// Writes a struct field's name with what goes before and after it: the
    /// hooks of a key around the name as a string. A layout may write it
    /// all at once.
    #[inline]
    fn write_field_name<W: ?Sized + Write>(&mut self, w: &mut W, first: bool, name: &str) -> io::Result<()> {
        self.begin_object_key(w, first)?;
        write_escaped_str(w, name)?;
        self.begin_object_value(w)
    }
}

/// No whitespace at all.
#[derive(Clone, Copy, Debug, Default)]
pub struct CompactFormatter;

impl Formatter for CompactFormatter {
    /// `,"` + name + `":` when the name needs no escape, which is decided
    /// from the name alone: where the call inlines with a literal name the
    /// compiler can fold the check away. The punctuation is written in
    /// pieces of fixed length, which a `Vec` takes without a copy loop.
    #[inline(always)]
    fn write_field_name<W: ?Sized + Write>(&mut self, w: &mut W, first: bool, name: &str) -> io::Result<()> {
        let bytes = name.as_bytes();
        if first {
            w.write_all(b"\"")?;
        } else {
            w.write_all(b",\"")?;
        }
        if is_plain(bytes) {
            w.write_all(bytes)?;
        } else {
            write_escaped_fragment(w, name)?;
        }
        w.write_all(b"\":")
    }
}

/// One element per line, indented by two spaces per level, `": "` after
/// keys; empty arrays and objects stay `[]` and `{}`.
#[derive(Clone, Debug)]
pub struct PrettyFormatter<'a> {
    indent: &'a [u8],
    level: usize,
}

impl PrettyFormatter<'static> {
    /// The pretty layout with two spaces of indent.
    pub fn new() -> Self {
        PrettyFormatter { indent: b"  ", level: 0 }
    }
}

impl Default for PrettyFormatter<'static> {
    fn default() -> Self {
        Self::new()
    }
}

impl<'a> PrettyFormatter<'a> {
    /// The pretty layout with `indent` as the indent of one level.
    pub fn with_indent(indent: &'a [u8]) -> Self {
        PrettyFormatter { indent, level: 0 }
    }

    fn newline<W: ?Sized + Write>(&self, w: &mut W) -> io::Result<()> {
        w.write_all(b"\n")?;
        for _ in 0..self.level {
            w.write_all(self.indent)?;
        }
        Ok(())
    }
}

impl Formatter for PrettyFormatter<'_> {
    fn begin_array<W: ?Sized + Write>(&mut self, w: &mut W) -> io::Result<()> {
        self.level += 1;
        w.write_all(b"[")
    }
    fn end_array<W: ?Sized + Write>(&mut self, w: &mut W, empty: bool) -> io::Result<()> {
        self.level -= 1;
        if !empty {
            self.newline(w)?;
        }
        w.write_all(b"]")
    }
    fn begin_array_value<W: ?Sized + Write>(&mut self, w: &mut W, first: bool) -> io::Result<()> {
        if !first {
            w.write_all(b",")?;
        }
        self.newline(w)
    }
    fn begin_object<W: ?Sized + Write>(&mut self, w: &mut W) -> io::Result<()> {
        self.level += 1;
        w.write_all(b"{")
    }
    fn end_object<W: ?Sized + Write>(&mut self, w: &mut W, empty: bool) -> io::Result<()> {
        self.level -= 1;
        if !empty {
            self.newline(w)?;
        }
        w.write_all(b"}")
    }
    fn begin_object_key<W: ?Sized + Write>(&mut self, w: &mut W, first: bool) -> io::Result<()> {
        if !first {
            w.write_all(b",")?;
        }
        self.newline(w)
    }
    fn begin_object_value<W: ?Sized + Write>(&mut self, w: &mut W) -> io::Result<()> {
        w.write_all(b": ")
    }
}

// What each byte needs inside a string: 0 = written as is, b'u' = `\u00XX`,
// anything else = a backslash followed by that byte.
static ESCAPE: [u8; 256] = {
    let mut t = [0u8; 256];
    let mut i = 0;
    while i < 0x20 {
        t[i] = b'u';
        i += 1;
    }
    t[0x08] = b'b';
    t[0x09] = b't';
    t[0x0a] = b'n';
    t[0x0c] = b'f';
    t[0x0d] = b'r';
    t[b'"' as usize] = b'"';
    t[b'\\' as usize] = b'\\';
    t
};

/// Writes `s` as a JSON string with its quotes. A string that needs no
/// escape (checked a word at a time) is written whole; otherwise runs of
/// bytes that need no escape are written in one call each.
#[inline]
pub fn write_escaped_str<W: ?Sized + Write>(w: &mut W, s: &str) -> io::Result<()> {
    w.write_all(b"\"")?;
    if is_plain(s.as_bytes()) {
        w.write_all(s.as_bytes())?;
    } else {
        write_escaped_fragment(w, s)?;
    }
    w.write_all(b"\"")
}

/// Whether `s` can stand between quotes as it is: no control character,
/// quote or backslash.
#[inline(always)]
pub(crate) fn is_plain(s: &[u8]) -> bool {
    let mut words = s.chunks_exact(8);
    for word in &mut words {
        if any_needs_escape(u64::from_le_bytes(word.try_into().expect("eight bytes"))) {
            return false;
        }
    }
    words.remainder().iter().all(|&b| ESCAPE[b as usize] == 0)
}

/// Whether any of the eight bytes in `x` is a control character, a quote
/// or a backslash. Exact as a yes/no answer; it only serves to skip clean
/// runs quickly, the byte loop decides what to write.
#[inline]
pub(crate) fn any_needs_escape(x: u64) -> bool {
    const ONES: u64 = 0x0101_0101_0101_0101;
    const HIGH: u64 = 0x8080_8080_8080_8080;
    let control = x.wrapping_sub(ONES * 0x20) & !x & HIGH;
    let q = x ^ (ONES * b'"' as u64);
    let quote = q.wrapping_sub(ONES) & !q & HIGH;
    let b = x ^ (ONES * b'\\' as u64);
    let backslash = b.wrapping_sub(ONES) & !b & HIGH;
    (control | quote | backslash) != 0
}

/// Writes the escaped body of a string, without quotes.
pub fn write_escaped_fragment<W: ?Sized + Write>(w: &mut W, s: &str) -> io::Result<()> {
    const HEX: &[u8; 16] = b"0123456789abcdef";
    let bytes = s.as_bytes();
    let mut start = 0;
    let mut i = 0;
    while i < bytes.len() {
        while let Some(chunk) = bytes.get(i..i + 8) {
            if any_needs_escape(u64::from_le_bytes(chunk.try_into().expect("eight bytes"))) {
                break;
            }
            i += 8;
        }
        let Some(&b) = bytes.get(i) else { break };
        let esc = ESCAPE[b as usize];
        if esc == 0 {
            i += 1;
            continue;
        }
        if start < i {
            w.write_all(&bytes[start..i])?;
        }
        if esc == b'u' {
            w.write_all(&[b'\\', b'u', b'0', b'0', HEX[(b >> 4) as usize], HEX[(b & 0xf) as usize]])?;
        } else {
            w.write_all(&[b'\\', esc])?;
        }
        i += 1;
        start = i;
    }
    if start < bytes.len() {
        w.write_all(&bytes[start..])?;
    }
    Ok(())
}

/// Formats an unsigned integer into the tail of `buf`, returning the digits.
pub fn format_u64(mut n: u64, buf: &mut [u8; 20]) -> &[u8] {
    const PAIRS: &[u8; 200] = b"0001020304050607080910111213141516171819\
        2021222324252627282930313233343536373839\
        4041424344454647484950515253545556575859\
        6061626364656667686970717273747576777879\
        8081828384858687888990919293949596979899";
    let mut i = buf.len();
    while n >= 100 {
        let r = (n % 100) as usize * 2;
        n /= 100;
        i -= 2;
        buf[i] = PAIRS[r];
        buf[i + 1] = PAIRS[r + 1];
    }
    if n >= 10 {
        let r = n as usize * 2;
        i -= 2;
        buf[i] = PAIRS[r];
        buf[i + 1] = PAIRS[r + 1];
    } else {
        i -= 1;
        buf[i] = b'0' + n as u8;
    }
    &buf[i..]
}

pub fn write_u64<W: ?Sized + Write>(w: &mut W, n: u64) -> io::Result<()> {
    let mut buf = [0u8; 20];
    w.write_all(format_u64(n, &mut buf))
}

pub fn write_i64<W: ?Sized + Write>(w: &mut W, n: i64) -> io::Result<()> {
    if n < 0 {
        w.write_all(b"-")?;
    }
    write_u64(w, n.unsigned_abs())
}

pub fn write_u128<W: ?Sized + Write>(w: &mut W, n: u128) -> io::Result<()> {
    if let Ok(n) = u64::try_from(n) {
        return write_u64(w, n);
    }
    write!(w, "{n}")
}

pub fn write_i128<W: ?Sized + Write>(w: &mut W, n: i128) -> io::Result<()> {
    if let Ok(n) = i64::try_from(n) {
        return write_i64(w, n);
    }
    write!(w, "{n}")
}

/// A fixed buffer that `write!` can fill without allocating; formatting
/// past its end fails.
pub(crate) struct SliceWriter<'b> {
    pub(crate) buf: &'b mut [u8],
    pub(crate) len: usize,
}

impl std::fmt::Write for SliceWriter<'_> {
    fn write_str(&mut self, s: &str) -> std::fmt::Result {
        let end = self.len + s.len();
        if end > self.buf.len() {
            return Err(std::fmt::Error);
        }
        self.buf[self.len..end].copy_from_slice(s.as_bytes());
        self.len = end;
        Ok(())
    }
}

/// Writes a finite float in the shortest text that reads back to the same
/// value, always with a `.` or an exponent (`1.0`, `1e300`, `1e-7`); NaN and
/// infinities are `null`.
pub fn write_f64<W: ?Sized + Write>(w: &mut W, x: f64) -> io::Result<()> {
    if !x.is_finite() {
        return w.write_all(b"null");
    }
    let mut buf = [0u8; 40];
    let n = crate::float::format_finite(x, &mut buf);
    w.write_all(&buf[..n])
}

/// `f32` keeps the standard library's shortest text (its `Debug`), which is
/// shortest for `f32` itself, so `0.1f32` is `0.1`.
pub fn write_f32<W: ?Sized + Write>(w: &mut W, x: f32) -> io::Result<()> {
    if !x.is_finite() {
        return w.write_all(b"null");
    }
    // 40 bytes hold any shortest float text.
    let mut buf = [0u8; 40];
    let mut b = SliceWriter { buf: &mut buf, len: 0 };
    std::fmt::Write::write_fmt(&mut b, format_args!("{x:?}")).map_err(|_| io::Error::other("float format"))?;
    let len = b.len;
    w.write_all(&buf[..len])
}

#[cfg(test)]
mod tests {
    use super::*;

    fn f64_text(x: f64) -> String {
        let mut v = Vec::new();
        write_f64(&mut v, x).unwrap();
        String::from_utf8(v).unwrap()
    }

    #[test]
    fn floats_are_shortest_and_read_back_as_floats() {
        let cases: &[(f64, &str)] = &[
            (1.0, "1.0"),
            (-0.0, "-0.0"),
            (0.1, "0.1"),
            (1e300, "1e300"),
            (1e-7, "1e-7"),
            (123456789012345680.0, "1.2345678901234568e17"),
            (f64::MAX, "1.7976931348623157e308"),
            (5e-324, "5e-324"),
            (f64::NAN, "null"),
            (f64::NEG_INFINITY, "null"),
        ];
        for &(x, want) in cases {
            let text = f64_text(x);
            assert_eq!(text, want, "{x:e}");
            if x.is_finite() {
                assert_eq!(text.parse::<f64>().unwrap().to_bits(), x.to_bits());
            }
        }
    }

    #[test]
    fn integers_format_at_the_edges() {
        for n in [0u64, 9, 10, 99, 100, 12345, u64::MAX] {
            let mut buf = [0u8; 20];
            assert_eq!(format_u64(n, &mut buf), n.to_string().as_bytes());
        }
        let mut v = Vec::new();
        write_i64(&mut v, i64::MIN).unwrap();
        assert_eq!(v, i64::MIN.to_string().as_bytes());
    }

    #[test]
    fn escapes_are_found_at_every_offset_of_a_long_run() {
        for odd in ['"', '\\', '\n', '\u{1}', '\u{1f}'] {
            for at in 0..20 {
                let mut s: String = "abcdefghijklmnopqrst".into();
                s.replace_range(at..at + 1, &odd.to_string());
                let mut v = Vec::new();
                write_escaped_str(&mut v, &s).unwrap();
                let mut want = String::from("\"");
                for c in s.chars() {
                    match c {
                        '"' => want.push_str("\\\""),
                        '\\' => want.push_str("\\\\"),
                        '\n' => want.push_str("\\n"),
                        c if (c as u32) < 0x20 => want.push_str(&format!("\\u{:04x}", c as u32)),
                        c => want.push(c),
                    }
                }
                want.push('"');
                assert_eq!(String::from_utf8(v).unwrap(), want, "{odd:?} at {at}");
            }
        }
    }

    #[test]
    fn compact_field_names_are_written_as_the_key_hooks_write_them() {
        // The hooks alone, as every layout without its own
        // `write_field_name` writes a name.
        struct Hooks;
        impl Formatter for Hooks {}
        let long = "n".repeat(70);
        for name in ["id", "", "a\"b", "back\\slash", "tab\there", "\u{1}", "caf\u{e9}", "abcdefgh", long.as_str()] {
            for first in [true, false] {
                let (mut fused, mut hooks) = (Vec::new(), Vec::new());
                CompactFormatter.write_field_name(&mut fused, first, name).unwrap();
                Hooks.write_field_name(&mut hooks, first, name).unwrap();
                assert_eq!(String::from_utf8(fused).unwrap(), String::from_utf8(hooks).unwrap(), "{name:?}, first {first}");
            }
        }
    }

    #[test]
    fn strings_escape_quote_backslash_and_controls_only() {
        let mut v = Vec::new();
        write_escaped_str(&mut v, "a\"b\\c\n\t\r\u{8}\u{c}\u{1}\u{1f}\u{7f}é😀/").unwrap();
        assert_eq!(String::from_utf8(v).unwrap(), "\"a\\\"b\\\\c\\n\\t\\r\\b\\f\\u0001\\u001f\u{7f}é😀/\"");
    }
}
