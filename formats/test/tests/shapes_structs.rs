//! Derived struct impls, field identifiers and borrowed fields driving the
//! runtime helpers those shapes call, through the token format.

use std::borrow::Cow;

use tarvo::{Deserialize, Serialize};
use tarvo_test::{assert_de_tokens, assert_de_tokens_error, assert_tokens, Deserializer, Token};

// ---------------------------------------------------------------------------
// `struct S { a: u8, b: Option<u8> }`: map and sequence forms, absent
// fields through `missing_field`.

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct S {
    a: u8,
    b: Option<u8>,
}

#[test]
fn struct_round_trip_and_sequence_form() {
    assert_tokens(
        &S { a: 1, b: Some(2) },
        &[
            Token::Struct { name: "S", len: 2 },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("b"),
            Token::Some,
            Token::U8(2),
            Token::StructEnd,
        ],
    );
    assert_de_tokens(
        &S { a: 1, b: None },
        &[
            Token::Seq { len: Some(2) },
            Token::U8(1),
            Token::None,
            Token::SeqEnd,
        ],
    );
}

#[test]
fn absent_option_field_is_none_and_other_fields_are_missing() {
    assert_de_tokens(
        &S { a: 1, b: None },
        &[
            Token::Map { len: Some(1) },
            Token::Str("a"),
            Token::U8(1),
            Token::MapEnd,
        ],
    );
    assert_de_tokens_error::<S>(
        &[
            Token::Map { len: Some(1) },
            Token::Str("b"),
            Token::None,
            Token::MapEnd,
        ],
        "missing field `a`",
    );
}

#[test]
fn struct_key_errors_and_ignored_keys() {
    assert_de_tokens_error::<S>(
        &[
            Token::Struct { name: "S", len: 2 },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("a"),
            Token::U8(1),
            Token::StructEnd,
        ],
        "duplicate field `a`",
    );
    // An unknown key is skipped together with its whole value; index keys
    // name fields by position.
    assert_de_tokens(
        &S { a: 3, b: None },
        &[
            Token::Map { len: None },
            Token::Str("zzz"),
            Token::Seq { len: None },
            Token::U8(9),
            Token::SeqEnd,
            Token::U64(0),
            Token::U8(3),
            Token::MapEnd,
        ],
    );
    assert_de_tokens_error::<S>(
        &[Token::Seq { len: Some(1) }, Token::U8(1), Token::SeqEnd],
        "invalid length 1, expected struct S with 2 elements",
    );
}

// ---------------------------------------------------------------------------
// Borrowed fields: the `Cow` fields read through `__DeserializeWith` wrappers
// over `borrow_cow_str` and `borrow_cow_bytes`.

#[derive(Deserialize, Debug, PartialEq)]
struct B<'a> {
    s: &'a str,
    #[tarvo(borrow)]
    c: Cow<'a, str>,
    #[tarvo(borrow)]
    bytes: Cow<'a, [u8]>,
}

fn read_b(tokens: &'static [Token]) -> B<'static> {
    let mut de = Deserializer::new(tokens);
    <B as tarvo::Deserialize>::deserialize(&mut de).unwrap()
}

#[test]
fn borrowed_cow_fields_borrow_when_the_input_lends() {
    let b = read_b(&[
        Token::Map { len: Some(3) },
        Token::Str("s"),
        Token::BorrowedStr("x"),
        Token::Str("c"),
        Token::BorrowedStr("y"),
        Token::Str("bytes"),
        Token::BorrowedBytes(b"z"),
        Token::MapEnd,
    ]);
    assert_eq!(
        b,
        B {
            s: "x",
            c: Cow::Borrowed("y"),
            bytes: Cow::Borrowed(b"z")
        }
    );
    assert!(matches!(b.c, Cow::Borrowed(_)));
    assert!(matches!(b.bytes, Cow::Borrowed(_)));
}

#[test]
fn borrowed_cow_fields_own_when_the_input_only_lends_for_the_call() {
    let b = read_b(&[
        Token::Map { len: Some(3) },
        Token::Str("s"),
        Token::BorrowedStr("x"),
        Token::Str("c"),
        Token::Str("y"),
        Token::Str("bytes"),
        Token::String("z"),
        Token::MapEnd,
    ]);
    assert!(matches!(b.c, Cow::Owned(ref s) if s == "y"));
    assert!(matches!(b.bytes, Cow::Owned(ref v) if v == b"z"));
}

#[test]
fn plain_borrowed_field_needs_borrowed_input() {
    assert_de_tokens_error::<B>(
        &[
            Token::Map { len: Some(1) },
            Token::Str("s"),
            Token::Str("x"),
            Token::MapEnd,
        ],
        "invalid type: string \"x\", expected a borrowed string",
    );
}

// ---------------------------------------------------------------------------
// A custom identifier whose last newtype variant catches every other key
// through `IdentifierDeserializer` (and `Borrowed` for keys that live as long
// as the input).

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(field_identifier)]
enum Key<T> {
    A,
    B,
    Other(T),
}

#[test]
fn identifier_matches_names_and_indexes() {
    assert_de_tokens(&Key::<String>::A, &[Token::Str("A")]);
    assert_de_tokens(&Key::<String>::B, &[Token::Bytes(b"B")]);
    assert_de_tokens(&Key::<String>::B, &[Token::U64(1)]);
}

#[test]
fn identifier_fallthrough_hands_the_key_to_the_payload() {
    let cases: &[(Token, Key<String>)] = &[
        (Token::Str("zz"), Key::Other("zz".to_owned())),
        (Token::BorrowedStr("zz"), Key::Other("zz".to_owned())),
        (Token::Bytes(b"zz"), Key::Other("zz".to_owned())),
        (Token::BorrowedBytes(b"zz"), Key::Other("zz".to_owned())),
    ];
    for (token, key) in cases {
        assert_de_tokens(key, &[*token]);
    }
    assert_de_tokens(&Key::<u64>::Other(7), &[Token::U64(7)]);
}

#[test]
fn identifier_fallthrough_borrows_only_borrowed_keys() {
    assert_de_tokens(&Key::<&str>::Other("zz"), &[Token::BorrowedStr("zz")]);
    assert_de_tokens(&Key::<&[u8]>::Other(b"zz"), &[Token::BorrowedBytes(b"zz")]);
    assert_de_tokens_error::<Key<&str>>(
        &[Token::Str("zz")],
        "invalid type: string \"zz\", expected a borrowed string",
    );
}

// ---------------------------------------------------------------------------
// `struct P(u8, String);`: the sequence length message.

#[derive(Deserialize, Debug, PartialEq)]
struct P(u8, String);

#[test]
fn tuple_struct_length_and_type_errors() {
    assert_de_tokens(
        &P(1, "x".to_owned()),
        &[
            Token::TupleStruct { name: "P", len: 2 },
            Token::U8(1),
            Token::Str("x"),
            Token::TupleStructEnd,
        ],
    );
    assert_de_tokens_error::<P>(
        &[
            Token::TupleStruct { name: "P", len: 1 },
            Token::U8(1),
            Token::TupleStructEnd,
        ],
        "invalid length 1, expected tuple struct P with 2 elements",
    );
    assert_de_tokens_error::<P>(
        &[Token::Map { len: Some(0) }, Token::MapEnd],
        "invalid type: map, expected tuple struct P",
    );
}
