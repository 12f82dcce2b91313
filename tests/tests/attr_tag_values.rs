//! Variant tags written as numbers and bools in internally and adjacently tagged enums: what
//! they write, what they read back, how they mix with string names, `rename_all`, `other` and
//! untagged tail variants, and the errors of tags no variant has.

use std::fmt::Debug;

use tarvo::de::DeserializeOwned;
use tarvo::{Deserialize, Serialize};

/// Writes `value`, expects `json`, and reads `json` back as `value`.
fn round_trip<T: Serialize + DeserializeOwned + PartialEq + Debug>(value: &T, json: &str) {
    assert_eq!(tarvo_json::to_string(value).unwrap(), json, "writing {value:?}");
    assert_eq!(&tarvo_json::from_str::<T>(json).unwrap(), value, "reading {json}");
}

fn read_error<T: DeserializeOwned + Debug>(json: &str) -> String {
    tarvo_json::from_str::<T>(json).unwrap_err().to_string()
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Settings {
    port: u16,
}

/// Schema versions as numbers, a string name beside them, every variant shape.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "version", rename_all = "lowercase")]
enum Versioned {
    #[tarvo(rename = 1)]
    One(Settings),
    #[tarvo(rename = 2, alias = 20)]
    Two { port: u16, host: String },
    #[tarvo(rename = -1)]
    Legacy,
    Named { port: u16 },
    #[tarvo(rename(serialize = 3, deserialize = "three"), alias = 30)]
    Split,
    #[tarvo(rename = 18446744073709551615)]
    Max,
    #[tarvo(rename = -9223372036854775808)]
    Min,
}

#[test]
fn internally_tagged_number_tags_round_trip() {
    round_trip(&Versioned::One(Settings { port: 80 }), r#"{"version":1,"port":80}"#);
    round_trip(&Versioned::Two { port: 1, host: "h".into() }, r#"{"version":2,"port":1,"host":"h"}"#);
    round_trip(&Versioned::Legacy, r#"{"version":-1}"#);
    // `rename_all` still names the variants without a tag of their own.
    round_trip(&Versioned::Named { port: 5 }, r#"{"version":"named","port":5}"#);
    round_trip(&Versioned::Max, r#"{"version":18446744073709551615}"#);
    round_trip(&Versioned::Min, r#"{"version":-9223372036854775808}"#);
    assert_eq!(tarvo_json::to_string(&Versioned::Split).unwrap(), r#"{"version":3}"#);
}

#[test]
fn internally_tagged_number_tags_read() {
    let cases: &[(&str, Versioned)] = &[
        // The tag anywhere in the map, an alias, and each of the split names.
        (r#"{"port":7,"version":1}"#, Versioned::One(Settings { port: 7 })),
        (r#"{"version":20,"port":1,"host":"x"}"#, Versioned::Two { port: 1, host: "x".into() }),
        (r#"{"version":"three"}"#, Versioned::Split),
        (r#"{"version":30}"#, Versioned::Split),
    ];
    for (json, expected) in cases {
        assert_eq!(&tarvo_json::from_str::<Versioned>(json).unwrap(), expected, "{json}");
    }
}

#[test]
fn tags_that_no_variant_has() {
    let expected = "expected one of `1`, `2`, `-1`, `named`, `three`, `18446744073709551615`, `-9223372036854775808`";
    let cases = [
        (r#"{"version":4}"#, "4"),
        (r#"{"version":-2}"#, "-2"),
        // A number tag is not its text, nor a serialize-only number a read one.
        (r#"{"version":"1"}"#, "1"),
        (r#"{"version":3}"#, "3"),
        (r#"{"version":"Named"}"#, "Named"),
    ];
    for (json, tag) in cases {
        let error = read_error::<Versioned>(json);
        assert!(error.starts_with(&format!("unknown variant `{tag}`, {expected}")), "{json}: {error}");
    }
    assert!(read_error::<Versioned>(r#"{"version":1.5}"#).starts_with("invalid type: floating point `1.5`"));
    assert!(read_error::<Versioned>(r#"{"port":1}"#).starts_with("missing field `version`"));
}

/// Bool tags, and a catch-all `other` variant that takes every tag no variant has.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "ok")]
enum Outcome {
    #[tarvo(rename = true)]
    Done { value: u8 },
    #[tarvo(rename = false)]
    Failed { reason: String },
    #[tarvo(rename = 0)]
    Pending,
    #[tarvo(other)]
    Unknown,
}

#[test]
fn bool_tags_and_other() {
    round_trip(&Outcome::Done { value: 3 }, r#"{"ok":true,"value":3}"#);
    round_trip(&Outcome::Failed { reason: "no".into() }, r#"{"ok":false,"reason":"no"}"#);
    round_trip(&Outcome::Pending, r#"{"ok":0}"#);
    for json in [r#"{"ok":7}"#, r#"{"ok":-7}"#, r#"{"ok":"maybe"}"#, r#"{"ok":"Unknown"}"#] {
        assert_eq!(tarvo_json::from_str::<Outcome>(json).unwrap(), Outcome::Unknown, "{json}");
    }
}

/// Adjacently tagged: the tag before or after the content, or as the first of a pair.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t", content = "c", rename_all = "snake_case")]
enum Message {
    #[tarvo(rename = 10)]
    Ping,
    #[tarvo(rename = 11)]
    Data(Vec<u8>),
    #[tarvo(rename = 12)]
    Move { x: i32, y: i32 },
    #[tarvo(rename = true)]
    Flag(bool),
    TextMessage(String),
}

#[test]
fn adjacently_tagged_number_tags() {
    round_trip(&Message::Ping, r#"{"t":10}"#);
    round_trip(&Message::Data(vec![1, 2]), r#"{"t":11,"c":[1,2]}"#);
    round_trip(&Message::Move { x: 1, y: -1 }, r#"{"t":12,"c":{"x":1,"y":-1}}"#);
    round_trip(&Message::Flag(false), r#"{"t":true,"c":false}"#);
    round_trip(&Message::TextMessage("hi".into()), r#"{"t":"text_message","c":"hi"}"#);
    let cases: &[(&str, Message)] = &[
        (r#"{"c":[3],"t":11}"#, Message::Data(vec![3])),
        (r#"[12,{"x":0,"y":2}]"#, Message::Move { x: 0, y: 2 }),
        (r#"{"c":"x","t":"text_message"}"#, Message::TextMessage("x".into())),
    ];
    for (json, expected) in cases {
        assert_eq!(&tarvo_json::from_str::<Message>(json).unwrap(), expected, "{json}");
    }
    for (json, tag) in [(r#"{"t":13,"c":1}"#, "13"), (r#"{"c":1,"t":false}"#, "false")] {
        let error = read_error::<Message>(json);
        let expected = format!("unknown variant `{tag}`, expected one of `10`, `11`, `12`, `true`, `text_message`");
        assert!(error.starts_with(&expected), "{json}: {error}");
    }
}

/// Number-tagged variants first, then untagged ones that take what no tag names.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "kind")]
enum WithTail {
    #[tarvo(rename = 1)]
    Circle { r: u32 },
    #[tarvo(rename = 2)]
    Square { side: u32 },
    #[tarvo(untagged)]
    Raw(u32),
}

#[test]
fn number_tags_with_untagged_tail() {
    round_trip(&WithTail::Circle { r: 2 }, r#"{"kind":1,"r":2}"#);
    round_trip(&WithTail::Square { side: 3 }, r#"{"kind":2,"side":3}"#);
    round_trip(&WithTail::Raw(9), "9");
    assert!(read_error::<WithTail>(r#"{"kind":3,"r":2}"#).starts_with("data did not match any variant"));
}

/// A number-tagged enum flattened into a struct shares the struct's map.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Envelope {
    id: u8,
    #[tarvo(flatten)]
    body: Versioned,
}

#[test]
fn number_tags_in_a_flattened_enum() {
    let envelope = Envelope { id: 7, body: Versioned::One(Settings { port: 9 }) };
    round_trip(&envelope, r#"{"id":7,"version":1,"port":9}"#);
    let legacy: Envelope = tarvo_json::from_str(r#"{"version":-1,"id":1}"#).unwrap();
    assert_eq!(legacy, Envelope { id: 1, body: Versioned::Legacy });
}
