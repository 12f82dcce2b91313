//! The token format itself: how assertions fail, how tokens are replayed
//! into visitors, and the default error texts of the data model.

use std::fmt;

use tarvo::de::{self, Deserialize, Deserializer, Visitor};
use tarvo::ser::{SerializeStruct, Serializer};
use tarvo::Serialize;
use tarvo_test::{
    assert_de_tokens, assert_de_tokens_error, assert_ser_tokens, assert_tokens, Error, Token,
};

#[test]
#[should_panic(expected = "expected Token::U8(2) but serialized as Token::U8(1)")]
fn ser_mismatch_names_both_tokens() {
    assert_ser_tokens(&1u8, &[Token::U8(2)]);
}

#[test]
#[should_panic(expected = "expected Token::Str(\"b\") but serialized as Token::Str(\"a\")")]
fn ser_mismatch_of_lent_text() {
    assert_ser_tokens("a", &[Token::Str("b")]);
}

#[test]
#[should_panic(expected = "1 tokens left over, the first is Token::U8(2)")]
fn ser_leftover_tokens() {
    assert_ser_tokens(&1u8, &[Token::U8(1), Token::U8(2)]);
}

#[test]
#[should_panic(expected = "expected no more tokens but serialized as Token::U8(2)")]
fn ser_runs_out_of_tokens() {
    assert_ser_tokens(&vec![1u8, 2], &[Token::Seq { len: Some(2) }, Token::U8(1)]);
}

#[test]
#[should_panic(expected = "1 tokens left over, the first is Token::U8(2)")]
fn de_leftover_tokens() {
    assert_de_tokens(&1u8, &[Token::U8(1), Token::U8(2)]);
}

#[test]
#[should_panic(
    expected = "tokens failed to deserialize at Token::Str(\"x\") (token 2 of 3): invalid type: string \"x\", expected u8"
)]
fn de_failure_names_the_token_reached() {
    assert_de_tokens(
        &vec![1u8],
        &[Token::Seq { len: Some(1) }, Token::Str("x"), Token::SeqEnd],
    );
}

#[test]
#[should_panic(expected = "tokens deserialized to a different value")]
fn de_different_value() {
    assert_de_tokens(&1u8, &[Token::U8(2)]);
}

#[test]
fn de_structural_failures_name_the_token() {
    assert_de_tokens_error::<u8>(&[], "ran out of tokens, expected another value");
    assert_de_tokens_error::<Vec<u8>>(
        &[Token::Seq { len: None }, Token::U8(1)],
        "ran out of tokens, expected Token::SeqEnd",
    );
    // A visitor that stops reading before the end of its sequence.
    assert_de_tokens_error::<(u8, u8)>(
        &[
            Token::Tuple { len: 3 },
            Token::U8(1),
            Token::U8(2),
            Token::U8(3),
            Token::TupleEnd,
        ],
        "expected Token::TupleEnd but found Token::U8(3)",
    );
    assert_de_tokens_error::<u8>(
        &[Token::MapEnd],
        "unexpected Token::MapEnd, expected a value",
    );
}

#[test]
fn named_tokens_must_carry_the_name_asked_for() {
    assert_de_tokens_error::<std::time::Duration>(
        &[
            Token::Struct {
                name: "Other",
                len: 0,
            },
            Token::StructEnd,
        ],
        "expected the name `Duration` but found Token::Struct { name: \"Other\", len: 0 }",
    );
    assert_de_tokens_error::<Result<u8, u8>>(
        &[Token::NewtypeVariant { name: "Other", variant: "Ok" }, Token::U8(1)],
        "expected the name `Result` but found Token::NewtypeVariant { name: \"Other\", variant: \"Ok\" }",
    );
    // Unnamed tokens carry no name to check.
    assert_de_tokens(
        &std::time::Duration::new(1, 0),
        &[
            Token::Map { len: None },
            Token::Str("secs"),
            Token::U64(1),
            Token::Str("nanos"),
            Token::U32(0),
            Token::MapEnd,
        ],
    );
}

#[test]
fn one_token_list_serves_both_directions_for_text() {
    assert_tokens(&String::from("s"), &[Token::String("s")]);
    assert_tokens(&String::from("s"), &[Token::BorrowedStr("s")]);
    assert_tokens(&"s", &[Token::BorrowedStr("s")]);
}

/// Records which visit method a token was replayed into.
#[derive(Debug, PartialEq)]
struct Probe(&'static str);

impl<'de> Deserialize<'de> for Probe {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Probe, D::Error> {
        struct ProbeVisitor;
        impl<'de> Visitor<'de> for ProbeVisitor {
            type Value = Probe;
            fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                f.write_str("anything")
            }
            fn visit_str<E: de::Error>(self, _: &str) -> Result<Probe, E> {
                Ok(Probe("visit_str"))
            }
            fn visit_borrowed_str<E: de::Error>(self, _: &'de str) -> Result<Probe, E> {
                Ok(Probe("visit_borrowed_str"))
            }
            fn visit_string<E: de::Error>(self, _: String) -> Result<Probe, E> {
                Ok(Probe("visit_string"))
            }
            fn visit_bytes<E: de::Error>(self, _: &[u8]) -> Result<Probe, E> {
                Ok(Probe("visit_bytes"))
            }
            fn visit_borrowed_bytes<E: de::Error>(self, _: &'de [u8]) -> Result<Probe, E> {
                Ok(Probe("visit_borrowed_bytes"))
            }
            fn visit_byte_buf<E: de::Error>(self, _: Vec<u8>) -> Result<Probe, E> {
                Ok(Probe("visit_byte_buf"))
            }
            fn visit_unit<E: de::Error>(self) -> Result<Probe, E> {
                Ok(Probe("visit_unit"))
            }
            fn visit_map<A: de::MapAccess<'de>>(self, mut map: A) -> Result<Probe, A::Error> {
                while map
                    .next_entry::<de::IgnoredAny, de::IgnoredAny>()?
                    .is_some()
                {}
                Ok(Probe("visit_map"))
            }
            fn visit_seq<A: de::SeqAccess<'de>>(self, mut seq: A) -> Result<Probe, A::Error> {
                while seq.next_element::<de::IgnoredAny>()?.is_some() {}
                Ok(Probe("visit_seq"))
            }
        }
        d.deserialize_any(ProbeVisitor)
    }
}

