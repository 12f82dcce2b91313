//! Derived structs with flattened fields (`FlatMapSerializer`,
//! `FlatMapDeserializer` with its buffer of leftover entries, the catch-all
//! `__other` identifier), flattened enums, and a remote enum (`constrain`,
//! `CannotSerializeVariant`).

use std::collections::BTreeMap;

use tarvo as _tarvo;
use tarvo::{Deserialize, Serialize};
use tarvo_test::{
    assert_de_tokens, assert_de_tokens_error, assert_ser_tokens_error, assert_tokens, Token,
};

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Part {
    b: u8,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Extra {
    c: u8,
}

// ---------------------------------------------------------------------------
// Several flattened fields: a struct, an optional struct and the map that
// takes the rest.

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Outer {
    a: u8,
    #[tarvo(flatten)]
    part: Part,
    #[tarvo(flatten)]
    extra: Option<Extra>,
    #[tarvo(flatten)]
    rest: BTreeMap<String, u8>,
}

#[test]
fn flattened_fields_write_their_entries_into_the_outer_map() {
    assert_tokens(
        &Outer {
            a: 1,
            part: Part { b: 2 },
            extra: Some(Extra { c: 3 }),
            rest: BTreeMap::from([("z".to_owned(), 4)]),
        },
        &[
            Token::Map { len: None },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("b"),
            Token::U8(2),
            Token::Str("c"),
            Token::U8(3),
            Token::Str("z"),
            Token::U8(4),
            Token::MapEnd,
        ],
    );
    // `None` writes nothing, and an absent flattened struct reads as `None`.
    assert_tokens(
        &Outer {
            a: 1,
            part: Part { b: 2 },
            extra: None,
            rest: BTreeMap::new(),
        },
        &[
            Token::Map { len: None },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("b"),
            Token::U8(2),
            Token::MapEnd,
        ],
    );
}

#[test]
fn flattened_struct_takes_only_its_fields_and_the_map_the_rest() {
    // The map comes last in field order, but the struct before it must
    // not have taken the entries that name none of its fields.
    assert_de_tokens(
        &Outer {
            a: 1,
            part: Part { b: 2 },
            extra: None,
            rest: BTreeMap::from([("y".to_owned(), 5), ("z".to_owned(), 4)]),
        },
        &[
            Token::Map { len: None },
            Token::Str("z"),
            Token::U8(4),
            Token::Str("b"),
            Token::U8(2),
            Token::BorrowedStr("y"),
            Token::U8(5),
            Token::Str("a"),
            Token::U8(1),
            Token::MapEnd,
        ],
    );
}

#[test]
fn flattened_field_errors() {
    assert_de_tokens_error::<Outer>(
        &[
            Token::Map { len: None },
            Token::Str("a"),
            Token::U8(1),
            Token::MapEnd,
        ],
        "missing field `b`",
    );
    // The leftover map rejects a value of the wrong type.
    assert_de_tokens_error::<Outer>(
        &[
            Token::Map { len: None },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("b"),
            Token::U8(2),
            Token::Str("z"),
            Token::Str("not a number"),
            Token::MapEnd,
        ],
        "invalid type: string \"not a number\", expected u8",
    );
}

// ---------------------------------------------------------------------------
// The leftover check after the flattened fields have taken their entries.

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(deny_unknown_fields)]
struct Strict {
    a: u8,
    #[tarvo(flatten)]
    part: Part,
}

#[test]
fn leftover_check_reports_the_first_unclaimed_entry() {
    assert_de_tokens(
        &Strict {
            a: 1,
            part: Part { b: 2 },
        },
        &[
            Token::Map { len: None },
            Token::Str("b"),
            Token::U8(2),
            Token::Str("a"),
            Token::U8(1),
            Token::MapEnd,
        ],
    );
    let cases: &[(&[Token], &str)] = &[
        (
            &[
                Token::Map { len: None },
                Token::Str("a"),
                Token::U8(1),
                Token::Str("b"),
                Token::U8(2),
                Token::Str("q"),
                Token::Unit,
                Token::MapEnd,
            ],
            "unknown field `q`",
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("a"),
                Token::U8(1),
                Token::U64(7),
                Token::U8(0),
                Token::Str("b"),
                Token::U8(2),
                Token::MapEnd,
            ],
            "unexpected map key",
        ),
    ];
    for (tokens, error) in cases {
        assert_de_tokens_error::<Strict>(tokens, error);
    }
}

