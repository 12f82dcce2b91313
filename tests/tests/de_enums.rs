//! Enum bodies as the data model drives them when deserializing: variant names, aliases and
//! indexes, skipped and catch-all variants, variant and field functions, borrowing, flattened
//! fields and untagged tails in every representation, and the error texts.

use std::borrow::Cow;
use std::collections::BTreeMap;

use tarvo::Deserializer;
use tarvo::{Deserialize, Serialize};
use tarvo_test::{assert_de_tokens, assert_de_tokens_error, assert_tokens, Token};

fn pair<'de, D: Deserializer<'de>>(deserializer: D) -> Result<(u8, u8), D::Error> {
    let n = u16::deserialize(deserializer)?;
    Ok(((n >> 8) as u8, n as u8))
}

fn nothing<'de, D: Deserializer<'de>>(deserializer: D) -> Result<(), D::Error> {
    <()>::deserialize(deserializer)
}

fn doubled<'de, D: Deserializer<'de>>(deserializer: D) -> Result<u8, D::Error> {
    u8::deserialize(deserializer).map(|n| n * 2)
}

fn sum<'de, D: Deserializer<'de>>(deserializer: D) -> Result<u8, D::Error> {
    BTreeMap::<String, u8>::deserialize(deserializer).map(|map| map.values().sum())
}

/// A type that cannot be deserialized: only skipped fields and variants may hold it.
#[derive(Debug, PartialEq, Default)]
struct Opaque;

fn enum_token(name: &'static str) -> Token {
    Token::Enum { name }
}

// ---------------------------------------------------------------------------------------
// Names and identifiers

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(rename = "Renamed", rename_all = "snake_case", rename_all_fields = "UPPERCASE")]
enum Names {
    FirstOne,
    #[tarvo(rename = "second", alias = "zwei", alias = "deux")]
    SecondOne(u8),
    ThirdOne { field_name: u8 },
    #[tarvo(rename_all = "camelCase")]
    FourthOne { field_name: u8 },
}

#[test]
fn variant_names_follow_renames_and_accept_aliases() {
    assert_tokens(&Names::FirstOne, &[Token::UnitVariant { name: "Renamed", variant: "first_one" }]);
    // The container's rule names the fields of variants; a variant's own rule wins over it.
    let cases = [
        (Names::ThirdOne { field_name: 1 }, "third_one", "FIELD_NAME"),
        (Names::FourthOne { field_name: 1 }, "fourth_one", "fieldName"),
    ];
    for (value, variant, field) in cases {
        assert_tokens(
            &value,
            &[
                Token::StructVariant { name: "Renamed", variant, len: 1 },
                Token::Str(field),
                Token::U8(1),
                Token::StructVariantEnd,
            ],
        );
    }
    for alias in ["second", "zwei", "deux"] {
        assert_de_tokens(&Names::SecondOne(3), &[Token::NewtypeVariant { name: "Renamed", variant: alias }, Token::U8(3)]);
    }
    // The format is asked for the enum by its renamed name; the list of expected variants
    // holds the names without the aliases, the "expected" text the type's own name.
    assert_de_tokens_error::<Names>(
        &[Token::UnitVariant { name: "Renamed", variant: "FirstOne" }],
        "unknown variant `FirstOne`, expected one of `first_one`, `second`, `third_one`, `fourth_one`",
    );
    assert_de_tokens_error::<Names>(&[Token::Unit], "invalid type: unit value, expected enum Names");
}

#[test]
fn variant_identifiers_come_as_text_bytes_or_index() {
    let e = enum_token("Renamed");
    let ways = [
        Token::Str("second"),
        Token::BorrowedStr("zwei"),
        Token::String("deux"),
        Token::Bytes(b"second"),
        Token::BorrowedBytes(b"zwei"),
        Token::ByteBuf(b"deux"),
        Token::U32(1),
        Token::U64(1),
    ];
    for way in ways {
        assert_de_tokens(&Names::SecondOne(4), &[e, way, Token::U8(4)]);
    }
    assert_de_tokens_error::<Names>(
        &[e, Token::U64(4), Token::Unit],
        "invalid value: integer `4`, expected variant index 0 <= i < 4",
    );
    // Bytes that name no variant are reported as text.
    assert_de_tokens_error::<Names>(
        &[e, Token::Bytes(b"f\xffo"), Token::Unit],
        "unknown variant `f\u{fffd}o`, expected one of `first_one`, `second`, `third_one`, `fourth_one`",
    );
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(expecting = "an event")]
enum Expecting {
    A,
}

