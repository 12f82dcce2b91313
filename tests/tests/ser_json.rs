//! The JSON text users see for each enum representation, flattening, conditional skipping,
//! custom functions, conversions, transparent wrappers and renaming.

use std::collections::BTreeMap;

use tarvo::{Serialize, Serializer};

fn json<T: Serialize>(value: &T) -> String {
    tarvo_json::to_string(value).unwrap()
}

fn is_empty(s: &str) -> bool {
    s.is_empty()
}

fn upper<S: Serializer>(s: &str, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_str(&s.to_uppercase())
}

fn joined<S: Serializer>(a: &str, b: &u8, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_str(&format!("{}-{}", a, b))
}

#[derive(Serialize)]
struct Payload {
    id: u8,
}

#[derive(Serialize)]
enum External {
    Unit,
    Newtype(Payload),
    Tuple(u8, u8),
    Struct { a: u8 },
}

#[derive(Serialize)]
#[tarvo(tag = "t", content = "c")]
enum Adjacent {
    Unit,
    Newtype(Payload),
    Tuple(u8, u8),
    Struct { a: u8 },
}

#[derive(Serialize)]
#[tarvo(untagged)]
enum Untagged {
    Unit,
    Newtype(Payload),
    Tuple(u8, u8),
    Struct { a: u8 },
}

// Tuple variants cannot be internally tagged.
#[derive(Serialize)]
#[tarvo(tag = "type")]
enum Internal {
    Unit,
    Newtype(Payload),
    Struct { a: u8 },
}

