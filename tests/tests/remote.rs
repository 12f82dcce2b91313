//! Types of another crate, serialized and deserialized through local mirrors: used with
//! `with`, `serialize_with` and `deserialize_with`, private fields through getters, every
//! struct shape both ways and enums in every representation.

use tarvo::{Deserialize, Serialize, Serializer};
use tarvo_tests::other;

#[derive(Serialize, Deserialize)]
#[tarvo(remote = "other::Duration")]
struct DurationDef {
    #[tarvo(getter = "other::Duration::secs")]
    secs: u64,
    #[tarvo(getter = "other::Duration::subsec_nanos")]
    nanos: u32,
}

impl From<DurationDef> for other::Duration {
    fn from(def: DurationDef) -> Self {
        other::Duration::new(def.secs, def.nanos)
    }
}

#[derive(Serialize, Deserialize)]
#[tarvo(remote = "other::Point")]
struct PointDef {
    x: i32,
    #[tarvo(rename = "Y")]
    y: i32,
}

#[derive(Serialize, Deserialize)]
#[tarvo(remote = "other::Wrapper")]
struct WrapperDef<T> {
    value: T,
    count: u8,
}

// One instantiation of a generic remote type, mirrored by a type without parameters.
#[derive(Serialize, Deserialize)]
#[tarvo(remote = "other::Wrapper<u8>")]
struct ByteWrapperDef {
    value: u8,
    #[tarvo(skip)]
    count: u8,
}

#[derive(Serialize, Deserialize)]
#[tarvo(remote = "other::Pair")]
struct PairDef(u8, String);

#[derive(Serialize, Deserialize)]
#[tarvo(remote = "other::Id")]
struct IdDef(u32);

#[derive(Serialize, Deserialize)]
#[tarvo(remote = "other::Marker")]
struct MarkerDef;