// ---------------------------------------------------------------------------
// Flattening a value that has no entries.

#[derive(Serialize)]
struct FlatNumber {
    #[tarvo(flatten)]
    n: u8,
}

#[test]
fn flattening_a_non_map_value_fails() {
    assert_ser_tokens_error(
        &FlatNumber { n: 1 },
        &[Token::Map { len: None }],
        "can only flatten structs and maps (got an integer)",
    );
}

// ---------------------------------------------------------------------------
// A remote, non-exhaustive enum whose local mirror declares only `Known`:
// fields are reached through `constrain`, other variants fail with
// `CannotSerializeVariant`.

#[derive(Debug)]
enum Remote {
    Known(u8),
    #[allow(dead_code)]
    Unknown(&'static str),
}

#[derive(Serialize)]
#[tarvo(remote = "Remote", rename = "Remote")]
#[non_exhaustive]
enum RemoteDef {
    Known(u8),
}

#[derive(Serialize)]
#[tarvo(transparent)]
struct WithRemote(#[tarvo(serialize_with = "RemoteDef::serialize")] Remote);

#[test]
fn remote_enum_serializes_known_variants_and_names_the_others() {
    tarvo_test::assert_ser_tokens(
        &WithRemote(Remote::Known(1)),
        &[
            Token::NewtypeVariant {
                name: "Remote",
                variant: "Known",
            },
            Token::U8(1),
        ],
    );
    assert_ser_tokens_error(
        &WithRemote(Remote::Unknown("x")),
        &[],
        "enum variant cannot be serialized: Unknown(\"x\")",
    );
}

#[test]
fn flattened_enum_takes_the_entry_named_after_a_variant() {
    use _tarvo::__private::de::{Content, FlatEntries, FlatMapDeserializer};
    use _tarvo::de::value::Error;
    let mut entries = FlatEntries::new();
    entries.push(Content::Str("x"), Content::U8(0));
    entries.push(Content::Str("Err"), Content::U8(3));
    let read = |entries| -> Result<Result<u8, u8>, Error> {
        _tarvo::Deserialize::deserialize(FlatMapDeserializer::<Error>::within(entries, None))
    };
    assert_eq!(read(&entries).unwrap(), Err(3));
    // The entry is taken: the other one stays unknown, and a second enum finds none.
    assert_eq!(entries.deny_unknown::<Error>().unwrap_err().to_string(), "unknown field `x`");
    assert_eq!(
        read(&entries).unwrap_err().to_string(),
        "no variant of enum Result found in flattened data"
    );
}

/// A unit, a newtype and a struct variant, flattened into a map.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum Shape {
    Dot,
    Size(u8),
    Box {},
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Holder {
    x: u8,
    #[tarvo(flatten)]
    shape: Shape,
}

/// A flattened enum is written as the entry the flattened deserializer
/// takes back (see the test above): its variant's name, then the content,
/// unit for a unit variant, a struct named after the variant for a struct
/// variant.
#[test]
fn flattened_enum_is_the_entry_named_after_its_variant() {
    let holder = |shape| Holder { x: 0, shape };
    let around = |inner: &[Token]| {
        let mut tokens = vec![Token::Map { len: None }, Token::Str("x"), Token::U8(0)];
        tokens.extend_from_slice(inner);
        tokens.push(Token::MapEnd);
        tokens
    };
    assert_tokens(&holder(Shape::Dot), &around(&[Token::Str("Dot"), Token::Unit]));
    assert_tokens(&holder(Shape::Size(3)), &around(&[Token::Str("Size"), Token::U8(3)]));
    assert_tokens(
        &holder(Shape::Box {}),
        &around(&[Token::Str("Box"), Token::Struct { name: "Box", len: 0 }, Token::StructEnd]),
    );
    // The entry may stand anywhere among the others.
    assert_de_tokens(
        &holder(Shape::Size(4)),
        &[
            Token::Map { len: None },
            Token::Str("Size"),
            Token::U8(4),
            Token::Str("x"),
            Token::U8(0),
            Token::MapEnd,
        ],
    );
    assert_de_tokens_error::<Holder>(
        &around(&[Token::Str("Circle"), Token::Unit]),
        "no variant of enum Shape found in flattened data",
    );
}
