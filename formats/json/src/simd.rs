//! The two inner loops of reading: finding where a run of plain string
//! bytes ends, and where whitespace ends. Each has a portable version and
//! vector versions (SSE2 on every x86_64, AVX2 when the processor has it,
//! NEON on aarch64); a [`Scanner`] picks one when a reader is made, so the
//! choice is made once per document, not per string.
//!
//! Every version answers exactly the same: the index of the first byte at or
//! after `from` that stops the run, or the slice's length.

/// Whether `b` ends a raw run inside a string: the quote, the backslash and
/// the control characters, which must be escaped.
#[inline]
pub(crate) fn stops_string(b: u8) -> bool {
    b < 0x20 || b == b'"' || b == b'\\'
}

#[inline]
pub(crate) fn is_whitespace(b: u8) -> bool {
    matches!(b, b' ' | b'\n' | b'\t' | b'\r')
}

/// Which implementation of the loops a reader uses.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub(crate) enum Scanner {
    // Chosen by `detect` only where no vector version exists; tests run it
    // everywhere.
    #[cfg_attr(any(target_arch = "x86_64", target_arch = "aarch64"), allow(dead_code))]
    Portable,
    #[cfg(target_arch = "x86_64")]
    Sse2,
    #[cfg(target_arch = "x86_64")]
    Avx2,
    #[cfg(target_arch = "aarch64")]
    Neon,
}

impl Scanner {
    /// The fastest implementation this processor runs.
    pub(crate) fn detect() -> Scanner {
        #[cfg(target_arch = "x86_64")]
        {
            if std::is_x86_feature_detected!("avx2") {
                return Scanner::Avx2;
            }
            Scanner::Sse2
        }
        #[cfg(target_arch = "aarch64")]
        {
            Scanner::Neon
        }
        #[cfg(not(any(target_arch = "x86_64", target_arch = "aarch64")))]
        {
            Scanner::Portable
        }
    }

    /// Every implementation this processor can run, for tests that hold them
    /// against each other.
    #[cfg(test)]
    pub(crate) fn available() -> Vec<Scanner> {
        let mut all = vec![Scanner::Portable];
        #[cfg(target_arch = "x86_64")]
        {
            all.push(Scanner::Sse2);
            if std::is_x86_feature_detected!("avx2") {
                all.push(Scanner::Avx2);
            }
        }
        #[cfg(target_arch = "aarch64")]
        all.push(Scanner::Neon);
        all
    }

    /// Index of the first byte at or after `from` that ends a raw string
    /// run (see [`stops_string`]), or `s.len()`.
    #[inline(always)]
    pub(crate) fn string_run_end(self, s: &[u8], from: usize) -> usize {
        // Most keys and short values end within 16 bytes: one vector decides
        // them here, inlined; longer runs call the loop of the scanner.
        #[cfg(target_arch = "x86_64")]
        if self != Scanner::Portable {
            match x86::first_string_stop_16(s, from) {
                Some(at) => return at,
                None if from + 16 >= s.len() => return s.len(),
                None => {}
            }
            let i = from + 16;
            // SAFETY: `Avx2` is only chosen (by `detect` or `available`)
            // where the processor reports AVX2; SSE2 is always there.
            return unsafe {
                if self == Scanner::Avx2 {
                    x86::string_run_end_avx2(s, i)
                } else {
                    x86::string_run_end_sse2(s, i)
                }
            };
        }
        let mut i = from;
        let short = s.len().min(from + 4);
        while i < short {
            if stops_string(s[i]) {
                return i;
            }
            i += 1;
        }
        if i == s.len() {
            return i;
        }
        match self {
            Scanner::Portable => portable::string_run_end(s, i),
            // SAFETY: SSE2 is part of the x86_64 baseline.
            #[cfg(target_arch = "x86_64")]
            Scanner::Sse2 => unsafe { x86::string_run_end_sse2(s, i) },
            // SAFETY: `Avx2` is only chosen (by `detect` or `available`)
            // where the processor reports AVX2.
            #[cfg(target_arch = "x86_64")]
            Scanner::Avx2 => unsafe { x86::string_run_end_avx2(s, i) },
            // SAFETY: NEON is part of the aarch64 baseline.
            #[cfg(target_arch = "aarch64")]
            Scanner::Neon => unsafe { arm::string_run_end(s, i) },
        }
    }

