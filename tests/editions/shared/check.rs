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
