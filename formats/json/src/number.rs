//! Numbers as the scanner reads them: the decimal mantissa and exponent are
//! gathered while the grammar is checked, and floats are built from them
//! directly, correctly rounded, for `f64` and for `f32`.
//!
//! Two fast paths cover almost every number of real documents: a mantissa
//! and power of ten that are both exact in the float type need one
//! multiplication or division; anything else in range is scaled by a
//! 128-bit power of five and rounded (the Eisel-Lemire method). Where that
//! product is too close to a rounding boundary to decide, or the number has
//! more than 19 significant digits, or the result would be subnormal or
//! overflow, the fast path declines and the caller falls back to the
//! standard library's parser over the number's text.

use crate::pow5::{LARGEST, POW5, SMALLEST};

/// A number's digits as `mantissa * 10^exponent`, with its sign.
#[derive(Clone, Copy, Debug, Default, PartialEq, Eq)]
pub struct Decimal {
    pub negative: bool,
    /// The first 19 significant digits.
    pub mantissa: u64,
    pub exponent: i64,
    /// A nonzero digit after the 19th was dropped: `mantissa` is short of
    /// the number's value.
    pub truncated: bool,
}

/// Exponents beyond this are out of range of every float whatever the
/// digits; larger ones are not accumulated, so that `1e99999999999999999999`
/// cannot overflow.
const EXPONENT_CAP: i64 = 1 << 40;

/// Below this a mantissa takes one more digit: it then holds at most 19,
/// and never overflows.
const ROOM_FOR_ONE: u64 = 1_000_000_000_000_000_000;

/// Collects a number's digits as the scanner accepts them.
#[derive(Default)]
pub(crate) struct DecimalBuilder {
    d: Decimal,
    explicit_exponent: i64,
    exponent_negative: bool,
}

const ZEROS: u64 = 0x3030_3030_3030_3030;
const HIGH_NIBBLES: u64 = 0xf0f0_f0f0_f0f0_f0f0;

/// How many of the eight bytes of `x` (read little-endian, so the first
/// byte is the lowest) are digits before the first that is not.
#[inline]
pub(crate) fn leading_digits(x: u64) -> u32 {
    // A digit is 0x30..=0x39: its high nibble is 3, and adding 6 keeps it
    // so. A carry out of a byte above 0xf9 can only mark bytes after it.
    let not_digit = ((x & HIGH_NIBBLES) ^ ZEROS) | ((x.wrapping_add(0x0606_0606_0606_0606) & HIGH_NIBBLES) ^ ZEROS);
    not_digit.trailing_zeros() / 8
}

/// The value of the first `count` (1 to 8) bytes of `x`, which are digits.
#[inline]
pub(crate) fn digits_value(x: u64, count: u32) -> u64 {
    debug_assert!((1..=8).contains(&count));
    // Moved to the top, with zeros in front: eight digits of the same value.
    let shift = 8 * (8 - count);
    let x = if shift == 0 { x } else { (x << shift) | (ZEROS >> (64 - shift)) };
    eight_digits_value(x)
}

/// The value of eight ASCII digits read as a little-endian `u64`, if all
/// eight are digits.
#[cfg(test)]
pub(crate) fn eight_digits(x: u64) -> Option<u64> {
    (leading_digits(x) == 8).then(|| eight_digits_value(x))
}

#[inline]
fn eight_digits_value(x: u64) -> u64 {
    // Pairs, then fours, then all eight; the first digit is the lowest byte.
    let x = x - ZEROS;
    let x = (x * 10 + (x >> 8)) & 0x00ff_00ff_00ff_00ff;
    let x = (x * 100 + (x >> 16)) & 0x0000_ffff_0000_ffff;
    (x * 10_000 + (x >> 32)) & 0xffff_ffff
}

