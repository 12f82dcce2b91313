//! Struct bodies as the data model drives them when deserializing: every shape from its own
//! tokens and from the other forms a format may offer, field identifiers by name, bytes and
//! index, defaults, skipped fields, functions, borrowing, conversions and the error texts.

use std::borrow::Cow;
use std::marker::PhantomData;

use tarvo::de::{self, Deserializer};
use tarvo::{Deserialize, Serialize};
use tarvo_test::{assert_de_tokens, assert_de_tokens_error, assert_tokens, Token};

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Unit;

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Newtype(u8);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Pair(u8, String);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Point {
    x: i32,
    y: i32,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Empty {}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct EmptyTuple();

#[test]
fn every_shape_round_trips_through_its_own_tokens() {
    assert_tokens(&Unit, &[Token::UnitStruct { name: "Unit" }]);
    assert_tokens(&Newtype(7), &[Token::NewtypeStruct { name: "Newtype" }, Token::U8(7)]);
    assert_tokens(
        &Pair(1, "a".into()),
        &[Token::TupleStruct { name: "Pair", len: 2 }, Token::U8(1), Token::Str("a"), Token::TupleStructEnd],
    );
    assert_tokens(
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
    assert_tokens(&Empty {}, &[Token::Struct { name: "Empty", len: 0 }, Token::StructEnd]);
    assert_tokens(&EmptyTuple(), &[Token::TupleStruct { name: "EmptyTuple", len: 0 }, Token::TupleStructEnd]);
}

#[test]
fn shapes_accept_the_other_forms_of_their_data() {
    // A unit struct from a plain unit, a newtype from its bare content or a one-element
    // sequence, tuple and named structs from sequences, named structs from maps whose keys
    // come as owned, borrowed or byte text or as field indexes.
    assert_de_tokens(&Unit, &[Token::Unit]);
    assert_de_tokens(&Newtype(3), &[Token::Seq { len: Some(1) }, Token::U8(3), Token::SeqEnd]);
    assert_de_tokens(&Pair(1, "b".into()), &[Token::Seq { len: None }, Token::U8(1), Token::String("b"), Token::SeqEnd]);
    assert_de_tokens(&Point { x: 4, y: 5 }, &[Token::Seq { len: Some(2) }, Token::I32(4), Token::I32(5), Token::SeqEnd]);
    assert_de_tokens(
        &Point { x: 1, y: 2 },
        &[
            Token::Map { len: None },
            Token::BorrowedStr("y"),
            Token::I32(2),
            Token::Bytes(b"x"),
            Token::I32(1),
            Token::MapEnd,
        ],
    );
    assert_de_tokens(
        &Point { x: 1, y: 2 },
        &[Token::Map { len: Some(2) }, Token::U64(1), Token::I32(2), Token::U64(0), Token::I32(1), Token::MapEnd],
    );
}

#[test]
fn unknown_keys_are_skipped_with_their_whole_value() {
    assert_de_tokens(
        &Point { x: 1, y: 2 },
        &[
            Token::Struct { name: "Point", len: 4 },
            Token::Str("z"),
            Token::Seq { len: None },
            Token::Map { len: None },
            Token::Str("x"),
            Token::I32(9),
            Token::MapEnd,
            Token::SeqEnd,
            Token::Str("x"),
            Token::I32(1),
            Token::U64(7),
            Token::Bool(true),
            Token::Str("y"),
            Token::I32(2),
            Token::StructEnd,
        ],
    );
}

#[test]
fn shape_errors_name_what_was_expected() {
    assert_de_tokens_error::<Point>(
        &[Token::Struct { name: "Point", len: 1 }, Token::Str("y"), Token::I32(2), Token::StructEnd],
        "missing field `x`",
    );
    assert_de_tokens_error::<Point>(
        &[
            Token::Struct { name: "Point", len: 2 },
            Token::Str("x"),
            Token::I32(1),
            Token::Str("x"),
            Token::I32(1),
            Token::StructEnd,
        ],
        "duplicate field `x`",
    );
    assert_de_tokens_error::<Point>(
        &[Token::Seq { len: Some(1) }, Token::I32(1), Token::SeqEnd],
        "invalid length 1, expected struct Point with 2 elements",
    );
    assert_de_tokens_error::<Pair>(
        &[Token::Seq { len: Some(0) }, Token::SeqEnd],
        "invalid length 0, expected tuple struct Pair with 2 elements",
    );
    assert_de_tokens_error::<Newtype>(
        &[Token::Seq { len: Some(0) }, Token::SeqEnd],
        "invalid length 0, expected tuple struct Newtype with 1 element",
    );
    assert_de_tokens_error::<Point>(&[Token::Bool(true)], "invalid type: boolean `true`, expected struct Point");
    assert_de_tokens_error::<Unit>(&[Token::U8(1)], "invalid type: integer `1`, expected unit struct Unit");
}

// ---------------------------------------------------------------------------------------
// Names

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(rename = "Renamed", rename_all = "camelCase")]
struct Names {
    first_name: u8,
    #[tarvo(rename = "LAST")]
    last_name: u8,
    #[tarvo(alias = "aka", alias = "Other")]
    other_name: u8,
    #[tarvo(rename(serialize = "ser_only"))]
    split_name: u8,
    r#type: u8,
}

#[test]
fn names_come_from_renames_rules_and_aliases() {
    let names = Names { first_name: 1, last_name: 2, other_name: 3, split_name: 4, r#type: 5 };
    let keyed = |other: &'static str| {
        [
            Token::Struct { name: "Renamed", len: 5 },
            Token::Str("firstName"),
            Token::U8(1),
            Token::Str("LAST"),
            Token::U8(2),
            Token::Str(other),
            Token::U8(3),
            Token::Str("splitName"),
            Token::U8(4),
            Token::Str("type"),
            Token::U8(5),
            Token::StructEnd,
        ]
    };
    for other in ["otherName", "aka", "Other"] {
        let tokens: &'static [Token] = Box::leak(Box::new(keyed(other)));
        assert_de_tokens(&names, tokens);
    }
    // A duplicate reached through an alias is reported by the field's name.
    assert_de_tokens_error::<Names>(
        &[
            Token::Map { len: None },
            Token::Str("aka"),
            Token::U8(3),
            Token::Str("Other"),
            Token::U8(3),
            Token::MapEnd,
        ],
        "duplicate field `otherName`",
    );
}

#[derive(Deserialize, Debug)]
#[tarvo(deny_unknown_fields)]
#[allow(dead_code)]
struct Strict {
    a: u8,
    #[tarvo(alias = "bee")]
    b: u8,
    #[tarvo(skip_deserializing)]
    c: u8,
}

#[test]
fn deny_unknown_fields_lists_every_accepted_name() {
    assert_de_tokens_error::<Strict>(
        &[Token::Map { len: None }, Token::Str("c"), Token::U8(1), Token::MapEnd],
        "unknown field `c`, expected one of `a`, `b`, `bee`",
    );
    assert_de_tokens_error::<Strict>(
        &[Token::Map { len: None }, Token::Bytes(b"\xffz"), Token::U8(1), Token::MapEnd],
        "unknown field `\u{fffd}z`, expected one of `a`, `b`, `bee`",
    );
    assert_de_tokens_error::<Strict>(
        &[Token::Map { len: None }, Token::U64(2), Token::U8(1), Token::MapEnd],
        "invalid value: integer `2`, expected field index 0 <= i < 2",
    );
}

/// A struct with a tag writes it as its first entry: denying unknown fields
/// must still read that key back, by name only.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "kind", deny_unknown_fields)]
struct StrictTagged {
    a: u8,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "kind", deny_unknown_fields)]