    /// Index of the first byte at or after `from` that is not JSON
    /// whitespace, or `s.len()`.
    #[inline(always)]
    pub(crate) fn whitespace_end(self, s: &[u8], from: usize) -> usize {
        // Compact text has no whitespace and pretty text a newline and a
        // few spaces: decide the first case by a byte and the second by one
        // vector, inlined.
        match s.get(from) {
            Some(&b) if is_whitespace(b) => {}
            _ => return from,
        }
        #[cfg(target_arch = "x86_64")]
        if self != Scanner::Portable {
            match x86::first_non_whitespace_16(s, from) {
                Some(at) => return at,
                None if from + 16 >= s.len() => return s.len(),
                None => {}
            }
            let i = from + 16;
            // SAFETY: as for `string_run_end`.
            return unsafe {
                if self == Scanner::Avx2 {
                    x86::whitespace_end_avx2(s, i)
                } else {
                    x86::whitespace_end_sse2(s, i)
                }
            };
        }
        let mut i = from;
        let short = s.len().min(from + 8);
        while i < short {
            if !is_whitespace(s[i]) {
                return i;
            }
            i += 1;
        }
        if i == s.len() {
            return i;
        }
        match self {
            Scanner::Portable => portable::whitespace_end(s, i),
            // SAFETY: SSE2 is part of the x86_64 baseline.
            #[cfg(target_arch = "x86_64")]
            Scanner::Sse2 => unsafe { x86::whitespace_end_sse2(s, i) },
            // SAFETY: `Avx2` is only chosen where the processor reports it.
            #[cfg(target_arch = "x86_64")]
            Scanner::Avx2 => unsafe { x86::whitespace_end_avx2(s, i) },
            // SAFETY: NEON is part of the aarch64 baseline.
            #[cfg(target_arch = "aarch64")]
            Scanner::Neon => unsafe { arm::whitespace_end(s, i) },
        }
    }
}

/// Eight bytes at a time in a `u64`, then byte by byte.
mod portable {
    use super::{is_whitespace, stops_string};

    const ONES: u64 = 0x0101_0101_0101_0101;
    const HIGH: u64 = 0x8080_8080_8080_8080;

    /// The high bit of each byte of `x` that equals `b`, and possibly of
    /// bytes above a match (borrows): exact as a yes/no answer.
    #[inline]
    fn has_byte(x: u64, b: u8) -> u64 {
        let y = x ^ (ONES * b as u64);
        y.wrapping_sub(ONES) & !y & HIGH
    }

    pub(super) fn string_run_end(s: &[u8], mut i: usize) -> usize {
        while let Some(chunk) = s.get(i..i + 8) {
            let x = u64::from_le_bytes(chunk.try_into().expect("eight bytes"));
            let control = x.wrapping_sub(ONES * 0x20) & !x & HIGH;
            if (control | has_byte(x, b'"') | has_byte(x, b'\\')) != 0 {
                break;
            }
            i += 8;
        }
        while i < s.len() && !stops_string(s[i]) {
            i += 1;
        }
        i
    }

    pub(super) fn whitespace_end(s: &[u8], mut i: usize) -> usize {
        while let Some(chunk) = s.get(i..i + 8) {
            if chunk.iter().any(|&b| !is_whitespace(b)) {
                break;
            }
            i += 8;
        }
        while i < s.len() && is_whitespace(s[i]) {
            i += 1;
        }
        i
    }
}

#[cfg(target_arch = "x86_64")]
mod x86 {
    use std::arch::x86_64::*;

