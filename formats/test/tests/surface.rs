//! The runtime items that format crates and hand-written impls name: the
//! standard types beyond the common ones (ranges, `Bound`, atomics, C
//! strings, shared unsized values), the deserializers of `de::value`, the
//! forwarding macro, in-place reads and the error texts formats show.

use std::collections::BTreeMap;
use std::ffi::{CStr, CString, OsStr, OsString};
use std::fmt::{self, Debug};
use std::marker::PhantomData;
use std::num::Saturating;
use std::ops::{Bound, Range, RangeFrom, RangeInclusive, RangeTo};
use std::rc::Rc;
use std::sync::atomic::{AtomicBool, AtomicI32, AtomicU64, AtomicUsize, Ordering};
use std::sync::Arc;

use tarvo::de::value::{
    self, BorrowedStrDeserializer, CowStrDeserializer, EnumAccessDeserializer,
    MapAccessDeserializer, MapDeserializer, SeqAccessDeserializer, SeqDeserializer,
    StrDeserializer, StringDeserializer, U32Deserializer, UnitDeserializer,
};
use tarvo::de::{
    DeserializeOwned, Deserializer, EnumAccess, Expected, IntoDeserializer, MapAccess, SeqAccess,
    Unexpected, Visitor,
};
use tarvo::Deserialize;
use tarvo_test::{
    assert_de_tokens, assert_de_tokens_error, assert_ser_tokens, assert_tokens, Token,
};

fn range_tokens(name: &'static str, ends: &[(&'static str, u8)]) -> Vec<Token> {
    let mut tokens = vec![Token::Struct {
        name,
        len: ends.len(),
    }];
    for &(key, value) in ends {
        tokens.extend([Token::Str(key), Token::U8(value)]);
    }
    tokens.push(Token::StructEnd);
    tokens
}

#[test]
fn ranges_are_structs_of_their_ends() {
    assert_tokens(
        &(1u8..4),
        &range_tokens("Range", &[("start", 1), ("end", 4)]),
    );
    assert_tokens(
        &(1u8..=4),
        &range_tokens("RangeInclusive", &[("start", 1), ("end", 4)]),
    );
    assert_tokens(&(2u8..), &range_tokens("RangeFrom", &[("start", 2)]));
    assert_tokens(&(..3u8), &range_tokens("RangeTo", &[("end", 3)]));
    // Read by name in any order, or by position.
    assert_de_tokens(
        &(1u8..4),
        &range_tokens("Range", &[("end", 4), ("start", 1)]),
    );
    assert_de_tokens(
        &(1u8..=4),
        &[
            Token::Seq { len: Some(2) },
            Token::U8(1),
            Token::U8(4),
            Token::SeqEnd,
        ],
    );
}

#[test]
fn range_errors_name_the_end() {
    let cases: [(Vec<Token>, &str); 4] = [
        (
            range_tokens("Range", &[("start", 1)]),
            "missing field `end`",
        ),
        (
            range_tokens("Range", &[("start", 1), ("start", 2)]),
            "duplicate field `start`",
        ),
        (
            range_tokens("Range", &[("step", 1)]),
            "unknown field `step`, expected one of `start`, `end`",
        ),
        (
            vec![Token::Seq { len: Some(1) }, Token::U8(1), Token::SeqEnd],
            "invalid length 1, expected struct Range",
        ),
    ];
    for (tokens, message) in &cases {
        assert_de_tokens_error::<Range<u8>>(tokens, message);
    }
    assert_de_tokens_error::<RangeTo<u8>>(&range_tokens("RangeTo", &[]), "missing field `end`");
    assert_de_tokens_error::<RangeFrom<u8>>(
        &range_tokens("RangeFrom", &[("end", 1)]),
        "unknown field `end`, expected `start`",
    );
    assert_de_tokens_error::<RangeInclusive<u8>>(
        &[
            Token::Struct {
                name: "RangeInclusive",
                len: 1,
            },
            Token::U8(0),
            Token::U8(1),
            Token::StructEnd,
        ],
        "invalid type: integer `0`, expected a string",
    );
}

