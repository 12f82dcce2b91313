//! Struct bodies as the data model drives them when deserializing: every shape from its own
//! tokens and from the other forms a format may offer, field identifiers by name, bytes and
//! index, defaults, skipped fields, functions, borrowing, flattening and the error texts.

use std::borrow::Cow;
use std::collections::BTreeMap;
use std::marker::PhantomData;

use tarvo::de::{self, Deserializer};
use tarvo::{Deserialize, Serialize};
use tarvo_test::{assert_de_tokens, assert_de_tokens_error, assert_tokens, Token};

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Unit;

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Newtype(u8);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Pair(u8, String);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Point {
    x: i32,
    y: i32,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Empty {}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct EmptyTuple();

#[test]
fn every_shape_round_trips_through_its_own_tokens() {
    assert_tokens(&Unit, &[Token::UnitStruct { name: "Unit" }]);
    assert_tokens(&Newtype(7), &[Token::NewtypeStruct { name: "Newtype" }, Token::U8(7)]);
    assert_tokens(
        &Pair(1, "a".into()),
        &[Token::TupleStruct { name: "Pair", len: 2 }, Token::U8(1), Token::Str("a"), Token::TupleStructEnd],
    );
    assert_tokens(
        &Point { x: 1, y: -2 },
        &[
            Token::Struct { name: "Point", len: 2 },
            Token::Str("x"),
            Token::I32(1),
            Token::Str("y"),
            Token::I32(-2),
            Token::StructEnd,
        ],
    );
    assert_tokens(&Empty {}, &[Token::Struct { name: "Empty", len: 0 }, Token::StructEnd]);
    assert_tokens(&EmptyTuple(), &[Token::TupleStruct { name: "EmptyTuple", len: 0 }, Token::TupleStructEnd]);
}
