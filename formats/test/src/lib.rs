//! Token-level test format: checks what a `Serialize` impl tells the data
//! model, and feeds a `Deserialize` impl a chosen list of events.
//!
//! ```
//! use tarvo_test::{assert_tokens, Token};
//! assert_tokens(&vec![1u8, 2], &[
//!     Token::Seq { len: Some(2) },
//!     Token::U8(1),
//!     Token::U8(2),
//!     Token::SeqEnd,
//! ]);
//! ```
//!
//! The serializer records exactly the calls it receives (`serialize_str`
//! gives `Str`, which also matches an expected `BorrowedStr` or `String`, so
//! one list serves both directions; likewise for bytes). The deserializer
//! replays each token into the visit method of its kind.

#![deny(missing_docs)]

// The data model, by the name users know it by: `tarvo` re-exports all of
// `tarvo_base`, so the types are the same, and depending on the base alone
// lets this crate compile beside the derive's C++ core.
extern crate tarvo_base as tarvo;

mod de;
mod error;
mod ser;
mod token;

use std::fmt::Debug;

use tarvo::{Deserialize, Serialize};

pub use crate::de::Deserializer;
pub use crate::error::Error;
pub use crate::ser::Serializer;
pub use crate::token::Token;

/// Asserts that `value` serializes to `tokens` and that `tokens`
/// deserialize to a value equal to `value`.
#[track_caller]
pub fn assert_tokens<'de, T>(value: &T, tokens: &'de [Token])
where
    T: Serialize + Deserialize<'de> + PartialEq + Debug,
{
    assert_ser_tokens(value, tokens);
    assert_de_tokens(value, tokens);
}

/// Asserts that `value` serializes to exactly `tokens`.
#[track_caller]
pub fn assert_ser_tokens<T>(value: &T, tokens: &[Token])
where
    T: ?Sized + Serialize,
{
    let mut ser = Serializer::new(tokens);
    if let Err(err) = value.serialize(&mut ser) {
        panic!("value failed to serialize: {}", err);
    }
    check_no_leftover(ser.remaining());
}

/// Asserts that serializing `value` produces `tokens` and then fails with
/// the message `error`.
///
/// ```
/// use std::cell::RefCell;
/// use tarvo_test::{assert_ser_tokens_error, Token};
///
/// let cell = RefCell::new(vec![1u8]);
/// let _borrow = cell.borrow_mut();
/// assert_ser_tokens_error(&(0u8, &cell), &[Token::Tuple { len: 2 }, Token::U8(0)], "already mutably borrowed");
/// ```
#[track_caller]
pub fn assert_ser_tokens_error<T>(value: &T, tokens: &[Token], error: &str)
where
    T: ?Sized + Serialize,
{
    let mut ser = Serializer::new(tokens);
    match value.serialize(&mut ser) {
        Ok(()) => panic!(
            "value serialized successfully, expected the error {:?}",
            error
        ),
        Err(err) => assert_eq!(err.to_string(), error, "serialization failed differently"),
    }
    check_no_leftover(ser.remaining());
}

/// Asserts that `tokens` deserialize to a value equal to `value`, using
/// every token.
#[track_caller]
pub fn assert_de_tokens<'de, T>(value: &T, tokens: &'de [Token])
where
    T: Deserialize<'de> + PartialEq + Debug,
{
    let mut de = Deserializer::new(tokens);
    let found = match T::deserialize(&mut de) {
        Ok(found) => found,
        Err(err) => {
            let consumed = tokens.len() - de.remaining().len();
            match consumed.checked_sub(1).map(|i| tokens[i]) {
                Some(last) => panic!(
                    "tokens failed to deserialize at {} (token {} of {}): {}",
                    last,
                    consumed,
                    tokens.len(),
                    err
                ),
                None => panic!("tokens failed to deserialize: {}", err),
            }
        }
    };
    assert_eq!(&found, value, "tokens deserialized to a different value");
    check_no_leftover(de.remaining());
}

/// Asserts that deserializing `tokens` as `T` fails with the message
/// `error`.
///
/// ```
/// use tarvo_test::{assert_de_tokens_error, Token};
///
/// assert_de_tokens_error::<(u8, u8)>(
///     &[Token::Tuple { len: 1 }, Token::U8(1), Token::TupleEnd],
///     "invalid length 1, expected a tuple of size 2",
/// );
/// assert_de_tokens_error::<u8>(&[Token::I32(-1)], "invalid value: integer `-1`, expected u8");
/// ```
#[track_caller]
pub fn assert_de_tokens_error<'de, T>(tokens: &'de [Token], error: &str)
where
    T: Deserialize<'de>,
{
    let mut de = Deserializer::new(tokens);
    match T::deserialize(&mut de) {
        Ok(_) => panic!(
            "tokens deserialized successfully, expected the error {:?}",
            error
        ),
        Err(err) => assert_eq!(err.to_string(), error, "deserialization failed differently"),
    }
}

#[track_caller]
fn check_no_leftover(remaining: &[Token]) {
    if let Some(first) = remaining.first() {
        panic!(
            "{} tokens left over, the first is {}",
            remaining.len(),
            first
        );
    }
}