#[test]
fn bound_is_an_enum_of_three_variants() {
    assert_tokens(
        &Bound::<u8>::Unbounded,
        &[Token::UnitVariant {
            name: "Bound",
            variant: "Unbounded",
        }],
    );
    assert_tokens(
        &Bound::Included(3u8),
        &[
            Token::NewtypeVariant {
                name: "Bound",
                variant: "Included",
            },
            Token::U8(3),
        ],
    );
    assert_tokens(
        &Bound::Excluded(4u8),
        &[
            Token::NewtypeVariant {
                name: "Bound",
                variant: "Excluded",
            },
            Token::U8(4),
        ],
    );
    assert_de_tokens_error::<Bound<u8>>(
        &[Token::UnitVariant {
            name: "Bound",
            variant: "Open",
        }],
        "unknown variant `Open`, expected one of `Unbounded`, `Included`, `Excluded`",
    );
}

#[test]
fn wrappers_and_shared_unsized_values_are_their_contents() {
    assert_tokens(&Saturating(5u8), &[Token::U8(5)]);
    assert_de_tokens(&Rc::<str>::from("r"), &[Token::Str("r")]);
    assert_de_tokens(&Arc::<str>::from("a"), &[Token::String("a")]);
    let seq = [
        Token::Seq { len: Some(2) },
        Token::U8(1),
        Token::U8(2),
        Token::SeqEnd,
    ];
    assert_de_tokens(&Arc::<[u8]>::from([1, 2]), &seq);
    assert_de_tokens(&Rc::<[u8]>::from([1, 2]), &seq);
    assert_tokens(&OsString::from("o").into_boxed_os_str(), &[Token::Str("o")]);
    assert_ser_tokens(OsStr::new("o"), &[Token::Str("o")]);
    assert_ser_tokens(&format_args!("{}-{}", 1, 'b'), &[Token::Str("1-b")]);
}

#[test]
fn c_strings_are_their_bytes_without_the_nul() {
    let c = CString::new("hi").unwrap();
    assert_tokens(&c, &[Token::Bytes(b"hi")]);
    assert_tokens(&c.clone().into_boxed_c_str(), &[Token::Bytes(b"hi")]);
    assert_ser_tokens(c.as_c_str(), &[Token::Bytes(b"hi")]);
    // Text, and the number sequences of formats without bytes, read too.
    assert_de_tokens(&c, &[Token::Str("hi")]);
    assert_de_tokens(
        &c,
        &[
            Token::Seq { len: Some(2) },
            Token::U8(b'h'),
            Token::U8(b'i'),
            Token::SeqEnd,
        ],
    );
    assert_de_tokens_error::<CString>(
        &[Token::Bytes(b"a\0b")],
        "invalid value: byte array, expected a byte string without nul bytes",
    );
    assert_de_tokens_error::<Box<CStr>>(
        &[Token::Str("\0")],
        "invalid value: byte array, expected a byte string without nul bytes",
    );
}

#[test]
fn atomics_are_the_value_they_hold() {
    assert_ser_tokens(&AtomicBool::new(true), &[Token::Bool(true)]);
    assert_ser_tokens(&AtomicI32::new(-3), &[Token::I32(-3)]);
    assert_ser_tokens(&AtomicUsize::new(7), &[Token::U64(7)]);
    let read =
        AtomicU64::deserialize(&mut tarvo_test::Deserializer::new(&[Token::U64(9)])).unwrap();
    assert_eq!(read.load(Ordering::Relaxed), 9);
    assert_de_tokens_error::<AtomicBool>(
        &[Token::U8(1)],
        "invalid type: integer `1`, expected a boolean",
    );
}

#[test]
fn empty_arrays_expect_an_empty_array() {
    assert_de_tokens_error::<[u8; 0]>(
        &[Token::Str("x")],
        "invalid type: string \"x\", expected an empty array",
    );
    assert_de_tokens_error::<[u8; 1]>(
        &[Token::Str("x")],
        "invalid type: string \"x\", expected an array of length 1",
    );
}