/// Reads a well-formed number of at most 19 digits from `s[start..]` in one
/// pass: where it ends, whether it is an integer, and its digits, exactly as
/// [`DecimalBuilder`] gathers them. An end of 0 for anything else (more
/// digits, a malformed number, or none at all), which the caller reads
/// through the builder instead: no digit is dropped here, so the mantissa is
/// the number's whole value and nothing is truncated.
///
/// Not an `Option`: its tag would live in the niche of a `bool` of the
/// result, which sends the whole result through memory, where reading the
/// flags back as one word waits for the bytes written one by one (a
/// quarter of the time of a number).
#[inline(always)]
pub(crate) fn scan_short(s: &[u8], start: usize) -> (usize, bool, Decimal) {
    const DECLINED: (usize, bool, Decimal) =
        (0, false, Decimal { negative: false, mantissa: 0, exponent: 0, truncated: false });
    let mut i = start;
    let negative = s.get(i) == Some(&b'-');
    i += negative as usize;
    let int_start = i;
    let mut mantissa = 0u64;
    match s.get(i) {
        // A zero stands alone; `01` is the full scan's error to report.
        Some(b'0') => {
            i += 1;
            if s.get(i).is_some_and(u8::is_ascii_digit) {
                return DECLINED;
            }
        }
        Some(b'1'..=b'9') => (i, mantissa) = more_digits(s, i, 0),
        _ => return DECLINED,
    }
    // Every digit is counted, leading zeros of a fraction too, so that
    // the accumulation cannot have wrapped when the count says 19 or fewer.
    let mut count = i - int_start;
    let mut exponent = 0i64;
    let mut integer = true;
    if s.get(i) == Some(&b'.') {
        integer = false;
        let from = i + 1;
        (i, mantissa) = more_digits(s, from, mantissa);
        if i == from {
            return DECLINED;
        }
        count += i - from;
        exponent = -((i - from) as i64);
    }
    if count > 19 {
        return DECLINED;
    }
    if let Some(b'e' | b'E') = s.get(i) {
        integer = false;
        i += 1;
        let exponent_negative = s.get(i) == Some(&b'-');
        if exponent_negative || s.get(i) == Some(&b'+') {
            i += 1;
        }
        let from = i;
        let mut explicit = 0i64;
        while let Some(&b) = s.get(i) {
            let d = b.wrapping_sub(b'0');
            if d > 9 {
                break;
            }
            if explicit < EXPONENT_CAP {
                explicit = explicit * 10 + d as i64;
            }
            i += 1;
        }
        if i == from {
            return DECLINED;
        }
        let explicit = explicit.min(EXPONENT_CAP);
        exponent += if exponent_negative { -explicit } else { explicit };
    }
    (i, integer, Decimal { negative, mantissa, exponent, truncated: false })
}

/// Appends the digits from `s[i..]` to `mantissa` (eight at a time where
/// eight follow, then one by one), wrapping past 64 bits: the caller counts
/// the digits and discards a mantissa that had too many. Returns where the
/// digits end.
#[inline(always)]
fn more_digits(s: &[u8], mut i: usize, mut mantissa: u64) -> (usize, u64) {
    while let Some(chunk) = s.get(i..i + 8) {
        let x = u64::from_le_bytes(chunk.try_into().expect("eight bytes"));
        if leading_digits(x) != 8 {
            break;
        }
        mantissa = mantissa.wrapping_mul(100_000_000).wrapping_add(eight_digits_value(x));
        i += 8;
    }
    while let Some(&b) = s.get(i) {
        let d = b.wrapping_sub(b'0');
        if d > 9 {
            break;
        }
        mantissa = mantissa.wrapping_mul(10).wrapping_add(d as u64);
        i += 1;
    }
    (i, mantissa)
}

impl DecimalBuilder {
    #[inline]
    pub(crate) fn negative(&mut self) {
        self.d.negative = true;
    }

    /// Takes a digit; false when it was past the 19th significant one
    /// (leading zeros, of a fraction, do not count).
    #[inline]
    fn take(&mut self, digit: u8) -> bool {
        if self.d.mantissa < ROOM_FOR_ONE {
            self.d.mantissa = self.d.mantissa * 10 + digit as u64;
            true
        } else {
            self.d.truncated |= digit != 0;
            false
        }
    }

