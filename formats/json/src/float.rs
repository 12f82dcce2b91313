//! Shortest round-trip text of an `f64`, without going through `core::fmt`.
//!
//! For the magnitudes most documents hold (about 2.4e-4 up to 2^63) the
//! decimal interval of values that read back as `x` is computed exactly
//! with 128-bit integers, and the shortest, closest decimal in it is found
//! by removing digits while the interval still tells them apart (the digit
//! loop of the Ryu algorithm, run on exact bounds). Other values go to the
//! standard library's formatter. The text has the same form as the
//! standard library's `Debug` of floats: plain notation from 1e-4 up to
//! 1e16, exponent notation outside, always with a `.` or an `e`.

/// Writes the text of a finite `x` into `buf`, returning its length.
pub fn format_finite(x: f64, buf: &mut [u8; 40]) -> usize {
    match shortest(x) {
        Some((digits, e10)) => layout(x.is_sign_negative(), digits, e10, buf),
        None => fallback(x, buf),
    }
}

/// 10^0 to 10^21 (10^21 is past 64 bits).
const POW10: [u128; 22] = {
    let mut t = [1u128; 22];
    let mut i = 1;
    while i < 22 {
        t[i] = t[i - 1] * 10;
        i += 1;
    }
    t
};

/// The shortest decimal `digits × 10^e10` that reads back as `|x|`, when
/// `x` is in the exactly computed range; `None` outside it.
fn shortest(x: f64) -> Option<(u64, i32)> {
    let bits = x.to_bits();
    let ieee_mantissa = bits & ((1u64 << 52) - 1);
    let ieee_exponent = ((bits >> 52) & 0x7ff) as i32;
    if ieee_exponent == 0 {
        // Zero and subnormals: zero is written by the caller's layout,
        // subnormals by the fallback.
        return if ieee_mantissa == 0 { Some((0, 0)) } else { None };
    }
    let m2 = ieee_mantissa | (1u64 << 52);
    // x = m2 × 2^(e2 + 2); the bounds below are in quarters of that unit.
    let e2 = ieee_exponent - 1075 - 2;
    let accept_bounds = m2.is_multiple_of(2);
    let mv = 4 * m2;
    let mp = mv + 2;
    // At a power of two the gap below is half the gap above.
    let mm_shift = u64::from(ieee_mantissa != 0 || ieee_exponent <= 1);
    let mm = mv - 1 - mm_shift;

    let (mut vr, mut vp, mut vm, vr_exact, vp_exact, vm_exact, mut e10);
    if e2 >= 0 {
        if e2 > 8 {
            return None;
        }
        vr = mv << e2;
        vp = mp << e2;
        vm = mm << e2;
        (vr_exact, vp_exact, vm_exact) = (true, true, true);
        e10 = 0;
    } else {
        let s = (-e2) as u32;
        if s > 66 {
            return None;
        }
        // One more than the smallest q with 10^q >= 2^s: the scaled bounds
        // are then at least 30 apart, so the digit loop removes at least
        // one digit and the rounding sees the first digit that was cut off;
        // they still fit 64 bits, and `mp × 10^q` fits 128.
        let q = ((s * 78913) >> 18) + 2;
        let p10 = POW10[q as usize];
        let mask = (1u128 << s) - 1;
        let scale = |m: u64| {
            let n = m as u128 * p10;
            ((n >> s) as u64, n & mask == 0)
        };
        (vr, vr_exact) = scale(mv);
        (vp, vp_exact) = scale(mp);
        (vm, vm_exact) = scale(mm);
        e10 = -(q as i32);
    }
    if !accept_bounds && vp_exact {
        // The upper bound itself does not read back as x.
        vp -= 1;
    }
    let mut vm_trailing_zeros = accept_bounds && vm_exact;
    let mut vr_trailing_zeros = vr_exact;
    let mut last_removed = 0u64;
    // Two digits at a time while the bounds differ above them: the same as
    // two turns of the loop below, in one division.
    while vp / 100 > vm / 100 {
        vm_trailing_zeros &= vm % 100 == 0;
        vr_trailing_zeros &= last_removed == 0 && vr % 10 == 0;
        last_removed = (vr / 10) % 10;
        vr /= 100;
        vp /= 100;
        vm /= 100;
        e10 += 2;
    }
    while vp / 10 > vm / 10 {
        vm_trailing_zeros &= vm % 10 == 0;
        vr_trailing_zeros &= last_removed == 0;
        last_removed = vr % 10;
        vr /= 10;
        vp /= 10;
        vm /= 10;
        e10 += 1;
    }
    if vm_trailing_zeros {
        // The lower bound is allowed and ends in zeros: more digits can go.
        while vm % 10 == 0 && vm != 0 {
            vr_trailing_zeros &= last_removed == 0;
            last_removed = vr % 10;
            vr /= 10;
            vm /= 10;
            e10 += 1;
        }
    }
    if vr_trailing_zeros && last_removed == 5 && vr % 2 == 0 {
        // Exactly halfway: round to even.
        last_removed = 4;
    }
    let round_up = (vr == vm && (!accept_bounds || !vm_trailing_zeros)) || last_removed >= 5;
    Some((vr + u64::from(round_up), e10))
}

