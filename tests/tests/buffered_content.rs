//! What goes through the buffered content of untagged, internally tagged and
//! adjacently tagged enums and of flattened fields: nesting that ends in a
//! clean error whatever the format, nested untagged enums read in
//! polynomial time, flattened fields that lose no entry, and values that
//! read back equal in every buffered position.

use std::collections::{BTreeMap, BTreeSet};
use std::fmt::Debug;
use std::time::{Duration, Instant};

use tarvo::de::DeserializeOwned;
use tarvo::{Deserialize, Serialize};
use tarvo_test::{assert_de_tokens_error, Token};

// ---------------------------------------------------------------------------------------
// Depth

/// Read from anything but `null`, it recurses without consuming input.
#[derive(Deserialize, Debug)]
#[allow(dead_code)]
struct List(Option<Box<List>>);

#[derive(Deserialize, Debug)]
#[tarvo(untagged)]
#[allow(dead_code)]
enum UntaggedList {
    L(List),
}

#[derive(Deserialize, Debug)]
#[tarvo(tag = "t")]
#[allow(dead_code)]
enum TaggedList {
    A { l: List },
}

#[derive(Deserialize, Debug)]
#[tarvo(tag = "t", content = "c")]
#[allow(dead_code)]
enum AdjacentList {
    A(List),
}

#[derive(Deserialize, Debug)]
#[allow(dead_code)]
struct HasList {
    l: List,
}

#[derive(Deserialize, Debug)]
#[allow(dead_code)]
struct FlattenedList {
    a: u8,
    #[tarvo(flatten)]
    inner: HasList,
}

/// Each level sees the entries of the one around it.
#[derive(Deserialize, Debug, PartialEq)]
struct FlatLoop {
    #[tarvo(default)]
    a: u8,
    #[tarvo(flatten)]
    next: Option<Box<FlatLoop>>,
}

/// An untagged enum that is its own only variant.
#[derive(Deserialize, Debug)]
#[tarvo(untagged)]
#[allow(dead_code)]
enum Selfish {
    S(Box<Selfish>),
}

/// What is read, how, from which input, and the error it must start with.
type ErrorCase<'a> = (&'a str, fn(&str) -> String, &'a str, &'a str);

fn json_error<T: DeserializeOwned + Debug>(input: &str) -> String {
    tarvo_json::from_str::<T>(input).unwrap_err().to_string()
}