    /// Takes `count` (at most 8) digits of the given value at once when the
    /// mantissa has room for all of them, as one at a time would; false,
    /// taking none, when it has not.
    #[inline]
    fn take_some(&mut self, count: u32, value: u64) -> bool {
        const POW10: [u64; 9] = [1, 10, 100, 1_000, 10_000, 100_000, 1_000_000, 10_000_000, 100_000_000];
        // Room for `count` more: below 10^(19 - count). A table, not a
        // division by the power, which would cost more than the digits.
        const ROOM: [u64; 9] = {
            let mut room = [0; 9];
            let mut i = 0;
            while i < 9 {
                room[i] = ROOM_FOR_ONE * 10 / POW10[i];
                i += 1;
            }
            room
        };
        if self.d.mantissa < ROOM[count as usize] {
            self.d.mantissa = self.d.mantissa * POW10[count as usize] + value;
            true
        } else {
            false
        }
    }

    /// Several integer digits at once; false when they must go one by one.
    #[inline]
    pub(crate) fn integer_digits(&mut self, count: u32, value: u64) -> bool {
        self.take_some(count, value)
    }

    /// Several fraction digits at once; false when they must go one by one.
    #[inline]
    pub(crate) fn fraction_digits(&mut self, count: u32, value: u64) -> bool {
        let taken = self.take_some(count, value);
        if taken {
            self.d.exponent -= count as i64;
        }
        taken
    }

    #[inline]
    pub(crate) fn integer_digit(&mut self, digit: u8) {
        if !self.take(digit) {
            self.d.exponent += 1;
        }
    }

    #[inline]
    pub(crate) fn fraction_digit(&mut self, digit: u8) {
        if self.take(digit) {
            self.d.exponent -= 1;
        }
    }

    #[inline]
    pub(crate) fn exponent_negative(&mut self) {
        self.exponent_negative = true;
    }

    #[inline]
    pub(crate) fn exponent_digit(&mut self, digit: u8) {
        if self.explicit_exponent < EXPONENT_CAP {
            self.explicit_exponent = self.explicit_exponent * 10 + digit as i64;
        }
    }

    #[inline]
    pub(crate) fn finish(self) -> Decimal {
        let mut d = self.d;
        let explicit = self.explicit_exponent.min(EXPONENT_CAP);
        d.exponent += if self.exponent_negative { -explicit } else { explicit };
        d
    }
}

impl Decimal {
    /// The integer value when the number is a plain integer of at most 19
    /// digits (its text had no fraction or exponent).
    #[inline]
    pub fn small_integer(self) -> Option<u64> {
        (!self.truncated && self.exponent == 0).then_some(self.mantissa)
    }

    /// The nearest `f64`, when the fast paths can decide it. Inlined into
    /// the readers, so that the decimal stays in registers.
    #[inline(always)]
    pub fn to_f64(self) -> Option<f64> {
        let magnitude = self.magnitude::<F64>()?;
        Some(if self.negative { -f64::from_bits(magnitude) } else { f64::from_bits(magnitude) })
    }

    /// The nearest `f32`, rounded once from the decimal (not through
    /// `f64`), when the fast paths can decide it.
    #[inline]
    pub fn to_f32(self) -> Option<f32> {
        let magnitude = self.magnitude::<F32>()?;
        let bits = u32::try_from(magnitude).ok()?;
        Some(if self.negative { -f32::from_bits(bits) } else { f32::from_bits(bits) })
    }

    /// The bits of the absolute value in the format `F`.
    #[inline(always)]
    fn magnitude<F: Format>(self) -> Option<u64> {
        if self.truncated {
            return None;
        }
        if self.mantissa == 0 {
            return Some(0);
        }
        F::exact(self.mantissa, self.exponent).or_else(|| scaled::<F>(self.mantissa, self.exponent))
    }
}

/// What the two float widths differ in.
trait Format {
    /// Bits of the significand, the leading one included.
    const SIGNIFICAND: u32;
    /// Largest biased exponent of a finite value.
    const MAX_EXPONENT: i64;
    const BIAS: i64;
    /// The bits of `w * 10^q` when both are exact in this format, so that
    /// one correctly rounded operation gives the answer.
    fn exact(w: u64, q: i64) -> Option<u64>;
}

struct F64;
struct F32;

impl Format for F64 {
    const SIGNIFICAND: u32 = 53;
    const MAX_EXPONENT: i64 = 2046;
    const BIAS: i64 = 1023;