    /// Bit `k` set where byte `k` of `v` ends a string run.
    #[inline]
    #[target_feature(enable = "sse2")]
    fn string_stops_16(v: __m128i) -> u32 {
        let quote = _mm_cmpeq_epi8(v, _mm_set1_epi8(b'"' as i8));
        let backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8(b'\\' as i8));
        // Unsigned `v <= 0x1f`: the larger of the two is 0x1f only then.
        let control = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(0x1f)), _mm_set1_epi8(0x1f));
        _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(quote, backslash), control)) as u32
    }

    /// Bit `k` set where byte `k` of `v` is not whitespace.
    #[inline]
    #[target_feature(enable = "sse2")]
    fn non_whitespace_16(v: __m128i) -> u32 {
        let space = _mm_cmpeq_epi8(v, _mm_set1_epi8(b' ' as i8));
        let newline = _mm_cmpeq_epi8(v, _mm_set1_epi8(b'\n' as i8));
        let tab = _mm_cmpeq_epi8(v, _mm_set1_epi8(b'\t' as i8));
        let cr = _mm_cmpeq_epi8(v, _mm_set1_epi8(b'\r' as i8));
        let ws = _mm_or_si128(_mm_or_si128(space, newline), _mm_or_si128(tab, cr));
        !(_mm_movemask_epi8(ws) as u32) & 0xffff
    }

    #[inline]
    #[target_feature(enable = "avx2")]
    fn string_stops_32(v: __m256i) -> u32 {
        let quote = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(b'"' as i8));
        let backslash = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(b'\\' as i8));
        let control = _mm256_cmpeq_epi8(_mm256_max_epu8(v, _mm256_set1_epi8(0x1f)), _mm256_set1_epi8(0x1f));
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(quote, backslash), control)) as u32
    }

    #[inline]
    #[target_feature(enable = "avx2")]
    fn non_whitespace_32(v: __m256i) -> u32 {
        let space = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(b' ' as i8));
        let newline = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(b'\n' as i8));
        let tab = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(b'\t' as i8));
        let cr = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(b'\r' as i8));
        let ws = _mm256_or_si256(_mm256_or_si256(space, newline), _mm256_or_si256(tab, cr));
        !(_mm256_movemask_epi8(ws) as u32)
    }

    /// Loads the 16 bytes at `i`.
    ///
    /// # Safety
    /// `i + 16 <= s.len()`.
    #[inline]
    #[target_feature(enable = "sse2")]
    unsafe fn load16(s: &[u8], i: usize) -> __m128i {
        debug_assert!(i + 16 <= s.len());
        // SAFETY: the caller keeps the 16 bytes inside `s`; the load is
        // unaligned.
        unsafe { _mm_loadu_si128(s.as_ptr().add(i).cast()) }
    }

    /// # Safety
    /// `i + 32 <= s.len()`, and the processor has AVX2.
    #[inline]
    #[target_feature(enable = "avx2")]
    unsafe fn load32(s: &[u8], i: usize) -> __m256i {
        debug_assert!(i + 32 <= s.len());
        // SAFETY: the caller keeps the 32 bytes inside `s`; the load is
        // unaligned.
        unsafe { _mm256_loadu_si256(s.as_ptr().add(i).cast()) }
    }

    /// The first stop among the 16 bytes at `i` (fewer at the end of `s`),
    /// with SSE2, which every x86_64 processor has, so that this inlines
    /// into the reader.
    #[inline(always)]
    pub(super) fn first_string_stop_16(s: &[u8], i: usize) -> Option<usize> {
        let v = if i + 16 <= s.len() {
            // SAFETY: the 16 bytes are inside `s`; SSE2 is baseline.
            unsafe { load16(s, i) }
        } else {
            // SAFETY: SSE2 is baseline.
            unsafe { tail16(s, i, b'a') }
        };
        // SAFETY: SSE2 is baseline.
        let m = unsafe { string_stops_16(v) };
        (m != 0).then(|| i + m.trailing_zeros() as usize)
    }

    /// The first byte that is not whitespace among the 16 at `i`, like
    /// `first_string_stop_16`.
    #[inline(always)]
    pub(super) fn first_non_whitespace_16(s: &[u8], i: usize) -> Option<usize> {
        let v = if i + 16 <= s.len() {
            // SAFETY: the 16 bytes are inside `s`; SSE2 is baseline.
            unsafe { load16(s, i) }
        } else {
            // SAFETY: SSE2 is baseline.
            unsafe { tail16(s, i, b' ') }
        };
        // SAFETY: SSE2 is baseline.
        let m = unsafe { non_whitespace_16(v) };
        (m != 0).then(|| i + m.trailing_zeros() as usize)
    }

    /// The last bytes, fewer than a vector: copied into a vector of bytes
    /// that stop nothing (for strings a letter, for whitespace a space), so
    /// that no load reads past the slice.
    #[inline]
    #[target_feature(enable = "sse2")]
    fn tail16(s: &[u8], i: usize, filler: u8) -> __m128i {
        let mut buf = [filler; 16];
        let rest = &s[i..];
        buf[..rest.len()].copy_from_slice(rest);
        // SAFETY: `buf` holds 16 bytes; the load is unaligned.
        unsafe { _mm_loadu_si128(buf.as_ptr().cast()) }
    }

    /// # Safety
    /// SSE2 is available (always, on x86_64).
    #[target_feature(enable = "sse2")]
    pub(super) unsafe fn string_run_end_sse2(s: &[u8], mut i: usize) -> usize {
        while i + 16 <= s.len() {
            // SAFETY: the loop condition keeps the load inside `s`.
            let m = string_stops_16(unsafe { load16(s, i) });
            if m != 0 {
                return i + m.trailing_zeros() as usize;
            }
            i += 16;
        }
        if i < s.len() {
            let m = string_stops_16(tail16(s, i, b'a'));
            if m != 0 {
                return i + m.trailing_zeros() as usize;
            }
        }
        s.len()
    }

    /// # Safety
    /// SSE2 is available (always, on x86_64).
    #[target_feature(enable = "sse2")]
    pub(super) unsafe fn whitespace_end_sse2(s: &[u8], mut i: usize) -> usize {
        while i + 16 <= s.len() {
            // SAFETY: the loop condition keeps the load inside `s`.
            let m = non_whitespace_16(unsafe { load16(s, i) });
            if m != 0 {
                return i + m.trailing_zeros() as usize;
            }
            i += 16;
        }
        if i < s.len() {
            let m = non_whitespace_16(tail16(s, i, b' '));
            if m != 0 {
                return i + m.trailing_zeros() as usize;
            }
        }
        s.len()
    }

    /// # Safety
    /// The processor has AVX2.
    #[target_feature(enable = "avx2")]
    pub(super) unsafe fn string_run_end_avx2(s: &[u8], mut i: usize) -> usize {
        while i + 32 <= s.len() {
            // SAFETY: the loop condition keeps the load inside `s`; AVX2 is
            // the caller's promise.
            let m = string_stops_32(unsafe { load32(s, i) });
            if m != 0 {
                return i + m.trailing_zeros() as usize;
            }
            i += 32;
        }
        // SAFETY: AVX2 implies SSE2.
        unsafe { string_run_end_sse2(s, i) }
    }

    /// # Safety
    /// The processor has AVX2.
    #[target_feature(enable = "avx2")]
    pub(super) unsafe fn whitespace_end_avx2(s: &[u8], mut i: usize) -> usize {
        while i + 32 <= s.len() {
            // SAFETY: the loop condition keeps the load inside `s`; AVX2 is
            // the caller's promise.
            let m = non_whitespace_32(unsafe { load32(s, i) });
            if m != 0 {
                return i + m.trailing_zeros() as usize;
            }
            i += 32;
        }
        // SAFETY: AVX2 implies SSE2.
        unsafe { whitespace_end_sse2(s, i) }
    }
}