// ---------------------------------------------------------------------------
// `de::value`: deserializers over values the caller holds.

fn read<'de, T: Deserialize<'de>, D: Deserializer<'de, Error = value::Error>>(
    d: D,
) -> Result<T, String> {
    T::deserialize(d).map_err(|e| e.to_string())
}

#[derive(Deserialize, Debug, PartialEq)]
enum Choice {
    First,
    Second,
    Pair(u8, u8),
    Named { n: u8 },
}

#[derive(Deserialize, Debug, PartialEq)]
struct Config {
    name: String,
    level: u8,
}

#[test]
fn plain_value_deserializers() {
    let text = StrDeserializer::<value::Error>::new("Second");
    assert_eq!(read::<Choice, _>(text), Ok(Choice::Second));
    assert_eq!(
        read::<String, _>(StringDeserializer::new("s".to_owned())),
        Ok("s".to_owned())
    );
    assert_eq!(read::<&str, _>(BorrowedStrDeserializer::new("b")), Ok("b"));
    assert_eq!(
        read::<&str, _>(StrDeserializer::new("lent")),
        Err("invalid type: string \"lent\", expected a borrowed string".to_owned())
    );
    assert_eq!(
        read::<Choice, _>(U32Deserializer::new(0)),
        Ok(Choice::First)
    );
    assert_eq!(read::<(), _>(UnitDeserializer::new()), Ok(()));
    assert_eq!(read::<Option<u8>, _>(UnitDeserializer::new()), Ok(None));
    assert_eq!(
        read::<u128, _>(u128::MAX.into_deserializer()),
        Ok(u128::MAX)
    );
    assert_eq!(read::<i64, _>((-4isize).into_deserializer()), Ok(-4));
    let cow = CowStrDeserializer::new(std::borrow::Cow::Owned("First".to_owned()));
    assert_eq!(read::<Choice, _>(cow), Ok(Choice::First));
    // A deserializer is its own `IntoDeserializer`.
    assert_eq!(
        read::<u8, _>(5u8.into_deserializer().into_deserializer()),
        Ok(5)
    );
}

#[test]
fn sequence_and_map_deserializers_check_that_everything_was_read() {
    assert_eq!(
        read::<Vec<u8>, _>(vec![1u8, 2].into_deserializer()),
        Ok(vec![1, 2])
    );
    assert_eq!(
        read::<(u8, u8), _>(SeqDeserializer::new([3u8, 4].into_iter())),
        Ok((3, 4))
    );
    assert_eq!(
        read::<(u8,), _>(SeqDeserializer::new([3u8, 4, 5].into_iter())),
        Err("invalid length 3, expected 1 element in sequence".to_owned())
    );
    let entries = [("name", "x"), ("level", "7")];
    assert_eq!(
        read::<BTreeMap<String, String>, _>(MapDeserializer::new(entries.into_iter())),
        Ok(entries
            .iter()
            .map(|&(k, v)| (k.to_owned(), v.to_owned()))
            .collect())
    );
    let config =
        MapDeserializer::new([("name".into_deserializer(), "cfg".into_deserializer())].into_iter());
    assert_eq!(
        read::<Config, _>(config),
        Err("missing field `level`".to_owned())
    );

    /// Takes the first entry of a map and leaves the rest.
    struct FirstEntry;
    impl<'de> Deserialize<'de> for FirstEntry {
        fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Self, D::Error> {
            struct V;
            impl<'de> Visitor<'de> for V {
                type Value = FirstEntry;
                fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                    f.write_str("a map")
                }
                fn visit_map<A: MapAccess<'de>>(self, mut map: A) -> Result<FirstEntry, A::Error> {
                    map.next_entry::<u8, u8>()?;
                    Ok(FirstEntry)
                }
            }
            d.deserialize_map(V)
        }
    }
    let map = BTreeMap::from([(1u8, 1u8), (2, 2)]);
    assert_eq!(
        read::<FirstEntry, _>(map.into_deserializer()).err(),
        Some("invalid length 2, expected 1 element in map".to_owned())
    );
}

