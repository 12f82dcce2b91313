//! Derived enums in the four representations driving the runtime helpers
//! those shapes call: the buffered `Content` with its deserializers, the tag
//! visitors, the unit visitors, `serialize_tagged_newtype` and the adjacent
//! tag pieces.

use tarvo::{Deserialize, Serialize};
use tarvo_test::{
    assert_de_tokens, assert_de_tokens_error, assert_ser_tokens_error, assert_tokens, Token,
};

// ---------------------------------------------------------------------------
// A plain struct, the payload of newtype variants below.

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Inner {
    x: u8,
}

// ---------------------------------------------------------------------------
// Externally tagged.

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum E {
    A,
    B(u8),
    C(u8, u8),
    D { x: u8 },
}

#[test]
fn externally_tagged_round_trips_through_variant_tokens() {
    assert_tokens(
        &E::A,
        &[Token::UnitVariant {
            name: "E",
            variant: "A",
        }],
    );
    assert_tokens(
        &E::B(1),
        &[
            Token::NewtypeVariant {
                name: "E",
                variant: "B",
            },
            Token::U8(1),
        ],
    );
    assert_tokens(
        &E::C(1, 2),
        &[
            Token::TupleVariant {
                name: "E",
                variant: "C",
                len: 2,
            },
            Token::U8(1),
            Token::U8(2),
            Token::TupleVariantEnd,
        ],
    );
    assert_tokens(
        &E::D { x: 3 },
        &[
            Token::StructVariant {
                name: "E",
                variant: "D",
                len: 1,
            },
            Token::Str("x"),
            Token::U8(3),
            Token::StructVariantEnd,
        ],
    );
}

#[test]
fn externally_tagged_from_enum_token_and_identifier() {
    let e = Token::Enum { name: "E" };
    assert_de_tokens(&E::A, &[e, Token::Str("A"), Token::Unit]);
    assert_de_tokens(&E::B(1), &[e, Token::U32(1), Token::U8(1)]);
    assert_de_tokens(
        &E::C(1, 2),
        &[
            e,
            Token::Str("C"),
            Token::Seq { len: Some(2) },
            Token::U8(1),
            Token::U8(2),
            Token::SeqEnd,
        ],
    );
    assert_de_tokens(
        &E::D { x: 3 },
        &[
            e,
            Token::Str("D"),
            Token::Map { len: Some(1) },
            Token::Str("x"),
            Token::U8(3),
            Token::MapEnd,
        ],
    );
}

#[test]
fn externally_tagged_errors() {
    assert_de_tokens_error::<E>(
        &[Token::UnitVariant {
            name: "E",
            variant: "Z",
        }],
        "unknown variant `Z`, expected one of `A`, `B`, `C`, `D`",
    );
    assert_de_tokens_error::<E>(
        &[Token::UnitVariant {
            name: "E",
            variant: "B",
        }],
        "invalid type: unit variant, expected newtype variant",
    );
    assert_de_tokens_error::<E>(
        &[Token::Str("A")],
        "invalid type: string \"A\", expected enum E",
    );
}

// ---------------------------------------------------------------------------
// Internally tagged.

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "type")]
enum M {
    A,
    B { x: u8 },
    C(Inner),
    D(u8),
}

