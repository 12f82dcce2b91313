//! What an internally tagged newtype variant and a flattened enum may hold: every kind
//! of content writes the JSON text a reader of that representation expects and reads
//! back to the same value.

use std::fmt::Debug;

use tarvo::de::DeserializeOwned;
use tarvo::{Deserialize, Serialize};

fn round_trip<T>(value: &T, text: &str)
where
    T: Serialize + DeserializeOwned + PartialEq + Debug,
{
    assert_eq!(
        tarvo_json::to_string(value).unwrap(),
        text,
        "writing {value:?}"
    );
    let back: T = tarvo_json::from_str(text).unwrap_or_else(|e| panic!("reading {text}: {e}"));
    assert_eq!(&back, value, "reading {text}");
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct UnitStruct;

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Wrapper(Inner);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum Inner {
    Unit,
    Newtype(u8),
    Tuple(u8, String),
    Struct { x: i32 },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "tag")]
enum Tagged {
    Unit(()),
    UnitStruct(UnitStruct),
    Var(Inner),
    Wrapped(Wrapper),
    Optional(Option<Inner>),
}

#[test]
fn internally_tagged_newtype_variants_hold_every_kind_of_content() {
    let cases = [
        (Tagged::Unit(()), r#"{"tag":"Unit"}"#),
        (Tagged::UnitStruct(UnitStruct), r#"{"tag":"UnitStruct"}"#),
        (Tagged::Var(Inner::Unit), r#"{"tag":"Var","Unit":null}"#),
        (
            Tagged::Var(Inner::Newtype(7)),
            r#"{"tag":"Var","Newtype":7}"#,
        ),
        (
            Tagged::Var(Inner::Tuple(1, "a".into())),
            r#"{"tag":"Var","Tuple":[1,"a"]}"#,
        ),
        (
            Tagged::Var(Inner::Struct { x: -2 }),
            r#"{"tag":"Var","Struct":{"x":-2}}"#,
        ),
        // Newtype structs and `Some` are looked through.
        (
            Tagged::Wrapped(Wrapper(Inner::Struct { x: 3 })),
            r#"{"tag":"Wrapped","Struct":{"x":3}}"#,
        ),
        (
            Tagged::Optional(Some(Inner::Unit)),
            r#"{"tag":"Optional","Unit":null}"#,
        ),
    ];
    for (value, text) in &cases {
        round_trip(value, text);
    }
}

#[test]
fn internally_tagged_newtype_without_room_for_the_tag_is_an_error() {
    #[derive(Serialize, Debug)]
    #[tarvo(tag = "tag")]
    enum Plain {
        Number(u8),
        List(Vec<u8>),
        Nothing(Option<Inner>),
    }
    let cases = [
        (
            Plain::Number(1),
            "cannot serialize tagged newtype variant Plain::Number containing an integer",
        ),
        (
            Plain::List(vec![1]),
            "cannot serialize tagged newtype variant Plain::List containing a sequence",
        ),
        (
            Plain::Nothing(None),
            "cannot serialize tagged newtype variant Plain::Nothing containing none",
        ),
    ];
    for (value, message) in &cases {
        assert_eq!(
            tarvo_json::to_string(value).unwrap_err().to_string(),
            *message
        );
    }
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum X {
    S { x: i32 },
    T(u8, u8),
    N(String),
    U,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct F4 {
    ho: i32,
    #[tarvo(flatten)]
    x: X,
}

#[test]
fn flattened_externally_tagged_enum_is_one_entry_named_after_its_variant() {
    let cases = [
        (
            F4 {
                ho: 1,
                x: X::S { x: 2 },
            },
            r#"{"ho":1,"S":{"x":2}}"#,
        ),
        (
            F4 {
                ho: 1,
                x: X::T(3, 4),
            },
            r#"{"ho":1,"T":[3,4]}"#,
        ),
        (
            F4 {
                ho: 1,
                x: X::N("n".into()),
            },
            r#"{"ho":1,"N":"n"}"#,
        ),
        (F4 { ho: 1, x: X::U }, r#"{"ho":1,"U":null}"#),
    ];
    for (value, text) in &cases {
        round_trip(value, text);
    }
    // The variant's entry may come first.
    let first: F4 = tarvo_json::from_str(r#"{"S":{"x":5},"ho":0}"#).unwrap();
    assert_eq!(
        first,
        F4 {
            ho: 0,
            x: X::S { x: 5 }
        }
    );
}

/// Addresses inside recorded content keep the form of the format they are written to.
#[test]
fn recorded_variant_fields_keep_the_formats_human_readable_form() {
    #[derive(Serialize, Deserialize, Debug, PartialEq)]
    enum Addr {
        At(std::net::Ipv4Addr, u16),
    }
    #[derive(Serialize, Deserialize, Debug, PartialEq)]
    #[tarvo(tag = "kind")]
    enum Peer {
        Local(Addr),
    }
    round_trip(
        &Peer::Local(Addr::At([127, 0, 0, 1].into(), 80)),
        r#"{"kind":"Local","At":["127.0.0.1",80]}"#,
    );
}