#[test]
fn expecting_replaces_the_enums_text() {
    assert_de_tokens_error::<Expecting>(&[Token::Bool(true)], "invalid type: boolean `true`, expected an event");
}

// ---------------------------------------------------------------------------------------
// Skipped variants and fields, catch-all variants

#[allow(dead_code)] // never built: it cannot be read
#[derive(Deserialize, Debug, PartialEq)]
enum Skips {
    #[tarvo(skip_deserializing)]
    Hidden(Opaque),
    Shown,
    Defaulted(#[tarvo(skip_deserializing)] Opaque),
    Last(u8),
}

#[allow(dead_code)] // never built: it cannot be read
#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t")]
enum InternalSkips {
    #[tarvo(skip_deserializing)]
    Hidden(Opaque),
    Defaulted(#[tarvo(skip_deserializing)] Opaque),
}

#[allow(dead_code)] // never built: it cannot be read
#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(untagged)]
enum UntaggedSkips {
    #[tarvo(skip_deserializing)]
    Hidden(Opaque),
    Defaulted(#[tarvo(skip_deserializing)] Opaque),
}

#[test]
fn skipped_variants_are_not_read_and_skipped_fields_take_their_default() {
    let e = enum_token("Skips");
    assert_de_tokens(&Skips::Shown, &[e, Token::Str("Shown"), Token::Unit]);
    // Indexes count the variants that can be read.
    assert_de_tokens(&Skips::Shown, &[e, Token::U32(0), Token::Unit]);
    assert_de_tokens(&Skips::Last(7), &[e, Token::U32(2), Token::U8(7)]);
    assert_de_tokens_error::<Skips>(
        &[e, Token::Str("Hidden"), Token::Unit],
        "unknown variant `Hidden`, expected one of `Shown`, `Defaulted`, `Last`",
    );
    // A newtype whose field is skipped reads as a unit variant.
    assert_de_tokens(&Skips::Defaulted(Opaque), &[Token::UnitVariant { name: "Skips", variant: "Defaulted" }]);
    assert_de_tokens_error::<Skips>(
        &[Token::NewtypeVariant { name: "Skips", variant: "Defaulted" }, Token::U8(1)],
        "invalid type: newtype variant, expected unit variant",
    );
    assert_de_tokens(
        &InternalSkips::Defaulted(Opaque),
        &[Token::Map { len: None }, Token::Str("t"), Token::Str("Defaulted"), Token::MapEnd],
    );
    assert_de_tokens_error::<InternalSkips>(
        &[Token::Map { len: None }, Token::Str("t"), Token::Str("Hidden"), Token::MapEnd],
        "unknown variant `Hidden`, expected `Defaulted`",
    );
    assert_de_tokens(&UntaggedSkips::Defaulted(Opaque), &[Token::Unit]);
}

#[derive(Deserialize, Debug, PartialEq)]
enum Catch {
    Known(u8),
    #[tarvo(other)]
    Unknown,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t")]
enum InternalCatch {
    Known { x: u8 },
    #[tarvo(other)]
    Unknown,
}

#[test]
fn other_takes_every_unknown_name_and_index() {
    let e = enum_token("Catch");
    assert_de_tokens(&Catch::Known(1), &[e, Token::Str("Known"), Token::U8(1)]);
    assert_de_tokens(&Catch::Unknown, &[e, Token::Str("Unknown"), Token::Unit]);
    assert_de_tokens(&Catch::Unknown, &[e, Token::Str("Later"), Token::Unit]);
    assert_de_tokens(&Catch::Unknown, &[e, Token::Bytes(b"Later"), Token::Unit]);
    assert_de_tokens(&Catch::Unknown, &[e, Token::U64(9), Token::Unit]);
    // The catch-all is a unit variant: content is refused.
    assert_de_tokens_error::<Catch>(&[e, Token::Str("Later"), Token::U8(1)], "invalid type: integer `1`, expected unit");
    assert_de_tokens(
        &InternalCatch::Unknown,
        &[Token::Map { len: None }, Token::Str("t"), Token::Str("Later"), Token::MapEnd],
    );
}

// ---------------------------------------------------------------------------------------
// Functions

#[derive(Deserialize, Debug, PartialEq)]
enum With {
    #[tarvo(deserialize_with = "nothing")]
    Unit,
    #[tarvo(deserialize_with = "pair")]
    Pair(u8, u8),
    #[tarvo(deserialize_with = "doubled")]
    One { x: u8 },
    #[tarvo(deserialize_with = "pair")]
    Two { x: u8, y: u8 },
    Field(#[tarvo(deserialize_with = "doubled")] u8),
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t")]
enum InternalWith {
    #[tarvo(deserialize_with = "sum")]
    One { x: u8 },
    Field(#[tarvo(deserialize_with = "sum")] u8),
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t", content = "c")]
enum AdjacentWith {
    #[tarvo(deserialize_with = "pair")]
    Pair(u8, u8),
    Field(#[tarvo(deserialize_with = "doubled")] u8),
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(untagged)]
enum UntaggedWith {
    #[tarvo(deserialize_with = "pair")]
    Pair(u8, u8),
}

#[test]
fn variant_functions_read_the_whole_content() {
    let e = enum_token("With");
    assert_de_tokens(&With::Unit, &[e, Token::Str("Unit"), Token::Unit]);
    // A tuple or several fields come from a tuple, in field order.
    assert_de_tokens(&With::Pair(1, 2), &[e, Token::Str("Pair"), Token::U16(0x0102)]);
    assert_de_tokens(&With::Two { x: 3, y: 4 }, &[e, Token::Str("Two"), Token::U16(0x0304)]);
    // One field takes the value itself.
    assert_de_tokens(&With::One { x: 10 }, &[e, Token::Str("One"), Token::U8(5)]);
    assert_de_tokens(&With::Field(6), &[e, Token::Str("Field"), Token::U8(3)]);

    // The other representations hand the function what the tag leaves.
    let tag = |variant| [Token::Map { len: None }, Token::Str("t"), Token::Str(variant)];
    let rest = [Token::Str("a"), Token::U8(4), Token::Str("b"), Token::U8(5), Token::MapEnd];
    assert_de_tokens(&InternalWith::One { x: 9 }, &[&tag("One")[..], &rest].concat());
    assert_de_tokens(&InternalWith::Field(9), &[&tag("Field")[..], &rest].concat());
    assert_de_tokens(
        &AdjacentWith::Pair(1, 1),
        &[&tag("Pair")[..], &[Token::Str("c"), Token::U16(0x0101), Token::MapEnd]].concat(),
    );
    assert_de_tokens(
        &AdjacentWith::Field(4),
        &[&tag("Field")[..], &[Token::Str("c"), Token::U8(2), Token::MapEnd]].concat(),
    );
    // A field read through a function has no absent value to offer.
    assert_de_tokens_error::<AdjacentWith>(&[&tag("Field")[..], &[Token::MapEnd]].concat(), "missing field `c`");
    assert_de_tokens(&UntaggedWith::Pair(2, 0), &[Token::U16(0x0200)]);
}

// ---------------------------------------------------------------------------------------
// Borrowing

#[derive(Deserialize, Debug, PartialEq)]
enum Borrows<'a> {
    Text(&'a str),
    #[tarvo(borrow)]
    Cow(Cow<'a, str>),
    Struct { bytes: &'a [u8] },
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t")]
enum InternalBorrows<'a> {
    Struct { text: &'a str },
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t", content = "c")]
enum AdjacentBorrows<'a> {
    Text(&'a str),
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(untagged)]
enum UntaggedBorrows<'a> {
    Number(u8),
    Text(&'a str),
}

#[test]
fn variants_borrow_from_the_input_also_through_buffered_content() {
    let e = enum_token("Borrows");
    assert_de_tokens(&Borrows::Text("a"), &[e, Token::Str("Text"), Token::BorrowedStr("a")]);
    assert_de_tokens(&Borrows::Cow(Cow::Borrowed("b")), &[e, Token::Str("Cow"), Token::BorrowedStr("b")]);
    assert_de_tokens(&Borrows::Cow(Cow::Owned("c".into())), &[e, Token::Str("Cow"), Token::Str("c")]);
    assert_de_tokens(
        &Borrows::Struct { bytes: b"d" },
        &[e, Token::Str("Struct"), Token::Map { len: None }, Token::Str("bytes"), Token::BorrowedBytes(b"d"), Token::MapEnd],
    );
    // Borrowed text keeps being borrowed when it is buffered, lent text is buffered as owned
    // text, which a reference cannot take.
    let tagged = |text| {
        vec![Token::Map { len: None }, Token::Str("text"), text, Token::Str("t"), Token::Str("Struct"), Token::MapEnd]
    };
    assert_de_tokens(&InternalBorrows::Struct { text: "e" }, &tagged(Token::BorrowedStr("e")));
    assert_de_tokens_error::<InternalBorrows>(
        &tagged(Token::Str("e")),
        "invalid type: string \"e\", expected a borrowed string",
    );
    // Content read after its tag is read directly; content before the tag is buffered.
    let adjacent = [Token::Str("t"), Token::Str("Text"), Token::Str("c"), Token::BorrowedStr("f")];
    assert_de_tokens(&AdjacentBorrows::Text("f"), &[&[Token::Map { len: None }][..], &adjacent, &[Token::MapEnd]].concat());
    let content_first = [Token::Str("c"), Token::BorrowedStr("g"), Token::Str("t"), Token::Str("Text")];
    assert_de_tokens(
        &AdjacentBorrows::Text("g"),
        &[&[Token::Map { len: None }][..], &content_first, &[Token::MapEnd]].concat(),
    );
    assert_de_tokens(&UntaggedBorrows::Text("h"), &[Token::BorrowedStr("h")]);
}

// ---------------------------------------------------------------------------------------
// Flattened fields in struct variants

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum Flat {
    Unit,
    Entries {
        a: u8,
        #[tarvo(flatten)]
        rest: BTreeMap<String, u8>,
    },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t")]
enum InternalFlat {
    Entries {
        a: u8,
        #[tarvo(flatten)]
        rest: BTreeMap<String, u8>,
    },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t", content = "c")]
enum AdjacentFlat {
    Entries {
        a: u8,
        #[tarvo(flatten)]
        rest: BTreeMap<String, u8>,
    },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(untagged)]
enum UntaggedFlat {
    Entries {
        a: u8,
        #[tarvo(flatten)]
        rest: BTreeMap<String, u8>,
    },
}

#[test]
fn flattened_fields_of_struct_variants_take_the_other_entries() {
    let rest = || BTreeMap::from([("z".to_owned(), 2)]);
    let entries = [Token::Str("a"), Token::U8(1), Token::Str("z"), Token::U8(2), Token::MapEnd];
    assert_tokens(
        &Flat::Entries { a: 1, rest: rest() },
        &[&[Token::NewtypeVariant { name: "Flat", variant: "Entries" }, Token::Map { len: None }][..], &entries].concat(),
    );
    assert_de_tokens(&Flat::Unit, &[Token::UnitVariant { name: "Flat", variant: "Unit" }]);
    assert_tokens(
        &InternalFlat::Entries { a: 1, rest: rest() },
        &[&[Token::Map { len: None }, Token::Str("t"), Token::Str("Entries")][..], &entries].concat(),
    );
    assert_tokens(
        &AdjacentFlat::Entries { a: 1, rest: rest() },
        &[
            &[
                Token::Struct { name: "AdjacentFlat", len: 2 },
                Token::Str("t"),
                Token::UnitVariant { name: "AdjacentFlat", variant: "Entries" },
                Token::Str("c"),
                Token::Map { len: None },
            ][..],
            &entries,
            &[Token::StructEnd],
        ]
        .concat(),
    );
    assert_tokens(&UntaggedFlat::Entries { a: 1, rest: rest() }, &[&[Token::Map { len: None }][..], &entries].concat());
}

// ---------------------------------------------------------------------------------------
// Tagged enums with untagged variants at the end

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum Tail {
    Number(u8),
    #[tarvo(untagged)]
    Any(u8),
    #[tarvo(untagged)]
    Text(String),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t")]
enum InternalTail {
    Point { x: u8 },
    #[tarvo(untagged)]
    Bare { x: u8 },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t", content = "c")]
enum AdjacentTail {
    Number(u8),
    #[tarvo(untagged)]
    Bare(u8),
}

#[test]
fn tagged_variants_are_tried_before_the_untagged_tail() {
    assert_tokens(&Tail::Number(1), &[Token::NewtypeVariant { name: "Tail", variant: "Number" }, Token::U8(1)]);
    assert_tokens(&Tail::Any(2), &[Token::U8(2)]);
    assert_tokens(&Tail::Text("x".into()), &[Token::Str("x")]);
    // A map that is a tagged variant is read as one, even where an untagged variant would
    // also take it; a map that the tagged body refuses goes on to the tail.
    assert_de_tokens(
        &InternalTail::Point { x: 1 },
        &[Token::Map { len: None }, Token::Str("x"), Token::U8(1), Token::Str("t"), Token::Str("Point"), Token::MapEnd],
    );
    assert_de_tokens(&InternalTail::Bare { x: 2 }, &[Token::Map { len: None }, Token::Str("x"), Token::U8(2), Token::MapEnd]);
    assert_de_tokens(&AdjacentTail::Bare(3), &[Token::U8(3)]);
    assert_de_tokens(
        &AdjacentTail::Number(4),
        &[Token::Map { len: None }, Token::Str("t"), Token::Str("Number"), Token::Str("c"), Token::U8(4), Token::MapEnd],
    );
    // The tagged body's error comes first among the reasons of the untagged message.
    assert_de_tokens_error::<Tail>(
        &[Token::Bool(true)],
        "data did not match any variant of untagged enum Tail: tagged: invalid type: boolean `true`, expected string or map; \
         Any: invalid type: boolean `true`, expected u8; Text: invalid type: boolean `true`, expected a string",
    );
    assert_de_tokens_error::<InternalTail>(
        &[Token::Map { len: None }, Token::Str("t"), Token::Str("Other"), Token::MapEnd],
        "data did not match any variant of untagged enum InternalTail: tagged: unknown variant `Other`, expected `Point`; \
         Bare: missing field `x`",
    );
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(untagged, expecting = "a number or a name")]
enum UntaggedExpecting {
    Number(u8),
    Name(String),
}

#[test]
fn untagged_failure_puts_the_expecting_text_first() {
    assert_de_tokens_error::<UntaggedExpecting>(
        &[Token::Bool(false)],
        "a number or a name: Number: invalid type: boolean `false`, expected u8; Name: invalid type: boolean `false`, expected a string",
    );
    // A unit variant takes unit and none; the first variant that takes the data wins.
    #[derive(Deserialize, Debug, PartialEq)]
    #[tarvo(untagged)]
    enum First {
        Nothing,
        Small(u8),
        Large(u16),
    }
    assert_de_tokens(&First::Nothing, &[Token::Unit]);
    assert_de_tokens(&First::Nothing, &[Token::None]);
    assert_de_tokens(&First::Small(7), &[Token::U16(7)]);
    assert_de_tokens(&First::Large(700), &[Token::U16(700)]);
}

// ---------------------------------------------------------------------------------------
// Adjacently tagged content

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t", content = "c")]
enum Adjacent {
    Unit,
    Skipped(#[tarvo(skip)] Opaque),
    Tuple(u8, u8),
}

#[test]
fn adjacently_tagged_variants_without_content() {
    let map = |entries: &[Token]| [&[Token::Map { len: None }][..], entries, &[Token::MapEnd]].concat();
    let tag = |variant| [Token::Str("t"), Token::Str(variant)];
    // A unit variant, and a newtype whose field is skipped, which is written like one, need
    // no content; a null content is taken too.
    assert_tokens(
        &Adjacent::Skipped(Opaque),
        &[
            Token::Struct { name: "Adjacent", len: 1 },
            Token::Str("t"),
            Token::UnitVariant { name: "Adjacent", variant: "Skipped" },
            Token::StructEnd,
        ],
    );
    assert_de_tokens(&Adjacent::Unit, &map(&tag("Unit")));
    assert_de_tokens(&Adjacent::Unit, &map(&[&tag("Unit")[..], &[Token::Str("c"), Token::Unit]].concat()));
    assert_de_tokens(&Adjacent::Skipped(Opaque), &map(&[&[Token::Str("c"), Token::Unit][..], &tag("Skipped")].concat()));
    assert_de_tokens_error::<Adjacent>(&map(&tag("Tuple")), "missing field `c`");
    assert_de_tokens_error::<Adjacent>(
        &map(&[&tag("Tuple")[..], &[Token::Str("c"), Token::U8(1)]].concat()),
        "invalid type: integer `1`, expected tuple variant Adjacent::Tuple",
    );
}

// ---------------------------------------------------------------------------------------
// Generics

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t")]
enum Generic<T, U> {
    Value { value: T },
    #[tarvo(skip_deserializing)]
    #[allow(dead_code)]
    Never(U),
}

#[test]
fn only_variants_that_are_read_bound_their_parameters() {
    // `Opaque` is not `Deserialize`: the skipped variant asks nothing of `U`.
    assert_de_tokens(
        &Generic::<u8, Opaque>::Value { value: 1 },
        &[Token::Map { len: None }, Token::Str("t"), Token::Str("Value"), Token::Str("value"), Token::U8(1), Token::MapEnd],
    );
}
