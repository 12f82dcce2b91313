//! Enum bodies as the data model sees them, in every representation: variant names and
//! indexes, lengths, the tag entry first, untagged variants, skipped variants and fields,
//! flattened struct variants and `serialize_with` on variants.

mod support {
    pub mod probe;
}

use std::collections::BTreeMap;

use support::probe::probe;
use tarvo::{Serialize, Serializer};
use tarvo_test::{assert_ser_tokens, assert_ser_tokens_error, Token};

fn is_zero(n: &u8) -> bool {
    *n == 0
}

fn as_text<S: Serializer>(n: &u8, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_str(&format!("#{}", n))
}

fn pair_as_sum<S: Serializer>(a: &u8, b: &u8, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_u16(u16::from(*a) + u16::from(*b))
}

fn unit_as_text<S: Serializer>(serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_str("nothing")
}

#[derive(Serialize)]
#[allow(dead_code)]
enum Never {}

#[derive(Serialize)]
#[allow(dead_code)]
enum External {
    A,
    B(u8),
    C(u8, u8),
    D { x: u8 },
    #[tarvo(skip_serializing)]
    Skipped { a: u8 },
    E,
    F(#[tarvo(skip_serializing)] u8),
    G(#[tarvo(skip_serializing)] u8, #[tarvo(skip_serializing_if = "is_zero")] u8, u8),
    H {
        #[tarvo(skip_serializing_if = "is_zero")]
        y: u8,
        #[tarvo(skip)]
        z: u8,
    },
    I(),
    J {},
}

#[test]
fn externally_tagged_variants_carry_their_position_among_all_variants() {
    let table: &[(External, &[&str])] = &[
        (External::A, &["unit_variant External 0 A"]),
        (External::B(7), &["newtype_variant External 1 B", "7"]),
        (External::C(1, 2), &["tuple_variant External 2 C 2", "1", "2", "end"]),
        (External::D { x: 3 }, &["struct_variant External 3 D 1", "field x", "3", "end"]),
        // After a skipped variant the index still counts it.
        (External::E, &["unit_variant External 5 E"]),
        // A newtype variant whose field is skipped is a unit variant.
        (External::F(9), &["unit_variant External 6 F"]),
        (External::G(1, 0, 3), &["tuple_variant External 7 G 1", "3", "end"]),
        (External::G(1, 2, 3), &["tuple_variant External 7 G 2", "2", "3", "end"]),
        (External::H { y: 0, z: 1 }, &["struct_variant External 8 H 0", "skip y", "end"]),
        (External::H { y: 4, z: 1 }, &["struct_variant External 8 H 1", "field y", "4", "end"]),
        (External::I(), &["tuple_variant External 9 I 0", "end"]),
        (External::J {}, &["struct_variant External 10 J 0", "end"]),
    ];
    for (value, calls) in table {
        assert_eq!(probe(value).unwrap(), *calls);
    }
}

#[test]
fn skipped_variants_fail_at_run_time_naming_the_identifiers() {
    assert_ser_tokens_error(
        &External::Skipped { a: 1 },
        &[],
        "the enum variant External::Skipped cannot be serialized",
    );
    #[derive(Serialize)]
    #[tarvo(rename = "renamed")]
    #[allow(dead_code)]
    enum Renamed {
        #[tarvo(skip_serializing, rename = "x")]
        V(u8),
        #[tarvo(skip_serializing)]
        W,
    }
    assert_ser_tokens_error(&Renamed::V(1), &[], "the enum variant Renamed::V cannot be serialized");
    assert_ser_tokens_error(&Renamed::W, &[], "the enum variant Renamed::W cannot be serialized");
    // An enum without variants has nothing to match, and still compiles.
    fn _never(n: &Never) -> Vec<String> {
        probe(n).unwrap()
    }
}

#[derive(Serialize)]
#[tarvo(untagged)]
enum Untagged {
    A,
    B(u8),
    C(u8, #[tarvo(skip_serializing_if = "is_zero")] u8),
    D { x: u8 },
}

#[derive(Serialize)]
enum MixedExternal {
    Tagged(u8),
    #[tarvo(untagged)]
    Unit,
    #[tarvo(untagged)]
    Tuple(u8, u8),
    #[tarvo(untagged)]
    Struct { x: u8 },
}

#[test]
fn untagged_variants_are_written_as_their_content() {
    assert_ser_tokens(&Untagged::A, &[Token::Unit]);
    assert_ser_tokens(&Untagged::B(1), &[Token::U8(1)]);
    assert_ser_tokens(&Untagged::C(1, 0), &[Token::Tuple { len: 1 }, Token::U8(1), Token::TupleEnd]);
    assert_ser_tokens(&Untagged::C(1, 2), &[Token::Tuple { len: 2 }, Token::U8(1), Token::U8(2), Token::TupleEnd]);
    // A struct variant is written as a struct named after the container.
    assert_ser_tokens(
        &Untagged::D { x: 3 },
        &[Token::Struct { name: "Untagged", len: 1 }, Token::Str("x"), Token::U8(3), Token::StructEnd],
    );

    assert_ser_tokens(
        &MixedExternal::Tagged(1),
        &[Token::NewtypeVariant { name: "MixedExternal", variant: "Tagged" }, Token::U8(1)],
    );
    assert_ser_tokens(&MixedExternal::Unit, &[Token::Unit]);
    assert_ser_tokens(
        &MixedExternal::Tuple(1, 2),
        &[Token::Tuple { len: 2 }, Token::U8(1), Token::U8(2), Token::TupleEnd],
    );
    assert_ser_tokens(
        &MixedExternal::Struct { x: 3 },
        &[Token::Struct { name: "MixedExternal", len: 1 }, Token::Str("x"), Token::U8(3), Token::StructEnd],
    );
}

#[derive(Serialize)]
struct Inner {
    n: u8,
}

#[derive(Serialize)]
#[tarvo(tag = "t")]
enum Internal {
    A,
    #[tarvo(rename = "b")]
    B(Inner),
    C {
        x: u8,
    },
    D(#[tarvo(skip_serializing)] u8),
    E {
        x: u8,
        #[tarvo(skip_serializing_if = "is_zero")]
        y: u8,
    },
    #[tarvo(untagged)]
    Plain(u8),
}

#[test]
fn internally_tagged_variants_write_the_tag_entry_first() {
    assert_ser_tokens(
        &Internal::A,
        &[Token::Struct { name: "Internal", len: 1 }, Token::Str("t"), Token::Str("A"), Token::StructEnd],
    );
    // The runtime merges the tag into the newtype's own struct.
    assert_ser_tokens(
        &Internal::B(Inner { n: 5 }),
        &[
            Token::Struct { name: "Inner", len: 2 },
            Token::Str("t"),
            Token::Str("b"),
            Token::Str("n"),
            Token::U8(5),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &Internal::C { x: 1 },
        &[
            Token::Struct { name: "Internal", len: 2 },
            Token::Str("t"),
            Token::Str("C"),
            Token::Str("x"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &Internal::D(1),
        &[Token::Struct { name: "Internal", len: 1 }, Token::Str("t"), Token::Str("D"), Token::StructEnd],
    );
    // The length counts the tag entry and the fields written.
    assert_ser_tokens(
        &Internal::E { x: 1, y: 0 },
        &[
            Token::Struct { name: "Internal", len: 2 },
            Token::Str("t"),
            Token::Str("E"),
            Token::Str("x"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &Internal::E { x: 1, y: 2 },
        &[
            Token::Struct { name: "Internal", len: 3 },
            Token::Str("t"),
            Token::Str("E"),
            Token::Str("x"),
            Token::U8(1),
            Token::Str("y"),
            Token::U8(2),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(&Internal::Plain(4), &[Token::U8(4)]);
}

#[derive(Serialize)]
#[tarvo(tag = "t", content = "c")]
enum Adjacent {
    A,
    B(u8),
    C(u8, #[tarvo(skip_serializing)] u8, u8),
    D {
        x: u8,
        #[tarvo(skip_serializing_if = "is_zero")]
        y: u8,
    },
    #[tarvo(serialize_with = "unit_as_text")]
    E,
}

#[test]
fn adjacently_tagged_variants_write_tag_then_content() {
    assert_ser_tokens(
        &Adjacent::A,
        &[
            Token::Struct { name: "Adjacent", len: 1 },
            Token::Str("t"),
            Token::UnitVariant { name: "Adjacent", variant: "A" },
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &Adjacent::B(1),
        &[
            Token::Struct { name: "Adjacent", len: 2 },
            Token::Str("t"),
            Token::UnitVariant { name: "Adjacent", variant: "B" },
            Token::Str("c"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &Adjacent::C(1, 2, 3),
        &[
            Token::Struct { name: "Adjacent", len: 2 },
            Token::Str("t"),
            Token::UnitVariant { name: "Adjacent", variant: "C" },
            Token::Str("c"),
            Token::Tuple { len: 2 },
            Token::U8(1),
            Token::U8(3),
            Token::TupleEnd,
            Token::StructEnd,
        ],
    );
    // The content of a struct variant is a struct named after the variant.
    assert_ser_tokens(
        &Adjacent::D { x: 1, y: 0 },
        &[
            Token::Struct { name: "Adjacent", len: 2 },
            Token::Str("t"),
            Token::UnitVariant { name: "Adjacent", variant: "D" },
            Token::Str("c"),
            Token::Struct { name: "D", len: 1 },
            Token::Str("x"),
            Token::U8(1),
            Token::StructEnd,
            Token::StructEnd,
        ],
    );
    assert_ser_tokens(
        &Adjacent::E,
        &[
            Token::Struct { name: "Adjacent", len: 2 },
            Token::Str("t"),
            Token::UnitVariant { name: "Adjacent", variant: "E" },
            Token::Str("c"),
            Token::Str("nothing"),
            Token::StructEnd,
        ],
    );
    // The tag value is the unit variant with its own index.
    assert_eq!(
        probe(&Adjacent::D { x: 1, y: 2 }).unwrap(),
        ["struct Adjacent 2", "field t", "unit_variant Adjacent 3 D", "field c", "struct D 2", "field x", "1",
         "field y", "2", "end", "end"]
    );
}

#[derive(Serialize)]
#[allow(dead_code)]
enum FlatExternal {
    V {
        a: u8,
        #[tarvo(flatten)]
        rest: BTreeMap<&'static str, u8>,
        #[tarvo(skip_serializing)]
        hidden: u8,
    },
}

#[derive(Serialize)]
#[tarvo(tag = "t")]
#[allow(dead_code)]
enum FlatInternal {
    V {
        #[tarvo(flatten)]
        rest: BTreeMap<&'static str, u8>,
    },
    W {
        #[tarvo(flatten, skip_serializing)]
        rest: BTreeMap<&'static str, u8>,
    },
}

#[derive(Serialize)]
#[tarvo(untagged)]
enum FlatUntagged {
    V {
        #[tarvo(skip_serializing_if = "is_zero")]
        a: u8,
        #[tarvo(flatten)]
        inner: Inner,
    },
}

#[test]
fn struct_variants_with_a_flattened_field_are_maps_without_length() {
    let rest = || [("k", 2)].into_iter().collect::<BTreeMap<_, _>>();
    assert_ser_tokens(
        &FlatExternal::V { a: 1, rest: rest(), hidden: 9 },
        &[
            Token::NewtypeVariant { name: "FlatExternal", variant: "V" },
            Token::Map { len: None },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("k"),
            Token::U8(2),
            Token::MapEnd,
        ],
    );
    assert_eq!(probe(&FlatExternal::V { a: 1, rest: rest(), hidden: 9 }).unwrap()[0], "newtype_variant FlatExternal 0 V");
    assert_ser_tokens(
        &FlatInternal::V { rest: rest() },
        &[Token::Map { len: None }, Token::Str("t"), Token::Str("V"), Token::Str("k"), Token::U8(2), Token::MapEnd],
    );
    // Only the tag is left when the flattened field is skipped.
    assert_ser_tokens(
        &FlatInternal::W { rest: rest() },
        &[Token::Map { len: None }, Token::Str("t"), Token::Str("W"), Token::MapEnd],
    );
    assert_ser_tokens(
        &FlatUntagged::V { a: 0, inner: Inner { n: 3 } },
        &[Token::Map { len: None }, Token::Str("n"), Token::U8(3), Token::MapEnd],
    );
}

#[derive(Serialize)]
#[tarvo(tag = "t")]
enum InternalWith {
    #[tarvo(serialize_with = "inner_doubled")]
    A(u8),
}

fn inner_doubled<S: Serializer>(n: &u8, serializer: S) -> Result<S::Ok, S::Error> {
    Inner { n: n * 2 }.serialize(serializer)
}

#[derive(Serialize)]
enum VariantWith {
    #[tarvo(serialize_with = "pair_as_sum")]
    Pair(u8, u8),
    #[tarvo(serialize_with = "unit_as_text")]
    Unit,
    Field(#[tarvo(serialize_with = "as_text")] u8),
}

#[derive(Serialize)]
#[tarvo(untagged)]
enum UntaggedWith {
    #[tarvo(serialize_with = "pair_as_sum")]
    Pair(u8, u8),
}

#[test]
fn serialize_with_on_variants_gets_every_field_then_the_serializer() {
    assert_ser_tokens(
        &VariantWith::Pair(2, 3),
        &[Token::NewtypeVariant { name: "VariantWith", variant: "Pair" }, Token::U16(5)],
    );
    assert_ser_tokens(
        &VariantWith::Unit,
        &[Token::NewtypeVariant { name: "VariantWith", variant: "Unit" }, Token::Str("nothing")],
    );
    assert_ser_tokens(
        &VariantWith::Field(4),
        &[Token::NewtypeVariant { name: "VariantWith", variant: "Field" }, Token::Str("#4")],
    );
    assert_ser_tokens(&UntaggedWith::Pair(2, 3), &[Token::U16(5)]);
    assert_ser_tokens(
        &InternalWith::A(4),
        &[
            Token::Struct { name: "Inner", len: 2 },
            Token::Str("t"),
            Token::Str("A"),
            Token::Str("n"),
            Token::U8(8),
            Token::StructEnd,
        ],
    );
}