    #[inline]
    fn exact(w: u64, q: i64) -> Option<u64> {
        const POW10: [f64; 23] = [
            1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18,
            1e19, 1e20, 1e21, 1e22,
        ];
        if w > 1 << 53 || !(-22..=22).contains(&q) {
            return None;
        }
        let x = w as f64;
        let p = POW10[q.unsigned_abs() as usize];
        Some(if q < 0 { x / p } else { x * p }.to_bits())
    }
}

impl Format for F32 {
    const SIGNIFICAND: u32 = 24;
    const MAX_EXPONENT: i64 = 254;
    const BIAS: i64 = 127;

    #[inline]
    fn exact(w: u64, q: i64) -> Option<u64> {
        const POW10: [f32; 11] = [1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10];
        if w > 1 << 24 || !(-10..=10).contains(&q) {
            return None;
        }
        let x = w as f32;
        let p = POW10[q.unsigned_abs() as usize];
        Some(if q < 0 { x / p } else { x * p }.to_bits() as u64)
    }
}

/// `floor(log2(5^q))` for the table's range of `q` (the tests check every
/// one against exact arithmetic).
#[inline]
fn log2_pow5(q: i64) -> i64 {
    // log2(5) in 32.32 fixed point, rounded up.
    (q * 9_972_605_232) >> 32
}

/// `w * 10^q` rounded to the format `F`, through the 128-bit truncated
/// power of five `T` with `5^q = (T + d) * 2^(e - 127)`, `0 <= d < 1`.
///
/// With `w` shifted left until its top bit is set, the 192-bit product
/// `w * T` is below the true `w * (T + d)` by less than 2^64, a carry into
/// its middle word at most. The top word holds the significand and one
/// more bit; the rounding is decided from it unless the bits below could
/// still carry into it or be exactly zero (a tie, or an exact value), where
/// this declines.
#[inline]
fn scaled<F: Format>(w: u64, q: i64) -> Option<u64> {
    if !(SMALLEST..=LARGEST).contains(&q) {
        return None;
    }
    let (t_high, t_low) = POW5[(q - SMALLEST) as usize];
    let lz = w.leading_zeros() as i64;
    let wn = w << lz;
    let first = wn as u128 * t_high as u128;
    let mut high = (first >> 64) as u64;

    let upper = (high >> 63) as u32;
    // Keep SIGNIFICAND + 1 bits: the last one is the rounding bit.
    let shift = 63 + upper - (F::SIGNIFICAND + 1);
    let rest_mask = (1u64 << shift) - 1;
    let mut rest = high & rest_mask;
    // What the low half of the power adds reaches `high` as a carry at
    // most, which moves neither the significand nor a tie unless `rest`
    // is all zeros or all ones: only then is it computed.
    if rest == 0 || rest == rest_mask {
        let second = wn as u128 * t_low as u128;
        let (middle, carry) = (first as u64).overflowing_add((second >> 64) as u64);
        high += carry as u64;
        if (high >> 63) as u32 != upper {
            return None;
        }
        rest = high & rest_mask;
        if (rest == 0 && middle == 0) || (rest == rest_mask && middle == u64::MAX) {
            return None;
        }
    }
    let m = high >> shift;
    // Above a rounding bit of one something nonzero lies below (`rest` or
    // `middle` is not zero), so it rounds up; no tie is left.
    let mut significand = (m >> 1) + (m & 1);
    let mut exponent2 = shift as i64 + 1 + q + log2_pow5(q) - lz;
    if significand == 1 << F::SIGNIFICAND {
        significand >>= 1;
        exponent2 += 1;
    }
    // value = significand * 2^(exponent2 + 1), significand with its top
    // bit at SIGNIFICAND - 1.
    let biased = exponent2 + 1 + (F::SIGNIFICAND as i64 - 1) + F::BIAS;
    if !(1..=F::MAX_EXPONENT).contains(&biased) {
        return None;
    }
    let fraction = significand & ((1 << (F::SIGNIFICAND - 1)) - 1);
    Some(((biased as u64) << (F::SIGNIFICAND - 1)) | fraction)
}

#[cfg(test)]
mod tests {
    use super::*;