#[test]
fn internally_tagged_round_trips() {
    assert_tokens(
        &M::A,
        &[
            Token::Struct { name: "M", len: 1 },
            Token::Str("type"),
            Token::Str("A"),
            Token::StructEnd,
        ],
    );
    assert_tokens(
        &M::B { x: 1 },
        &[
            Token::Struct { name: "M", len: 2 },
            Token::Str("type"),
            Token::Str("B"),
            Token::Str("x"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    // The newtype's own struct gets the tag entry first.
    assert_tokens(
        &M::C(Inner { x: 2 }),
        &[
            Token::Struct {
                name: "Inner",
                len: 2,
            },
            Token::Str("type"),
            Token::Str("C"),
            Token::Str("x"),
            Token::U8(2),
            Token::StructEnd,
        ],
    );
}

#[test]
fn internally_tagged_tag_anywhere_or_first_in_a_sequence() {
    assert_de_tokens(
        &M::B { x: 1 },
        &[
            Token::Map { len: None },
            Token::Str("x"),
            Token::U8(1),
            Token::BorrowedStr("type"),
            Token::Str("B"),
            Token::MapEnd,
        ],
    );
    assert_de_tokens(
        &M::B { x: 1 },
        &[
            Token::Seq { len: Some(2) },
            Token::Str("B"),
            Token::U8(1),
            Token::SeqEnd,
        ],
    );
    assert_de_tokens(
        &M::A,
        &[Token::Seq { len: Some(1) }, Token::Str("A"), Token::SeqEnd],
    );
    // Non-text keys are kept in the buffer for the variant.
    assert_de_tokens(
        &M::B { x: 4 },
        &[
            Token::Map { len: None },
            Token::Str("type"),
            Token::Str("B"),
            Token::U64(0),
            Token::U8(4),
            Token::MapEnd,
        ],
    );
}

#[test]
fn internally_tagged_errors() {
    let cases: &[(&[Token], &str)] = &[
        (
            &[Token::Map { len: Some(0) }, Token::MapEnd],
            "missing field `type`",
        ),
        (
            &[Token::Seq { len: Some(0) }, Token::SeqEnd],
            "missing field `type`",
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("type"),
                Token::Str("A"),
                Token::Str("type"),
                Token::Str("A"),
                Token::MapEnd,
            ],
            "duplicate field `type`",
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("type"),
                Token::Str("Z"),
                Token::MapEnd,
            ],
            "unknown variant `Z`, expected one of `A`, `B`, `C`, `D`",
        ),
        // A unit variant accepts nothing besides the tag.
        (
            &[
                Token::Map { len: None },
                Token::Str("type"),
                Token::Str("A"),
                Token::Str("x"),
                Token::U8(1),
                Token::MapEnd,
            ],
            "invalid length 1, expected unit variant M::A",
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("type"),
                Token::Str("C"),
                Token::MapEnd,
            ],
            "missing field `x`",
        ),
        (
            &[Token::U8(1)],
            "invalid type: integer `1`, expected internally tagged enum M",
        ),
    ];
    for (tokens, error) in cases {
        assert_de_tokens_error::<M>(tokens, error);
    }
}

#[test]
fn tagged_newtype_of_a_non_struct_fails_naming_enum_and_variant() {
    assert_ser_tokens_error(
        &M::D(1),
        &[],
        "cannot serialize tagged newtype variant M::D containing an integer",
    );
}

// ---------------------------------------------------------------------------
// Adjacently tagged; `O` takes the runtime's absent value when the content
// is missing.

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t", content = "c")]
enum A {
    U,
    N(u8),
    O(Option<u8>),
    S { x: u8 },
}

fn tag(variant: &'static str) -> Token {
    Token::UnitVariant { name: "A", variant }
}

#[test]
fn adjacently_tagged_round_trips() {
    let open = |len| Token::Struct { name: "A", len };
    assert_tokens(
        &A::U,
        &[open(1), Token::Str("t"), tag("U"), Token::StructEnd],
    );
    assert_tokens(
        &A::N(1),
        &[
            open(2),
            Token::Str("t"),
            tag("N"),
            Token::Str("c"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    assert_tokens(
        &A::S { x: 2 },
        &[
            open(2),
            Token::Str("t"),
            tag("S"),
            Token::Str("c"),
            Token::Struct { name: "S", len: 1 },
            Token::Str("x"),
            Token::U8(2),
            Token::StructEnd,
            Token::StructEnd,
        ],
    );
}

#[test]
fn adjacently_tagged_accepts_content_first_and_skips_other_keys() {
    assert_de_tokens(
        &A::S { x: 2 },
        &[
            Token::Map { len: None },
            Token::Str("c"),
            Token::Map { len: None },
            Token::Str("x"),
            Token::U8(2),
            Token::MapEnd,
            Token::Str("zzz"),
            Token::Seq { len: None },
            Token::SeqEnd,
            Token::Str("t"),
            tag("S"),
            Token::MapEnd,
        ],
    );
    // The tag may also be a plain name.
    assert_de_tokens(
        &A::N(5),
        &[
            Token::Map { len: None },
            Token::Str("t"),
            Token::Str("N"),
            Token::Str("c"),
            Token::U8(5),
            Token::MapEnd,
        ],
    );
}

#[test]
fn adjacently_tagged_without_content() {
    assert_de_tokens(
        &A::U,
        &[
            Token::Map { len: None },
            Token::Str("t"),
            tag("U"),
            Token::MapEnd,
        ],
    );
    // An absent optional content is `None`; any other content is missing.
    assert_de_tokens(
        &A::O(None),
        &[
            Token::Map { len: None },
            Token::Str("t"),
            tag("O"),
            Token::MapEnd,
        ],
    );
    assert_de_tokens_error::<A>(
        &[
            Token::Map { len: None },
            Token::Str("t"),
            tag("N"),
            Token::MapEnd,
        ],
        "missing field `c`",
    );
    assert_de_tokens_error::<A>(
        &[
            Token::Map { len: None },
            Token::Str("t"),
            tag("S"),
            Token::MapEnd,
        ],
        "missing field `c`",
    );
}

#[test]
fn adjacently_tagged_errors() {
    let cases: &[(&[Token], &str)] = &[
        (
            &[Token::Map { len: None }, Token::MapEnd],
            "missing field `t`",
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("c"),
                Token::U8(1),
                Token::MapEnd,
            ],
            "missing field `t`",
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("t"),
                tag("N"),
                Token::Str("c"),
                Token::U8(1),
                Token::Str("t"),
                tag("N"),
                Token::MapEnd,
            ],
            "duplicate field `t`",
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("c"),
                Token::U8(1),
                Token::Str("t"),
                tag("N"),
                Token::Str("c"),
                Token::U8(1),
                Token::MapEnd,
            ],
            "duplicate field `c`",
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("t"),
                tag("Z"),
                Token::MapEnd,
            ],
            "unknown variant `Z`, expected one of `U`, `N`, `O`, `S`",
        ),
        (
            &[Token::Seq { len: Some(0) }, Token::SeqEnd],
            "invalid length 0, expected adjacently tagged enum A",
        ),
        (
            &[Token::Seq { len: Some(1) }, Token::Str("N"), Token::SeqEnd],
            "invalid length 1, expected adjacently tagged enum A",
        ),
    ];
    for (tokens, error) in cases {
        assert_de_tokens_error::<A>(tokens, error);
    }
}

