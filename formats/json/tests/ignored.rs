//! Which keys no field took, and where they stand.

use std::collections::BTreeMap;

use tarvo::de::IgnoredAny;
use tarvo::Deserialize;
use tarvo_json::{from_slice_with_ignored, from_str_with_ignored, Value};

#[derive(Deserialize, Debug, PartialEq)]
struct Nested {
    #[tarvo(default)]
    depth: u8,
}

#[derive(Deserialize, Debug, PartialEq)]
struct Config {
    #[tarvo(default)]
    listen_port: u16,
    #[tarvo(default)]
    nested: Option<Nested>,
    #[tarvo(default)]
    servers: Vec<Nested>,
}

#[derive(Deserialize, Debug, PartialEq)]
struct WithExtra {
    nested: Nested,
    #[tarvo(flatten)]
    extra: BTreeMap<String, Value>,
}

#[derive(Deserialize, Debug, PartialEq)]
struct Inner {
    #[tarvo(default)]
    a: u8,
}

/// Keys that neither its fields nor its flattened struct take are buffered
/// and left over.
#[derive(Deserialize, Debug, PartialEq)]
struct Flat {
    #[tarvo(default)]
    id: u8,
    #[tarvo(default)]
    sub: Option<Nested>,
    #[tarvo(flatten)]
    inner: Inner,
}

/// Leftovers of a flattened struct that flattens another, beside an object
/// with leftovers of its own.
#[derive(Deserialize, Debug, PartialEq)]
struct FlatTwice {
    #[tarvo(default)]
    child: Option<Flat>,
    #[tarvo(flatten)]
    flat: Flat,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(deny_unknown_fields)]
struct FlatDenying {
    id: u8,
    #[tarvo(flatten)]
    inner: Inner,
}

#[derive(Deserialize, Debug, PartialEq)]
struct FlatWithExtra {
    #[tarvo(flatten)]
    flat: Flat,
    #[tarvo(flatten)]
    extra: BTreeMap<String, Value>,
}

#[derive(Deserialize, Debug, PartialEq)]
enum External {
    Click { x: i32 },
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t", content = "c")]
enum Adjacent {
    Move(Nested),
}

/// The ignored keys of `doc` read as `T`, from text and from bytes (which
/// must agree).
fn ignored<T: for<'a> Deserialize<'a>>(doc: &str) -> Vec<String> {
    let (_, from_text) = from_str_with_ignored::<T>(doc).unwrap();
    let (_, from_bytes) = from_slice_with_ignored::<T>(doc.as_bytes()).unwrap();
    assert_eq!(from_text, from_bytes, "{doc}");
    from_text.iter().map(ToString::to_string).collect()
}

type Ignored = fn(&str) -> Vec<String>;

#[test]
fn keys_no_field_took() {
    let cases: &[(&str, Ignored, &[&str])] = &[
        (r#"{"listen_prot": 1, "nested": {"typo": 2}}"#, ignored::<Config>, &["listen_prot", "nested.typo"]),
        (r#"{"listen_port": 1, "nested": {"depth": 2}}"#, ignored::<Config>, &[]),
        // In document order, through arrays; a skipped value is reported
        // once, not the keys inside it.
        (
            r#"{"servers": [{"depth": 1}, {"dpth": 2, "x": {"y": 1}}], "a b": [], "z": null}"#,
            ignored::<Config>,
            &["servers[1].dpth", "servers[1].x", "a b", "z"],
        ),
        // Keys as written, quoted where they would read ambiguously.
        (r#"{"10.0.0.1": 1, "n\u0065sted": {"\"": 1}, "": 0}"#, ignored::<Config>, &["[\"10.0.0.1\"]", "nested[\"\\\"\"]", "[\"\"]"]),
        // A flattened catch-all map takes every key its struct has no
        // field for; the fields' own values are still looked into.
        (r#"{"x": 1, "nested": {"typo": 2}, "y": {"z": 3}}"#, ignored::<WithExtra>, &["nested.typo"]),
        // Left over by a flattened struct: in document order among the
        // keys skipped unread, spelt as written.
        (r#"{"x": 1, "sub": {"typo": 2}, "a": 3, "z\u007a": 4 }"#, ignored::<Flat>, &["x", "sub.typo", "zz"]),
        (r#"{"a": 1, "id": 2}"#, ignored::<Flat>, &[]),
        (r#"[{"q": 1}, {"id": 1, "r": 2}]"#, ignored::<Vec<Flat>>, &["[0].q", "[1].r"]),
        // Nested flattening hands its leftovers out to the object's struct;
        // an inner object's leftovers keep their own path.
        (
            r#"{"child": {"id": 1, "zz": 1, "sub": {"depth": 1}}, "zz": 2, "a": 3, "y": 4}"#,
            ignored::<FlatTwice>,
            &["child.zz", "zz", "y"],
        ),
        (r#"{"zz": 2, "child": {"zz": 1, "id": 1}  }"#, ignored::<FlatTwice>, &["zz", "child.zz"]),
        // A catch-all map beside them takes what the struct leaves.
        (r#"{"a": 1, "x": 2, "y": {"z": 3}}"#, ignored::<FlatWithExtra>, &[]),
        // Under an externally tagged variant and beside an adjacent tag.
        (r#"[{"Click": {"x": 1, "y": 2}}]"#, ignored::<Vec<External>>, &["[0].Click.y"]),
        (r#"{"t": "Move", "note": 1, "c": {"depth": 1, "speed": 2}}"#, ignored::<Adjacent>, &["note", "c.speed"]),
        // Values skipped where no key names them are not keys.
        (r#"[1, {"a": 2}]"#, ignored::<Vec<IgnoredAny>>, &[]),
        (r#"{"a": 1}"#, ignored::<IgnoredAny>, &[]),
    ];
    for &(doc, read, want) in cases {
        assert_eq!(read(doc), want, "{doc}");
    }
}

#[test]
fn value_and_errors_are_those_of_from_str() {
    let doc = r#"{"listen_prot": 1, "listen_port": 80}"#;
    let (config, ignored) = from_str_with_ignored::<Config>(doc).unwrap();
    assert_eq!(config, tarvo_json::from_str::<Config>(doc).unwrap());
    assert_eq!(ignored.len(), 1);

    for bad in [r#"{"servers": [{"depth": "x"}]}"#, r#"{"listen_prot": 1} x"#, r#"{"listen_prot": [1,]}"#] {
        let want = tarvo_json::from_str::<Config>(bad).unwrap_err();
        let got = from_str_with_ignored::<Config>(bad).unwrap_err();
        assert_eq!(format!("{got:#}"), format!("{want:#}"), "{bad}");
    }

    // Denying unknown fields still fails on what flattening leaves, and
    // reports nothing when it leaves nothing.
    let bad = r#"{"id": 1, "a": 2, "x": 3}"#;
    let want = tarvo_json::from_str::<FlatDenying>(bad).unwrap_err();
    let got = from_str_with_ignored::<FlatDenying>(bad).unwrap_err();
    assert_eq!(format!("{got:#}"), format!("{want:#}"));
    let (denying, ignored) = from_str_with_ignored::<FlatDenying>(r#"{"id": 1, "a": 2}"#).unwrap();
    assert_eq!((denying, ignored.len()), (FlatDenying { id: 1, inner: Inner { a: 2 } }, 0));
}