    /// Reads `text` (the JSON number grammar) the way the scanner does.
    fn decimal(text: &str) -> Decimal {
        let mut b = DecimalBuilder::default();
        let mut bytes = text.bytes().peekable();
        if bytes.peek() == Some(&b'-') {
            b.negative();
            bytes.next();
        }
        let mut part = 0;
        for c in bytes {
            match (c, part) {
                (b'.', _) => part = 1,
                (b'e' | b'E', _) => part = 2,
                (b'-', 2) => b.exponent_negative(),
                (b'+', 2) => {}
                (d, 0) => b.integer_digit(d - b'0'),
                (d, 1) => b.fraction_digit(d - b'0'),
                (d, _) => b.exponent_digit(d - b'0'),
            }
        }
        b.finish()
    }

    /// The fast path either declines or gives std's correctly rounded
    /// answer; returns whether it decided, for `f64` and for `f32`.
    fn check(text: &str) -> (bool, bool) {
        let d = decimal(text);
        let want64: f64 = text.parse().unwrap();
        let want32: f32 = text.parse().unwrap();
        let got64 = d.to_f64();
        let got32 = d.to_f32();
        if let Some(x) = got64 {
            assert_eq!(x.to_bits(), want64.to_bits(), "f64 of {text}: {x:e} instead of {want64:e}");
        }
        if let Some(x) = got32 {
            assert_eq!(x.to_bits(), want32.to_bits(), "f32 of {text}: {x:e} instead of {want32:e}");
        }
        (got64.is_some(), got32.is_some())
    }

    /// A small generator of its own, so that the sample is the same on
    /// every run (xorshift64*).
    struct Rng(u64);

    impl Rng {
        fn next(&mut self) -> u64 {
            self.0 ^= self.0 >> 12;
            self.0 ^= self.0 << 25;
            self.0 ^= self.0 >> 27;
            self.0.wrapping_mul(0x2545_f491_4f6c_dd1d)
        }
    }

    #[test]
    fn the_scanner_digits_give_mantissa_and_exponent() {
        let cases: &[(&str, Decimal)] = &[
            ("0", Decimal::default()),
            ("-0.0", Decimal { negative: true, exponent: -1, ..Decimal::default() }),
            ("0.00125", Decimal { mantissa: 125, exponent: -5, ..Decimal::default() }),
            ("12e3", Decimal { mantissa: 12, exponent: 3, ..Decimal::default() }),
            ("1.5E-2", Decimal { mantissa: 15, exponent: -3, ..Decimal::default() }),
            // Twenty digits: the last is dropped, into the exponent.
            ("12345678901234567890", Decimal { mantissa: 1234567890123456789, exponent: 1, ..Decimal::default() }),
            (
                "1234567890123456789.1",
                Decimal { mantissa: 1234567890123456789, exponent: 0, truncated: true, ..Decimal::default() },
            ),
            ("0.00000000000000000000123", Decimal { mantissa: 123, exponent: -23, ..Decimal::default() }),
        ];
        for (text, want) in cases {
            assert_eq!(decimal(text), *want, "{text}");
        }
        // A huge exponent saturates instead of overflowing.
        assert_eq!(decimal("1e99999999999999999999999").exponent, EXPONENT_CAP);
        assert_eq!(decimal("1e-99999999999999999999999").exponent, -EXPONENT_CAP);
        assert_eq!(decimal("7").small_integer(), Some(7));
        assert_eq!(decimal("7e0").small_integer(), Some(7));
        assert_eq!(decimal("12345678901234567890").small_integer(), None);
    }

    #[test]
    fn eight_digits_are_read_only_when_all_are_digits() {
        let value = |s: &[u8; 8]| eight_digits(u64::from_le_bytes(*s));
        assert_eq!(value(b"12345678"), Some(12_345_678));
        assert_eq!(value(b"00000000"), Some(0));
        assert_eq!(value(b"99999999"), Some(99_999_999));
        assert_eq!(value(b"00000001"), Some(1));
        // The bytes around the digits, at every place.
        for odd in [b'/', b':', b'.', b'e', b'-', b' ', 0x00, 0xb0, 0x39 + 0x80] {
            for at in 0..8 {
                let mut s = *b"12345678";
                s[at] = odd;
                assert_eq!(value(&s), None, "{odd:#x} at {at}");
            }
        }
        // The digits before the first other byte, and their value.
        for (text, count, want) in [(b"7,000000", 1, 7), (b"0123456e", 7, 123_456), (b"31415926", 8, 31_415_926), (b"99]00000", 2, 99)] {
            let x = u64::from_le_bytes(*text);
            assert_eq!(leading_digits(x), count, "{text:?}");
            assert_eq!(digits_value(x, count), want, "{text:?}");
        }
        assert_eq!(leading_digits(u64::from_le_bytes(*b"-1234567")), 0);
    }