#[test]
fn adjacently_tagged_sequence_form() {
    assert_de_tokens(
        &A::N(3),
        &[
            Token::Seq { len: Some(2) },
            Token::Str("N"),
            Token::U8(3),
            Token::SeqEnd,
        ],
    );
}

/// With `deny_unknown_fields` the key seed rejects keys other than the tag
/// and the content; byte keys are matched too.
#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t", content = "c", deny_unknown_fields)]
enum Strict {
    U,
    N(u8),
}

#[test]
fn deny_unknown_fields_key_seed() {
    assert_de_tokens(
        &Strict::N(1),
        &[
            Token::Map { len: None },
            Token::Str("c"),
            Token::U8(1),
            Token::Bytes(b"t"),
            Token::Str("N"),
            Token::MapEnd,
        ],
    );
    assert_de_tokens_error::<Strict>(
        &[
            Token::Map { len: None },
            Token::Str("t"),
            Token::Str("U"),
            Token::Str("x"),
            Token::Unit,
            Token::MapEnd,
        ],
        "unknown field `x`, expected one of `t`, `c`",
    );
}

// ---------------------------------------------------------------------------
// Untagged.

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(untagged)]
enum U<'a> {
    A(u8),
    B(&'a str),
    C,
    D { x: u8 },
}

#[test]
fn untagged_round_trips() {
    assert_tokens(&U::A(1), &[Token::U8(1)]);
    assert_tokens(&U::B("s"), &[Token::BorrowedStr("s")]);
    assert_tokens(&U::C, &[Token::Unit]);
    assert_tokens(
        &U::D { x: 2 },
        &[
            Token::Struct { name: "U", len: 1 },
            Token::Str("x"),
            Token::U8(2),
            Token::StructEnd,
        ],
    );
}

#[test]
fn untagged_tries_every_variant_on_the_same_buffer() {
    // `D` is the last attempt: the buffer was replayed into three earlier
    // attempts first.
    assert_de_tokens(
        &U::D { x: 2 },
        &[
            Token::Map { len: None },
            Token::Str("x"),
            Token::U8(2),
            Token::MapEnd,
        ],
    );
    assert_de_tokens(&U::C, &[Token::None]);
}

#[test]
fn untagged_without_match_says_why_each_variant_failed() {
    // Lent text is buffered as owned text, which the borrowing variant
    // cannot take.
    let cases: [(Token, &str); 3] = [
        (Token::Str("s"), "A: invalid type: string \"s\", expected u8; B: invalid type: string \"s\", expected a borrowed string; C: invalid type: string \"s\", expected unit variant U::C; D: invalid type: string \"s\", expected struct variant U::D"),
        (Token::Bool(true), "A: invalid type: boolean `true`, expected u8; B: invalid type: boolean `true`, expected a borrowed string; C: invalid type: boolean `true`, expected unit variant U::C; D: invalid type: boolean `true`, expected struct variant U::D"),
        (Token::U16(300), "A: invalid value: integer `300`, expected u8; B: invalid type: integer `300`, expected a borrowed string; C: invalid type: integer `300`, expected unit variant U::C; D: invalid type: integer `300`, expected struct variant U::D"),
    ];
    for (token, reasons) in cases {
        assert_de_tokens_error::<U>(&[token], &format!("data did not match any variant of untagged enum U: {reasons}"));
    }
}
