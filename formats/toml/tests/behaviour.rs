//! Derived types read from and written to TOML: nested tables, arrays of
//! tables, every enum representation, borrowed strings, date-times, the
//! layout of what is written, what cannot be written, and the limits of
//! depth and size.

use std::borrow::Cow;
use std::collections::BTreeMap;
use std::time::{Duration, Instant};

use tarvo::{Deserialize, Serialize};
use tarvo_toml::{from_str, to_string, to_string_pretty, Datetime, Table, Value};

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Manifest {
    name: String,
    version: Option<String>,
    published: Datetime,
    #[tarvo(default)]
    features: BTreeMap<String, Vec<String>>,
    #[tarvo(rename = "bin", default)]
    bins: Vec<Bin>,
    profile: Profile,
    #[tarvo(default)]
    limits: Vec<Limit>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Bin {
    name: String,
    path: Option<String>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Profile {
    opt_level: u8,
    lto: bool,
    ratio: f64,
}

/// A table inside an array of other values: written inline.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(untagged)]
enum Limit {
    Count(i64),
    Range { min: i64, max: i64 },
}

fn manifest() -> Manifest {
    Manifest {
        name: "tarvo \"core\"".into(),
        version: None,
        published: "2026-12-21T08:30:00.25+02:00".parse().unwrap(),
        features: BTreeMap::from([("default".into(), vec!["std".into()]), ("std".into(), vec![])]),
        bins: vec![Bin { name: "a".into(), path: Some("src/a.rs".into()) }, Bin { name: "b".into(), path: None }],
        profile: Profile { opt_level: 3, lto: true, ratio: 0.5 },
        limits: vec![Limit::Count(3), Limit::Range { min: -1, max: 1 }],
    }
}

#[test]
fn a_derived_document_is_laid_out_in_sections_and_reads_back() {
    let m = manifest();
    let text = to_string(&m).unwrap();
    // Plain keys first (`limits` follows `published` although declared
    // after the tables), `None` left out, tables in arrays inline.
    assert_eq!(
        text,
        "name = \"tarvo \\\"core\\\"\"\n\
         published = 2026-12-21T08:30:00.25+02:00\n\
         limits = [3, { min = -1, max = 1 }]\n\
         [features]\n\
         default = [\"std\"]\n\
         std = []\n\
         [[bin]]\n\
         name = \"a\"\n\
         path = \"src/a.rs\"\n\
         [[bin]]\n\
         name = \"b\"\n\
         [profile]\n\
         opt_level = 3\n\
         lto = true\n\
         ratio = 0.5\n"
    );
    assert_eq!(from_str::<Manifest>(&text).unwrap(), m);

    let pretty = to_string_pretty(&m).unwrap();
    assert!(
        pretty.contains("\n\n[[bin]]\n") && pretty.contains("limits = [\n    3,\n    { min = -1, max = 1 },\n]\n"),
        "{pretty}"
    );
    assert_eq!(from_str::<Manifest>(&pretty).unwrap(), m);
}

/// Pretty output writes a string with newlines as a multi-line string; the
/// quotes, backslashes and carriage returns around its lines must not
/// change what reads back.
#[test]
fn pretty_multi_line_strings_read_back_equal() {
    let cases = [
        ("a\nb", "s = \"\"\"\na\nb\"\"\"\n"),
        ("\n", "s = \"\"\"\n\n\"\"\"\n"),
        ("\"\"\"\n\"", "s = \"\"\"\n\\\"\\\"\\\"\n\\\"\"\"\"\n"),
        ("ends in a backslash \\\nnext", "s = \"\"\"\nends in a backslash \\\\\nnext\"\"\"\n"),
        ("crlf\r\nline\tend\u{7f}\n", "s = \"\"\"\ncrlf\\r\nline\\tend\\u007F\n\"\"\"\n"),
        ("no newline", "s = \"no newline\"\n"),
    ];
    for (s, expected) in cases {
        let mut t = Table::new();
        t.insert("s", Value::from(s));
        let pretty = to_string_pretty(&t).unwrap();
        assert_eq!(pretty, expected, "{s:?}");
        assert_eq!(from_str::<Table>(&pretty).unwrap(), t, "{s:?}");
        assert!(!to_string(&t).unwrap().contains("\"\"\""), "{s:?}: only pretty output spreads strings");
    }
    // Inside arrays and inline tables strings stay on one line.
    let t: Table = r#"a = ["x\ny", { c = "x\ny" }]"#.parse().unwrap();
    assert_eq!(to_string_pretty(&t).unwrap(), "a = [\n    \"x\\ny\",\n    { c = \"x\\ny\" },\n]\n");
}

#[test]
fn a_hand_written_document_reads_with_defaults_and_dotted_keys() {
    let doc = r#"
        # the manifest
        name = 'tarvo'
        published = 1979-05-27
        profile.opt_level = 0x2
        profile.lto = false
        profile.ratio = 1_000.5e-3

        [[bin]]
        name = """
multi"""
    "#;
    let m: Manifest = from_str(doc).unwrap();
    assert_eq!(m.published.to_string(), "1979-05-27");
    assert_eq!(m.profile, Profile { opt_level: 2, lto: false, ratio: 1.0005 });
    assert_eq!(m.bins, vec![Bin { name: "multi".into(), path: None }]);
    assert_eq!((m.version, m.features.len(), m.limits.len()), (None, 0, 0));
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum External {
    Plain,
    Wrapped(u8),
    Pair(u8, String),
    Named { x: i32 },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "kind")]
enum Internal {
    Ping,
    At { when: Datetime, text: String },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t", content = "c")]
enum Adjacent {
    Empty,
    Value(String),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
/// The text first: the buffer of an untagged enum keeps a date-time apart
/// from a string, but `Datetime` also reads its text from a string (that is
/// how other formats carry it), so a `Datetime` variant before a `String`
/// one would take both.
#[tarvo(untagged)]
enum Untagged {
    Text(String),
    When(Datetime),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Enums {
    external: Vec<External>,
    internal: Vec<Internal>,
    adjacent: Vec<Adjacent>,
    untagged: Vec<Untagged>,
}

#[test]
fn every_enum_representation_reads_and_round_trips() {
    let doc = r#"
        external = ["Plain", { Wrapped = 7 }, { Pair = [1, "one"] }, { Named = { x = -3 } }]
        internal = [{ kind = "Ping" }, { text = "t", kind = "At", when = 2020-01-02T03:04:05Z }]
        adjacent = [{ t = "Empty" }, { c = "v", t = "Value" }]
        untagged = [07:30:00, "07:30:00"]
    "#;
    let e: Enums = from_str(doc).unwrap();
    let when: Datetime = "2020-01-02T03:04:05Z".parse().unwrap();
    assert_eq!(
        e,
        Enums {
            external: vec![
                External::Plain,
                External::Wrapped(7),
                External::Pair(1, "one".into()),
                External::Named { x: -3 }
            ],
            internal: vec![Internal::Ping, Internal::At { when, text: "t".into() }],
            adjacent: vec![Adjacent::Empty, Adjacent::Value("v".into())],
            // A date-time stays one, also through the buffer of an untagged
            // enum; a string that looks like one stays a string.
            untagged: vec![Untagged::When("07:30:00".parse().unwrap()), Untagged::Text("07:30:00".into())],
        }
    );
    let text = to_string(&e).unwrap();
    assert_eq!(from_str::<Enums>(&text).unwrap(), e, "{text}");
}

#[test]
fn enum_errors_name_the_variant_problem() {
    #[derive(Deserialize, Debug)]
    #[allow(dead_code)]
    struct One {
        e: External,
    }
    for (doc, message) in [
        ("e = \"Nope\"", "unknown variant `Nope`, expected one of `Plain`, `Wrapped`, `Pair`, `Named` for key `e` at line 1 column 5"),
        ("e = \"Wrapped\"", "invalid type: string, expected a table holding the newtype variant `Wrapped` for key `e` at line 1 column 5"),
        ("e = { Plain = 1 }", "invalid type: integer, expected unit variant `Plain` (written as a string) for key `e` at line 1 column 15"),
        (
            "e = { Plain = {}, Named = {} }",
            "invalid type: table, expected a string for a unit variant or a table with exactly one key for the others in table `e` at line 1 column 5",
        ),
    ] {
        let err = from_str::<One>(doc).unwrap_err().to_string();
        assert_eq!(err.lines().next().unwrap(), message, "{doc}");
    }
}

#[test]
fn strings_without_escapes_are_borrowed() {
    #[derive(Deserialize, Debug)]
    struct Borrowing<'a> {
        plain: &'a str,
        literal: &'a str,
        #[tarvo(borrow)]
        escaped: Cow<'a, str>,
    }
    let doc = "plain = \"a b\"\nliteral = 'c:\\d'\nescaped = \"tab\\there\"";
    let b: Borrowing = from_str(doc).unwrap();
    assert_eq!((b.plain, b.literal), ("a b", "c:\\d"));
    assert!(doc.as_bytes().as_ptr_range().contains(&b.plain.as_ptr()));
    assert!(matches!(b.escaped, Cow::Owned(ref s) if s == "tab\there"));

    #[derive(Deserialize, Debug)]
    #[allow(dead_code)]
    struct Strict<'a> {
        s: &'a str,
    }
    let err = from_str::<Strict>("s = \"a\\nb\"").unwrap_err();
    assert_eq!(
        err.to_string().lines().next().unwrap(),
        "invalid type: string \"a\\nb\", expected a borrowed string for key `s` at line 1 column 5"
    );
}

#[test]
fn datetimes_of_each_kind_round_trip_and_refuse_strings() {
    #[derive(Serialize, Deserialize, Debug, PartialEq)]
    struct Times {
        kinds: Vec<Datetime>,
        one: Datetime,
    }
    let doc = "kinds = [1979-05-27T07:32:00Z, 1979-05-27 07:32:00.123, 1979-05-27, 23:59:60.999999999]\none = 2000-01-01T00:00:00-00:30\n";
    let t: Times = from_str(doc).unwrap();
    assert_eq!(t.kinds[1].time.unwrap().nanosecond, 123_000_000);
    let text = to_string(&t).unwrap();
    assert_eq!(text, "kinds = [1979-05-27T07:32:00Z, 1979-05-27T07:32:00.123, 1979-05-27, 23:59:60.999999999]\none = 2000-01-01T00:00:00-00:30\n");
    assert_eq!(from_str::<Times>(&text).unwrap(), t);
    // Other formats see the text.
    assert_eq!(tarvo_json::to_string(&t.one).unwrap(), "\"2000-01-01T00:00:00-00:30\"");
    assert_eq!(tarvo_json::from_str::<Datetime>("\"1979-05-27\"").unwrap(), t.kinds[2]);

    let err = from_str::<Times>("kinds = []\none = \"1979-05-27\"").unwrap_err();
    assert_eq!(
        err.to_string().lines().next().unwrap(),
        "invalid type: string \"1979-05-27\", expected a TOML date-time for key `one` at line 2 column 7"
    );
}

#[test]
fn value_indexing_and_conversions() {
    let v: Value = "a = [1, { b = 'x' }]\n[t]\nf = 1.5".parse().unwrap();
    assert_eq!(v["a"][1]["b"].as_str(), Some("x"));
    assert_eq!(v["t"]["f"].as_float(), Some(1.5));
    assert_eq!(v.get("missing"), None);
    assert_eq!(v["a"].get(5), None);
    let table: &Table = v.as_table().unwrap();
    assert_eq!(table.keys().collect::<Vec<_>>(), ["a", "t"]);
    // Through the data model both ways.
    let back: Value = tarvo_toml::to_value(&v).unwrap();
    assert_eq!(back, v);
    #[derive(Deserialize, Debug, PartialEq)]
    struct T {
        f: f64,
    }
    assert_eq!(tarvo_toml::from_value::<T>(v["t"].clone()).unwrap(), T { f: 1.5 });
    assert_eq!(v.to_string(), "a = [1, { b = \"x\" }]\n[t]\nf = 1.5\n");
}

#[test]
fn what_toml_cannot_hold_is_refused_when_written() {
    #[derive(Serialize)]
    struct Holes {
        items: Vec<Option<u8>>,
    }
    #[derive(Serialize)]
    struct Keys {
        by_id: BTreeMap<u32, String>,
    }
    #[derive(Serialize)]
    struct Big {
        n: u64,
    }
    #[derive(Serialize)]
    struct Nothing {
        unit: (),
    }
    #[derive(Serialize)]
    struct Twice {
        a: u8,
        #[tarvo(flatten)]
        more: BTreeMap<String, u8>,
    }
    let cases: [(Result<String, tarvo_toml::Error>, &str); 7] = [
        (to_string(&Twice { a: 1, more: BTreeMap::from([("a".into(), 2)]) }), "duplicate key `a`"),
        (
            to_string(&Holes { items: vec![Some(1), None] }),
            "`None` cannot be written inside a TOML array for key `items[1]`",
        ),
        (
            to_string(&Keys { by_id: BTreeMap::from([(1, "a".into())]) }),
            "a TOML key must be a string, this map has an integer key for key `by_id`",
        ),
        (
            to_string(&Big { n: u64::MAX }),
            "integer `18446744073709551615` is out of range of a TOML integer (64-bit signed) for key `n`",
        ),
        (to_string(&Nothing { unit: () }), "a unit value cannot be written in TOML for key `unit`"),
        (to_string(&[1, 2]), "a TOML document is a table, this value is an array"),
        (to_string(&None::<Table>), "`None` cannot be written as a TOML value"),
    ];
    for (result, message) in cases {
        assert_eq!(result.unwrap_err().to_string(), message);
    }
}

#[test]
fn deep_nesting_is_a_clean_error() {
    let limit = tarvo_toml::DEPTH_LIMIT;
    let deep = |open: &str, close: &str, n: usize| format!("x = {}1{}", open.repeat(n), close.repeat(n));
    // The key stands at depth 1, so `limit - 1` arrays or inline tables
    // are the deepest allowed.
    assert!(from_str::<Value>(&deep("[", "]", limit - 1)).is_ok());
    assert!(from_str::<Value>(&deep("{a=", "}", limit - 1)).is_ok());
    for doc in [
        deep("[", "]", limit),
        deep("{a=", "}", limit),
        deep("[", "]", 100_000),
        deep("{a=", "}", 100_000),
        format!("[{}]", vec!["a"; 100_000].join(".")),
        format!("{} = 1", vec!["a"; 100_000].join(".")),
    ] {
        assert_eq!(from_str::<Value>(&doc).unwrap_err().message(), "nesting deeper than 128 levels");
    }
    // Headers that go deeper one array of tables at a time.
    let mut doc = String::new();
    let mut key = String::from("a");
    for _ in 0..100 {
        doc.push_str(&format!("[[{key}]]\n"));
        key.push_str(".a");
    }
    assert_eq!(from_str::<Value>(&doc).unwrap_err().message(), "nesting deeper than 128 levels");

    // A value built in code is refused when written, not overflowed.
    let mut v = Value::Integer(1);
    for _ in 0..limit + 1 {
        v = Value::Array(vec![v]);
    }
    assert_eq!(tarvo_toml::from_value::<Value>(v.clone()).unwrap_err().message(), "nesting deeper than 128 levels");
    let mut t = Table::new();
    t.insert("v", v);
    assert_eq!(to_string(&t).unwrap_err().message(), "nesting deeper than 128 levels");
}

/// A quadratic step (searching the keys so far, walking the tables so far)
/// would take minutes at this size; linear reading takes well under a
/// second in an optimized build and a few in a debug one.
#[test]
fn a_hundred_thousand_tables_and_keys_read_in_linear_time() {
    const N: usize = 100_000;
    let mut tables = String::new();
    let mut packages = String::new();
    let mut keys = String::from("[one]\n");
    let mut dotted = String::new();
    for i in 0..N {
        tables.push_str(&format!("[t{i}]\nv = {i}\n"));
        packages.push_str(&format!("[[package]]\nname = \"p{i}\"\n[package.source]\nk = {i}\n"));
        keys.push_str(&format!("k{i} = {i}\n"));
        dotted.push_str(&format!("d.k{i} = {i}\n"));
    }
    for (what, doc, repeated) in [
        ("tables", &tables, "[t0]"),
        ("arrays of tables", &packages, "[package]"),
        ("keys", &keys, "k0 = 1"),
        ("dotted keys", &dotted, "d.k0 = 1"),
    ] {
        let start = Instant::now();
        let v: Value = from_str(doc).unwrap();
        let elapsed = start.elapsed();
        let last = match what {
            "tables" => &v[format!("t{}", N - 1)]["v"],
            "arrays of tables" => &v["package"][N - 1]["source"]["k"],
            "keys" => &v["one"][format!("k{}", N - 1)],
            _ => &v["d"][format!("k{}", N - 1)],
        };
        assert_eq!(last.as_integer(), Some(N as i64 - 1));
        assert!(elapsed < Duration::from_secs(20), "{N} {what} took {elapsed:?}");
        // The first of them is still found when repeated at the end.
        let again = format!("{doc}{repeated}\n");
        assert!(from_str::<Value>(&again).unwrap_err().is_syntax(), "{what}");
    }
}

#[test]
fn tables_keep_insertion_order_through_replacement_and_removal() {
    // Past the size where keys are hashed, so the index is what finds them.
    let mut t: Table = (0..40).map(|i| (format!("k{i}"), Value::Integer(i))).collect();
    assert_eq!(t.insert("k3", Value::Boolean(true)), Some(Value::Integer(3)));
    assert_eq!(t.remove("k0"), Some(Value::Integer(0)));
    assert_eq!(t.remove("k0"), None);
    assert_eq!(t.keys().take(3).collect::<Vec<_>>(), ["k1", "k2", "k3"]);
    assert_eq!((t.len(), t.get("k39"), t.get("k3")), (39, Some(&Value::Integer(39)), Some(&Value::Boolean(true))));
    t.insert("new", Value::Integer(-1));
    assert_eq!(t.keys().last(), Some("new"));
    assert_eq!(t["new"], Value::Integer(-1));
    // Equal whatever the order.
    let reversed: Table = t.clone().into_iter().rev().collect();
    assert_eq!(reversed, t);
    assert_ne!(reversed.keys().next(), t.keys().next());
}