    /// The readers gather digits eight at a time where they can: they must
    /// come to what one digit at a time gives.
    #[test]
    fn the_readers_gather_the_same_digits_as_one_at_a_time() {
        use crate::read::{IoRead, Read, SliceRead};
        let digits = "31415926535897932384626433832795";
        let mut texts = Vec::new();
        for int_len in 1..=26 {
            for frac_len in [0usize, 1, 7, 8, 9, 15, 16, 17, 19, 20, 26] {
                for zeros in [0usize, 3, 8, 11] {
                    let mut t = format!("-{}", &digits[..int_len]);
                    if frac_len > 0 {
                        t += &format!(".{}{}", "0".repeat(zeros), &digits[..frac_len]);
                    }
                    texts.push(t.clone());
                    texts.push(format!("0.{}{}", "0".repeat(zeros), &digits[..int_len]));
                    texts.push(t.clone() + "e-7");
                    texts.push(t + "E+123456789012345678901234");
                }
            }
        }
        // The slice reader takes numbers of up to 19 digits in one pass and
        // longer ones through the builder: both must end where the number
        // ends, at the end of the input too, and know an integer.
        for text in &texts {
            let want = decimal(text);
            let integer = !text.contains(['.', 'e', 'E']);
            for input in [format!("{text},"), text.clone(), format!("{text}]     ")] {
                let mut scratch = Vec::new();
                let mut slice = SliceRead::new(input.as_bytes());
                let got = slice.scan_number(&mut scratch).unwrap();
                assert_eq!((got.text, got.integer, got.decimal), (text.as_str(), integer, want), "slice: {input:?}");
                let mut io = IoRead::new(input.as_bytes());
                let got = io.scan_number(&mut scratch).unwrap();
                assert_eq!((got.text, got.integer, got.decimal), (text.as_str(), integer, want), "reader: {input:?}");
            }
        }
    }

    #[test]
    fn the_power_table_is_exact() {
        for q in SMALLEST..=LARGEST {
            let (t, e) = exact::truncated_pow5(q);
            assert_eq!(POW5[(q - SMALLEST) as usize], ((t >> 64) as u64, t as u64), "5^{q}");
            assert_eq!(log2_pow5(q), e, "floor(log2(5^{q}))");
        }
    }

    #[test]
    fn benchmark_numbers_read_as_std_reads_them() {
        let dir = concat!(env!("CARGO_MANIFEST_DIR"), "/../../../shared/data/json-bench");
        let mut decided = 0;
        let mut total = 0;
        for doc in ["canada.json", "citm_catalog.json", "twitter.json"] {
            let text = std::fs::read_to_string(format!("{dir}/{doc}"))
                .unwrap_or_else(|e| panic!("cannot read {dir}/{doc}: {e}"));
            // Every number token: a run of number bytes after a delimiter.
            let bytes = text.as_bytes();
            let mut i = 0;
            while i < bytes.len() {
                let starts = matches!(bytes[i], b'-' | b'0'..=b'9')
                    && i > 0
                    && matches!(bytes[i - 1], b':' | b',' | b'[' | b' ' | b'\n');
                if !starts {
                    i += 1;
                    continue;
                }
                let end = (i..bytes.len())
                    .find(|&j| !matches!(bytes[j], b'-' | b'+' | b'.' | b'e' | b'E' | b'0'..=b'9'))
                    .unwrap_or(bytes.len());
                // Digits inside strings may not be a number; they are
                // numbers enough when std reads them.
                let token = &text[i..end];
                if token.parse::<f64>().is_ok() {
                    decided += check(token).0 as usize;
                    total += 1;
                }
                i = end;
            }
        }
        assert!(total > 100_000, "found only {total} numbers");
        // The fallback is for rare numbers only.
        assert!(decided * 100 >= total * 99, "decided {decided} of {total}");
    }