struct StrictTaggedEmpty {}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct TaggedInner {
    b: u8,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "kind", deny_unknown_fields)]
struct StrictTaggedFlattened {
    a: u8,
    #[tarvo(flatten)]
    inner: TaggedInner,
}

#[test]
fn a_tagged_struct_denying_unknown_fields_reads_its_own_output() {
    assert_tokens(
        &StrictTagged { a: 1 },
        &[
            Token::Struct { name: "StrictTagged", len: 2 },
            Token::Str("kind"),
            Token::Str("StrictTagged"),
            Token::Str("a"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    let json_cases: [(&str, Result<&str, &str>); 6] = [
        (r#"{"kind":"StrictTagged","a":1}"#, Ok("StrictTagged { a: 1 }")),
        (r#"{"a":1,"kind":"StrictTagged"}"#, Ok("StrictTagged { a: 1 }")),
        (r#"{"a":1}"#, Ok("StrictTagged { a: 1 }")),
        // The tag's name is not a field: the message lists the fields only.
        (r#"{"kind":"StrictTagged","a":1,"c":2}"#, Err("unknown field `c`, expected `a` at line 1 column 32")),
        (r#"{"Kind":1,"a":1}"#, Err("unknown field `Kind`, expected `a` at line 1 column 7")),
        (r#"{"kind":"StrictTagged"}"#, Err("missing field `a` at line 1 column 23")),
    ];
    for (input, expected) in json_cases {
        let got = tarvo_json::from_str::<StrictTagged>(input).map(|v| format!("{v:?}")).map_err(|e| e.to_string());
        assert_eq!(got, expected.map(str::to_string).map_err(str::to_string), "{input}");
    }
    // By index the tag is no field either.
    assert_de_tokens_error::<StrictTagged>(
        &[Token::Map { len: None }, Token::U64(1), Token::U8(1), Token::MapEnd],
        "invalid value: integer `1`, expected field index 0 <= i < 1",
    );
    for text in [tarvo_json::to_string(&StrictTaggedEmpty {}).unwrap(), "{}".to_string()] {
        assert_eq!(tarvo_json::from_str::<StrictTaggedEmpty>(&text).unwrap(), StrictTaggedEmpty {}, "{text}");
    }
    let flattened = StrictTaggedFlattened { a: 1, inner: TaggedInner { b: 2 } };
    let text = tarvo_json::to_string(&flattened).unwrap();
    assert_eq!(text, r#"{"kind":"StrictTaggedFlattened","a":1,"b":2}"#);
    assert_eq!(tarvo_json::from_str::<StrictTaggedFlattened>(&text).unwrap(), flattened);
    assert_eq!(
        tarvo_json::from_str::<StrictTaggedFlattened>(r#"{"kind":"x","a":1,"b":2,"c":3}"#).unwrap_err().to_string(),
        "unknown field `c` at line 1 column 30"
    );
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(deny_unknown_fields)]
struct NothingToRead {
    #[tarvo(skip_deserializing)]
    a: u8,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(deny_unknown_fields)]
struct StrictEmpty {}

#[derive(Deserialize, Debug, PartialEq)]
struct TupleOfSkipped(#[tarvo(skip_deserializing)] u8, #[tarvo(skip_deserializing)] u8);

#[test]
fn structs_that_read_no_field_accept_only_empty_input() {
    assert_de_tokens(&NothingToRead { a: 0 }, &[Token::Map { len: Some(0) }, Token::MapEnd]);
    assert_de_tokens(&StrictEmpty {}, &[Token::Struct { name: "StrictEmpty", len: 0 }, Token::StructEnd]);
    assert_de_tokens_error::<NothingToRead>(
        &[Token::Map { len: None }, Token::Str("a"), Token::U8(1), Token::MapEnd],
        "unknown field `a`, there are no fields",
    );
    assert_de_tokens(&TupleOfSkipped(0, 0), &[Token::Seq { len: Some(0) }, Token::SeqEnd]);
}

// ---------------------------------------------------------------------------------------
// Defaults and skipped fields

fn seven() -> u8 {
    7
}

fn origin() -> PointWithOrigin {
    PointWithOrigin { x: 10, y: 20 }
}

#[derive(Deserialize, Debug, PartialEq)]
struct FieldDefaults {
    plain: u8,
    #[tarvo(default)]
    defaulted: u8,
    #[tarvo(default = "seven")]
    from_path: u8,
    maybe: Option<u8>,
    #[tarvo(skip_deserializing)]
    skipped: u8,
    #[tarvo(skip_deserializing, default = "seven")]
    skipped_path: u8,
}

#[derive(Deserialize, Debug, PartialEq, Default)]
#[tarvo(default)]
struct ContainerDefault {
    a: u8,
    #[tarvo(default = "seven")]
    b: u8,
    #[tarvo(skip_deserializing)]
    c: u8,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(default = "origin")]
struct PointWithOrigin {
    x: i32,
    y: i32,
}

#[derive(Deserialize, Debug, PartialEq)]
struct TupleDefaults(u8, #[tarvo(skip_deserializing)] u8, #[tarvo(default)] u8);

#[test]
fn absent_fields_take_their_defaults() {
    let fields = FieldDefaults { plain: 1, defaulted: 0, from_path: 7, maybe: None, skipped: 0, skipped_path: 7 };
    assert_de_tokens(&fields, &[Token::Map { len: None }, Token::Str("plain"), Token::U8(1), Token::MapEnd]);
    // In a sequence an element may be left out only where every later one has a default too.
    assert_de_tokens(
        &FieldDefaults { plain: 1, defaulted: 2, from_path: 3, maybe: None, skipped: 0, skipped_path: 7 },
        &[Token::Seq { len: None }, Token::U8(1), Token::U8(2), Token::U8(3), Token::None, Token::SeqEnd],
    );
    assert_de_tokens_error::<FieldDefaults>(
        &[Token::Seq { len: None }, Token::U8(1), Token::SeqEnd],
        "invalid length 3, expected struct FieldDefaults with 4 elements",
    );
    // A skipped field is not read even when its key is there: the key is unknown.
    assert_de_tokens(
        &fields,
        &[Token::Map { len: None }, Token::Str("skipped"), Token::U8(9), Token::Str("plain"), Token::U8(1), Token::MapEnd],
    );
    assert_de_tokens_error::<FieldDefaults>(&[Token::Map { len: None }, Token::MapEnd], "missing field `plain`");
    assert_de_tokens_error::<FieldDefaults>(
        &[Token::Seq { len: None }, Token::SeqEnd],
        "invalid length 0, expected struct FieldDefaults with 4 elements",
    );

    // The container's default fills what the input leaves out; a field's own default wins.
    assert_de_tokens(
        &ContainerDefault { a: 0, b: 7, c: 0 },
        &[Token::Struct { name: "ContainerDefault", len: 0 }, Token::StructEnd],
    );
    assert_de_tokens(&ContainerDefault { a: 3, b: 7, c: 0 }, &[Token::Seq { len: None }, Token::U8(3), Token::SeqEnd]);
    assert_de_tokens(
        &PointWithOrigin { x: 10, y: 2 },
        &[Token::Map { len: None }, Token::Str("y"), Token::I32(2), Token::MapEnd],
    );
    assert_de_tokens(&PointWithOrigin { x: 1, y: 20 }, &[Token::Seq { len: None }, Token::I32(1), Token::SeqEnd]);

    // A skipped tuple element is not in the sequence: the length counts the two read.
    assert_de_tokens(&TupleDefaults(1, 0, 0), &[Token::Seq { len: None }, Token::U8(1), Token::SeqEnd]);
    assert_de_tokens(&TupleDefaults(1, 0, 3), &[Token::Seq { len: None }, Token::U8(1), Token::U8(3), Token::SeqEnd]);
    assert_de_tokens_error::<TupleDefaults>(
        &[Token::Seq { len: None }, Token::SeqEnd],
        "invalid length 0, expected tuple struct TupleDefaults with 2 elements",
    );
}

/// No `Deserialize` impl: a skipped field never reads one.
#[derive(Debug, PartialEq, Default)]
struct Opaque(u8);

#[derive(Deserialize, Debug, PartialEq)]
struct SkippedNewtype(#[tarvo(skip_deserializing)] Opaque);

#[derive(Deserialize, Debug, PartialEq)]
struct SkippedGeneric<T> {
    #[tarvo(skip_deserializing)]
    hidden: T,
    shown: u8,
}

#[test]
fn skipped_fields_need_no_deserialize_impl() {
    assert_de_tokens(&SkippedNewtype(Opaque(0)), &[Token::NewtypeStruct { name: "SkippedNewtype" }, Token::U8(5)]);
    assert_de_tokens(&SkippedNewtype(Opaque(0)), &[Token::Seq { len: Some(0) }, Token::SeqEnd]);
    assert_de_tokens(
        &SkippedGeneric { hidden: Opaque(0), shown: 1 },
        &[Token::Map { len: None }, Token::Str("shown"), Token::U8(1), Token::MapEnd],
    );
}

// ---------------------------------------------------------------------------------------
// Functions

fn from_text<'de, D: Deserializer<'de>>(deserializer: D) -> Result<u8, D::Error> {
    let text = String::deserialize(deserializer)?;
    text.trim_start_matches('#').parse().map_err(de::Error::custom)
}

mod hash {
    use tarvo::{Deserializer, Serializer};

    pub fn serialize<S: Serializer>(n: &u8, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_str(&format!("#{}", n))
    }
    pub fn deserialize<'de, D: Deserializer<'de>>(deserializer: D) -> Result<u8, D::Error> {
        super::from_text(deserializer)
    }
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Functions {
    #[tarvo(deserialize_with = "from_text")]
    a: u8,
    #[tarvo(with = "hash")]
    b: u8,
    #[tarvo(deserialize_with = "from_text", default)]
    c: u8,
}

#[derive(Deserialize, Debug, PartialEq)]
struct TupleFunctions(#[tarvo(deserialize_with = "from_text")] u8, #[tarvo(with = "hash")] u8);

#[derive(Deserialize, Debug, PartialEq)]
struct NewtypeFunction(#[tarvo(deserialize_with = "from_text")] u8);

#[test]
fn fields_read_through_their_functions() {
    assert_de_tokens(
        &Functions { a: 1, b: 2, c: 0 },
        &[
            Token::Struct { name: "Functions", len: 2 },
            Token::Str("a"),
            Token::Str("#1"),
            Token::Str("b"),
            Token::Str("#2"),
            Token::StructEnd,
        ],
    );
    assert_de_tokens(
        &Functions { a: 1, b: 2, c: 3 },
        &[Token::Seq { len: None }, Token::Str("1"), Token::Str("2"), Token::Str("3"), Token::SeqEnd],
    );
    assert_de_tokens(
        &TupleFunctions(4, 5),
        &[Token::TupleStruct { name: "TupleFunctions", len: 2 }, Token::Str("#4"), Token::Str("5"), Token::TupleStructEnd],
    );
    assert_de_tokens(&NewtypeFunction(6), &[Token::NewtypeStruct { name: "NewtypeFunction" }, Token::Str("#6")]);
    // Without a default, a field read through a function is missing even when `Option`-like.
    assert_de_tokens_error::<Functions>(
        &[Token::Map { len: None }, Token::Str("b"), Token::Str("2"), Token::MapEnd],
        "missing field `a`",
    );
    // The function's own error comes out unchanged.
    assert_de_tokens_error::<Functions>(
        &[Token::Map { len: None }, Token::Str("a"), Token::Str("x"), Token::MapEnd],
        "invalid digit found in string",
    );
    assert_de_tokens_error::<TupleFunctions>(
        &[Token::Seq { len: None }, Token::Str("1"), Token::SeqEnd],
        "invalid length 1, expected tuple struct TupleFunctions with 2 elements",
    );
}

// ---------------------------------------------------------------------------------------
// Generics and bounds

#[derive(Deserialize, Debug, PartialEq)]
struct Generic<T, U> {
    value: T,
    list: Vec<U>,
    marker: PhantomData<fn() -> U>,
}

trait Family {
    type Member;
}

struct Bytes;
impl Family for Bytes {
    type Member = u8;
}

#[derive(Deserialize)]
struct Associated<F: Family> {
    member: F::Member,
}

/// A parameter without a `Deserialize` impl, made acceptable by a written bound.
#[derive(Debug, PartialEq)]
struct Wrapped<T>(T);

impl<'de> Deserialize<'de> for Wrapped<u8> {
    fn deserialize<D: Deserializer<'de>>(deserializer: D) -> Result<Self, D::Error> {
        u8::deserialize(deserializer).map(Wrapped)
    }
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(bound = "Wrapped<T>: Deserialize<'de>")]
struct Bounded<T> {
    inner: Wrapped<T>,
}

#[derive(Deserialize, Debug, PartialEq)]
struct FieldBound<T> {
    #[tarvo(bound(deserialize = "Wrapped<T>: Deserialize<'de>"))]
    inner: Wrapped<T>,
}

#[test]
fn generic_structs_deserialize_with_inferred_and_written_bounds() {
    assert_de_tokens(
        &Generic { value: 'x', list: vec![1u8], marker: PhantomData },
        &[
            Token::Map { len: None },
            Token::Str("value"),
            Token::Char('x'),
            Token::Str("list"),
            Token::Seq { len: Some(1) },
            Token::U8(1),
            Token::SeqEnd,
            Token::Str("marker"),
            Token::Unit,
            Token::MapEnd,
        ],
    );
    let associated: Associated<Bytes> =
        Associated::deserialize(&mut tarvo_test::Deserializer::new(&[Token::Seq { len: None }, Token::U8(3), Token::SeqEnd]))
            .unwrap();
    assert_eq!(associated.member, 3);
    let tokens = [Token::Map { len: None }, Token::Str("inner"), Token::U8(4), Token::MapEnd];
    assert_de_tokens(&Bounded { inner: Wrapped(4u8) }, &tokens);
    assert_de_tokens(&FieldBound { inner: Wrapped(4u8) }, &tokens);
}

// ---------------------------------------------------------------------------------------
// Borrowing

#[derive(Deserialize, Debug, PartialEq)]
struct Borrowing<'a, 'b> {
    text: &'a str,
    bytes: &'b [u8],
    maybe: Option<&'a str>,
    #[tarvo(borrow)]
    cow: Cow<'a, str>,
    #[tarvo(borrow)]
    cow_bytes: Cow<'b, [u8]>,
    owned: Cow<'a, str>,
}

#[test]
fn borrowed_fields_take_text_that_lives_as_long_as_the_input() {
    let tokens: &'static [Token] = &[
        Token::Map { len: None },
        Token::Str("text"),
        Token::BorrowedStr("t"),
        Token::Str("bytes"),
        Token::BorrowedBytes(b"b"),
        Token::Str("maybe"),
        Token::Some,
        Token::BorrowedStr("m"),
        Token::Str("cow"),
        Token::BorrowedStr("c"),
        Token::Str("cow_bytes"),
        Token::BorrowedBytes(b"cb"),
        Token::Str("owned"),
        Token::BorrowedStr("o"),
        Token::MapEnd,
    ];
    let value = Borrowing::deserialize(&mut tarvo_test::Deserializer::new(tokens)).unwrap();
    assert_eq!(
        value,
        Borrowing {
            text: "t",
            bytes: b"b",
            maybe: Some("m"),
            cow: Cow::Borrowed("c"),
            cow_bytes: Cow::Borrowed(b"cb"),
            owned: Cow::Borrowed("o"),
        }
    );
    assert!(matches!(value.cow, Cow::Borrowed(_)) && matches!(value.cow_bytes, Cow::Borrowed(_)));
    // Without `borrow` a `Cow` owns its text; with it, it borrows only what the input lends.
    assert!(matches!(value.owned, Cow::Owned(_)));

    // A plain reference cannot hold text the input only lends for the call.
    assert_de_tokens_error::<Borrowing>(
        &[Token::Map { len: None }, Token::Str("text"), Token::Str("t"), Token::MapEnd],
        "invalid type: string \"t\", expected a borrowed string",
    );
    assert_de_tokens_error::<Borrowing>(&[Token::Map { len: None }, Token::MapEnd], "missing field `text`");
}

#[derive(Deserialize, Debug, PartialEq)]
struct BorrowsStatic {
    text: &'static str,
}

#[test]
fn a_static_borrow_reads_from_static_input() {
    assert_de_tokens(
        &BorrowsStatic { text: "s" },
        &[Token::Map { len: None }, Token::Str("text"), Token::BorrowedStr("s"), Token::MapEnd],
    );
}

// ---------------------------------------------------------------------------------------
// Containers that forward to another type

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(transparent)]
struct Meters {
    value: f64,
    #[tarvo(skip_deserializing)]
    note: u8,
    unit: PhantomData<u8>,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(transparent)]
struct Hashed(#[tarvo(deserialize_with = "from_text")] u8, #[tarvo(default = "seven")] u8);

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(from = "u8")]
struct Doubled(u16);

impl From<u8> for Doubled {
    fn from(n: u8) -> Doubled {
        Doubled(u16::from(n) * 2)
    }
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(try_from = "i64")]
struct Even(i64);

impl TryFrom<i64> for Even {
    type Error = String;
    fn try_from(n: i64) -> Result<Even, String> {
        if n % 2 == 0 {
            Ok(Even(n))
        } else {
            Err(format!("{} is odd", n))
        }
    }
}

#[test]
fn forwarding_containers_read_the_other_type() {
    assert_de_tokens(&Meters { value: 1.5, note: 0, unit: PhantomData }, &[Token::F64(1.5)]);
    assert_de_tokens(&Hashed(3, 7), &[Token::Str("#3")]);
    assert_de_tokens(&Doubled(8), &[Token::U8(4)]);
    assert_de_tokens(&Even(4), &[Token::I64(4)]);
    assert_de_tokens_error::<Even>(&[Token::I64(3)], "3 is odd");
}

// ---------------------------------------------------------------------------------------
// Texts and paths

#[derive(Deserialize, Debug)]
#[tarvo(expecting = "a point as [x, y] or {x, y}")]
#[allow(dead_code)]
struct Expecting {
    x: u8,
    y: u8,
}

#[derive(Deserialize, Debug)]
#[tarvo(expecting = "two numbers")]
#[allow(dead_code)]
struct ExpectingTuple(u8, u8);

mod runtime {
    pub use tarvo::*;
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(crate = "runtime")]
struct OwnPath {
    a: u8,
}

#[test]
fn expecting_replaces_every_text_of_the_body() {
    assert_de_tokens_error::<Expecting>(&[Token::Bool(false)], "invalid type: boolean `false`, expected a point as [x, y] or {x, y}");
    assert_de_tokens_error::<Expecting>(
        &[Token::Seq { len: None }, Token::U8(1), Token::SeqEnd],
        "invalid length 1, expected a point as [x, y] or {x, y}",
    );
    assert_de_tokens_error::<ExpectingTuple>(&[Token::Seq { len: None }, Token::SeqEnd], "invalid length 0, expected two numbers");
    assert_de_tokens(&OwnPath { a: 1 }, &[Token::Map { len: None }, Token::Str("a"), Token::U8(1), Token::MapEnd]);
}

// ---------------------------------------------------------------------------------------
// Custom identifiers

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(field_identifier, rename_all = "lowercase")]
enum Key {
    Alpha,
    #[tarvo(alias = "b")]
    Beta,
    Other(String),
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(field_identifier)]
enum KeyOrBorrowed<'a> {
    A,
    #[tarvo(borrow)]
    Other(&'a str),
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(field_identifier)]
enum KeyWithOther {
    A,
    #[tarvo(other)]
    Unknown,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(variant_identifier, expecting = "a colour")]
enum Colour {
    Red,
    Green,
}

#[test]
fn custom_identifiers_read_keys_and_catch_the_rest() {
    assert_de_tokens(&Key::Alpha, &[Token::Str("alpha")]);
    assert_de_tokens(&Key::Beta, &[Token::Bytes(b"b")]);
    assert_de_tokens(&Key::Beta, &[Token::U64(1)]);
    assert_de_tokens(&Key::Other("gamma".into()), &[Token::Str("gamma")]);
    assert_de_tokens(&Key::Other("delta".into()), &[Token::BorrowedBytes(b"delta")]);
    assert_de_tokens(&KeyOrBorrowed::Other("x"), &[Token::BorrowedStr("x")]);
    assert_de_tokens(&KeyWithOther::A, &[Token::Str("A")]);
    assert_de_tokens(&KeyWithOther::Unknown, &[Token::Str("zzz")]);
    assert_de_tokens(&KeyWithOther::Unknown, &[Token::U64(9)]);
    assert_de_tokens(&Colour::Green, &[Token::Str("Green")]);
    assert_de_tokens_error::<Colour>(&[Token::Str("Blue")], "unknown variant `Blue`, expected one of `Red`, `Green`");
    assert_de_tokens_error::<Colour>(&[Token::U64(2)], "invalid value: integer `2`, expected variant index 0 <= i < 2");
    assert_de_tokens_error::<Colour>(&[Token::Bool(true)], "invalid type: boolean `true`, expected a colour");
}

// ---------------------------------------------------------------------------------------
// Flattening

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Inner {
    b: u8,
    c: u8,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Flattened {
    a: u8,
    #[tarvo(flatten)]
    inner: Inner,
    #[tarvo(flatten)]
    rest: std::collections::BTreeMap<String, u8>,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(deny_unknown_fields)]
struct FlattenedStrict {
    a: u8,
    #[tarvo(flatten)]
    inner: Inner,
}

#[derive(Deserialize, Debug, PartialEq)]
struct FlattenedOption {
    #[tarvo(flatten)]
    inner: Option<Inner>,
}

#[test]
fn flattened_fields_claim_the_entries_no_field_names() {
    let rest = [("d".to_string(), 4u8)].into_iter().collect();
    assert_tokens(
        &Flattened { a: 1, inner: Inner { b: 2, c: 3 }, rest },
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
    // Entries come in any order, with keys of any kind; an integer key is never a field index
    // once the struct flattens.
    assert_de_tokens(
        &FlattenedStrict { a: 1, inner: Inner { b: 2, c: 3 } },
        &[
            Token::Map { len: None },
            Token::Str("c"),
            Token::U8(3),
            Token::Str("a"),
            Token::U8(1),
            Token::BorrowedStr("b"),
            Token::U8(2),
            Token::MapEnd,
        ],
    );
    // Every field is there; an entry more is one that no field claims.
    let complete = [Token::Str("a"), Token::U8(1), Token::Str("b"), Token::U8(2), Token::Str("c"), Token::U8(3)];
    let cases: [(&[Token], &[Token], &str); 3] = [
        (&[], &[Token::Str("zz"), Token::U8(0)], "unknown field `zz`"),
        (&[Token::U64(0), Token::U8(1)], &[], "unexpected map key"),
        (&[], &[Token::Str("b"), Token::U8(2)], "duplicate field `b`"),
    ];
    for (before, after, error) in cases {
        let tokens: Vec<Token> = [Token::Map { len: None }]
            .iter()
            .chain(before)
            .chain(&complete)
            .chain(after)
            .chain(&[Token::MapEnd])
            .copied()
            .collect();
        assert_de_tokens_error::<FlattenedStrict>(&tokens, error);
    }
    // The flattened struct reports its own absent field.
    assert_de_tokens_error::<FlattenedStrict>(&[Token::Map { len: None }, Token::Str("a"), Token::U8(1), Token::MapEnd], "missing field `b`");
    // A flattened struct from a sequence is not one of the forms a flattening struct reads.
    assert_de_tokens_error::<FlattenedStrict>(
        &[Token::Seq { len: None }, Token::SeqEnd],
        "invalid type: sequence, expected struct FlattenedStrict",
    );
    // A flattened option is `None` when none of its value's entries is there; when some are
    // and the value fails, the error is reported.
    assert_de_tokens(&FlattenedOption { inner: None }, &[Token::Map { len: None }, Token::Str("x"), Token::U8(2), Token::MapEnd]);
    assert_de_tokens_error::<FlattenedOption>(
        &[Token::Map { len: None }, Token::Str("b"), Token::U8(2), Token::MapEnd],
        "missing field `c`",
    );
    assert_de_tokens(
        &FlattenedOption { inner: Some(Inner { b: 2, c: 3 }) },
        &[Token::Map { len: None }, Token::Str("b"), Token::U8(2), Token::Str("c"), Token::U8(3), Token::MapEnd],
    );
}