#[test]
fn replaying_buffered_content_ends_in_an_error_at_the_depth_limit() {
    let recursion = "recursion limit exceeded";
    let cases: [ErrorCase; 7] = [
        ("untagged", json_error::<UntaggedList>, "1", "data did not match any variant of untagged enum UntaggedList"),
        ("internally tagged", json_error::<TaggedList>, r#"{"t":"A","l":1}"#, recursion),
        ("adjacently tagged, content first", json_error::<AdjacentList>, r#"{"c":1,"t":"A"}"#, recursion),
        ("flattened field", json_error::<FlattenedList>, r#"{"a":1,"l":1}"#, recursion),
        ("flattened option seeing its own entries", json_error::<FlatLoop>, r#"{"b":1}"#, recursion),
        ("untagged enum of itself", json_error::<Selfish>, "1", "data did not match any variant of untagged enum Selfish"),
        ("untagged enum of itself, deep input", json_error::<Selfish>, &nested("[", "", "]", 100), "data did not match any variant of untagged enum Selfish"),
    ];
    for (what, read, input, expected) in cases {
        let error = read(input);
        assert!(error.starts_with(expected), "{what}: {error}");
    }
    // With nothing of its own present, the flattened option is `None` and nothing recurses.
    assert_eq!(tarvo_json::from_str::<FlatLoop>("{}").unwrap(), FlatLoop { a: 0, next: None });
}

/// The same protection for a format that measures nothing itself.
#[test]
fn replay_is_bounded_for_a_format_without_a_depth_budget() {
    let map = |entries: &[Token]| {
        let mut tokens = vec![Token::Map { len: None }];
        tokens.extend_from_slice(entries);
        tokens.push(Token::MapEnd);
        tokens
    };
    assert_de_tokens_error::<UntaggedList>(
        &[Token::U8(1)],
        "data did not match any variant of untagged enum UntaggedList: L: recursion limit exceeded",
    );
    assert_de_tokens_error::<TaggedList>(
        &map(&[Token::Str("t"), Token::Str("A"), Token::Str("l"), Token::U8(1)]),
        "recursion limit exceeded",
    );
    assert_de_tokens_error::<FlattenedList>(
        &map(&[Token::Str("a"), Token::U8(1), Token::Str("l"), Token::U8(1)]),
        "recursion limit exceeded",
    );
    assert_de_tokens_error::<FlatLoop>(&map(&[Token::Str("b"), Token::U8(1)]), "recursion limit exceeded");
}

// ---------------------------------------------------------------------------------------
// Time

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(untagged)]
enum UX {
    A(Box<UX>, u8),
    B(Box<UX>, u16),
    Leaf(bool),
}

#[derive(Deserialize, Debug)]
#[tarvo(untagged)]
#[allow(dead_code)]
enum Expr {
    Bin { l: Box<Expr>, r: Box<Expr> },
    Neg { l: Box<Expr>, neg: bool },
    Lit(f64),
}

fn nested(open: &str, leaf: &str, close: &str, depth: usize) -> String {
    format!("{}{leaf}{}", open.repeat(depth), close.repeat(depth))
}

/// Each of these re-reads every inner node once per enclosing attempt unless
/// the attempts' outcomes on a node are remembered: 2^40 readings.
#[test]
fn nested_untagged_enums_read_in_polynomial_time() {
    let depth = 40;
    let failing_late = nested("[", "true", ",-1]", depth);
    let failing_fields = nested(r#"{"l":"#, "1", "}", depth);
    let second_variant = nested("[", "true", ",300]", depth);
    let start = Instant::now();
    assert!(tarvo_json::from_str::<UX>(&failing_late).is_err());
    assert!(tarvo_json::from_str::<Expr>(&failing_fields).is_err());
    // The second variant wins at every level, after the first read the whole inner value.
    let mut expected = UX::Leaf(true);
    for _ in 0..depth {
        expected = UX::B(Box::new(expected), 300);
    }
    assert_eq!(tarvo_json::from_str::<UX>(&second_variant).unwrap(), expected);
    assert!(start.elapsed() < Duration::from_secs(5), "took {:?}", start.elapsed());
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(untagged)]
enum Either<T> {
    A(T),
    B(bool),
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(untagged)]
enum TwoReadings {
    Number(Either<u8>),
    Text(Either<String>),
}

/// What is remembered of one enum type on a node says nothing about another.
#[test]
fn remembered_failures_belong_to_one_type() {
    assert_eq!(
        tarvo_json::from_str::<TwoReadings>(r#""s""#).unwrap(),
        TwoReadings::Text(Either::A("s".to_string()))
    );
    assert_eq!(tarvo_json::from_str::<TwoReadings>("7").unwrap(), TwoReadings::Number(Either::A(7)));
}

// ---------------------------------------------------------------------------------------
// Flatten

#[derive(Deserialize, Debug, PartialEq)]
struct Units {
    a: i32,
    #[tarvo(flatten)]
    b: (),
}

#[derive(Deserialize, Debug, PartialEq)]
struct F1 {
    #[tarvo(flatten)]
    a: Units,
    #[tarvo(flatten)]
    b: BTreeMap<String, i32>,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(untagged)]
enum U {
    Struct { a: i32 },
    Other { b: i32 },
}

#[derive(Deserialize, Debug, PartialEq)]
struct F2 {
    #[tarvo(flatten)]
    a: U,
    #[tarvo(flatten)]
    b: Option<BTreeMap<String, i32>>,
}

#[derive(Deserialize, Debug, PartialEq)]
struct F3 {
    #[tarvo(flatten)]
    a: U,
    #[tarvo(flatten)]
    b: U,
}

#[derive(Deserialize, Debug, PartialEq)]
struct X {
    x: i64,
}

#[derive(Deserialize, Debug, PartialEq)]
struct OptionalX {
    a: u8,
    #[tarvo(flatten)]
    o: Option<X>,
}

#[derive(Deserialize, Debug, PartialEq)]
struct Coords {
    x: i32,
    y: i32,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(deny_unknown_fields)]
struct O {
    kind: String,
    #[tarvo(flatten)]
    coords: Option<Coords>,
}

#[derive(Deserialize, Debug, PartialEq)]
struct Inner {
    a: i32,
}

#[derive(Deserialize, Debug, PartialEq)]
struct Middle {
    #[tarvo(flatten)]
    inner: Inner,
    b: i32,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(deny_unknown_fields)]
struct Top {
    #[tarvo(flatten)]
    mid: Middle,
    c: i32,
}

/// A struct in struct form takes its entries; the catch-all map after it
/// sees the rest, and under `deny_unknown_fields` nothing it read is unknown.
#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(deny_unknown_fields)]
struct CatchAll {
    #[tarvo(flatten)]
    inner: Inner,
    #[tarvo(flatten)]
    rest: BTreeMap<String, i32>,
}

/// The catch-all map first: it reads in map form before `Units` takes its key.
#[derive(Deserialize, Debug, PartialEq)]
struct MapFirst {
    #[tarvo(flatten)]
    b: BTreeMap<String, i32>,
    #[tarvo(flatten)]
    a: Units,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(deny_unknown_fields)]
struct StrictUnits {
    #[tarvo(flatten)]
    units: Units,
}

fn map(entries: &[(&str, i32)]) -> BTreeMap<String, i32> {
    entries.iter().map(|&(k, v)| (k.to_string(), v)).collect()
}

#[test]
fn flattened_fields_lose_no_entry() {
    let input = r#"{"a":42,"c":24}"#;
    // `Units` reads in map form (it flattens too), then takes what its own field read.
    assert_eq!(tarvo_json::from_str::<F1>(input).unwrap(), F1 { a: Units { a: 42, b: () }, b: map(&[("c", 24)]) });
    assert_eq!(
        tarvo_json::from_str::<MapFirst>(input).unwrap(),
        MapFirst { b: map(&[("a", 42), ("c", 24)]), a: Units { a: 42, b: () } }
    );
    assert_eq!(tarvo_json::from_str::<StrictUnits>(r#"{"a":1}"#).unwrap(), StrictUnits { units: Units { a: 1, b: () } });
    let input = r#"{"a":42,"b":24}"#;
    assert_eq!(
        tarvo_json::from_str::<F2>(input).unwrap(),
        F2 { a: U::Struct { a: 42 }, b: Some(map(&[("a", 42), ("b", 24)])) }
    );
    assert_eq!(tarvo_json::from_str::<F3>(input).unwrap(), F3 { a: U::Struct { a: 42 }, b: U::Struct { a: 42 } });
    assert_eq!(
        tarvo_json::from_str::<CatchAll>(r#"{"a":1,"z":2}"#).unwrap(),
        CatchAll { inner: Inner { a: 1 }, rest: map(&[("z", 2)]) }
    );
    assert_eq!(
        tarvo_json::from_str::<Top>(r#"{"a":1,"b":2,"c":3}"#).unwrap(),
        Top { mid: Middle { inner: Inner { a: 1 }, b: 2 }, c: 3 }
    );
}

#[test]
fn flattened_options_and_unknown_entries() {
    assert_eq!(tarvo_json::from_str::<OptionalX>(r#"{"a":1}"#).unwrap(), OptionalX { a: 1, o: None });
    assert_eq!(tarvo_json::from_str::<OptionalX>(r#"{"a":1,"x":-3}"#).unwrap(), OptionalX { a: 1, o: Some(X { x: -3 }) });
    assert_eq!(
        tarvo_json::from_str::<O>(r#"{"kind":"p","x":1,"y":2}"#).unwrap(),
        O { kind: "p".to_string(), coords: Some(Coords { x: 1, y: 2 }) }
    );
    let errors: [ErrorCase; 5] = [
        ("present but wrong", json_error::<OptionalX>, r#"{"a":1,"x":"not a number"}"#, "invalid type: string \"not a number\", expected i64"),
        ("present but incomplete", json_error::<O>, r#"{"kind":"p","x":1}"#, "missing field `y`"),
        ("no level claims the key", json_error::<Top>, r#"{"a":1,"b":2,"c":3,"d":4}"#, "unknown field `d`"),
        ("a flattened struct's own flattened fields leave the key", json_error::<StrictUnits>, r#"{"a":1,"c":2}"#, "unknown field `c`"),
        ("unknown beside a struct-form field", json_error::<O>, r#"{"kind":"p","z":1}"#, "unknown field `z`"),
    ];
    for (what, read, input, expected) in errors {
        let error = read(input);
        assert!(error.starts_with(expected), "{what}: {error}");
    }
}

// ---------------------------------------------------------------------------------------
// Fidelity: what tarvo_json writes reads back equal in every buffered position.

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone, PartialOrd, Ord, Eq)]
struct Key(u8);

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
struct UnitStruct;

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
struct Newtype(u16);

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
struct Pair(u8, String);

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
struct Point {
    x: i32,
    y: Option<String>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone, PartialOrd, Ord, Eq)]
enum Plain {
    Unit,
    Newtype(u8),
    Tuple(u8, u8),
    Struct { s: String },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Direct<T> {
    v: T,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Flattened<T> {
    #[tarvo(flatten)]
    inner: Direct<T>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(untagged)]
enum Untagged<T> {
    V { v: T },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t")]
enum Internal<T> {
    V { v: T },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t", content = "c")]
enum Adjacent<T> {
    V { v: T },
}

/// The positions in which `value` does not read back equal, with what went wrong.
fn round_trip_failures<T>(value: T) -> Vec<String>
where
    T: Serialize + DeserializeOwned + PartialEq + Debug,
{
    fn check<W: Serialize + DeserializeOwned + PartialEq + Debug>(
        position: &str,
        wrapped: W,
        text: Option<String>,
        failures: &mut Vec<String>,
    ) {
        let text = text.unwrap_or_else(|| tarvo_json::to_string(&wrapped).unwrap());
        match tarvo_json::from_str::<W>(&text) {
            Ok(read) if read == wrapped => {}
            Ok(read) => failures.push(format!("{position}: {text} read as {read:?}")),
            Err(error) => failures.push(format!("{position}: {text}: {error}")),
        }
    }
    // `T` need not be `Clone`: every position gets a value read afresh from the direct text.
    let text = tarvo_json::to_string(&value).unwrap();
    let content = tarvo_json::to_string(&Direct { v: &value }).unwrap();
    let content_first = format!(r#"{{"c":{content},"t":"V"}}"#);
    let fresh = || tarvo_json::from_str::<T>(&text);
    let mut failures = Vec::new();
    match fresh() {
        Err(error) => failures.push(format!("direct: {text}: {error}")),
        Ok(read) if read != value => failures.push(format!("direct: {text} read as {read:?}")),
        Ok(_) => {
            check("flattened", Flattened { inner: Direct { v: fresh().unwrap() } }, None, &mut failures);
            check("untagged", Untagged::V { v: fresh().unwrap() }, None, &mut failures);
            check("internally tagged", Internal::V { v: fresh().unwrap() }, None, &mut failures);
            check("adjacently tagged", Adjacent::V { v: fresh().unwrap() }, None, &mut failures);
            check("adjacently tagged, content first", Adjacent::V { v: fresh().unwrap() }, Some(content_first), &mut failures);
        }
    }
    failures
}

#[test]
fn values_read_back_equal_in_every_buffered_position() {
    let mut failures: Vec<(&str, Vec<String>)> = Vec::new();
    macro_rules! matrix {
        ($($name:literal => $value:expr,)*) => {$(
            let found = round_trip_failures($value);
            if !found.is_empty() {
                failures.push(($name, found));
            }
        )*};
    }
    let keyed = |keys: &[u8]| keys.iter().map(|&k| (Key(k), k)).collect::<BTreeMap<Key, u8>>();
    matrix! {
        "bool" => true,
        "i8" => -8i8,
        "i16" => -1600i16,
        "i32" => i32::MIN,
        "i64" => i64::MIN,
        "i128 beyond 64 bits" => i128::MIN,
        "u8" => 200u8,
        "u16" => 65535u16,
        "u32" => u32::MAX,
        "u64" => u64::MAX,
        "u128 beyond 64 bits" => u128::MAX,
        "u128 small" => 5u128,
        "f32" => 1.5f32,
        "f64" => -0.1f64,
        "char" => 'é',
        "String" => "a \"quoted\" line\n".to_string(),
        "empty String" => String::new(),
        "Vec<u8>" => vec![1u8, 2, 3],
        "empty Vec" => Vec::<u8>::new(),
        "Vec<String>" => vec!["x".to_string()],
        "Option Some" => Some(3u8),
        "Option None" => None::<u8>,
        "Vec<Option<u8>>" => vec![None, Some(1u8)],
        "unit" => (),
        "unit struct" => UnitStruct,
        "newtype struct" => Newtype(7),
        "tuple struct" => Pair(1, "p".to_string()),
        "tuple" => (1u8, "t".to_string(), false),
        "array" => [1u8, 2, 3],
        "struct" => Point { x: -1, y: Some("y".to_string()) },
        "struct with None" => Point { x: 1, y: None },
        "Box" => Box::new(9u32),
        "unit variant" => Plain::Unit,
        "newtype variant" => Plain::Newtype(1),
        "tuple variant" => Plain::Tuple(1, 2),
        "struct variant" => Plain::Struct { s: "s".to_string() },
        "Result Ok" => Ok::<u8, String>(1),
        "Result Err" => Err::<u8, String>("e".to_string()),
        "BTreeMap<String, u8>" => BTreeMap::from([("k".to_string(), 1u8)]),
        "BTreeMap<u64, u8>" => BTreeMap::from([(7u64, 3u8), (u64::MAX, 4)]),
        "BTreeMap<i8, u8>" => BTreeMap::from([(-7i8, 3u8)]),
        "BTreeMap<bool, u8>" => BTreeMap::from([(true, 3u8), (false, 4)]),
        "BTreeMap<newtype of u8, u8>" => keyed(&[1, 20]),
        "BTreeMap<u128, u8>" => BTreeMap::from([(u128::MAX, 1u8)]),
        "BTreeMap<unit variant, u8>" => BTreeMap::from([(Plain::Unit, 1u8)]),
        "BTreeSet<i32>" => BTreeSet::from([-1i32, 1]),
    }
    assert!(failures.is_empty(), "{failures:#?}");
}

/// Buffered sequences of numbers of one kind are packed, in the narrowest
/// width: each element must still read as it was written, a sequence that
/// turns mixed half-way must keep its order, and one read only in part must
/// say so as an unpacked one does.
#[test]
fn packed_numbers_read_back_as_written() {
    let cases: [(&str, Vec<String>); 6] = [
        ("widening", round_trip_failures(vec![1u64, 255, 256, 65_536, u64::MAX, 0])),
        ("signed", round_trip_failures(vec![-1i64, i64::MIN, 3])),
        ("floats", round_trip_failures(vec![0.5f64, -1e300, 3.0])),
        ("mixed kinds", round_trip_failures(vec![Plain::Newtype(1), Plain::Unit])),
        ("integers then a float", round_trip_failures(vec![1.0f64, 2.0, 2.5])),
        ("unsigned then signed", round_trip_failures(vec![1i32, 2, -3, 4])),
    ];
    for (what, failures) in cases {
        assert!(failures.is_empty(), "{what}: {failures:#?}");
    }
    let error = tarvo_json::from_str::<Untagged<(u8, u8)>>(r#"{"v":[1,2,3]}"#).unwrap_err().to_string();
    assert!(error.starts_with("data did not match any variant of untagged enum Untagged"), "{error}");
    let error = tarvo_json::from_str::<Internal<(u8, u8)>>(r#"{"t":"V","v":[1,2,3]}"#).unwrap_err().to_string();
    assert!(error.starts_with("invalid length 3, expected 2 elements in sequence"), "{error}");
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(tag = "u")]
enum InnerTag {
    B { x: u8 },
    Empty,
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t")]
enum OuterTag {
    A(InnerTag),
    Nested { inner: InnerTag },
}

#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(untagged)]
enum AroundTag {
    Tagged(OuterTag),
    Text(String),
}

/// An internally tagged value inside buffered content is read from a view
/// of the buffer without its tag: the rest must be exactly the variant's.
#[test]
fn tagged_values_read_from_a_buffer_leave_out_only_their_tag() {
    let ok: [(&str, AroundTag); 4] = [
        (r#"{"t":"Nested","inner":{"x":1,"u":"B"}}"#, AroundTag::Tagged(OuterTag::Nested { inner: InnerTag::B { x: 1 } })),
        // Two tags in one map: the inner enum's content leaves out both.
        (r#"{"u":"B","t":"A","x":2}"#, AroundTag::Tagged(OuterTag::A(InnerTag::B { x: 2 }))),
        (r#"{"t":"A","u":"Empty"}"#, AroundTag::Tagged(OuterTag::A(InnerTag::Empty))),
        (r#""t""#, AroundTag::Text("t".to_string())),
    ];
    for (input, expected) in ok {
        assert_eq!(tarvo_json::from_str::<AroundTag>(input).unwrap(), expected, "{input}");
    }
    let errors: [(&str, &str); 5] = [
        (r#"{"t":"Nested","inner":{"u":"Empty","x":1}}"#, "invalid length 1, expected unit variant InnerTag::Empty"),
        (r#"{"t":"Nested","inner":{"x":1}}"#, "missing field `u`"),
        (r#"{"t":"Nested","inner":{"u":"B","u":"B","x":1}}"#, "duplicate field `u`"),
        (r#"{"t":"Nested","inner":{"u":"C"}}"#, "unknown variant `C`, expected one of `B`, `Empty`"),
        (r#"{"t":"Nested","inner":[]}"#, "missing field `u`"),
    ];
    // `inner` is read from the buffer of `OuterTag`, so each of these goes through the view.
    for (input, expected) in errors {
        let error = json_error::<OuterTag>(input);
        assert!(error.starts_with(expected), "{input}: {error}");
    }
}

/// JSON writes `Some(())` and `Some(None)` as it writes `None`: in a
/// buffered position they read back as `None`, as they do directly.
#[test]
fn options_of_nothing_read_back_as_none() {
    let cases: [(&str, Vec<String>); 2] = [
        ("Some(())", round_trip_failures(Some(()))),
        ("Some(None)", round_trip_failures(Some(None::<u8>))),
    ];
    for (what, failures) in cases {
        assert!(failures.len() == 1 && failures[0].starts_with("direct: null read as None"), "{what}: {failures:?}");
    }
}

/// An integer key follows the number grammar in every position, so that
/// two keys never name the same entry.
#[test]
fn integer_keys_follow_the_number_grammar() {
    let input = r#"{"01":1,"1":2}"#;
    let direct = tarvo_json::from_str::<BTreeMap<u8, u8>>(input).unwrap_err().to_string();
    assert!(direct.starts_with("invalid value: string \"01\", expected u8"), "{direct}");
    let flattened = tarvo_json::from_str::<Flattened<u8>>(r#"{"v":1,"01":1}"#).map(drop);
    assert!(flattened.is_ok(), "an unknown key is only skipped: {flattened:?}");
    let in_flat_map = tarvo_json::from_str::<Flattened<BTreeMap<u8, u8>>>(r#"{"v":{"01":1}}"#).unwrap_err().to_string();
    assert!(in_flat_map.starts_with("invalid value: string \"01\", expected u8"), "{in_flat_map}");
    #[derive(Deserialize, Debug)]
    #[allow(dead_code)]
    struct FlatMap {
        #[tarvo(flatten)]
        m: BTreeMap<u8, u8>,
    }
    let buffered = tarvo_json::from_str::<FlatMap>(input).unwrap_err().to_string();
    assert!(buffered.starts_with("invalid value: string \"01\", expected u8"), "{buffered}");
}