#[derive(Serialize, Deserialize)]
#[tarvo(remote = "other::Packed")]
#[repr(C, packed)]
struct PackedDef {
    a: u8,
    b: u32,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Record {
    #[tarvo(with = "DurationDef")]
    timeout: other::Duration,
    #[tarvo(serialize_with = "PointDef::serialize", deserialize_with = "PointDef::deserialize")]
    origin: other::Point,
    #[tarvo(with = "WrapperDef")]
    names: other::Wrapper<String>,
    #[tarvo(with = "ByteWrapperDef")]
    byte: other::Wrapper<u8>,
    #[tarvo(with = "PairDef")]
    pair: other::Pair,
    #[tarvo(with = "IdDef")]
    id: other::Id,
    #[tarvo(with = "MarkerDef")]
    marker: other::Marker,
    #[tarvo(with = "PackedDef")]
    packed: other::Packed,
}

fn record() -> Record {
    Record {
        timeout: other::Duration::new(3, 500),
        origin: other::Point { x: 1, y: -2 },
        names: other::Wrapper { value: "a".to_string(), count: 2 },
        byte: other::Wrapper { value: 9, count: 0 },
        pair: other::Pair(4, "b".to_string()),
        id: other::Id(7),
        marker: other::Marker,
        packed: other::Packed { a: 5, b: 6 },
    }
}

const RECORD_JSON: &str = concat!(
    r#"{"timeout":{"secs":3,"nanos":500},"origin":{"x":1,"Y":-2},"names":{"value":"a","count":2},"#,
    r#""byte":{"value":9},"pair":[4,"b"],"id":7,"marker":null,"packed":{"a":5,"b":6}}"#
);

#[test]
fn remote_structs_of_every_shape_round_trip_through_json() {
    assert_eq!(tarvo_json::to_string(&record()).unwrap(), RECORD_JSON);
    assert_eq!(tarvo_json::from_str::<Record>(RECORD_JSON).unwrap(), record());
    // The skipped field of the one instantiation takes its default.
    let read = tarvo_json::from_str::<Record>(&RECORD_JSON.replace(r#"{"value":9}"#, r#"{"value":9,"count":4}"#));
    assert_eq!(read.unwrap().byte, other::Wrapper { value: 9, count: 0 });
}

#[test]
fn remote_structs_read_sequences_and_report_in_the_remote_types_name() {
    #[derive(Deserialize, Debug, PartialEq)]
    struct Seq(#[tarvo(with = "DurationDef")] other::Duration);
    assert_eq!(tarvo_json::from_str::<Seq>("[4,5]").unwrap(), Seq(other::Duration::new(4, 5)));
    let short = tarvo_json::from_str::<Seq>("[4]").unwrap_err().to_string();
    assert!(short.starts_with("invalid length 1, expected struct Duration with 2 elements"), "{short}");
    let missing = tarvo_json::from_str::<Seq>(r#"{"secs":4}"#).unwrap_err().to_string();
    assert!(missing.starts_with("missing field `nanos`"), "{missing}");
}

// A transparent mirror with a getter, and a container default taken from the remote type's
// own `Default`, whose private field the getter reads.
#[derive(Serialize, Deserialize)]
#[tarvo(remote = "other::Duration", transparent)]
struct SecondsDef {
    #[tarvo(getter = "other::Duration::secs")]
    secs: u64,
    #[tarvo(skip)]
    nanos: u32,
}

impl From<SecondsDef> for other::Duration {
    fn from(def: SecondsDef) -> Self {
        other::Duration::new(def.secs, def.nanos)
    }
}

#[derive(Deserialize)]
#[tarvo(remote = "other::Duration", default)]
struct DefaultedDurationDef {
    #[tarvo(getter = "other::Duration::secs")]
    secs: u64,
    #[tarvo(getter = "other::Duration::subsec_nanos")]
    nanos: u32,
}

impl From<DefaultedDurationDef> for other::Duration {
    fn from(def: DefaultedDurationDef) -> Self {
        other::Duration::new(def.secs, def.nanos)
    }
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Timings {
    #[tarvo(with = "SecondsDef")]
    seconds: other::Duration,
    #[tarvo(deserialize_with = "DefaultedDurationDef::deserialize", skip_serializing)]
    defaulted: other::Duration,
}

#[test]
fn transparent_and_defaulted_mirrors_reach_private_fields_through_getters() {
    let timings = Timings { seconds: other::Duration::new(8, 9), defaulted: other::Duration::new(0, 0) };
    assert_eq!(tarvo_json::to_string(&timings).unwrap(), r#"{"seconds":8}"#);
    let read = tarvo_json::from_str::<Timings>(r#"{"seconds":8,"defaulted":{"secs":1}}"#).unwrap();
    assert_eq!(read.seconds, other::Duration::new(8, 0));
    assert_eq!(read.defaulted, other::Duration::new(1, 7));
}

// ---------------------------------------------------------------------------
// Enums, written and read through a transparent wrapper so that the remote value is all
// there is.

#[derive(Serialize, Deserialize)]
#[tarvo(remote = "other::Shape")]
enum ExternalDef<'a> {
    Dot,
    Circle(u32),
    Rect(u32, u32),
    Named { name: &'a str, sides: u8 },
}

#[derive(Serialize, Deserialize)]
#[tarvo(remote = "other::Shape", tag = "t", content = "c")]
enum AdjacentDef<'a> {
    Dot,
    Circle(u32),
    Rect(u32, u32),
    Named { name: &'a str, sides: u8 },
}

#[derive(Serialize, Deserialize)]
#[tarvo(remote = "other::Shape", untagged)]
enum UntaggedDef<'a> {
    Dot,
    Circle(u32),
    Rect(u32, u32),
    Named { name: &'a str, sides: u8 },
}

#[derive(Serialize, Deserialize)]
#[tarvo(remote = "other::Event", tag = "type")]
enum InternalDef {
    Start,
    Moved { x: i32, y: i32 },
    Stopped(#[tarvo(with = "DurationDef")] other::Duration),
}

fn radius<S: Serializer>(r: &u32, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_str(&format!("r={r}"))
}

// Variant attributes on a mirror: a function for one variant, one skipped, one untagged
// (the mirror may declare the variants in any order).
#[derive(Serialize)]
#[tarvo(remote = "other::Shape", rename = "Shape")]
enum TweakedDef<'a> {
    Dot,
    #[tarvo(serialize_with = "radius")]
    Circle(u32),
    #[tarvo(skip_serializing)]
    Named { name: &'a str, sides: u8 },
    #[tarvo(untagged)]
    Rect(u32, u32),
}

#[derive(Serialize, Deserialize)]
#[tarvo(transparent)]
struct External<'a>(#[tarvo(with = "ExternalDef", borrow)] other::Shape<'a>);
#[derive(Serialize, Deserialize)]
#[tarvo(transparent)]
struct Adjacent<'a>(#[tarvo(with = "AdjacentDef", borrow)] other::Shape<'a>);
#[derive(Serialize, Deserialize)]
#[tarvo(transparent)]
struct Untagged<'a>(#[tarvo(with = "UntaggedDef", borrow)] other::Shape<'a>);
#[derive(Serialize)]
#[tarvo(transparent)]
struct Tweaked<'a>(#[tarvo(serialize_with = "TweakedDef::serialize")] other::Shape<'a>);
#[derive(Serialize, Deserialize)]
#[tarvo(transparent)]
struct Internal(#[tarvo(with = "InternalDef")] other::Event);

fn json<T: Serialize>(value: &T) -> String {
    tarvo_json::to_string(value).unwrap_or_else(|e| format!("error: {e}"))
}

#[test]
fn remote_enums_serialize_in_every_representation() {
    use other::Shape::{Circle, Dot, Named, Rect};
    let named = || Named { name: "n", sides: 3 };
    let table: &[(String, &str)] = &[
        (json(&External(Dot)), r#""Dot""#),
        (json(&External(Circle(2))), r#"{"Circle":2}"#),
        (json(&External(Rect(1, 2))), r#"{"Rect":[1,2]}"#),
        (json(&External(named())), r#"{"Named":{"name":"n","sides":3}}"#),
        (json(&Adjacent(Dot)), r#"{"t":"Dot"}"#),
        (json(&Adjacent(Circle(2))), r#"{"t":"Circle","c":2}"#),
        (json(&Adjacent(Rect(1, 2))), r#"{"t":"Rect","c":[1,2]}"#),
        (json(&Adjacent(named())), r#"{"t":"Named","c":{"name":"n","sides":3}}"#),
        (json(&Untagged(Dot)), "null"),
        (json(&Untagged(Circle(2))), "2"),
        (json(&Untagged(Rect(1, 2))), "[1,2]"),
        (json(&Untagged(named())), r#"{"name":"n","sides":3}"#),
        (json(&Internal(other::Event::Start)), r#"{"type":"Start"}"#),
        (json(&Internal(other::Event::Moved { x: 1, y: 2 })), r#"{"type":"Moved","x":1,"y":2}"#),
        (json(&Internal(other::Event::Stopped(other::Duration::new(1, 2)))), r#"{"type":"Stopped","secs":1,"nanos":2}"#),
        (json(&Tweaked(Dot)), r#""Dot""#),
        (json(&Tweaked(Circle(2))), r#"{"Circle":"r=2"}"#),
        (json(&Tweaked(Rect(1, 2))), "[1,2]"),
        // The message names the remote type.
        (json(&Tweaked(named())), "error: the enum variant Shape::Named cannot be serialized"),
    ];
    for (got, expected) in table {
        assert_eq!(got, expected);
    }
}

/// `text` read as `T` and written again.
fn again<'a, T: Serialize + Deserialize<'a>>(text: &'a str) -> String {
    match tarvo_json::from_str::<T>(text) {
        Ok(value) => json(&value),
        Err(e) => format!("error: {e}"),
    }
}

#[test]
fn remote_enums_read_back_in_every_representation() {
    let external = [r#""Dot""#, r#"{"Circle":2}"#, r#"{"Rect":[1,2]}"#, r#"{"Named":{"name":"n","sides":3}}"#];
    let adjacent = [r#"{"t":"Dot"}"#, r#"{"t":"Circle","c":2}"#, r#"{"t":"Rect","c":[1,2]}"#, r#"{"t":"Named","c":{"name":"n","sides":3}}"#];
    let untagged = ["null", "2", "[1,2]", r#"{"name":"n","sides":3}"#];
    let internal = [r#"{"type":"Start"}"#, r#"{"type":"Moved","x":1,"y":2}"#, r#"{"type":"Stopped","secs":1,"nanos":2}"#];
    for text in external {
        assert_eq!(again::<External>(text), text);
    }
    for text in adjacent {
        assert_eq!(again::<Adjacent>(text), text);
    }
    for text in untagged {
        assert_eq!(again::<Untagged>(text), text);
    }
    for text in internal {
        assert_eq!(again::<Internal>(text), text);
    }
    // Errors name the remote type.
    assert_eq!(again::<External>(r#""Square""#), "error: unknown variant `Square`, expected one of `Dot`, `Circle`, `Rect`, `Named` at line 1 column 8");
    assert_eq!(
        again::<Untagged>("true"),
        "error: data did not match any variant of untagged enum Shape: Dot: invalid type: boolean `true`, expected unit \
         variant Shape::Dot; Circle: invalid type: boolean `true`, expected u32; Rect: invalid type: boolean `true`, \
         expected tuple variant Shape::Rect; Named: invalid type: boolean `true`, expected struct variant Shape::Named at line 1 column 4"
    );
}

// A mirror of a non-exhaustive enum of another crate declares the variants it knows; the
// others fail when written, naming the value.
#[derive(Serialize)]
#[tarvo(remote = "other::Level")]
#[non_exhaustive]
enum LevelDef {
    Low,
    High,
}

#[derive(Serialize)]
#[tarvo(transparent)]
struct Level(#[tarvo(serialize_with = "LevelDef::serialize")] other::Level);

#[test]
fn a_non_exhaustive_remote_enum_fails_on_the_variants_its_mirror_lacks() {
    assert_eq!(json(&Level(other::Level::High)), r#""High""#);
    assert_eq!(json(&Level(other::Level::Custom(3))), "error: enum variant cannot be serialized: Custom(3)");
}

// A mirror declared by a declarative macro, its visibility, path and field names given by the
// caller.
macro_rules! mirror {
    ($vis:vis $name:ident = $remote:literal { $x:ident, $y:ident }) => {
        #[derive(Serialize, Deserialize)]
        #[tarvo(remote = $remote)]
        $vis struct $name {
            $x: i32,
            #[tarvo(rename = "Y")]
            $y: i32,
        }
    };
}

mirror!(pub(crate) MacroPointDef = "other::Point" { x, y });

#[test]
fn a_mirror_declared_by_a_macro_works_like_any_other() {
    #[derive(Serialize, Deserialize, Debug, PartialEq)]
    struct Holder(#[tarvo(with = "MacroPointDef")] other::Point);
    let text = tarvo_json::to_string(&Holder(other::Point { x: 1, y: 2 })).unwrap();
    assert_eq!(text, r#"{"x":1,"Y":2}"#);
    assert_eq!(tarvo_json::from_str::<Holder>(&text).unwrap(), Holder(other::Point { x: 1, y: 2 }));
}
