//! The buffered value `Content` and its two deserializers, beyond what the
//! enum shapes already drive: what is kept, how it is replayed, enums from
//! a buffer, and values a visitor did not read to the end.

use tarvo::__private::de::{Content, ContentDeserializer, ContentRefDeserializer};
use tarvo::de::value::Error;
use tarvo::Deserialize;
use tarvo_test::{Deserializer, Token};

fn buffer(tokens: &'static [Token]) -> Content<'static> {
    Content::deserialize(&mut Deserializer::new(tokens)).unwrap()
}

#[test]
fn content_keeps_each_kind_and_borrowed_text_apart() {
    let cases: &[(&[Token], Content)] = &[
        (&[Token::Bool(true)], Content::Bool(true)),
        (&[Token::I16(-2)], Content::I16(-2)),
        (&[Token::U32(7)], Content::U32(7)),
        (&[Token::F32(0.5)], Content::F32(0.5)),
        (&[Token::Char('c')], Content::Char('c')),
        (&[Token::Str("s")], Content::String("s".to_owned())),
        (&[Token::BorrowedStr("s")], Content::Str("s")),
        (&[Token::Bytes(b"b")], Content::ByteBuf(b"b".to_vec())),
        (&[Token::BorrowedBytes(b"b")], Content::Bytes(b"b")),
        (&[Token::None], Content::None),
        (
            &[Token::Some, Token::Unit],
            Content::Some(Box::new(Content::Unit)),
        ),
        (
            &[Token::NewtypeStruct { name: "N" }, Token::U8(1)],
            Content::Newtype(Box::new(Content::U8(1))),
        ),
        (
            &[
                Token::Tuple { len: 2 },
                Token::U8(1),
                Token::U8(2),
                Token::TupleEnd,
            ],
            Content::Seq(vec![Content::U8(1), Content::U8(2)]),
        ),
        (
            &[
                Token::Struct { name: "S", len: 1 },
                Token::Str("k"),
                Token::U8(1),
                Token::StructEnd,
            ],
            Content::Map(vec![(Content::String("k".to_owned()), Content::U8(1))]),
        ),
    ];
    for (tokens, content) in cases {
        assert_eq!(&buffer(tokens), content, "{:?}", tokens);
    }
}

#[test]
fn enum_tokens_buffer_as_a_name_or_a_one_entry_map() {
    let name = |v| Content::Str(v);
    let cases: &[(&[Token], Content)] = &[
        (
            &[Token::UnitVariant {
                name: "E",
                variant: "A",
            }],
            name("A"),
        ),
        (
            &[
                Token::NewtypeVariant {
                    name: "E",
                    variant: "B",
                },
                Token::U8(1),
            ],
            Content::Map(vec![(name("B"), Content::U8(1))]),
        ),
        (
            &[
                Token::TupleVariant {
                    name: "E",
                    variant: "C",
                    len: 1,
                },
                Token::U8(1),
                Token::TupleVariantEnd,
            ],
            Content::Map(vec![(name("C"), Content::Seq(vec![Content::U8(1)]))]),
        ),
        (
            &[
                Token::StructVariant {
                    name: "E",
                    variant: "D",
                    len: 1,
                },
                Token::Str("x"),
                Token::U8(1),
                Token::StructVariantEnd,
            ],
            Content::Map(vec![(
                name("D"),
                Content::Map(vec![(Content::String("x".to_owned()), Content::U8(1))]),
            )]),
        ),
        (
            &[
                Token::Enum { name: "E" },
                Token::BorrowedStr("A"),
                Token::Unit,
            ],
            Content::Map(vec![(name("A"), Content::Unit)]),
        ),
    ];
    for (tokens, content) in cases {
        assert_eq!(&buffer(tokens), content, "{:?}", tokens);
    }
    // Replayed, the buffer reads as the enum again.
    let content = buffer(&[
        Token::NewtypeVariant {
            name: "Result",
            variant: "Err",
        },
        Token::U8(3),
    ]);
    assert_eq!(
        Result::<(), u8>::deserialize(ContentDeserializer::<Error>::new(content)).unwrap(),
        Err(3)
    );
}

#[test]
fn replaying_keeps_borrows_by_value_and_by_reference() {
    let content = Content::Str("s");
    let by_ref: &str =
        Deserialize::deserialize(ContentRefDeserializer::<Error>::new(&content)).unwrap();
    let by_value: &str =
        Deserialize::deserialize(ContentDeserializer::<Error>::new(content.clone())).unwrap();
    assert_eq!((by_ref, by_value), ("s", "s"));

    // Owned text can be replayed as a copy, but not lent out.
    let owned = Content::String("s".to_owned());
    let copy: String =
        Deserialize::deserialize(ContentRefDeserializer::<Error>::new(&owned)).unwrap();
    assert_eq!(copy, "s");
    let err = <&str>::deserialize(ContentRefDeserializer::<Error>::new(&owned)).unwrap_err();
    assert_eq!(
        err.to_string(),
        "invalid type: string \"s\", expected a borrowed string"
    );
}

#[test]
fn options_and_newtypes_replay_through_their_hints() {
    let cases = [
        (Content::None, None),
        (Content::Unit, None),
        (Content::Some(Box::new(Content::U8(1))), Some(1u8)),
        // A bare value stands for `Some` of itself.
        (Content::U8(2), Some(2)),
    ];
    for (content, expected) in cases {
        assert_eq!(
            Option::<u8>::deserialize(ContentRefDeserializer::<Error>::new(&content)).unwrap(),
            expected
        );
        assert_eq!(
            Option::<u8>::deserialize(ContentDeserializer::<Error>::new(content)).unwrap(),
            expected
        );
    }
}

#[test]
fn enums_replay_from_a_name_or_a_one_entry_map() {
    let unit = Content::Str("Ok");
    let err =
        Result::<(), u8>::deserialize(ContentRefDeserializer::<Error>::new(&unit)).unwrap_err();
    assert_eq!(
        err.to_string(),
        "invalid type: unit variant, expected newtype variant"
    );

    let newtype = Content::Map(vec![(Content::Str("Err"), Content::U8(3))]);
    assert_eq!(
        Result::<(), u8>::deserialize(ContentRefDeserializer::<Error>::new(&newtype)).unwrap(),
        Err(3)
    );
    assert_eq!(
        Result::<(), u8>::deserialize(ContentDeserializer::<Error>::new(newtype)).unwrap(),
        Err(3)
    );

    let two = Content::Map(vec![
        (Content::Str("Ok"), Content::Unit),
        (Content::Str("Err"), Content::U8(3)),
    ]);
    let err = Result::<(), u8>::deserialize(ContentDeserializer::<Error>::new(two)).unwrap_err();
    assert_eq!(
        err.to_string(),
        "invalid value: map, expected map with a single key"
    );

    let number = Content::U8(1);
    let err =
        Result::<(), u8>::deserialize(ContentRefDeserializer::<Error>::new(&number)).unwrap_err();
    assert_eq!(
        err.to_string(),
        "invalid type: integer `1`, expected string or map"
    );
}

#[test]
fn elements_left_unread_are_an_error() {
    let seq = Content::Seq(vec![Content::U8(1), Content::U8(2), Content::U8(3)]);
    let err = <(u8, u8)>::deserialize(ContentRefDeserializer::<Error>::new(&seq)).unwrap_err();
    assert_eq!(
        err.to_string(),
        "invalid length 3, expected 2 elements in sequence"
    );
    let err = <(u8, u8)>::deserialize(ContentDeserializer::<Error>::new(seq)).unwrap_err();
    assert_eq!(
        err.to_string(),
        "invalid length 3, expected 2 elements in sequence"
    );
}

#[test]
fn content_key_text() {
    assert_eq!(Content::Str("k").as_str(), Some("k"));
    assert_eq!(Content::ByteBuf(b"k".to_vec()).as_str(), Some("k"));
    assert_eq!(Content::Bytes(b"\xff").as_str(), None);
    assert_eq!(Content::U8(1).as_str(), None);
}