#[cfg(target_arch = "aarch64")]
mod arm {
    use std::arch::aarch64::*;

    /// Four bits per byte, set where the byte of `m` (all ones or zero) is
    /// set: the narrowing shift packs a 128-bit comparison into 64 bits.
    #[inline]
    #[target_feature(enable = "neon")]
    fn nibble_mask(m: uint8x16_t) -> u64 {
        vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(m), 4)), 0)
    }

    #[inline]
    #[target_feature(enable = "neon")]
    fn string_stops(v: uint8x16_t) -> u64 {
        let quote = vceqq_u8(v, vdupq_n_u8(b'"'));
        let backslash = vceqq_u8(v, vdupq_n_u8(b'\\'));
        let control = vcltq_u8(v, vdupq_n_u8(0x20));
        nibble_mask(vorrq_u8(vorrq_u8(quote, backslash), control))
    }

    #[inline]
    #[target_feature(enable = "neon")]
    fn non_whitespace(v: uint8x16_t) -> u64 {
        let space = vceqq_u8(v, vdupq_n_u8(b' '));
        let newline = vceqq_u8(v, vdupq_n_u8(b'\n'));
        let tab = vceqq_u8(v, vdupq_n_u8(b'\t'));
        let cr = vceqq_u8(v, vdupq_n_u8(b'\r'));
        let ws = vorrq_u8(vorrq_u8(space, newline), vorrq_u8(tab, cr));
        nibble_mask(vmvnq_u8(ws))
    }

    /// # Safety
    /// `i + 16 <= s.len()`.
    #[inline]
    #[target_feature(enable = "neon")]
    unsafe fn load16(s: &[u8], i: usize) -> uint8x16_t {
        debug_assert!(i + 16 <= s.len());
        // SAFETY: the caller keeps the 16 bytes inside `s`.
        unsafe { vld1q_u8(s.as_ptr().add(i)) }
    }

    #[inline]
    #[target_feature(enable = "neon")]
    fn tail16(s: &[u8], i: usize, filler: u8) -> uint8x16_t {
        let mut buf = [filler; 16];
        let rest = &s[i..];
        buf[..rest.len()].copy_from_slice(rest);
        // SAFETY: `buf` holds 16 bytes.
        unsafe { vld1q_u8(buf.as_ptr()) }
    }

    /// # Safety
    /// NEON is available (always, on aarch64).
    #[target_feature(enable = "neon")]
    pub(super) unsafe fn string_run_end(s: &[u8], mut i: usize) -> usize {
        while i + 16 <= s.len() {
            // SAFETY: the loop condition keeps the load inside `s`.
            let m = string_stops(unsafe { load16(s, i) });
            if m != 0 {
                return i + (m.trailing_zeros() / 4) as usize;
            }
            i += 16;
        }
        if i < s.len() {
            let m = string_stops(tail16(s, i, b'a'));
            if m != 0 {
                return i + (m.trailing_zeros() / 4) as usize;
            }
        }
        s.len()
    }

    /// # Safety
    /// NEON is available (always, on aarch64).
    #[target_feature(enable = "neon")]
    pub(super) unsafe fn whitespace_end(s: &[u8], mut i: usize) -> usize {
        while i + 16 <= s.len() {
            // SAFETY: the loop condition keeps the load inside `s`.
            let m = non_whitespace(unsafe { load16(s, i) });
            if m != 0 {
                return i + (m.trailing_zeros() / 4) as usize;
            }
            i += 16;
        }
        if i < s.len() {
            let m = non_whitespace(tail16(s, i, b' '));
            if m != 0 {
                return i + (m.trailing_zeros() / 4) as usize;
            }
        }
        s.len()
    }
}