/// Hands whatever compound value it is given on to `T`, through the access
/// deserializers, the way a format's visitor passes what it received on.
struct PassOn<T>(T);

impl<'de, T: Deserialize<'de>> Deserialize<'de> for PassOn<T> {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Self, D::Error> {
        struct V<T>(PhantomData<T>);
        impl<'de, T: Deserialize<'de>> Visitor<'de> for V<T> {
            type Value = PassOn<T>;
            fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                f.write_str("a compound value")
            }
            fn visit_seq<A: SeqAccess<'de>>(self, seq: A) -> Result<PassOn<T>, A::Error> {
                T::deserialize(SeqAccessDeserializer::new(seq)).map(PassOn)
            }
            fn visit_map<A: MapAccess<'de>>(self, map: A) -> Result<PassOn<T>, A::Error> {
                T::deserialize(MapAccessDeserializer::new(map)).map(PassOn)
            }
            fn visit_enum<A: EnumAccess<'de>>(self, data: A) -> Result<PassOn<T>, A::Error> {
                T::deserialize(EnumAccessDeserializer::new(data)).map(PassOn)
            }
        }
        // The token format hands enum tokens over only when asked for an
        // enum; other tokens go to `deserialize_any`.
        d.deserialize_enum("Choice", &[], V(PhantomData))
    }
}

fn pass_on<T: DeserializeOwned + PartialEq + Debug>(tokens: &'static [Token], expected: T) {
    let PassOn(value) = PassOn::<T>::deserialize(&mut tarvo_test::Deserializer::new(tokens))
        .unwrap_or_else(|e| panic!("{tokens:?}: {e}"));
    assert_eq!(value, expected);
}

#[test]
fn access_deserializers_hand_a_visitors_input_on() {
    pass_on(
        &[
            Token::Seq { len: Some(2) },
            Token::U8(1),
            Token::U8(2),
            Token::SeqEnd,
        ],
        (1u8, 2u8),
    );
    pass_on(
        &[
            Token::Map { len: Some(2) },
            Token::Str("level"),
            Token::U8(3),
            Token::Str("name"),
            Token::Str("n"),
            Token::MapEnd,
        ],
        Config {
            name: "n".to_owned(),
            level: 3,
        },
    );
    pass_on(
        &[Token::UnitVariant {
            name: "Choice",
            variant: "Second",
        }],
        Choice::Second,
    );
    // A map read as an enum: its one key names the variant.
    let map_enum = |key: &'static str, value: &'static [Token]| {
        let mut tokens = vec![Token::Map { len: Some(1) }, Token::Str(key)];
        tokens.extend_from_slice(value);
        tokens.push(Token::MapEnd);
        Vec::leak(tokens) as &'static [Token]
    };
    pass_on(map_enum("First", &[Token::Unit]), Choice::First);
    pass_on(
        map_enum(
            "Pair",
            &[
                Token::Tuple { len: 2 },
                Token::U8(1),
                Token::U8(2),
                Token::TupleEnd,
            ],
        ),
        Choice::Pair(1, 2),
    );
    pass_on(
        map_enum(
            "Named",
            &[
                Token::Map { len: Some(1) },
                Token::Str("n"),
                Token::U8(4),
                Token::MapEnd,
            ],
        ),
        Choice::Named { n: 4 },
    );
}

// ---------------------------------------------------------------------------
// What a format author writes against the traits.

/// A deserializer with a lifetime of another name, forwarding through the
/// macro's named-visitor form.
struct Always<'q>(&'q str);

