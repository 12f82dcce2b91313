//! `alias_all` and `alias_all_fields`: every field or variant also reads its identifier
//! converted by a rule, beside its own names, and nothing changes in what is written.

use tarvo::{Deserialize, Serialize};

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(rename_all = "snake_case", alias_all = "camelCase")]
struct Config {
    max_retries: u8,
    #[tarvo(rename = "timeout")]
    timeout_secs: u8,
    #[tarvo(alias = "legacy")]
    log_level: u8,
}

#[test]
fn struct_fields_read_both_conventions() {
    let expected = Config { max_retries: 1, timeout_secs: 2, log_level: 3 };
    for json in [
        r#"{"max_retries":1,"timeout":2,"log_level":3}"#,
        r#"{"maxRetries":1,"timeoutSecs":2,"logLevel":3}"#,
        r#"{"maxRetries":1,"timeout":2,"legacy":3}"#,
    ] {
        assert_eq!(tarvo_json::from_str::<Config>(json).unwrap(), expected, "{json}");
    }
    assert_eq!(
        tarvo_json::to_string(&expected).unwrap(),
        r#"{"max_retries":1,"timeout":2,"log_level":3}"#
    );
    // A name and its alias are the same field; the identifier itself is no name of it.
    let json = r#"{"max_retries":1,"log_level":3,"timeout":2,"timeoutSecs":2}"#;
    let error = tarvo_json::from_str::<Config>(json).unwrap_err();
    assert!(error.to_string().starts_with("duplicate field `timeout`"), "{error}");
    let json = r#"{"max_retries":1,"log_level":3,"timeout_secs":2}"#;
    let error = tarvo_json::from_str::<Config>(json).unwrap_err();
    assert!(error.to_string().starts_with("missing field `timeout`"), "{error}");
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(rename_all = "kebab-case", alias_all = "SCREAMING_SNAKE_CASE", alias_all_fields = "PascalCase")]
enum Event {
    KeyPress { key_code: u8 },
    MouseMove(i32),
}

#[test]
fn enum_variants_and_their_fields() {
    let cases: &[(&str, Event)] = &[
        (r#"{"key-press":{"key_code":1}}"#, Event::KeyPress { key_code: 1 }),
        (r#"{"KEY_PRESS":{"KeyCode":1}}"#, Event::KeyPress { key_code: 1 }),
        (r#"{"MOUSE_MOVE":-4}"#, Event::MouseMove(-4)),
    ];
    for (json, expected) in cases {
        assert_eq!(&tarvo_json::from_str::<Event>(json).unwrap(), expected, "{json}");
    }
    let error = tarvo_json::from_str::<Event>(r#"{"KeyPress":{"key_code":1}}"#).unwrap_err().to_string();
    assert!(error.starts_with("unknown variant `KeyPress`, expected one of `key-press`, `mouse-move`"), "{error}");
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(alias_all = "camelCase")]
struct Outer {
    outer_name: String,
    #[tarvo(flatten)]
    inner: Inner,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(alias_all = "camelCase")]
struct Inner {
    inner_value: u8,
}

#[test]
fn aliases_through_flatten() {
    let expected = Outer { outer_name: "o".into(), inner: Inner { inner_value: 5 } };
    for json in [r#"{"outerName":"o","innerValue":5}"#, r#"{"outer_name":"o","inner_value":5}"#] {
        assert_eq!(tarvo_json::from_str::<Outer>(json).unwrap(), expected, "{json}");
    }
}
