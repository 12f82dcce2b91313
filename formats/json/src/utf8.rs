//! Checking that a whole input is UTF-8, 32 bytes at a time where the
//! processor has AVX2, so that a byte slice is checked once, up front,
//! instead of string by string.
//!
//! The vector check classifies each byte by three table lookups (the high
//! and low nibble of the byte before it, the high nibble of the byte
//! itself) whose intersection names the error a pair of bytes can make (too
//! short, too long, overlong, surrogate, past U+10FFFF, a continuation
//! where none may be), and checks that the bytes two and three after a
//! lead of a 3- or 4-byte sequence are continuations. It only answers yes
//! or no: where the answer is no, or without AVX2, the standard library's
//! check finds how much of the input is valid.

use std::str;

use crate::simd::Scanner;

/// How many bytes from the start of `s` are valid UTF-8: all of them, or
/// up to the first byte of the first invalid sequence.
pub(crate) fn valid_up_to(s: &[u8], scanner: Scanner) -> usize {
    #[cfg(target_arch = "x86_64")]
    if scanner == Scanner::Avx2 {
        // SAFETY: `Avx2` is only chosen where the processor reports AVX2.
        if unsafe { avx2::is_valid(s) } {
            return s.len();
        }
    }
    let _ = scanner;
    match str::from_utf8(s) {
        Ok(_) => s.len(),
        Err(e) => e.valid_up_to(),
    }
}

#[cfg(target_arch = "x86_64")]
mod avx2 {
    use std::arch::x86_64::*;

    // What a pair of bytes (the one before, this one) can get wrong.
    /// A lead byte followed by an ASCII byte or another lead.
    const TOO_SHORT: u8 = 1 << 0;
    /// An ASCII byte followed by a continuation.
    const TOO_LONG: u8 = 1 << 1;
    /// `E0` followed by `80..=9F`.
    const OVERLONG_3: u8 = 1 << 2;
    /// `F4` followed by `90..=BF`, or `F5..=FF` by `90..=BF`.
    const TOO_LARGE: u8 = 1 << 3;
    /// `ED` followed by `A0..=BF`.
    const SURROGATE: u8 = 1 << 4;
    /// `C0` or `C1` followed by a continuation.
    const OVERLONG_2: u8 = 1 << 5;
    /// `F5..=FF` followed by `80..=8F`.
    const TOO_LARGE_1000: u8 = 1 << 6;
    /// `F0` followed by `80..=8F` (shares its bit: the low nibble of the
    /// lead tells them apart).
    const OVERLONG_4: u8 = 1 << 6;
    /// Two continuations in a row: an error unless a 3- or 4-byte lead
    /// came two or three bytes before.
    const TWO_CONTS: u8 = 1 << 7;
    /// The cases that hold whatever the low nibble of the first byte.
    const CARRY: u8 = TOO_SHORT | TOO_LONG | TWO_CONTS;

    /// By the high nibble of the byte before.
    const BYTE_1_HIGH: [u8; 16] = [
        TOO_LONG,
        TOO_LONG,
        TOO_LONG,
        TOO_LONG,
        TOO_LONG,
        TOO_LONG,
        TOO_LONG,
        TOO_LONG,
        TWO_CONTS,
        TWO_CONTS,
        TWO_CONTS,
        TWO_CONTS,
        TOO_SHORT | OVERLONG_2,
        TOO_SHORT,
        TOO_SHORT | OVERLONG_3 | SURROGATE,
        TOO_SHORT | TOO_LARGE | TOO_LARGE_1000 | OVERLONG_4,
    ];

    /// By the low nibble of the byte before.
    const BYTE_1_LOW: [u8; 16] = [
        CARRY | OVERLONG_3 | OVERLONG_2 | OVERLONG_4,
        CARRY | OVERLONG_2,
        CARRY,
        CARRY,
        CARRY | TOO_LARGE,
        CARRY | TOO_LARGE | TOO_LARGE_1000,
        CARRY | TOO_LARGE | TOO_LARGE_1000,
        CARRY | TOO_LARGE | TOO_LARGE_1000,
        CARRY | TOO_LARGE | TOO_LARGE_1000,
        CARRY | TOO_LARGE | TOO_LARGE_1000,
        CARRY | TOO_LARGE | TOO_LARGE_1000,
        CARRY | TOO_LARGE | TOO_LARGE_1000,
        CARRY | TOO_LARGE | TOO_LARGE_1000,
        CARRY | TOO_LARGE | TOO_LARGE_1000 | SURROGATE,
        CARRY | TOO_LARGE | TOO_LARGE_1000,
        CARRY | TOO_LARGE | TOO_LARGE_1000,
    ];

