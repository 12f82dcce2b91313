//! Defaults written in place: literals and parenthesized expressions on fields and
//! containers, beside the function paths and `Default` they already had; and the variant of an
//! internally tagged enum that is read when the tag is absent.

use tarvo::{Deserialize, Serialize};

fn base_port() -> u16 {
    1000
}

#[derive(Deserialize, Debug, PartialEq)]
struct Server {
    #[tarvo(default = 8080)]
    port: u16,
    #[tarvo(default = -3)]
    offset: i8,
    #[tarvo(default = 0.5)]
    ratio: f32,
    #[tarvo(default = true)]
    enabled: bool,
    #[tarvo(default = 'x')]
    mark: char,
    #[tarvo(default = b'z')]
    byte: u8,
    #[tarvo(default = 0x1F)]
    mask: u32,
    #[tarvo(default = (String::from("localhost")))]
    host: String,
    #[tarvo(default = (vec![1, 2] .into_iter().map(|n| n * 10).collect()))]
    weights: Vec<u8>,
    #[tarvo(default = (base_port() + 1))]
    admin_port: u16,
    #[tarvo(default = "base_port")]
    by_path: u16,
    #[tarvo(default = ())]
    unit: (),
    #[tarvo(default = (1, 'a'))]
    pair: (u8, char),
}

#[test]
fn field_defaults_of_every_form() {
    let server: Server = tarvo_json::from_str("{}").unwrap();
    assert_eq!(
        server,
        Server {
            port: 8080,
            offset: -3,
            ratio: 0.5,
            enabled: true,
            mark: 'x',
            byte: b'z',
            mask: 31,
            host: "localhost".into(),
            weights: vec![10, 20],
            admin_port: 1001,
            by_path: 1000,
            unit: (),
            pair: (1, 'a'),
        }
    );
    // A given value wins over the default.
    let server: Server = tarvo_json::from_str(r#"{"port":1,"enabled":false,"host":"h"}"#).unwrap();
    assert_eq!((server.port, server.enabled, server.host.as_str()), (1, false, "h"));
}

/// Tuple structs read from sequences: the defaults fill the missing tail.
#[derive(Deserialize, Debug, PartialEq)]
struct Pair(u8, #[tarvo(default = 7)] u8, #[tarvo(default = (u8::MAX))] u8);

#[test]
fn defaults_in_sequences() {
    assert_eq!(tarvo_json::from_str::<Pair>("[1]").unwrap(), Pair(1, 7, 255));
    assert_eq!(tarvo_json::from_str::<Pair>("[1,2]").unwrap(), Pair(1, 2, 255));
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(default = (Limits { low: 1, high: 9 }))]
struct Limits {
    low: u8,
    high: u8,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(transparent)]
struct Wrapped {
    value: u8,
    #[tarvo(skip, default = 5)]
    hidden: u8,
}

#[test]
fn container_and_transparent_defaults() {
    assert_eq!(tarvo_json::from_str::<Limits>(r#"{"high":4}"#).unwrap(), Limits { low: 1, high: 4 });
    assert_eq!(tarvo_json::from_str::<Limits>("{}").unwrap(), Limits { low: 1, high: 9 });
    assert_eq!(tarvo_json::from_str::<Wrapped>("3").unwrap(), Wrapped { value: 3, hidden: 5 });
}

/// A missing tag reads the default variant, from the rest of the map.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "type")]
enum Check {
    Http { url: String },
    #[tarvo(default)]
    Tcp { port: u16 },
    Inner(Settings),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Settings {
    depth: u8,
}

/// The default variant may be a unit or newtype variant, and sit among number tags.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "v")]
enum Schema {
    #[tarvo(rename = 1, default)]
    V1(Settings),
    #[tarvo(rename = 2)]
    V2 { depth: u8, wide: bool },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "state")]
enum State {
    Busy,
    #[tarvo(default)]
    Idle,
}

#[test]
fn default_variant_reads_an_absent_tag() {
    let cases: &[(&str, Check)] = &[
        (r#"{"port":22}"#, Check::Tcp { port: 22 }),
        (r#"{"port":22,"type":"Tcp"}"#, Check::Tcp { port: 22 }),
        (r#"{"url":"u","type":"Http"}"#, Check::Http { url: "u".into() }),
        (r#"{"type":"Inner","depth":2}"#, Check::Inner(Settings { depth: 2 })),
    ];
    for (json, expected) in cases {
        assert_eq!(&tarvo_json::from_str::<Check>(json).unwrap(), expected, "{json}");
    }
    // It is still written with its tag.
    assert_eq!(tarvo_json::to_string(&Check::Tcp { port: 1 }).unwrap(), r#"{"type":"Tcp","port":1}"#);

    assert_eq!(tarvo_json::from_str::<Schema>(r#"{"depth":3}"#).unwrap(), Schema::V1(Settings { depth: 3 }));
    let v2: Schema = tarvo_json::from_str(r#"{"v":2,"depth":3,"wide":true}"#).unwrap();
    assert_eq!(v2, Schema::V2 { depth: 3, wide: true });
    assert_eq!(tarvo_json::from_str::<State>("{}").unwrap(), State::Idle);
    assert_eq!(tarvo_json::from_str::<State>(r#"{"state":"Busy"}"#).unwrap(), State::Busy);
}

#[test]
fn default_variant_errors() {
    let error = |json: &str| tarvo_json::from_str::<Check>(json).unwrap_err().to_string();
    // Without a tag the fields must fit the default variant.
    assert!(error(r#"{"url":"u"}"#).starts_with("missing field `port`"), "{}", error(r#"{"url":"u"}"#));
    assert!(error(r#"{"type":"Udp","port":1}"#).starts_with("unknown variant `Udp`"));
    assert!(error(r#"{"type":"Tcp","type":"Tcp","port":1}"#).starts_with("duplicate field `type`"));
    assert!(tarvo_json::from_str::<State>(r#"{"x":1}"#).is_err(), "a unit variant takes no other entries");
}
