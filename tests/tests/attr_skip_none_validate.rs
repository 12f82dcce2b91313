//! `skip_serializing_none` leaves out every `None` of an `Option` field, and `validate` checks
//! a value once it is read, also when it is converted from another type.

use std::fmt;

use tarvo::{Deserialize, Serialize};

fn is_zero(n: &u8) -> bool {
    *n == 0
}

#[derive(Serialize, Deserialize, Debug, PartialEq, Default)]
#[tarvo(skip_serializing_none)]
struct Profile {
    name: Option<String>,
    age: std::option::Option<u8>,
    nick: core::option::Option<String>,
    // Its own test wins: written when `None`, left out when `Some(0)`.
    #[tarvo(skip_serializing_if = "Option::is_some")]
    code: Option<u8>,
    count: u8,
    #[tarvo(skip_serializing_if = "is_zero")]
    score: u8,
}

#[derive(Serialize, Debug)]
#[tarvo(skip_serializing_none, tag = "kind")]
enum Shape {
    Circle { radius: Option<u8>, label: Option<&'static str> },
}

#[derive(Serialize, Debug)]
#[tarvo(skip_serializing_none)]
struct Tuple(Option<u8>, u8);

#[test]
fn none_fields_are_left_out() {
    let cases: &[(Profile, &str)] = &[
        (Profile::default(), r#"{"code":null,"count":0}"#),
        (
            Profile { name: Some("a".into()), age: Some(3), nick: Some("n".into()), code: Some(1), count: 2, score: 1 },
            r#"{"name":"a","age":3,"nick":"n","count":2,"score":1}"#,
        ),
    ];
    for (value, json) in cases {
        assert_eq!(tarvo_json::to_string(value).unwrap(), *json);
    }
    // Missing `Option` fields read back as `None`.
    assert_eq!(tarvo_json::from_str::<Profile>(r#"{"count":0,"score":0}"#).unwrap(), Profile::default());

    let circle = Shape::Circle { radius: None, label: Some("c") };
    assert_eq!(tarvo_json::to_string(&circle).unwrap(), r#"{"kind":"Circle","label":"c"}"#);
    assert_eq!(tarvo_json::to_string(&Tuple(None, 1)).unwrap(), "[1]");
    assert_eq!(tarvo_json::to_string(&Tuple(Some(2), 1)).unwrap(), "[2,1]");
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(validate = "Range::check")]
struct Range {
    lo: u8,
    hi: u8,
}

impl Range {
    fn check(&self) -> Result<(), String> {
        if self.lo <= self.hi {
            Ok(())
        } else {
            Err(format!("lo {} is above hi {}", self.lo, self.hi))
        }
    }
}

#[derive(Debug)]
struct PortZero;

impl fmt::Display for PortZero {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("port must not be 0")
    }
}

fn nonzero(port: &Port) -> Result<(), PortZero> {
    if port.0 == 0 {
        Err(PortZero)
    } else {
        Ok(())
    }
}

/// Validated after the conversion from the type it is read as.
#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(from = "u16", validate = "nonzero")]
struct Port(u16);

impl From<u16> for Port {
    fn from(n: u16) -> Self {
        Port(n)
    }
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(try_from = "i64", validate = "Even::check")]
struct Even(u8);

impl TryFrom<i64> for Even {
    type Error = String;
    fn try_from(n: i64) -> Result<Self, String> {
        u8::try_from(n).map(Even).map_err(|_| format!("{n} does not fit"))
    }
}

impl Even {
    fn check(&self) -> Result<(), &'static str> {
        if self.0 % 2 == 0 {
            Ok(())
        } else {
            Err("odd")
        }
    }
}

/// Validation of an enum whose body returns early from several places.
#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(untagged, validate = "Amount::check")]
enum Amount {
    Whole(u8),
    Text(String),
}

impl Amount {
    fn check(&self) -> Result<(), &'static str> {
        match self {
            Amount::Text(text) if text.is_empty() => Err("empty amount"),
            _ => Ok(()),
        }
    }
}

#[test]
fn validate_accepts_and_rejects() {
    assert_eq!(tarvo_json::from_str::<Range>(r#"{"lo":1,"hi":2}"#).unwrap(), Range { lo: 1, hi: 2 });
    assert_eq!(tarvo_json::from_str::<Port>("80").unwrap(), Port(80));
    assert_eq!(tarvo_json::from_str::<Even>("4").unwrap(), Even(4));
    assert_eq!(tarvo_json::from_str::<Amount>(r#""3""#).unwrap(), Amount::Text("3".into()));
    let cases = [
        (tarvo_json::from_str::<Range>(r#"{"lo":3,"hi":2}"#).map(drop), "lo 3 is above hi 2 at line 1 column 15"),
        (tarvo_json::from_str::<Port>("0").map(drop), "port must not be 0 at line 1 column 1"),
        (tarvo_json::from_str::<Even>("3").map(drop), "odd at line 1 column 1"),
        // The conversion's error comes first; validation never sees the value.
        (tarvo_json::from_str::<Even>("300").map(drop), "300 does not fit at line 1 column 3"),
        (tarvo_json::from_str::<Amount>(r#""""#).map(drop), "empty amount at line 1 column 2"),
        // A value that is not read is not validated.
        (tarvo_json::from_str::<Range>(r#"{"lo":3}"#).map(drop), "missing field `hi` at line 1 column 8"),
    ];
    for (result, expected) in cases {
        assert_eq!(result.unwrap_err().to_string(), expected);
    }
}