    /// By the high nibble of the byte itself.
    const BYTE_2_HIGH: [u8; 16] = [
        TOO_SHORT,
        TOO_SHORT,
        TOO_SHORT,
        TOO_SHORT,
        TOO_SHORT,
        TOO_SHORT,
        TOO_SHORT,
        TOO_SHORT,
        TOO_LONG | OVERLONG_2 | TWO_CONTS | OVERLONG_3 | TOO_LARGE_1000 | OVERLONG_4,
        TOO_LONG | OVERLONG_2 | TWO_CONTS | OVERLONG_3 | TOO_LARGE,
        TOO_LONG | OVERLONG_2 | TWO_CONTS | SURROGATE | TOO_LARGE,
        TOO_LONG | OVERLONG_2 | TWO_CONTS | SURROGATE | TOO_LARGE,
        TOO_SHORT,
        TOO_SHORT,
        TOO_SHORT,
        TOO_SHORT,
    ];

    /// A 16-entry table in both lanes, for `_mm256_shuffle_epi8`.
    #[inline]
    #[target_feature(enable = "avx2")]
    fn table(t: &[u8; 16]) -> __m256i {
        let mut both = [0u8; 32];
        both[..16].copy_from_slice(t);
        both[16..].copy_from_slice(t);
        // SAFETY: `both` holds 32 bytes; the load is unaligned.
        unsafe { _mm256_loadu_si256(both.as_ptr().cast()) }
    }

    struct Tables {
        byte_1_high: __m256i,
        byte_1_low: __m256i,
        byte_2_high: __m256i,
    }

    /// Each byte of `input` with the `N` bytes before it shifted in from
    /// `prev`: the byte `N` places earlier in the text, across the lanes.
    #[inline]
    #[target_feature(enable = "avx2")]
    fn earlier<const N: i32>(input: __m256i, prev: __m256i) -> __m256i {
        // The upper half of `prev` and the lower half of `input`, so that
        // the per-lane shift can reach across the middle.
        let joined = _mm256_permute2x128_si256::<0x21>(prev, input);
        match N {
            1 => _mm256_alignr_epi8::<15>(input, joined),
            2 => _mm256_alignr_epi8::<14>(input, joined),
            _ => _mm256_alignr_epi8::<13>(input, joined),
        }
    }

    #[inline]
    #[target_feature(enable = "avx2")]
    fn high_nibbles(v: __m256i) -> __m256i {
        _mm256_and_si256(_mm256_srli_epi16::<4>(v), _mm256_set1_epi8(0x0f))
    }

