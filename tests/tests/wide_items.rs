//! A struct of 10,000 fields and an enum of 10,000 variants through both derives: the
//! generated code must not nest deeper with their number, since rustc's own stack is the
//! limit there (the Serialize length once was a chain `+ 1 + 1 ...` of one term per field).

mod support {
    pub mod probe;
}

use support::probe::probe;
use tarvo::{Deserialize, Serialize};

fn is_zero(n: &u32) -> bool {
    *n == 0
}

include!(concat!(env!("OUT_DIR"), "/wide_items.rs"));

#[test]
fn the_length_counts_the_fields_that_are_written() {
    // One field in a hundred is left out when zero; of those, only f100 is not zero.
    let wide = Wide { f1: 1, f100: 100, f9999: 9999, ..Wide::default() };
    let calls = probe(&wide).unwrap();
    assert_eq!(calls[0], "struct Wide 9901");
    assert_eq!(calls.iter().filter(|call| call.starts_with("skip ")).count(), 99);
    assert_eq!(calls.iter().filter(|call| call.starts_with("field ")).count(), 9901);
    let text = tarvo_json::to_string(&wide).unwrap();
    assert!(text.starts_with(r#"{"f1":1,"f2":0,"#), "{}", &text[..40]);
    assert!(text.ends_with(r#","f9999":9999}"#));
}

#[test]
fn ten_thousand_fields_round_trip() {
    let mut wide = WideTuple::default();
    (wide.0, wide.5000, wide.9999) = (1, 2, 3);
    let text = tarvo_json::to_string(&wide).unwrap();
    assert!(text.starts_with("[1,0,") && text.ends_with(",0,3]"));
    let back: WideTuple = tarvo_json::from_str(&text).unwrap();
    assert_eq!((back.0, back.1, back.5000, back.9999), (1, 0, 2, 3));
    assert_eq!(tarvo_json::to_string(&back).unwrap(), text);
    let short = format!("[{}]", vec!["0"; 9999].join(","));
    assert!(tarvo_json::from_str::<WideTuple>(&short).is_err());
}

#[test]
fn ten_thousand_variants_round_trip() {
    for variant in [Many::V0, Many::V5000, Many::V9999] {
        let text = tarvo_json::to_string(&variant).unwrap();
        assert_eq!(tarvo_json::from_str::<Many>(&text).unwrap(), variant);
    }
    assert_eq!(tarvo_json::to_string(&Many::V9999).unwrap(), r#""V9999""#);
    assert!(tarvo_json::from_str::<Many>(r#""V10000""#).is_err());
}
