//! When no variant of an untagged enum takes the input, the error says why
//! each one failed, in declaration order and within a bound.

use tarvo::Deserialize;

#[derive(Deserialize, Debug)]
#[tarvo(untagged)]
#[allow(dead_code)]
enum Untagged {
    A { x: u32, y: u32 },
    B(String),
    C(Vec<u8>),
}

#[derive(Deserialize, Debug)]
#[tarvo(untagged)]
#[allow(dead_code)]
enum Outer {
    Inner(Untagged),
    Flag(bool),
}

#[derive(Deserialize, Debug)]
#[tarvo(untagged, expecting = "a point or a name")]
#[allow(dead_code)]
enum Expecting {
    Point { x: u32, y: u32 },
    Name(String),
}

/// A unit variant between two others: it takes unit only, and its reason
/// stands in its place when nothing matched.
#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(untagged)]
enum WithUnit {
    Number(u8),
    Nothing,
    Text(String),
}

/// An enum of a hundred variants, each taking one more field than the last.
macro_rules! wide {
    ($($variant:ident)*) => {
        #[derive(Deserialize, Debug)]
        #[tarvo(untagged)]
        #[allow(dead_code)]
        enum Wide {
            $($variant(u8),)*
        }
    };
}

wide! {
    V00 V01 V02 V03 V04 V05 V06 V07 V08 V09 V10 V11 V12 V13 V14 V15 V16 V17 V18 V19
    V20 V21 V22 V23 V24 V25 V26 V27 V28 V29 V30 V31 V32 V33 V34 V35 V36 V37 V38 V39
    V40 V41 V42 V43 V44 V45 V46 V47 V48 V49 V50 V51 V52 V53 V54 V55 V56 V57 V58 V59
    V60 V61 V62 V63 V64 V65 V66 V67 V68 V69 V70 V71 V72 V73 V74 V75 V76 V77 V78 V79
    V80 V81 V82 V83 V84 V85 V86 V87 V88 V89 V90 V91 V92 V93 V94 V95 V96 V97 V98 V99
}

fn error<T: for<'de> Deserialize<'de> + std::fmt::Debug>(input: &str) -> String {
    tarvo_json::from_str::<T>(input).unwrap_err().to_string()
}

