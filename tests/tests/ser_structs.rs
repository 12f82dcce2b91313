//! Struct bodies as the data model sees them: names, lengths, field order, skipped fields,
//! the tag entry of internally tagged structs, flattening and `serialize_with`.

mod support {
    pub mod probe;
}

use std::collections::BTreeMap;

use support::probe::probe;
use tarvo::{Serialize, Serializer};
use tarvo_test::{assert_ser_tokens, Token};

fn is_zero(n: &u8) -> bool {
    *n == 0
}

fn as_text<S: Serializer>(n: &u8, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_str(&format!("#{}", n))
}

#[derive(Serialize)]
struct Empty {}

#[derive(Serialize)]
struct EmptyTuple();

#[derive(Serialize)]
struct Pair(u8, &'static str);

#[derive(Serialize)]
struct Point {
    x: i32,
    y: i32,
}

#[derive(Serialize)]
struct Renamed {
    #[tarvo(rename = "first")]
    a: u8,
    #[tarvo(skip_serializing)]
    _b: u8,
    r#type: u8,
}

// Names with every printable ASCII character but `"` and `\`, with escapes, and beyond ASCII:
// the derive's string literals must name them exactly.
#[derive(Serialize)]
struct OddNames {
    #[tarvo(rename = " !#$%&'()*+,-./0189:;<=>?@AZ[]^_`az{|}~")]
    a: u8,
    #[tarvo(rename = "q\"b\\s\t\u{7f}\u{e9}")]
    b: u8,
    #[tarvo(rename = r"raw\n")]
    c: u8,
}

#[derive(Serialize)]
#[allow(dead_code)]
struct AllSkippedTuple(#[tarvo(skip_serializing)] u8, #[tarvo(skip)] u8);

#[derive(Serialize)]
struct SkipIf {
    #[tarvo(skip_serializing_if = "is_zero")]
    x: u8,
    y: u8,
}

#[derive(Serialize)]
struct TupleSkipIf(#[tarvo(skip_serializing_if = "is_zero")] u8, u8);

#[derive(Serialize)]
#[tarvo(tag = "kind")]
struct Tagged {
    v: u8,
}

#[derive(Serialize)]
#[tarvo(tag = "kind")]
struct TaggedEmpty {}

#[derive(Serialize)]
#[tarvo(tag = "kind")]
struct TaggedSkipIf {
    #[tarvo(skip_serializing_if = "is_zero")]
    v: u8,
}

#[derive(Serialize)]
struct Inner {
    b: u8,
    c: u8,
}

#[derive(Serialize)]
struct Flattened {
    a: u8,
    #[tarvo(flatten)]
    inner: Inner,
    #[tarvo(skip_serializing_if = "is_zero")]
    d: u8,
}

#[derive(Serialize)]
#[tarvo(tag = "kind")]
struct TaggedFlattened {
    #[tarvo(flatten)]
    extra: BTreeMap<&'static str, u8>,
}

#[derive(Serialize)]
struct With {
    #[tarvo(serialize_with = "as_text")]
    n: u8,
}

#[derive(Serialize)]
struct TupleWith(#[tarvo(serialize_with = "as_text")] u8, u8);

#[derive(Serialize)]
struct NewtypeWith(#[tarvo(serialize_with = "as_text")] u8);

#[derive(Serialize)]
#[repr(packed)]
struct Packed {
    #[tarvo(skip_serializing_if = "is_zero")]
    a: u8,
    b: u16,
}

#[derive(Serialize)]
#[repr(C, packed)]
struct PackedTuple(u8, u32);

#[test]
fn named_and_tuple_structs_write_their_fields_in_order() {
    assert_ser_tokens(&Empty {}, &[Token::Struct { name: "Empty", len: 0 }, Token::StructEnd]);
    assert_ser_tokens(&EmptyTuple(), &[Token::TupleStruct { name: "EmptyTuple", len: 0 }, Token::TupleStructEnd]);
    assert_ser_tokens(
        &Pair(1, "x"),
        &[Token::TupleStruct { name: "Pair", len: 2 }, Token::U8(1), Token::Str("x"), Token::TupleStructEnd],
    );
    assert_ser_tokens(
        &Point { x: 1, y: -2 },
        &[
            Token::Struct { name: "Point", len: 2 },
            Token::Str("x"),
            Token::I32(1),
            Token::Str("y"),
            Token::I32(-2),
            Token::StructEnd,
        ],
    );
}

#[test]
fn renamed_and_skipped_fields() {
    // The length counts the fields written, whatever their names.
    assert_ser_tokens(
        &Renamed { a: 1, _b: 2, r#type: 3 },
        &[
            Token::Struct { name: "Renamed", len: 2 },
            Token::Str("first"),
            Token::U8(1),
            Token::Str("type"),
            Token::U8(3),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &OddNames { a: 1, b: 2, c: 3 },
        &[
            Token::Struct { name: "OddNames", len: 3 },
            Token::Str(" !#$%&'()*+,-./0189:;<=>?@AZ[]^_`az{|}~"),
            Token::U8(1),
            Token::Str("q\"b\\s\t\u{7f}\u{e9}"),
            Token::U8(2),
            Token::Str("raw\\n"),
            Token::U8(3),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &AllSkippedTuple(1, 2),
        &[Token::TupleStruct { name: "AllSkippedTuple", len: 0 }, Token::TupleStructEnd],
    );
}

#[test]
fn skip_serializing_if_shortens_the_length_and_reports_the_skip() {
    assert_ser_tokens(
        &SkipIf { x: 0, y: 5 },
        &[Token::Struct { name: "SkipIf", len: 1 }, Token::Str("y"), Token::U8(5), Token::StructEnd],
    );
    assert_ser_tokens(
        &SkipIf { x: 4, y: 5 },
        &[
            Token::Struct { name: "SkipIf", len: 2 },
            Token::Str("x"),
            Token::U8(4),
            Token::Str("y"),
            Token::U8(5),
            Token::StructEnd,
        ],
    );
    // The struct state hears of the skipped field, in its place.
    assert_eq!(probe(&SkipIf { x: 0, y: 5 }).unwrap(), ["struct SkipIf 1", "skip x", "field y", "5", "end"]);
    assert_ser_tokens(
        &TupleSkipIf(0, 7),
        &[Token::TupleStruct { name: "TupleSkipIf", len: 1 }, Token::U8(7), Token::TupleStructEnd],
    );
    assert_ser_tokens(
        &TupleSkipIf(3, 7),
        &[Token::TupleStruct { name: "TupleSkipIf", len: 2 }, Token::U8(3), Token::U8(7), Token::TupleStructEnd],
    );
    // The tag entry counts too.
    assert_eq!(
        probe(&TaggedSkipIf { v: 0 }).unwrap(),
        ["struct TaggedSkipIf 1", "field kind", "\"TaggedSkipIf\"", "skip v", "end"]
    );
    assert_eq!(probe(&TaggedSkipIf { v: 3 }).unwrap()[0], "struct TaggedSkipIf 2");
}

#[test]
fn an_internally_tagged_struct_writes_the_tag_first() {
    assert_ser_tokens(
        &Tagged { v: 9 },
        &[
            Token::Struct { name: "Tagged", len: 2 },
            Token::Str("kind"),
            Token::Str("Tagged"),
            Token::Str("v"),
            Token::U8(9),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &TaggedEmpty {},
        &[
            Token::Struct { name: "TaggedEmpty", len: 1 },
            Token::Str("kind"),
            Token::Str("TaggedEmpty"),
            Token::StructEnd,
        ],
    );
}

#[test]
fn a_flattened_field_turns_the_struct_into_a_map_without_length() {
    assert_ser_tokens(
        &Flattened { a: 1, inner: Inner { b: 2, c: 3 }, d: 0 },
        &[
            Token::Map { len: None },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("b"),
            Token::U8(2),
            Token::Str("c"),
            Token::U8(3),
            Token::MapEnd,
        ],
    );
    assert_ser_tokens(
        &Flattened { a: 1, inner: Inner { b: 2, c: 3 }, d: 4 },
        &[
            Token::Map { len: None },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("b"),
            Token::U8(2),
            Token::Str("c"),
            Token::U8(3),
            Token::Str("d"),
            Token::U8(4),
            Token::MapEnd,
        ],
    );
    let extra = [("z", 1)].into_iter().collect();
    assert_ser_tokens(
        &TaggedFlattened { extra },
        &[
            Token::Map { len: None },
            Token::Str("kind"),
            Token::Str("TaggedFlattened"),
            Token::Str("z"),
            Token::U8(1),
            Token::MapEnd,
        ],
    );
}

#[test]
fn serialize_with_replaces_the_fields_own_impl() {
    assert_ser_tokens(
        &With { n: 5 },
        &[Token::Struct { name: "With", len: 1 }, Token::Str("n"), Token::Str("#5"), Token::StructEnd],
    );
    assert_ser_tokens(
        &TupleWith(5, 6),
        &[Token::TupleStruct { name: "TupleWith", len: 2 }, Token::Str("#5"), Token::U8(6), Token::TupleStructEnd],
    );
    assert_ser_tokens(&NewtypeWith(5), &[Token::NewtypeStruct { name: "NewtypeWith" }, Token::Str("#5")]);
}

#[test]
fn packed_structs_copy_their_fields_out() {
    assert_ser_tokens(
        &Packed { a: 0, b: 513 },
        &[Token::Struct { name: "Packed", len: 1 }, Token::Str("b"), Token::U16(513), Token::StructEnd],
    );
    assert_ser_tokens(
        &Packed { a: 1, b: 513 },
        &[
            Token::Struct { name: "Packed", len: 2 },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("b"),
            Token::U16(513),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &PackedTuple(1, 2),
        &[Token::TupleStruct { name: "PackedTuple", len: 2 }, Token::U8(1), Token::U32(2), Token::TupleStructEnd],
    );
}
