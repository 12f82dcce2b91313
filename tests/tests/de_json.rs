//! Derived types read back from the JSON text they write, the error texts a bad document
//! gives (with its line and column), and zero-copy borrowing from the input.

use std::borrow::Cow;
use std::collections::BTreeMap;
use std::fmt::Debug;

use tarvo::de::DeserializeOwned;
use tarvo::{Deserialize, Deserializer, Serialize, Serializer};

fn as_hex<S: Serializer>(n: &u32, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_str(&format!("{:#x}", n))
}

fn from_hex<'de, D: Deserializer<'de>>(deserializer: D) -> Result<u32, D::Error> {
    let text = String::deserialize(deserializer)?;
    u32::from_str_radix(text.trim_start_matches("0x"), 16).map_err(tarvo::de::Error::custom)
}

fn is_zero(n: &u8) -> bool {
    *n == 0
}

fn three() -> u8 {
    3
}

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
#[tarvo(rename_all = "camelCase")]
struct Config {
    server_name: String,
    #[tarvo(alias = "portNumber")]
    port: u16,
    #[tarvo(default, skip_serializing_if = "is_zero")]
    retries: u8,
    #[tarvo(default = "three")]
    backoff: u8,
    #[tarvo(serialize_with = "as_hex", deserialize_with = "from_hex")]
    flags: u32,
    #[tarvo(skip)]
    cache: Option<String>,
    #[tarvo(flatten)]
    limits: Limits,
    tags: Vec<String>,
    owner: Option<Owner>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
struct Limits {
    max_conn: u32,
    #[tarvo(rename = "timeout-ms")]
    timeout_ms: u64,
}

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
struct Owner(String, #[tarvo(default)] u8);

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
#[tarvo(transparent)]
struct Id(u64);

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
#[tarvo(into = "String", try_from = "String")]
struct Email(String);

impl From<Email> for String {
    fn from(email: Email) -> String {
        email.0
    }
}

impl TryFrom<String> for Email {
    type Error = String;
    fn try_from(text: String) -> Result<Email, String> {
        if text.contains('@') {
            Ok(Email(text))
        } else {
            Err(format!("`{}` is not an email address", text))
        }
    }
}

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
struct Unit;

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
struct Wrapper(Vec<u8>);

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
struct Tree<T> {
    value: T,
    children: Vec<Tree<T>>,
    names: BTreeMap<String, Option<Box<Self>>>,
}

fn round_trip<T: Serialize + DeserializeOwned + PartialEq + Debug>(value: &T) -> String {
    let text = tarvo_json::to_string(value).unwrap();
    let back: T = tarvo_json::from_str(&text).unwrap_or_else(|e| panic!("{} does not read back: {}", text, e));
    assert_eq!(&back, value, "{} reads back as another value", text);
    text
}

fn sample() -> Config {
    Config {
        server_name: "edge".into(),
        port: 8080,
        retries: 0,
        backoff: 5,
        flags: 0x1f,
        cache: None,
        limits: Limits { max_conn: 64, timeout_ms: 1500 },
        tags: vec!["a".into(), "b\n".into()],
        owner: Some(Owner("ops".into(), 2)),
    }
}

#[test]
fn derived_types_read_back_what_they_write() {
    assert_eq!(
        round_trip(&sample()),
        r#"{"serverName":"edge","port":8080,"backoff":5,"flags":"0x1f","max_conn":64,"timeout-ms":1500,"tags":["a","b\n"],"owner":["ops",2]}"#
    );
    assert_eq!(round_trip(&Id(9)), "9");
    assert_eq!(round_trip(&Email("a@b".into())), r#""a@b""#);
    assert_eq!(round_trip(&Unit), "null");
    assert_eq!(round_trip(&Wrapper(vec![1, 2])), "[1,2]");
    let leaf = Tree { value: 2u8, children: vec![], names: BTreeMap::new() };
    let names = [("x".to_string(), Some(Box::new(leaf.clone()))), ("y".to_string(), None)].into_iter().collect();
    round_trip(&Tree { value: 1u8, children: vec![leaf], names });
}

#[test]
fn absent_and_aliased_fields_read_from_hand_written_documents() {
    let text = r#"{
        "portNumber": 80, "flags": "0x2", "serverName": "x", "tags": [],
        "max_conn": 1, "timeout-ms": 2, "unknown": {"deep": [1, 2, {"a": null}]}
    }"#;
    let config: Config = tarvo_json::from_str(text).unwrap();
    assert_eq!((config.port, config.retries, config.backoff, config.owner), (80, 0, 3, None));
    // A tuple struct whose last element has a default may be shorter.
    let owner: Owner = tarvo_json::from_str(r#"["me"]"#).unwrap();
    assert_eq!(owner, Owner("me".into(), 0));
}

#[derive(Deserialize, Debug)]
#[tarvo(deny_unknown_fields)]
#[allow(dead_code)]
struct Strict {
    name: String,
    #[tarvo(alias = "size")]
    len: u8,
}

#[derive(Deserialize, Debug)]
#[tarvo(expecting = "a pair of numbers")]
#[allow(dead_code)]
struct Pair(u8, u8);

#[derive(Deserialize, Debug)]
#[allow(dead_code)]
struct Account {
    email: Email,
}

fn error_of<T: DeserializeOwned + Debug>(text: &str) -> String {
    tarvo_json::from_str::<T>(text).unwrap_err().to_string()
}

#[test]
fn bad_documents_say_what_was_expected_and_where() {
    let cases: &[(String, &str)] = &[
        (error_of::<Strict>("{\"name\": \"a\"}"), "missing field `len` at line 1 column 13"),
        (
            error_of::<Strict>("{\n  \"name\": \"a\",\n  \"colour\": 1\n}"),
            "unknown field `colour`, expected one of `name`, `len`, `size` at line 3 column 10",
        ),
        (error_of::<Strict>(r#"{"len": 1, "size": 2}"#), "duplicate field `len` at line 1 column 17"),
        (error_of::<Strict>(r#"["a"]"#), "invalid length 1, expected struct Strict with 2 elements at line 1 column 5"),
        // A struct with flattened fields is read from objects only.
        (error_of::<Config>(r#"["edge", 1]"#), "invalid type: sequence, expected struct Config at line 1 column 1"),
        (error_of::<Pair>("[1]"), "invalid length 1, expected a pair of numbers at line 1 column 3"),
        (error_of::<Pair>("true"), "invalid type: boolean `true`, expected a pair of numbers at line 1 column 4"),
        (error_of::<Account>(r#"{"email": "nobody"}"#), "`nobody` is not an email address at line 1 column 19"),
        // A conversion that fails after the whole document was read points past it too.
        (error_of::<Email>(r#""nobody""#), "`nobody` is not an email address at line 1 column 8"),
        (error_of::<Id>(r#""9""#), "invalid type: string \"9\", expected u64 at line 1 column 3"),
    ];
    for (got, expected) in cases {
        assert_eq!(got, expected);
    }
}

#[derive(Deserialize, Debug, PartialEq)]
struct Named<'a> {
    name: &'a str,
}

#[derive(Deserialize, Debug, PartialEq)]
struct Document<'a> {
    #[tarvo(borrow)]
    title: Cow<'a, str>,
    raw: &'a [u8],
    parts: Vec<Named<'a>>,
}

/// Borrows through a type of its own: `borrow` makes the impl's `'de` outlive `'a`.
#[derive(Deserialize, Debug, PartialEq)]
struct Envelope<'a> {
    #[tarvo(borrow)]
    inner: Named<'a>,
}

fn points_into(text: &str, borrowed: &str) -> bool {
    let range = text.as_bytes().as_ptr_range();
    range.contains(&borrowed.as_ptr()) && borrowed.len() <= text.len()
}

#[test]
fn borrowed_fields_point_into_the_input() {
    let text = String::from(r#"{"name":"x"}"#);
    let named: Named = tarvo_json::from_str(&text).unwrap();
    assert_eq!(named.name, "x");
    assert!(points_into(&text, named.name));

    let text = String::from(r#"{"title": "T", "raw": "r", "parts": [{"name": "p"}]}"#);
    let document: Document = tarvo_json::from_str(&text).unwrap();
    assert!(matches!(document.title, Cow::Borrowed(t) if points_into(&text, t)));
    assert!(points_into(&text, std::str::from_utf8(document.raw).unwrap()));
    assert!(points_into(&text, document.parts[0].name));

    let text = String::from(r#"{"inner": {"name": "w"}}"#);
    let envelope: Envelope = tarvo_json::from_str(&text).unwrap();
    assert!(points_into(&text, envelope.inner.name));

    // Text with an escape has no copy in the input to borrow: a plain reference fails with an
    // error, a borrowing `Cow` owns the unescaped text instead.
    let err = tarvo_json::from_str::<Named>(r#"{"name":"a\nb"}"#).unwrap_err();
    assert_eq!(err.to_string(), "invalid type: string \"a\\nb\", expected a borrowed string at line 1 column 14");
    let document: Document = tarvo_json::from_str(r#"{"title": "a\tb", "raw": "", "parts": []}"#).unwrap();
    assert!(matches!(document.title, Cow::Owned(ref t) if t == "a\tb"));
}

// ---------------------------------------------------------------------------------------
// Enums

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
enum External {
    Unit,
    Newtype(u8),
    Tuple(u8, String),
    Struct { x: u8, y: Vec<u8> },
}

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
#[tarvo(tag = "type")]
enum Internal {
    Unit,
    Newtype(Limits),
    Map(BTreeMap<String, u8>),
    Struct { x: u8, y: Vec<u8> },
}

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
#[tarvo(tag = "t", content = "c")]
enum Adjacent {
    Unit,
    Newtype(u8),
    Tuple(u8, String),
    Struct { x: u8, y: Vec<u8> },
}

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
#[tarvo(untagged)]
enum Untagged {
    Unit,
    Newtype(u8),
    Tuple(u8, String),
    Struct { x: u8, y: Vec<u8> },
}

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
#[tarvo(tag = "kind")]
enum WithTail {
    Tagged { x: u8 },
    #[tarvo(untagged)]
    Other(String),
}

#[test]
fn every_representation_and_variant_shape_reads_back_what_it_writes() {
    let limits = Limits { max_conn: 1, timeout_ms: 2 };
    let cases: &[(String, &str)] = &[
        (round_trip(&External::Unit), r#""Unit""#),
        (round_trip(&External::Newtype(1)), r#"{"Newtype":1}"#),
        (round_trip(&External::Tuple(1, "a".into())), r#"{"Tuple":[1,"a"]}"#),
        (round_trip(&External::Struct { x: 1, y: vec![2] }), r#"{"Struct":{"x":1,"y":[2]}}"#),
        (round_trip(&Internal::Unit), r#"{"type":"Unit"}"#),
        (round_trip(&Internal::Newtype(limits.clone())), r#"{"type":"Newtype","max_conn":1,"timeout-ms":2}"#),
        (round_trip(&Internal::Map(BTreeMap::from([("k".into(), 3)]))), r#"{"type":"Map","k":3}"#),
        (round_trip(&Internal::Struct { x: 1, y: vec![2] }), r#"{"type":"Struct","x":1,"y":[2]}"#),
        (round_trip(&Adjacent::Unit), r#"{"t":"Unit"}"#),
        (round_trip(&Adjacent::Newtype(1)), r#"{"t":"Newtype","c":1}"#),
        (round_trip(&Adjacent::Tuple(1, "a".into())), r#"{"t":"Tuple","c":[1,"a"]}"#),
        (round_trip(&Adjacent::Struct { x: 1, y: vec![2] }), r#"{"t":"Struct","c":{"x":1,"y":[2]}}"#),
        (round_trip(&Untagged::Unit), "null"),
        (round_trip(&Untagged::Newtype(1)), "1"),
        (round_trip(&Untagged::Tuple(1, "a".into())), r#"[1,"a"]"#),
        (round_trip(&Untagged::Struct { x: 1, y: vec![2] }), r#"{"x":1,"y":[2]}"#),
        (round_trip(&WithTail::Tagged { x: 1 }), r#"{"kind":"Tagged","x":1}"#),
        (round_trip(&WithTail::Other("o".into())), r#""o""#),
        // Enums inside other values, and values inside enums.
        (round_trip(&vec![Internal::Unit, Internal::Struct { x: 0, y: vec![] }]), r#"[{"type":"Unit"},{"type":"Struct","x":0,"y":[]}]"#),
        (round_trip(&Some(Adjacent::Newtype(9))), r#"{"t":"Newtype","c":9}"#),
    ];
    for (got, expected) in cases {
        assert_eq!(got, expected);
    }
    // Hand-written documents: the tag anywhere, the content before the tag, other keys
    // skipped, indexes for variant names.
    let read: Internal = tarvo_json::from_str(r#"{"y": [], "x": 4, "type": "Struct"}"#).unwrap();
    assert_eq!(read, Internal::Struct { x: 4, y: vec![] });
    let read: Adjacent = tarvo_json::from_str(r#"{"c": {"x": 5, "y": [1]}, "note": null, "t": "Struct"}"#).unwrap();
    assert_eq!(read, Adjacent::Struct { x: 5, y: vec![1] });
    let read: Adjacent = tarvo_json::from_str(r#"["Newtype", 6]"#).unwrap();
    assert_eq!(read, Adjacent::Newtype(6));
    let read: Adjacent = tarvo_json::from_str(r#"{"t": "Unit", "c": null}"#).unwrap();
    assert_eq!(read, Adjacent::Unit);
}

#[derive(Deserialize, Debug)]
#[allow(dead_code)]
struct Holder<T> {
    value: T,
}

#[test]
fn bad_enum_documents_say_what_was_expected_and_where() {
    let cases: &[(String, &str)] = &[
        (
            error_of::<External>(r#"{"Other": 1}"#),
            "unknown variant `Other`, expected one of `Unit`, `Newtype`, `Tuple`, `Struct` at line 1 column 8",
        ),
        (error_of::<External>(r#"{"Newtype": "1"}"#), "invalid type: string \"1\", expected u8 at line 1 column 15"),
        (error_of::<External>(r#""Newtype""#), "invalid type: unit variant, expected newtype variant at line 1 column 9"),
        (error_of::<External>(r#"{"Tuple": [1]}"#), "invalid length 1, expected tuple variant External::Tuple with 2 elements at line 1 column 13"),
        (error_of::<External>("[]"), "invalid type: sequence, expected enum External at line 1 column 2"),
        (error_of::<Internal>(r#"{"x": 1}"#), "missing field `type` at line 1 column 8"),
        (
            error_of::<Internal>("{\n  \"type\": \"Point\"\n}"),
            "unknown variant `Point`, expected one of `Unit`, `Newtype`, `Map`, `Struct` at line 2 column 17",
        ),
        (error_of::<Internal>("5"), "invalid type: integer `5`, expected internally tagged enum Internal at line 1 column 1"),
        (error_of::<Adjacent>(r#"{"c": 1}"#), "missing field `t` at line 1 column 8"),
        (error_of::<Adjacent>(r#"{"t": "Newtype"}"#), "missing field `c` at line 1 column 16"),
        (error_of::<Adjacent>(r#"{"t": "Newtype", "c": 1, "t": "Unit"}"#), "duplicate field `t` at line 1 column 28"),
        (error_of::<Adjacent>(r#"["Newtype"]"#), "invalid length 1, expected adjacently tagged enum Adjacent at line 1 column 11"),
        // A variant read from buffered content fails after its whole value was read: the
        // position is just past that value.
        (
            error_of::<Internal>(r#"{"type": "Struct", "x": "1", "y": []}"#),
            "invalid type: string \"1\", expected u8 at line 1 column 37",
        ),
        (
            error_of::<Untagged>("[true]"),
            "data did not match any variant of untagged enum Untagged: Unit: invalid type: sequence, expected unit variant \
             Untagged::Unit; Newtype: invalid type: sequence, expected u8; Tuple: invalid type: boolean `true`, expected u8; \
             Struct: invalid type: sequence, expected struct variant Untagged::Struct at line 1 column 6",
        ),
        (
            error_of::<Holder<Untagged>>(r#"{"value": true, "next": 1}"#),
            "data did not match any variant of untagged enum Untagged: Unit: invalid type: boolean `true`, expected unit \
             variant Untagged::Unit; Newtype: invalid type: boolean `true`, expected u8; Tuple: invalid type: boolean \
             `true`, expected tuple variant Untagged::Tuple; Struct: invalid type: boolean `true`, expected struct variant \
             Untagged::Struct at line 1 column 16",
        ),
    ];
    for (got, expected) in cases {
        assert_eq!(got, expected);
    }
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(tag = "type")]
enum InternalText<'a> {
    Named { name: &'a str },
    Wrapped(Named<'a>),
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(untagged)]
enum UntaggedText<'a> {
    Number(u64),
    Text(&'a str),
    Named { name: &'a str },
}

#[test]
fn buffered_enums_borrow_from_the_input() {
    let text = String::from(r#"[{"name": "a", "type": "Named"}, {"type": "Wrapped", "name": "b"}]"#);
    let read: Vec<InternalText> = tarvo_json::from_str(&text).unwrap();
    match (&read[0], &read[1]) {
        (InternalText::Named { name: a }, InternalText::Wrapped(Named { name: b })) => {
            assert!(points_into(&text, a) && points_into(&text, b));
        }
        other => panic!("read {:?}", other),
    }
    let text = String::from(r#"["c", {"name": "d"}, 7]"#);
    let read: Vec<UntaggedText> = tarvo_json::from_str(&text).unwrap();
    match (&read[0], &read[1], &read[2]) {
        (UntaggedText::Text(c), UntaggedText::Named { name: d }, UntaggedText::Number(7)) => {
            assert!(points_into(&text, c) && points_into(&text, d));
        }
        other => panic!("read {:?}", other),
    }
    // Text with an escape cannot be borrowed, buffered or not.
    assert_eq!(
        error_of_borrowed::<InternalText>(r#"{"type": "Named", "name": "a\nb"}"#),
        "invalid type: string \"a\\nb\", expected a borrowed string at line 1 column 33"
    );
}

fn error_of_borrowed<'a, T: Deserialize<'a> + Debug>(text: &'a str) -> String {
    tarvo_json::from_str::<T>(text).unwrap_err().to_string()
}