    #[test]
    fn halfway_and_edge_cases_read_as_std_reads_them() {
        let cases = [
            // Exactly halfway between two doubles: to even, and just above.
            "9007199254740993",
            "9007199254740995",
            "9007199254740993.0000000001",
            "2.2250738585072011e-308",
            "2.2250738585072014e-308",
            "1.7976931348623157e308",
            "1.7976931348623158e308",
            "4.9406564584124654e-324",
            "1e-400",
            "1e23",
            "8.589973e9",
            "1.0000000596046448",
            "16777217",
            "3.4028235e38",
            "3.4028236e38",
            "1.17549435e-38",
            "1.4e-45",
            "0.1",
            "123456789012345678e-5",
            "-65.613616999999977",
            "7.2057594037927933e16",
            "1e22",
            "1e308",
            "0.30000000000000004",
        ];
        for text in cases {
            check(text);
        }
        // Halfway points of both widths, exactly and a little off, at many
        // exponents: the float's bits with one more bit set below them.
        // Exponents from 2^-60 to 2^62: above 2^53 (2^24) the midpoints are
        // integers of at most 19 digits, which the fast path must decide;
        // below they have more digits and exercise the fallback.
        let mut rng = Rng(0x9e37_79b9_7f4a_7c15);
        for _ in 0..20_000 {
            let exponent = 1023 - 60 + rng.next() % 123;
            let x = f64::from_bits(exponent << 52 | rng.next() >> 12);
            check(&exact::midpoint(x, f64::from_bits(x.to_bits() + 1)));
            let exponent = 127 - 60 + (rng.next() % 123) as u32;
            let y = f32::from_bits(exponent << 23 | (rng.next() >> 41) as u32);
            check(&exact::midpoint(y as f64, f32::from_bits(y.to_bits() + 1) as f64));
        }
        // The answer people notice: rounded once, not through f64.
        assert_eq!(decimal("1.0000000596046448").to_f32(), Some(1.0000001));
    }

    #[test]
    fn a_million_random_bit_patterns_of_each_width_read_back() {
        let mut rng = Rng(0x0123_4567_89ab_cdef);
        let mut declined = 0;
        for _ in 0..1_000_000 {
            let x = f64::from_bits(rng.next() & !(1 << 63));
            if x.is_finite() {
                // The shortest text and a longer one that is not.
                declined += !check(&format!("{x:e}")).0 as u32;
                check(&format!("{x:.16e}"));
            }
            let y = f32::from_bits(rng.next() as u32 & !(1 << 31));
            if y.is_finite() {
                declined += !check(&format!("{y:e}")).1 as u32;
                check(&format!("{y:.8e}"));
            }
        }
        // Subnormals (a small share of random patterns) take the fallback.
        assert!(declined < 20_000, "declined {declined}");
    }

    /// Exact arithmetic for the checks: big unsigned integers as little
    /// endian 32-bit words.
    mod exact {
        fn mul_small(a: &mut Vec<u32>, m: u32) {
            let mut carry = 0u64;
            for x in a.iter_mut() {
                let v = *x as u64 * m as u64 + carry;
                *x = v as u32;
                carry = v >> 32;
            }
            if carry > 0 {
                a.push(carry as u32);
            }
        }

        fn bit_length(a: &[u32]) -> usize {
            (0..a.len()).rev().find(|&i| a[i] != 0).map_or(0, |i| i * 32 + 32 - a[i].leading_zeros() as usize)
        }

        fn bit(a: &[u32], k: usize) -> bool {
            a.get(k / 32).is_some_and(|w| (w >> (k % 32)) & 1 == 1)
        }

        fn pow(base: u32, n: u32) -> Vec<u32> {
            let mut a = vec![1u32];
            for _ in 0..n {
                mul_small(&mut a, base);
            }
            a
        }

        fn at_least(a: &[u32], b: &[u32]) -> bool {
            for i in (0..a.len().max(b.len())).rev() {
                let (x, y) = (a.get(i).copied().unwrap_or(0), b.get(i).copied().unwrap_or(0));
                if x != y {
                    return x > y;
                }
            }
            true
        }