impl<'q> Deserializer<'q> for Always<'q> {
    type Error = value::Error;
    fn deserialize_any<W: Visitor<'q>>(self, visitor: W) -> Result<W::Value, value::Error> {
        visitor.visit_borrowed_str(self.0)
    }
    tarvo::forward_to_deserialize_any! {
        <W: Visitor<'q>>
        bool i8 i16 i32 i64 i128 u8 u16 u32 u64 u128 f32 f64 char str string
        bytes byte_buf option unit unit_struct newtype_struct seq tuple
        tuple_struct map struct enum identifier ignored_any
    }
}

#[test]
fn forwarding_macro_with_a_named_visitor_and_lifetime() {
    assert_eq!(<&str>::deserialize(Always("q")).unwrap(), "q");
    assert_eq!(
        u8::deserialize(Always("q")).unwrap_err().to_string(),
        "invalid type: string \"q\", expected u8"
    );
}

#[test]
fn deserialize_in_place_replaces_the_value_and_keeps_it_on_error() {
    let mut place = vec![1u8];
    let tokens = [Token::Seq { len: Some(1) }, Token::U8(9), Token::SeqEnd];
    Vec::deserialize_in_place(&mut tarvo_test::Deserializer::new(&tokens), &mut place).unwrap();
    assert_eq!(place, [9]);
    let bad = [Token::Str("x")];
    assert!(
        Vec::deserialize_in_place(&mut tarvo_test::Deserializer::new(&bad), &mut place).is_err()
    );
    assert_eq!(place, [9]);
}

#[test]
fn a_string_read_in_place_keeps_its_allocation() {
    // Text the format lends or borrows is copied into the place's buffer;
    // a String it hands over replaces the place.
    let cases: [(Token, &str, bool); 4] = [
        (Token::Str("new"), "new", true),
        (Token::BorrowedStr("lent"), "lent", true),
        (Token::Bytes(b"bytes"), "bytes", true),
        (Token::String("owned"), "owned", false),
    ];
    for (token, expected, keeps) in cases {
        let mut place = String::with_capacity(64);
        place.push_str("old");
        let buffer = place.as_ptr();
        let tokens = [token];
        String::deserialize_in_place(&mut tarvo_test::Deserializer::new(&tokens), &mut place).unwrap();
        assert_eq!(place, expected);
        assert_eq!(place.as_ptr() == buffer, keeps, "{expected}");
    }
    for bad in [Token::U8(1), Token::Bytes(b"\xff")] {
        let mut place = String::from("old");
        let tokens = [bad];
        assert!(String::deserialize_in_place(&mut tarvo_test::Deserializer::new(&tokens), &mut place).is_err());
        assert_eq!(place, "old");
    }
}

tarvo::tarvo_if_integer128! {
    fn widest() -> u128 {
        u128::MAX
    }
}

/// An error type written the way formats write theirs: through the standard
/// error trait as both modules name it.
#[derive(Debug)]
struct FormatError(String);

impl fmt::Display for FormatError {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str(&self.0)
    }
}

impl tarvo::de::StdError for FormatError {}

impl tarvo::de::Error for FormatError {
    fn custom<T: fmt::Display>(msg: T) -> Self {
        FormatError(msg.to_string())
    }
}

impl tarvo::ser::Error for FormatError {
    fn custom<T: fmt::Display>(msg: T) -> Self {
        FormatError(msg.to_string())
    }
}

#[test]
fn format_errors_through_the_named_error_trait() {
    fn as_std(e: &dyn tarvo::ser::StdError) -> String {
        e.to_string()
    }
    let e = <FormatError as tarvo::de::Error>::invalid_length(0, &"an empty array");
    assert_eq!(as_std(&e), "invalid length 0, expected an empty array");
    assert_eq!(widest(), u128::MAX);
}