    /// Nonzero bytes where the 32 bytes of `input`, after those of `prev`,
    /// are not UTF-8.
    #[inline]
    #[target_feature(enable = "avx2")]
    fn errors(t: &Tables, input: __m256i, prev: __m256i) -> __m256i {
        let prev1 = earlier::<1>(input, prev);
        let special = _mm256_and_si256(
            _mm256_and_si256(
                _mm256_shuffle_epi8(t.byte_1_high, high_nibbles(prev1)),
                _mm256_shuffle_epi8(t.byte_1_low, _mm256_and_si256(prev1, _mm256_set1_epi8(0x0f))),
            ),
            _mm256_shuffle_epi8(t.byte_2_high, high_nibbles(input)),
        );
        // 0x80 where the byte two before is a 3- or 4-byte lead (`E0..`),
        // or the byte three before a 4-byte lead (`F0..`): there a second
        // continuation in a row is required.
        let third = _mm256_subs_epu8(earlier::<2>(input, prev), _mm256_set1_epi8((0xe0u8 - 0x80) as i8));
        let fourth = _mm256_subs_epu8(earlier::<3>(input, prev), _mm256_set1_epi8((0xf0u8 - 0x80) as i8));
        let must_continue = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(0x80u8 as i8));
        _mm256_xor_si256(must_continue, special)
    }

    /// Nonzero where the last bytes of `input` begin a sequence that needs
    /// more bytes than the block has left.
    #[inline]
    #[target_feature(enable = "avx2")]
    fn incomplete(input: __m256i) -> __m256i {
        let mut max = [0xffu8; 32];
        max[29] = 0xf0 - 1;
        max[30] = 0xe0 - 1;
        max[31] = 0xc0 - 1;
        // SAFETY: `max` holds 32 bytes; the load is unaligned.
        let max = unsafe { _mm256_loadu_si256(max.as_ptr().cast()) };
        _mm256_subs_epu8(input, max)
    }

    /// Whether `s` is UTF-8.
    ///
    /// # Safety
    /// The processor has AVX2.
    #[target_feature(enable = "avx2")]
    pub(super) unsafe fn is_valid(s: &[u8]) -> bool {
        let t = Tables {
            byte_1_high: table(&BYTE_1_HIGH),
            byte_1_low: table(&BYTE_1_LOW),
            byte_2_high: table(&BYTE_2_HIGH),
        };
        let mut error = _mm256_setzero_si256();
        let mut prev = _mm256_setzero_si256();
        let mut prev_incomplete = _mm256_setzero_si256();
        let mut block = |input: __m256i| {
            if _mm256_movemask_epi8(input) == 0 {
                // ASCII: valid, unless the block before ended inside a
                // sequence.
                error = _mm256_or_si256(error, prev_incomplete);
            } else {
                error = _mm256_or_si256(error, errors(&t, input, prev));
                prev_incomplete = incomplete(input);
            }
            prev = input;
        };
        let mut i = 0;
        while i + 32 <= s.len() {
            // SAFETY: the 32 bytes at `i` are inside `s`; the load is
            // unaligned.
            block(unsafe { _mm256_loadu_si256(s.as_ptr().add(i).cast()) });
            i += 32;
        }
        if i < s.len() {
            // The rest, padded with zeros, which are ASCII: a sequence cut
            // short by the end meets a zero and is too short.
            let mut last = [0u8; 32];
            last[..s.len() - i].copy_from_slice(&s[i..]);
            // SAFETY: `last` holds 32 bytes; the load is unaligned.
            block(unsafe { _mm256_loadu_si256(last.as_ptr().cast()) });
        }
        let error = _mm256_or_si256(error, prev_incomplete);
        _mm256_testz_si256(error, error) == 1
    }
}

#[cfg(test)]
mod tests {
    use super::*;

    /// Every scanner's answer against the standard library's, for `s` put
    /// at every offset around a 32-byte block edge in plain ASCII.
    fn agrees(s: &[u8]) {
        for at in [0usize, 29, 30, 31, 32, 61, 62, 63] {
            let mut text = vec![b'a'; at];
            text.extend_from_slice(s);
            text.extend(std::iter::repeat_n(b'z', 70 - at.min(70)));
            for cut in [text.len(), at + s.len()] {
                let text = &text[..cut];
                let want = match str::from_utf8(text) {
                    Ok(_) => text.len(),
                    Err(e) => e.valid_up_to(),
                };
                for scanner in Scanner::available() {
                    assert_eq!(valid_up_to(text, scanner), want, "{scanner:?}: {s:x?} at {at}, cut at {cut}");
                }
            }
        }
    }

    #[test]
    fn every_pair_and_every_sequence_of_three_is_judged_as_std_judges_it() {
        for a in 0..=255u8 {
            for b in 0..=255u8 {
                agrees(&[a, b]);
            }
        }
        // Three bytes: every lead of a 3- or 4-byte sequence with every
        // second byte and a few thirds that make or break it.
        for a in 0xe0..=0xffu8 {
            for b in 0..=255u8 {
                for c in [0x41u8, 0x7f, 0x80, 0x8f, 0x90, 0xbf, 0xc0, 0xe0] {
                    agrees(&[a, b, c]);
                }
            }
        }
    }

    #[test]
    fn sequences_of_four_and_damaged_text_are_judged_as_std_judges_them() {
        for a in 0xf0..=0xf7u8 {
            for b in [0x7fu8, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0] {
                for c in [0x41u8, 0x80, 0xbf, 0xc0] {
                    for d in [0x41u8, 0x80, 0xbf, 0xc0, 0xf0] {
                        agrees(&[a, b, c, d]);
                    }
                }
            }
        }
        // Mixed text of every width with one byte changed, and cut, at each
        // place.
        let text = "a\u{e9}\u{20ac}\u{1f600}\u{7ff}\u{800}\u{ffff}\u{10000}\u{10ffff}\u{d7ff}\u{e000} \u{65e5}\u{672c}".as_bytes();
        agrees(text);
        for at in 0..text.len() {
            for replace in [0x80u8, 0xbf, 0xc0, 0xed, 0xf4, 0xf5, 0xff, b'x'] {
                let mut damaged = text.to_vec();
                damaged[at] = replace;
                agrees(&damaged);
            }
            agrees(&text[..at]);
        }
    }
}