/// Lays out `digits × 10^e10` as the standard library's `Debug` does.
fn layout(negative: bool, digits: u64, e10: i32, buf: &mut [u8; 40]) -> usize {
    let mut len = 0;
    let mut put = |b: u8, len: &mut usize| {
        buf[*len] = b;
        *len += 1;
    };
    if negative {
        put(b'-', &mut len);
    }
    if digits == 0 {
        for &b in b"0.0" {
            put(b, &mut len);
        }
        return len;
    }
    let mut tmp = [0u8; 20];
    let d = crate::write::format_u64(digits, &mut tmp);
    let n = d.len() as i32;
    // Decimal exponent of the first digit.
    let exp = e10 + n - 1;
    if (-4..16).contains(&exp) {
        if exp >= 0 {
            let int_digits = (exp + 1) as usize;
            for i in 0..int_digits {
                put(if i < d.len() { d[i] } else { b'0' }, &mut len);
            }
            put(b'.', &mut len);
            if int_digits < d.len() {
                for &b in &d[int_digits..] {
                    put(b, &mut len);
                }
            } else {
                put(b'0', &mut len);
            }
        } else {
            put(b'0', &mut len);
            put(b'.', &mut len);
            for _ in 0..(-exp - 1) {
                put(b'0', &mut len);
            }
            for &b in d {
                put(b, &mut len);
            }
        }
    } else {
        put(d[0], &mut len);
        if d.len() > 1 {
            put(b'.', &mut len);
            for &b in &d[1..] {
                put(b, &mut len);
            }
        }
        put(b'e', &mut len);
        if exp < 0 {
            put(b'-', &mut len);
        }
        let mut etmp = [0u8; 20];
        for &b in crate::write::format_u64(exp.unsigned_abs() as u64, &mut etmp) {
            put(b, &mut len);
        }
    }
    len
}

fn fallback(x: f64, buf: &mut [u8; 40]) -> usize {
    let mut c = crate::write::SliceWriter { buf, len: 0 };
    std::fmt::Write::write_fmt(&mut c, format_args!("{x:?}")).expect("a float's text fits 40 bytes");
    c.len
}

#[cfg(test)]
mod tests {
    use super::*;

    fn text(x: f64) -> String {
        let mut buf = [0u8; 40];
        let n = format_finite(x, &mut buf);
        String::from_utf8(buf[..n].to_vec()).unwrap()
    }

    struct XorShift(u64);
    impl XorShift {
        fn next(&mut self) -> u64 {
            self.0 ^= self.0 << 13;
            self.0 ^= self.0 >> 7;
            self.0 ^= self.0 << 17;
            self.0
        }
    }

    /// The standard library's `Debug` is the shortest round-trip text,
    /// closest to the value. The exact path must give the same text, except
    /// where two texts of that length are equally close (`2^50 + 0.25` is
    /// `...624.2` or `...624.3`): there it rounds half to even, so its text
    /// may differ but must be as short and read back the same.
    #[test]
    fn same_text_as_the_standard_formatter() {
        let mut rng = XorShift(0x2545_f491_4f6c_dd1d);
        let check = |x: f64| {
            if x.is_finite() {
                let (ours, std) = (text(x), format!("{x:?}"));
                if ours != std {
                    let back: f64 = ours.parse().unwrap();
                    assert!(
                        ours.len() == std.len() && back.to_bits() == x.to_bits(),
                        "bits {:#x}: {ours} vs {std}",
                        x.to_bits()
                    );
                }
            }
        };
        // Edges of the exact range, powers of two and ten, halfway cases.
        for e in -80..80 {
            let p = 2f64.powi(e);
            for x in [p, p.next_up(), p.next_down(), 10f64.powi(e / 4), 10f64.powi(e / 4).next_up()] {
                check(x);
                check(-x);
            }
        }
        for x in [0.0, -0.0, 1.0, 0.1, 0.3, 2.5, 1e-4, 9.9e-5, 1e16, 9007199254740993.0, 5e-324, f64::MAX, f64::MIN_POSITIVE] {
            check(x);
        }
        for _ in 0..200_000 {
            // Any bit pattern, and values in the common range.
            check(f64::from_bits(rng.next()));
            let x = (rng.next() >> 11) as f64 / (1u64 << 53) as f64 * 10f64.powi((rng.next() % 24) as i32 - 6);
            check(x);
            // Short decimals such as documents hold: digits / 10^k.
            let digits = rng.next() % 10u64.pow(1 + (rng.next() % 17) as u32);
            check(digits as f64 / 10f64.powi((rng.next() % 20) as i32));
        }
    }
}
