//! What works differently when the crate is built without an allocator:
//! arrays are collected in place, and error messages cannot be kept. Run
//! by `tests/no_std` (`cargo test -p tarvo --no-default-features --lib`).

extern crate std;

use core::ops::Range;

use crate::de::value::{Error, SeqDeserializer};
use crate::de::{Deserialize, Error as _, IntoDeserializer};

fn seq(items: &[u8]) -> SeqDeserializer<core::iter::Copied<core::slice::Iter<'_, u8>>, Error> {
    SeqDeserializer::new(items.iter().copied())
}

#[test]
fn arrays_fill_every_slot_or_fail() {
    assert_eq!(<[u8; 3]>::deserialize(seq(&[1, 2, 3])), Ok([1, 2, 3]));
    assert_eq!(<[u8; 0]>::deserialize(seq(&[])), Ok([]));
    assert!(<[u8; 3]>::deserialize(seq(&[1, 2])).is_err());
    // An element that fails stops the reading.
    assert!(<[bool; 2]>::deserialize(seq(&[1, 2])).is_err());
    // Elements left over are the sequence deserializer's error.
    assert!(<[u8; 1]>::deserialize(seq(&[1, 2])).is_err());
}

#[test]
fn core_types_read_without_an_allocator() {
    assert_eq!(Range::<u8>::deserialize(seq(&[1, 4])), Ok(1..4));
    assert_eq!(u16::deserialize(7u16.into_deserializer()), Ok::<u16, Error>(7));
}

#[test]
fn messages_are_not_kept() {
    let error = Error::custom("lost");
    assert_eq!(
        std::format!("{error}"),
        "deserialization error (its message needs the `alloc` feature)"
    );
}

#[test]
fn unknown_byte_names_quote_their_valid_prefix() {
    assert_eq!(crate::__private::from_utf8_lossy(b"ab\xffcd"), "ab");
    assert_eq!(crate::__private::from_utf8_lossy(b"abc"), "abc");
}