#[test]
fn tokens_replay_into_the_visit_method_of_their_kind() {
    let cases: &[(&[Token], &str)] = &[
        (&[Token::Str("a")], "visit_str"),
        (&[Token::BorrowedStr("a")], "visit_borrowed_str"),
        (&[Token::String("a")], "visit_string"),
        (&[Token::Bytes(b"a")], "visit_bytes"),
        (&[Token::BorrowedBytes(b"a")], "visit_borrowed_bytes"),
        (&[Token::ByteBuf(b"a")], "visit_byte_buf"),
        (&[Token::UnitStruct { name: "U" }], "visit_unit"),
        (
            &[Token::Struct { name: "S", len: 0 }, Token::StructEnd],
            "visit_map",
        ),
        (
            &[
                Token::Map { len: None },
                Token::U8(1),
                Token::U8(2),
                Token::MapEnd,
            ],
            "visit_map",
        ),
        (
            &[
                Token::TupleStruct { name: "T", len: 1 },
                Token::U8(1),
                Token::TupleStructEnd,
            ],
            "visit_seq",
        ),
        (&[Token::Tuple { len: 0 }, Token::TupleEnd], "visit_seq"),
    ];
    for (tokens, method) in cases {
        assert_de_tokens(&Probe(method), tokens);
    }
}

#[test]
fn ignored_values_are_skipped_whole() {
    let tokens = [
        Token::Seq { len: Some(2) },
        Token::StructVariant {
            name: "E",
            variant: "V",
            len: 1,
        },
        Token::Str("x"),
        Token::Seq { len: None },
        Token::Some,
        Token::U8(1),
        Token::SeqEnd,
        Token::StructVariantEnd,
        Token::U8(9),
        Token::SeqEnd,
    ];
    assert_de_tokens(&Probe("visit_seq"), &tokens);
}

/// A struct that leaves out its second field when it is zero, through
/// `skip_field`: the skipped field produces no token.
struct Sparse {
    a: u8,
    b: u8,
}

impl Serialize for Sparse {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        let mut state = serializer.serialize_struct("Sparse", 1 + usize::from(self.b != 0))?;
        state.serialize_field("a", &self.a)?;
        if self.b != 0 {
            state.serialize_field("b", &self.b)?;
        } else {
            state.skip_field("b")?;
        }
        state.end()
    }
}

#[test]
fn skipped_fields_give_no_token() {
    assert_ser_tokens(
        &Sparse { a: 1, b: 0 },
        &[
            Token::Struct {
                name: "Sparse",
                len: 1,
            },
            Token::Str("a"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &Sparse { a: 1, b: 2 },
        &[
            Token::Struct {
                name: "Sparse",
                len: 2,
            },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("b"),
            Token::U8(2),
            Token::StructEnd,
        ],
    );
}

#[test]
fn default_error_texts() {
    use tarvo::de::Error as _;
    let cases = [
        (Error::missing_field("x"), "missing field `x`"),
        (Error::duplicate_field("x"), "duplicate field `x`"),
        (
            Error::unknown_field("x", &["a"]),
            "unknown field `x`, expected `a`",
        ),
        (
            Error::unknown_field("x", &["a", "b"]),
            "unknown field `x`, expected one of `a`, `b`",
        ),
        (
            Error::unknown_field("x", &[]),
            "unknown field `x`, there are no fields",
        ),
        (
            Error::unknown_variant("x", &["a"]),
            "unknown variant `x`, expected `a`",
        ),
        (
            Error::unknown_variant("x", &["a", "b", "c"]),
            "unknown variant `x`, expected one of `a`, `b`, `c`",
        ),
        (
            Error::unknown_variant("x", &[]),
            "unknown variant `x`, there are no variants",
        ),
        (
            Error::invalid_length(1, &"tuple struct P with 2 elements"),
            "invalid length 1, expected tuple struct P with 2 elements",
        ),
        (
            Error::invalid_value(de::Unexpected::Unsigned(5), &"field index 0 <= i < 2"),
            "invalid value: integer `5`, expected field index 0 <= i < 2",
        ),
        (
            Error::invalid_type(de::Unexpected::Str("x\"y"), &"u8"),
            "invalid type: string \"x\\\"y\", expected u8",
        ),
    ];
    for (error, text) in cases {
        assert_eq!(error.to_string(), text);
    }
}