#[cfg(test)]
mod tests {
    use super::*;

    /// The answer by definition, one byte at a time.
    fn first_from(s: &[u8], from: usize, stop: impl Fn(u8) -> bool) -> usize {
        (from..s.len()).find(|&i| stop(s[i])).unwrap_or(s.len())
    }

    /// Every implementation on every start offset of `s`, against the
    /// byte-by-byte answer.
    fn all_agree(s: &[u8], what: &str) {
        for scanner in Scanner::available() {
            for from in 0..=s.len() {
                assert_eq!(
                    scanner.string_run_end(s, from),
                    first_from(s, from, stops_string),
                    "{scanner:?} string run of {what} from {from}: {s:?}"
                );
                assert_eq!(
                    scanner.whitespace_end(s, from),
                    first_from(s, from, |b| !is_whitespace(b)),
                    "{scanner:?} whitespace of {what} from {from}: {s:?}"
                );
            }
        }
    }

    #[test]
    fn every_scanner_finds_each_stop_byte_at_every_offset_of_a_block() {
        // A stop (or a byte that ends whitespace) placed at each offset of
        // 64 + 16 bytes of plain text or of whitespace, for lengths that end
        // inside, at and after a vector.
        let stops: &[u8] = &[b'"', b'\\', 0x00, 0x1f, b'\n', b'\t', b'\r', b' ', b'a', 0x7f, 0x80, 0xff, 0x20, 0x21];
        for len in [63usize, 64, 65, 80] {
            for base in [b'x', b' '] {
                for &stop in stops {
                    for at in 0..len {
                        let mut s = vec![base; len];
                        s[at] = stop;
                        all_agree(&s, &format!("{stop:#x} at {at} in {len} of {base:#x}"));
                    }
                }
            }
        }
    }

    #[test]
    fn every_scanner_agrees_on_mixed_and_invalid_utf8_text() {
        let texts: &[&[u8]] = &[
            b"",
            b"\"",
            "caf\u{e9} \u{1f600} na\u{ef}ve, with \"quotes\" and \\ backslashes".as_bytes(),
            // Invalid UTF-8 is plain bytes to the scanners: only the checks
            // after them reject it.
            b"\xff\xfe\xc3\x28 \xe2\x82 \xf0\x28\x8c\x28 end\"",
            b" \n\t\r \n\t\r \n\t\r \n\t\r \n\t\r \n\t\r \n\t\r \n\t\r \n\t\r x",
            b"                                                                \x0b",
        ];
        for (k, s) in texts.iter().enumerate() {
            all_agree(s, &format!("text {k}"));
        }
    }
}
