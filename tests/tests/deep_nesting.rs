//! Field types nested a thousand levels deep through both derives: the derive takes what
//! rustc compiles (it once refused types past 254 levels).

#![recursion_limit = "2048"]
// Parentheses around a type are what this file is about.
#![allow(unused_parens)]

use tarvo::{Deserialize, Serialize};

include!(concat!(env!("OUT_DIR"), "/deep_items.rs"));

#[test]
fn a_thousand_parentheses_round_trip() {
    let value = Parenthesized { value: 7 };
    let text = tarvo_json::to_string(&value).unwrap();
    assert_eq!(text, r#"{"value":7}"#);
    assert_eq!(tarvo_json::from_str::<Parenthesized>(&text).unwrap(), value);
}

#[test]
fn a_thousand_references_are_written_through() {
    assert_eq!(tarvo_json::to_string(&Referenced { value: DEEP_REFERENCE }).unwrap(), r#"{"value":7}"#);
}

#[test]
fn a_thousand_nested_options_implement_both_traits() {
    // Checked when this file compiles: rustc accepts both impls of the derive. Running them
    // would instantiate a thousand impls of Option per format, for minutes of compiling.
    fn implemented<T: Serialize + for<'de> Deserialize<'de>>() {}
    implemented::<Optional>();
}