#[test]
fn untagged_errors_list_each_variants_reason() {
    let cases: [(String, &str); 5] = [
        (
            error::<WithUnit>("[1]"),
            "data did not match any variant of untagged enum WithUnit: Number: invalid type: sequence, expected u8; \
             Nothing: invalid type: sequence, expected unit variant WithUnit::Nothing; \
             Text: invalid type: sequence, expected a string at line 1 column 3",
        ),
        (
            error::<Vec<WithUnit>>(r#"[null, {"a": true}]"#),
            "data did not match any variant of untagged enum WithUnit: Number: invalid type: map, expected u8; \
             Nothing: invalid type: map, expected unit variant WithUnit::Nothing; \
             Text: invalid type: map, expected a string at line 1 column 19",
        ),
        (
            error::<Untagged>(r#"{"x": 1}"#),
            "data did not match any variant of untagged enum Untagged: A: missing field `y`; \
             B: invalid type: map, expected a string; C: invalid type: map, expected a sequence at line 1 column 8",
        ),
        (
            error::<Expecting>("true"),
            "a point or a name: Point: invalid type: boolean `true`, expected a point or a name; \
             Name: invalid type: boolean `true`, expected a string at line 1 column 4",
        ),
        // The inner enum's message, reasons and all, is one reason of the outer one, cut at
        // 120 characters.
        (
            error::<Outer>(r#"{"x": 1}"#),
            "data did not match any variant of untagged enum Outer: Inner: data did not match any variant of \
             untagged enum Untagged: A: missing field `y`; B: invalid type: map, expected a string;…; \
             Flag: invalid type: map, expected a boolean at line 1 column 8",
        ),
    ];
    for (got, expected) in cases {
        assert_eq!(got, expected);
    }
}

#[test]
fn a_unit_variant_takes_unit_wherever_it_stands() {
    let cases = [("null", WithUnit::Nothing), ("7", WithUnit::Number(7)), (r#""x""#, WithUnit::Text("x".into()))];
    for (input, expected) in cases {
        assert_eq!(tarvo_json::from_str::<WithUnit>(input).unwrap(), expected, "{input}");
    }
}

#[test]
fn a_large_enum_lists_its_first_reasons_only() {
    let message = error::<Wide>("true");
    let reasons: Vec<String> = (0..8).map(|i| format!("V{i:02}: invalid type: boolean `true`, expected u8")).collect();
    let expected = format!(
        "data did not match any variant of untagged enum Wide: {}; and 92 more at line 1 column 4",
        reasons.join("; ")
    );
    assert_eq!(message, expected);
}

/// Tagged variants first, then an untagged tail that takes anything.
#[derive(Deserialize, Debug)]
#[tarvo(tag = "type")]
#[allow(dead_code)]
enum Event {
    Click { x: i32 },
    #[tarvo(untagged)]
    Raw(tarvo_json::Value),
}

/// The same, with a tail that refuses a map.
#[derive(Deserialize, Debug)]
#[tarvo(tag = "type")]
#[allow(dead_code)]
enum ByteEvent {
    Click { x: i32 },
    Scroll(Delta),
    #[tarvo(untagged)]
    Raw(Vec<u8>),
}

#[derive(Deserialize, Debug)]
#[allow(dead_code)]
struct Delta {
    dy: i32,
}

#[derive(Deserialize, Debug)]
#[allow(dead_code)]
enum ExternalEvent {
    Click { x: i32 },
    #[tarvo(untagged)]
    Raw(Vec<u8>),
}

/// A tagged variant holding another enum with an untagged tail, which fails
/// on its own: the outer variant's error is that enum's message.
#[derive(Deserialize, Debug)]
#[tarvo(tag = "type")]
#[allow(dead_code)]
enum Wrapper {
    Key { inner: ByteEvent },
    #[tarvo(untagged)]
    Raw(Vec<u8>),
}

#[derive(Deserialize, Debug)]
#[tarvo(untagged)]
#[allow(dead_code)]
enum AnyEvent {
    Event(ByteEvent),
    Flag(bool),
}

#[test]
fn a_tagged_variant_named_by_its_tag_reports_its_own_error() {
    let raw = tarvo_json::from_str::<Event>(r#"{"type":"Click","x":"bad"}"#).unwrap();
    assert!(matches!(raw, Event::Raw(_)), "{raw:?}");
    let cases: [(String, &str); 7] = [
        (error::<ByteEvent>(r#"{"type":"Click","x":"bad"}"#), r#"invalid type: string "bad", expected i32 at line 1 column 26"#),
        (error::<ByteEvent>(r#"{"type":"Click"}"#), "missing field `x` at line 1 column 16"),
        // A newtype variant reads the rest of the map as its own struct.
        (error::<ByteEvent>(r#"{"type":"Scroll","dy":true}"#), "invalid type: boolean `true`, expected i32 at line 1 column 27"),
        (error::<ExternalEvent>(r#"{"Click":{"x":"bad"}}"#), r#"invalid type: string "bad", expected i32 at line 1 column 21"#),
        // A tag that names no tagged variant leaves the message of the whole enum.
        (
            error::<ByteEvent>(r#"{"type":"Drag","x":1}"#),
            "data did not match any variant of untagged enum ByteEvent: tagged: unknown variant `Drag`, expected one of `Click`, \
             `Scroll`; Raw: invalid type: map, expected a sequence at line 1 column 21",
        ),
        // The inner enum's tag names nothing, so its message is the outer variant's error,
        // which the outer enum reports since its own tag named `Key`.
        (
            error::<Wrapper>(r#"{"type":"Key","inner":{"type":"Drag"}}"#),
            "data did not match any variant of untagged enum ByteEvent: tagged: unknown variant `Drag`, expected one of `Click`, \
             `Scroll`; Raw: invalid type: map, expected a sequence at line 1 column 38",
        ),
        // Inside an untagged enum, the tagged variant's error is the reason of the attempt.
        (
            error::<AnyEvent>(r#"{"type":"Click","x":"bad"}"#),
            r#"data did not match any variant of untagged enum AnyEvent: Event: invalid type: string "bad", expected i32; Flag: invalid type: map, expected a boolean at line 1 column 26"#,
        ),
    ];
    for (got, expected) in cases {
        assert_eq!(got, expected);
    }
}
