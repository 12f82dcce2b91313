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

/// A buffered element takes 16 bytes: a map value or a sequence element
/// is one, whatever its kind.
#[test]
#[cfg(target_pointer_width = "64")]
fn content_is_at_most_16_bytes() {
    assert!(core::mem::size_of::<Content>() <= 16, "{} bytes", core::mem::size_of::<Content>());
    assert!(core::mem::size_of::<Option<Content>>() <= 16);
}

/// A buffer can go to another thread and be shared between threads, as the
/// text and vectors it stands for can.
#[test]
fn content_is_send_and_sync() {
    fn send_sync<T: Send + Sync>(value: T) -> T {
        value
    }
    let content = send_sync(Content::Map(vec![(Content::Str("k"), Content::Seq(vec![Content::Bytes(b"b")]))]));
    let back = std::thread::spawn(move || content).join().unwrap();
    assert_eq!(format!("{back:?}"), "Map([(Str(\"k\"), Seq([Bytes([98])]))])");
}

/// The cases kept apart from the element (128-bit integers, owned text and
/// bytes, containers) and the borrowed ones kept as a start and a length
/// read back as they were kept, by value and by reference, with what could
/// be borrowed still borrowed.
#[test]
fn content_cases_read_back_by_value_and_by_reference() {
    static TEXT: &str = "a borrowed text, long enough not to be anything else";
    let cases: Vec<(Content<'static>, &str)> = vec![
        (Content::U128(u128::MAX), "U128(340282366920938463463374607431768211455)"),
        (Content::I128(i128::MIN), "I128(-170141183460469231731687303715884105728)"),
        (Content::Str(""), "Str(\"\")"),
        (Content::Str(TEXT), "Str(\"a borrowed text, long enough not to be anything else\")"),
        (Content::Str(&TEXT[2..10]), "Str(\"borrowed\")"),
        (Content::Bytes(&TEXT.as_bytes()[..1]), "Bytes([97])"),
        (Content::Bytes(b""), "Bytes([])"),
        (Content::String("owned".to_owned()), "String(\"owned\")"),
        (Content::ByteBuf(vec![0, 255]), "ByteBuf([0, 255])"),
        (Content::Seq(vec![Content::Str("s"), Content::Unit]), "Seq([Str(\"s\"), Unit])"),
        (Content::Map(vec![(Content::Str("k"), Content::None)]), "Map([(Str(\"k\"), None)])"),
    ];
    for (content, debug) in cases {
        assert_eq!(format!("{content:?}"), debug);
        let copy = content.clone();
        assert_eq!(copy, content, "{debug}");
        let by_ref = Content::deserialize(ContentRefDeserializer::<Error>::new(&content)).unwrap();
        assert_eq!(by_ref, content, "{debug} by reference");
        let by_value = Content::deserialize(ContentDeserializer::<Error>::new(copy)).unwrap();
        assert_eq!(by_value, content, "{debug} by value");
    }
    // The same text borrowed and owned are different values.
    assert_ne!(Content::Str("s"), Content::String("s".to_owned()));
    assert_ne!(Content::Bytes(b"s"), Content::ByteBuf(b"s".to_vec()));
    // Borrowed text replays as the input's own bytes.
    let kept = Content::Str(&TEXT[2..10]);
    let back = <&str>::deserialize(ContentRefDeserializer::<Error>::new(&kept)).unwrap();
    assert_eq!(back.as_ptr(), TEXT[2..].as_ptr());
    let back = <&[u8]>::deserialize(ContentDeserializer::<Error>::new(Content::Bytes(TEXT.as_bytes()))).unwrap();
    assert_eq!((back.as_ptr(), back.len()), (TEXT.as_ptr(), TEXT.len()));
}

/// Sequences, maps, owned text and bytes read back the same whatever their
/// vector's capacity, also past the 24 bits kept beside the case (such a
/// vector is kept behind a box).
#[test]
fn containers_of_any_capacity_read_back() {
    for capacity in [0, 1, 5, (1 << 24) - 1, 1 << 24] {
        let mut items = Vec::with_capacity(capacity);
        items.extend([Content::Str("a"), Content::String("b".to_owned())]);
        let mut entries = Vec::with_capacity(capacity / 2);
        entries.push((Content::Str("k"), Content::Seq(vec![Content::U8(1)])));
        let mut text = String::with_capacity(capacity);
        text.push_str("owned é");
        let mut bytes = Vec::with_capacity(capacity);
        bytes.extend_from_slice(b"\x00\xff");
        let cases = [Content::Seq(items), Content::Map(entries), Content::String(text), Content::ByteBuf(bytes)];
        for content in cases {
            let by_ref = Content::deserialize(ContentRefDeserializer::<Error>::new(&content)).unwrap();
            assert_eq!(by_ref, content, "capacity {capacity}");
            let by_value = Content::deserialize(ContentDeserializer::<Error>::new(content.clone())).unwrap();
            assert_eq!(by_value, content, "capacity {capacity}");
        }
    }
}