        fn subtract(a: &mut [u32], b: &[u32]) {
            let mut borrow = 0i64;
            for (i, x) in a.iter_mut().enumerate() {
                let v = *x as i64 - b.get(i).copied().unwrap_or(0) as i64 - borrow;
                borrow = (v < 0) as i64;
                *x = (v + (borrow << 32)) as u32;
            }
        }

        fn shift_left_one(a: &mut Vec<u32>, low_bit: bool) {
            let mut carry = low_bit as u32;
            for x in a.iter_mut() {
                let out = *x >> 31;
                *x = (*x << 1) | carry;
                carry = out;
            }
            if carry != 0 {
                a.push(carry);
            }
        }

        /// `floor(2^k / d)`, which the callers keep within 128 bits.
        fn divide_power_of_two(k: usize, d: &[u32]) -> u128 {
            let mut rem = vec![0u32];
            let mut q = 0u128;
            for i in (0..=k).rev() {
                shift_left_one(&mut rem, i == k);
                q <<= 1;
                if at_least(&rem, d) {
                    subtract(&mut rem, d);
                    q |= 1;
                }
            }
            q
        }

        /// 5^q truncated to its top 128 bits, and `floor(log2(5^q))`.
        pub(super) fn truncated_pow5(q: i64) -> (u128, i64) {
            if q >= 0 {
                let p = pow(5, q as u32);
                let e = bit_length(&p) as i64 - 1;
                let mut t = 0u128;
                for j in 0..128i64 {
                    let k = e - j;
                    if k >= 0 && bit(&p, k as usize) {
                        t |= 1 << (127 - j);
                    }
                }
                (t, e)
            } else {
                // 5^q = 2^(127 + n) / 5^-q * 2^-(127 + n), n the bit length
                // of 5^-q, so that the quotient has exactly 128 bits.
                let d = pow(5, (-q) as u32);
                let n = bit_length(&d);
                (divide_power_of_two(127 + n, &d), -(n as i64))
            }
        }

        /// The decimal text of the exact midpoint of two adjacent finite
        /// positive doubles (every binary fraction has a finite decimal).
        pub(super) fn midpoint(a: f64, b: f64) -> String {
            let (ma, ea) = parts(a);
            let (mb, eb) = parts(b);
            // a = ma * 2^ea, b = mb * 2^eb; bring both to 2^(e - 1).
            let e = ea.min(eb);
            let sum = ((ma as u128) << (ea - e)) + ((mb as u128) << (eb - e));
            // midpoint = sum * 2^(e - 1)
            let shift = e - 1;
            if shift >= 0 {
                let mut n = vec![sum as u32, (sum >> 32) as u32, (sum >> 64) as u32, (sum >> 96) as u32];
                for _ in 0..shift {
                    mul_small(&mut n, 2);
                }
                format!("{}e0", decimal_string(&n))
            } else {
                // sum / 2^k = sum * 5^k / 10^k
                let k = (-shift) as u32;
                let mut n = vec![sum as u32, (sum >> 32) as u32, (sum >> 64) as u32, (sum >> 96) as u32];
                for _ in 0..k {
                    mul_small(&mut n, 5);
                }
                format!("{}e-{k}", decimal_string(&n))
            }
        }

        fn parts(x: f64) -> (u64, i64) {
            let bits = x.to_bits();
            let exp = ((bits >> 52) & 0x7ff) as i64;
            let frac = bits & ((1 << 52) - 1);
            if exp == 0 {
                (frac, -1074)
            } else {
                (frac | (1 << 52), exp - 1075)
            }
        }

        fn decimal_string(n: &[u32]) -> String {
            let mut n = n.to_vec();
            let mut digits = Vec::new();
            while n.iter().any(|&w| w != 0) {
                let mut rem = 0u64;
                for w in n.iter_mut().rev() {
                    let cur = (rem << 32) | *w as u64;
                    *w = (cur / 10) as u32;
                    rem = cur % 10;
                }
                digits.push(b'0' + rem as u8);
            }
            if digits.is_empty() {
                digits.push(b'0');
            }
            digits.reverse();
            String::from_utf8(digits).unwrap()
        }
    }
}
