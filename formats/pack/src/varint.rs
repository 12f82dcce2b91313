//! LEB128 integers: seven bits a byte, low bits first, the high bit set on
//! every byte but the last. Signed values are zigzag-encoded first, so that
//! small negative numbers stay short.

pub fn write(out: &mut Vec<u8>, mut value: u128) {
    loop {
        let byte = (value & 0x7f) as u8;
        value >>= 7;
        if value == 0 {
            out.push(byte);
            return;
        }
        out.push(byte | 0x80);
    }
}

/// Why a varint could not be read.
#[derive(Debug, PartialEq, Eq)]
pub enum Invalid {
    /// The input ends inside it.
    End,
    /// Its value needs more bits than the reader allows.
    TooWide,
}

/// Reads a varint from the front of `input`: the value and the bytes it
/// took. Its value may need at most `bits` bits.
pub fn read(input: &[u8], bits: u32) -> Result<(u128, usize), Invalid> {
    let mut value: u128 = 0;
    for (i, &byte) in input.iter().enumerate() {
        let shift = 7 * i as u32;
        if shift >= bits {
            return Err(Invalid::TooWide);
        }
        let part = u128::from(byte & 0x7f);
        // The bits of this byte that land past `bits` must be zero.
        if bits - shift < 7 && part >> (bits - shift) != 0 {
            return Err(Invalid::TooWide);
        }
        value |= part << shift;
        if byte & 0x80 == 0 {
            return Ok((value, i + 1));
        }
    }
    Err(Invalid::End)
}

pub fn zigzag(value: i128) -> u128 {
    ((value << 1) ^ (value >> 127)) as u128
}

pub fn unzigzag(value: u128) -> i128 {
    ((value >> 1) as i128) ^ -((value & 1) as i128)
}