#[test]
fn unexpected_and_expected_texts() {
    let cases: [(Unexpected, &str); 19] = [
        (Unexpected::Bool(true), "boolean `true`"),
        (Unexpected::Unsigned(5), "integer `5`"),
        (Unexpected::Signed(-5), "integer `-5`"),
        (Unexpected::Float(2.0), "floating point `2.0`"),
        (Unexpected::Float(f64::NAN), "floating point `NaN`"),
        (Unexpected::Char('c'), "character `c`"),
        (Unexpected::Str("s"), "string \"s\""),
        (Unexpected::Bytes(b"b"), "byte array"),
        (Unexpected::Unit, "unit value"),
        (Unexpected::Option, "Option value"),
        (Unexpected::NewtypeStruct, "newtype struct"),
        (Unexpected::Seq, "sequence"),
        (Unexpected::Map, "map"),
        (Unexpected::Enum, "enum"),
        (Unexpected::UnitVariant, "unit variant"),
        (Unexpected::NewtypeVariant, "newtype variant"),
        (Unexpected::TupleVariant, "tuple variant"),
        (Unexpected::StructVariant, "struct variant"),
        (Unexpected::Other("other thing"), "other thing"),
    ];
    for (unexpected, text) in cases {
        assert_eq!(unexpected.to_string(), text);
    }
    let expected: &dyn Expected = &"a tuple of size 2";
    assert_eq!(expected.to_string(), "a tuple of size 2");
}

// ---------------------------------------------------------------------------
// The data-model calls of content that an internally tagged newtype variant
// or a flattened enum holds: formats that need lengths get them right.

#[derive(tarvo::Serialize, Deserialize, Debug, PartialEq)]
struct Empty;

#[derive(tarvo::Serialize, Deserialize, Debug, PartialEq)]
enum Content {
    Unit,
    Tuple(u8, u8),
    Struct { x: u8 },
}

#[derive(tarvo::Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "tag")]
enum Tagged {
    Unit(()),
    Empty(Empty),
    Holds(Content),
}

#[derive(tarvo::Serialize, Deserialize, Debug, PartialEq)]
struct Holder {
    #[tarvo(flatten)]
    content: Content,
}

#[test]
fn tagged_and_flattened_content_calls() {
    let tag = |variant| [Token::Str("tag"), Token::Str(variant)];
    let cases: Vec<(Tagged, Vec<Token>)> = vec![
        (
            Tagged::Unit(()),
            [
                &[Token::Map { len: Some(1) }][..],
                &tag("Unit"),
                &[Token::MapEnd],
            ]
            .concat(),
        ),
        (
            Tagged::Empty(Empty),
            [
                &[Token::Struct {
                    name: "Empty",
                    len: 1,
                }][..],
                &tag("Empty"),
                &[Token::StructEnd],
            ]
            .concat(),
        ),
        (
            Tagged::Holds(Content::Unit),
            [
                &[Token::Map { len: Some(2) }][..],
                &tag("Holds"),
                &[Token::Str("Unit"), Token::Unit, Token::MapEnd],
            ]
            .concat(),
        ),
        (
            Tagged::Holds(Content::Tuple(1, 2)),
            [
                &[Token::Map { len: Some(2) }][..],
                &tag("Holds"),
                &[
                    Token::Str("Tuple"),
                    Token::Tuple { len: 2 },
                    Token::U8(1),
                    Token::U8(2),
                ],
                &[Token::TupleEnd, Token::MapEnd],
            ]
            .concat(),
        ),
        (
            Tagged::Holds(Content::Struct { x: 3 }),
            [
                &[Token::Map { len: Some(2) }][..],
                &tag("Holds"),
                &[
                    Token::Str("Struct"),
                    Token::Struct {
                        name: "Struct",
                        len: 1,
                    },
                ],
                &[
                    Token::Str("x"),
                    Token::U8(3),
                    Token::StructEnd,
                    Token::MapEnd,
                ],
            ]
            .concat(),
        ),
    ];
    for (value, tokens) in &cases {
        assert_tokens(value, tokens);
    }
    assert_tokens(
        &Holder {
            content: Content::Tuple(4, 5),
        },
        &[
            Token::Map { len: None },
            Token::Str("Tuple"),
            Token::Tuple { len: 2 },
            Token::U8(4),
            Token::U8(5),
            Token::TupleEnd,
            Token::MapEnd,
        ],
    );
}