#[test]
fn every_enum_representation() {
    let table: &[(String, &str)] = &[
        (json(&External::Unit), r#""Unit""#),
        (json(&External::Newtype(Payload { id: 1 })), r#"{"Newtype":{"id":1}}"#),
        (json(&External::Tuple(1, 2)), r#"{"Tuple":[1,2]}"#),
        (json(&External::Struct { a: 1 }), r#"{"Struct":{"a":1}}"#),
        (json(&Internal::Unit), r#"{"type":"Unit"}"#),
        (json(&Internal::Newtype(Payload { id: 1 })), r#"{"type":"Newtype","id":1}"#),
        (json(&Internal::Struct { a: 1 }), r#"{"type":"Struct","a":1}"#),
        (json(&Adjacent::Unit), r#"{"t":"Unit"}"#),
        (json(&Adjacent::Newtype(Payload { id: 1 })), r#"{"t":"Newtype","c":{"id":1}}"#),
        (json(&Adjacent::Tuple(1, 2)), r#"{"t":"Tuple","c":[1,2]}"#),
        (json(&Adjacent::Struct { a: 1 }), r#"{"t":"Struct","c":{"a":1}}"#),
        (json(&Untagged::Unit), "null"),
        (json(&Untagged::Newtype(Payload { id: 1 })), r#"{"id":1}"#),
        (json(&Untagged::Tuple(1, 2)), "[1,2]"),
        (json(&Untagged::Struct { a: 1 }), r#"{"a":1}"#),
    ];
    for (got, expected) in table {
        assert_eq!(got, expected);
    }
}


#[derive(Serialize)]
struct Meta {
    created: u32,
    #[tarvo(skip_serializing_if = "Option::is_none")]
    edited: Option<u32>,
}

#[derive(Serialize)]
struct Document {
    title: &'static str,
    #[tarvo(flatten)]
    meta: Meta,
    #[tarvo(flatten)]
    extra: BTreeMap<&'static str, u8>,
}

#[derive(Serialize)]
enum Event {
    Saved {
        by: &'static str,
        #[tarvo(flatten)]
        meta: Meta,
    },
}

#[test]
fn flattened_fields_merge_into_the_parent() {
    let extra = [("rank", 2)].into_iter().collect();
    assert_eq!(
        json(&Document { title: "t", meta: Meta { created: 1, edited: None }, extra }),
        r#"{"title":"t","created":1,"rank":2}"#
    );
    assert_eq!(
        json(&Event::Saved { by: "me", meta: Meta { created: 1, edited: Some(2) } }),
        r#"{"Saved":{"by":"me","created":1,"edited":2}}"#
    );
}

#[derive(Serialize)]
struct Profile {
    #[tarvo(skip_serializing_if = "is_empty", serialize_with = "upper")]
    nick: String,
    #[tarvo(skip_serializing)]
    _secret: u8,
}

#[derive(Serialize)]
enum Shape {
    #[tarvo(serialize_with = "joined")]
    Labelled(&'static str, u8),
    Named(#[tarvo(serialize_with = "upper")] &'static str),
}

#[test]
fn skip_serializing_if_and_serialize_with() {
    assert_eq!(json(&Profile { nick: String::new(), _secret: 1 }), "{}");
    assert_eq!(json(&Profile { nick: "ann".into(), _secret: 1 }), r#"{"nick":"ANN"}"#);
    assert_eq!(json(&Shape::Labelled("x", 3)), r#"{"Labelled":"x-3"}"#);
    assert_eq!(json(&Shape::Named("x")), r#"{"Named":"X"}"#);
}

#[derive(Clone, Serialize)]
#[tarvo(into = "Celsius")]
struct Fahrenheit(f64);

#[derive(Serialize)]
struct Celsius {
    degrees: f64,
}

impl From<Fahrenheit> for Celsius {
    fn from(f: Fahrenheit) -> Self {
        Celsius { degrees: (f.0 - 32.0) * 5.0 / 9.0 }
    }
}

#[derive(Clone, Serialize)]
#[tarvo(into = "u8")]
enum Level {
    Low,
    High,
}

impl From<Level> for u8 {
    fn from(level: Level) -> u8 {
        match level {
            Level::Low => 1,
            Level::High => 9,
        }
    }
}

#[derive(Serialize)]
#[tarvo(transparent)]
struct Wrapper {
    inner: Payload,
    #[tarvo(skip)]
    _cache: u8,
}

#[derive(Serialize)]
#[tarvo(transparent)]
struct Shouting(#[tarvo(serialize_with = "upper")] &'static str);

#[test]
fn into_and_transparent_forward_to_another_value() {
    assert_eq!(json(&Fahrenheit(212.0)), r#"{"degrees":100.0}"#);
    assert_eq!(json(&Level::Low), "1");
    assert_eq!(json(&Level::High), "9");
    assert_eq!(json(&Wrapper { inner: Payload { id: 4 }, _cache: 0 }), r#"{"id":4}"#);
    assert_eq!(json(&Shouting("hey")), r#""HEY""#);
}

#[derive(Serialize)]
#[tarvo(rename = "Renamed", rename_all = "camelCase")]
struct RenameAll {
    first_name: u8,
    #[tarvo(rename = "LAST")]
    last_name: u8,
}

#[derive(Serialize)]
#[tarvo(rename_all = "snake_case", rename_all_fields = "camelCase", tag = "kind")]
enum Fields {
    FirstKind { some_field: u8 },
    #[tarvo(rename_all(serialize = "UPPERCASE"))]
    SecondKind { some_field: u8 },
    #[tarvo(rename = "third")]
    ThirdKind,
}

#[test]
fn renames_and_rename_rules() {
    assert_eq!(json(&RenameAll { first_name: 1, last_name: 2 }), r#"{"firstName":1,"LAST":2}"#);
    assert_eq!(json(&Fields::FirstKind { some_field: 1 }), r#"{"kind":"first_kind","someField":1}"#);
    assert_eq!(json(&Fields::SecondKind { some_field: 1 }), r#"{"kind":"second_kind","SOME_FIELD":1}"#);
    assert_eq!(json(&Fields::ThirdKind), r#"{"kind":"third"}"#);
    tarvo_test::assert_ser_tokens(
        &RenameAll { first_name: 1, last_name: 2 },
        &[
            tarvo_test::Token::Struct { name: "Renamed", len: 2 },
            tarvo_test::Token::Str("firstName"),
            tarvo_test::Token::U8(1),
            tarvo_test::Token::Str("LAST"),
            tarvo_test::Token::U8(2),
            tarvo_test::Token::StructEnd,
        ],
    );
}
