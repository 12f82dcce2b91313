//! The byte that starts every value.

pub const UNIT: u8 = b'U';
pub const NONE: u8 = b'N';
/// Followed by the value.
pub const SOME: u8 = b'S';
pub const FALSE: u8 = b'F';
pub const TRUE: u8 = b'T';
/// A zigzag varint of at most 64 bits.
pub const SIGNED: u8 = b'i';
/// A zigzag varint of at most 128 bits.
pub const SIGNED_128: u8 = b'I';
/// A varint of at most 64 bits.
pub const UNSIGNED: u8 = b'u';
/// A varint of at most 128 bits.
pub const UNSIGNED_128: u8 = b'V';
/// Four bytes, little-endian.
pub const F32: u8 = b'f';
/// Eight bytes, little-endian.
pub const F64: u8 = b'd';
/// The scalar value as a varint.
pub const CHAR: u8 = b'c';
/// A varint length, then that many bytes of UTF-8.
pub const STR: u8 = b's';
/// A varint length, then that many bytes.
pub const BYTES: u8 = b'b';
/// A four-byte little-endian element count, then the elements.
pub const SEQ: u8 = b'[';
/// A four-byte little-endian entry count, then keys and values in turn.
pub const MAP: u8 = b'{';

/// What a marker announces, for error messages.
pub fn describe(marker: u8) -> &'static str {
    match marker {
        UNIT => "unit",
        NONE | SOME => "an option",
        FALSE | TRUE => "a boolean",
        SIGNED | SIGNED_128 | UNSIGNED | UNSIGNED_128 => "an integer",
        F32 | F64 => "a float",
        CHAR => "a char",
        STR => "a string",
        BYTES => "bytes",
        SEQ => "a sequence",
        MAP => "a map",
        _ => "an unknown marker",
    }
}
