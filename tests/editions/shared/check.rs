//! The shared types behave the same in every edition.

use super::types::*;

fn json<T: tarvo::Serialize>(value: &T) -> ::std::string::String {
    tarvo_json::to_string(value).unwrap()
}

#[test]
fn every_body_writes_the_expected_text() {
    let five = 5u8;
    let table: &[(::std::string::String, &str)] = &[
        (json(&Unit), "null"),
        (json(&Tuple(1, 0, 2)), "[1]"),
        (json(&r#Raw { r#type: 1, r#match: 2, hidden: 3 }), r##"{"type":1,"match":"#2"}"##),
        (json(&Flat { a: 1, inner: Tagged { some_field: 2 }, b: 0 }), r#"{"a":1,"kind":"Tagged","someField":2}"#),
        (json(&Packed { a: 0, b: 7, c: 1 }), r##"{"b":7,"c":"#1"}"##),
        (json(&PackedTuple(1, 2)), r##"[1,"#2"]"##),
        (json(&Into(4)), "4"),
        (json(&Buffer { data: [1u8, 2], tag: 3 }), r##"{"data":[1,2],"tag":"#3"}"##),
        (json(&External::<'static, u8>::Tuple(1, 0, 9)), r#"{"Tuple":[1]}"#),
        (json(&External::<'static, u8>::With(1, 2)), r#"{"With":3}"#),
        (json(&External::<'static, u8>::Loose(4)), "4"),
        (json::<External<u8>>(&External::Flattened { a: 1, inner: Tagged { some_field: 2 }, hidden: 0 }),
         r#"{"Flattened":{"a":1,"kind":"Tagged","someField":2}}"#),
        (json(&Internal::Struct { some_field: 1u8 }), r#"{"t":"struct","someField":1}"#),
        (json(&Internal::<u8>::Flattened { inner: Tagged { some_field: 2 } }),
         r#"{"t":"flattened","kind":"Tagged","someField":2}"#),
        (json(&Adjacent::Newtype(&five)), r#"{"t":"Newtype","c":5}"#),
        (json(&Adjacent::<u8>::Tuple(1, 2)), r#"{"t":"Tuple","c":[1]}"#),
        (json(&Untagged::Struct { x: 1u8 }), r#"{"x":1}"#),
        (json(&ConstAdjacent::Array([1, 2], 3)), r#"{"t":"Array","c":[[1,2],3]}"#),
        (json(&ConstAdjacent::<2>::Nothing), r#"{"t":"Nothing","c":null}"#),
        (json(&ConstFlatten::Flat { data: [1u8], inner: &Tagged { some_field: 2 } }),
         r#"{"Flat":{"data":[1],"kind":"Tagged","someField":2}}"#),
    ];
    for &(ref got, expected) in table {
        assert_eq!(got, expected);
    }
}

/// Reads `text` as `T` and writes it again: a derived type that reads what it writes gives
/// the same text back.
fn again<'a, T: tarvo::Serialize + tarvo::Deserialize<'a>>(text: &'a str) -> ::std::string::String {
    match tarvo_json::from_str::<T>(text) {
        ::std::result::Result::Ok(value) => json(&value),
        ::std::result::Result::Err(err) => ::std::format!("error: {}", err),
    }
}

#[test]
fn every_struct_body_reads_back_what_it_writes() {
    let table: &[&str] = &[
        "null",
        "5",
        r##""#3""##,
        "[1,4]",
        "0",
        "{}",
        r##"{"type":1,"match":"#2"}"##,
        r#"{"kind":"Tagged","someField":2}"#,
        r#"{"a":1,"kind":"Tagged","someField":2,"b":3}"#,
        r##"{"a":9,"b":7,"c":"#1"}"##,
        r##"[1,"#2"]"##,
        r#""text""#,
        "4",
        r##"{"data":[1,2],"tag":"#3"}"##,
        r#"{"first":1,"rest":[2,3],"marker":null}"#,
        r#"{"displayName":"n","note":"b","text":"t","level":2}"#,
        r#"{"a":1,"x":2,"y":3}"#,
        "3",
    ];
    let got = [
        again::<Unit>(table[0]),
        again::<Newtype>(table[1]),
        again::<NewtypeWith>(table[2]),
        again::<Tuple>(table[3]),
        again::<AllSkipped>(table[4]),
        again::<Empty>(table[5]),
        again::<r#Raw>(table[6]),
        again::<Tagged>(table[7]),
        again::<Flat>(table[8]),
        again::<Packed>(table[9]),
        again::<PackedTuple>(table[10]),
        again::<Transparent>(table[11]),
        again::<Into>(table[12]),
        again::<Buffer<u8, 2>>(table[13]),
        again::<Items<::std::vec::IntoIter<u8>>>(table[14]),
        again::<Settings>(table[15]),
        again::<FlatStrict>(table[16]),
        again::<Odd>(table[17]),
    ];
    for (expected, got) in table.iter().zip(got.iter()) {
        assert_eq!(got, expected);
    }
}

#[test]
fn deserialize_only_bodies_read_their_input() {
    let settings: Settings = tarvo_json::from_str(r#"{"title":"x","text":"t"}"#).unwrap();
    assert_eq!((&*settings.display_name, settings.text, settings.level), ("x", "t", 7));
    assert_eq!(
        again::<Settings>(r#"{"size":1}"#),
        "error: unknown field `size`, expected one of `displayName`, `title`, `note`, `text`, `level` at line 1 column 7"
    );
    assert!(again::<Odd>("2").starts_with("error: even"));
    assert!(matches!(tarvo_json::from_str::<Key>(r#""first_key""#), ::std::result::Result::Ok(Key::FirstKey)));
    assert!(matches!(tarvo_json::from_str::<Key>(r#""k""#), ::std::result::Result::Ok(Key::Other(ref k)) if k == "k"));
    assert!(matches!(tarvo_json::from_str::<Direction>(r#""s""#), ::std::result::Result::Ok(Direction::South)));
}

/// `text` reads as `T` and is written again unchanged.
fn reads_back<'a, T: tarvo::Serialize + tarvo::Deserialize<'a>>(text: &'a str) {
    assert_eq!(again::<T>(text), text);
}

#[test]
fn every_enum_representation_reads_back_what_it_writes() {
    reads_back::<Event<u8>>(r#""unit""#);
    reads_back::<Event<u8>>(r#"{"newtype":5}"#);
    reads_back::<Event<u8>>(r#"{"tuple":[1]}"#);
    reads_back::<Event<u8>>(r#"{"struct":{"type":1,"text":"t"}}"#);
    reads_back::<Event<u8>>(r##"{"field_with":"#3"}"##);
    reads_back::<Event<u8>>(r#"{"with":258}"#);
    reads_back::<Event<u8>>(r#"{"flattened":{"a":1,"kind":"Tagged","someField":2}}"#);
    reads_back::<Event<u8>>("7");
    reads_back::<InternalEvent<u8>>(r#"{"t":"unit"}"#);
    reads_back::<InternalEvent<u8>>(r#"{"t":"newtype","kind":"Tagged","someField":2}"#);
    reads_back::<InternalEvent<u8>>(r#"{"t":"struct","someField":1,"text":"x"}"#);
    reads_back::<InternalEvent<u8>>(r#"{"t":"flattened","kind":"Tagged","someField":2}"#);
    reads_back::<InternalEvent<u8>>(r#"{"t":"skipped_field"}"#);
    reads_back::<InternalEvent<u8>>("9");
    reads_back::<AdjacentEvent<u8>>(r#"{"t":"Unit"}"#);
    reads_back::<AdjacentEvent<u8>>(r#"{"t":"Newtype","c":5}"#);
    reads_back::<AdjacentEvent<u8>>(r#"{"t":"Tuple","c":[1]}"#);
    reads_back::<AdjacentEvent<u8>>(r#"{"t":"Struct","c":{"x":1}}"#);
    reads_back::<AdjacentEvent<u8>>(r#"{"t":"With","c":258}"#);
    reads_back::<AdjacentEvent<u8>>(r#"{"t":"SkippedField"}"#);
    reads_back::<UntaggedEvent<bool>>("null");
    reads_back::<UntaggedEvent<bool>>("true");
    reads_back::<UntaggedEvent<bool>>("[1,2]");
    reads_back::<UntaggedEvent<bool>>(r#"{"text":"x"}"#);
    reads_back::<UntaggedEvent<bool>>(r#"{"a":1,"kind":"Tagged","someField":2}"#);
    reads_back::<UntaggedEvent<bool>>("258");
    reads_back::<ConstAdjacent<2>>(r#"{"t":"Array","c":[[1,2],3]}"#);
    reads_back::<ConstAdjacent<2>>(r#"{"t":"Nothing","c":null}"#);
    reads_back::<NonExhaustive>(r#""A""#);
    reads_back::<NonExhaustive>(r#"{"B":1}"#);
    // An alias reads as its variant, which writes its own name; an empty enum reads nothing.
    assert_eq!(again::<Event<u8>>(r##"{"renamed":"#3"}"##), r##"{"field_with":"#3"}"##);
    assert_eq!(again::<Never>(r#""A""#), "error: unknown variant `A`, there are no variants at line 1 column 3");
}

/// The message of reading `text` as `T`, which cannot succeed.
fn error_of<'a, T: tarvo::Deserialize<'a>>(text: &'a str) -> ::std::string::String {
    match tarvo_json::from_str::<T>(text) {
        ::std::result::Result::Ok(_) => ::std::string::String::from("read a value"),
        ::std::result::Result::Err(err) => ::std::format!("{}", err),
    }
}

#[test]
fn enums_without_readable_variants_read_nothing() {
    let none = "unknown variant `A`, there are no variants";
    assert_eq!(error_of::<NeverInternal>(r#"{"t":"A"}"#), ::std::format!("{} at line 1 column 8", none));
    assert_eq!(error_of::<NeverAdjacent>(r#"{"t":"A","c":1}"#), ::std::format!("{} at line 1 column 8", none));
    assert_eq!(error_of::<NeverAdjacent>(r#"{"c":1,"t":"A"}"#), ::std::format!("{} at line 1 column 14", none));
    assert_eq!(
        error_of::<NeverUntagged>("1"),
        "data did not match any variant of untagged enum NeverUntagged at line 1 column 1"
    );
    assert_eq!(
        error_of::<OnlySkipped>(r#""A""#),
        "data did not match any variant of untagged enum OnlySkipped: tagged: unknown variant `A`, there are no variants at line 1 column 3"
    );
}

#[test]
fn remote_mirrors_write_and_read_the_remote_types() {
    let remotes = Remotes {
        clock: remote::Clock::new(5, 1),
        spot: remote::Spot(2, 3),
        tight: remote::Tight { a: 4, b: 300 },
        holder: remote::Holder { item: 6 },
    };
    let text = r#"{"clock":{"ticks":5,"label":1},"spot":[2,3],"tight":{"a":4,"b":300},"holder":{"item":6}}"#;
    assert_eq!(json(&remotes), text);
    assert_eq!(again::<Remotes>(text), text);
    let signals: &[(Signals, &str)] = &[
        (Signals(remote::Signal::Off), r#"{"t":"Off"}"#),
        (Signals(remote::Signal::Level(1)), r#"{"t":"Level","c":1}"#),
        (Signals(remote::Signal::Pair(1, 2)), r#"{"t":"Pair","c":[1,2]}"#),
        (Signals(remote::Signal::Named { code: 3 }), r#"{"t":"Named","c":{"code":3}}"#),
    ];
    for &(ref value, expected) in signals {
        assert_eq!(json(value), expected);
        assert_eq!(again::<Signals>(expected), expected);
    }
}

#[test]
fn an_item_written_from_macro_fragments() {
    let value = Fragments { text: "t", value: 5u8, lengths: ([1], [2, 3], [4, 5]), marker: ::std::marker::PhantomData };
    let text = r#"{"TEXT":"t","VALUE":5,"LENGTHS":[[1],[2,3],[4,5]],"MARKER":null}"#;
    assert_eq!(json(&value), text);
    assert_eq!(again::<Fragments<u8>>(text), text);
}
