//! Generic containers instantiated with type arguments that do not implement `Serialize`
//! wherever no bound is due: each type here only compiles and serializes if the generated
//! impl asks for exactly the inferred predicates.

use std::marker::PhantomData;

use tarvo::{Serialize, Serializer};
use tarvo_test::{assert_ser_tokens, assert_ser_tokens_error, Token};

/// Implements nothing of the runtime.
struct Opaque;

/// An iterator whose items serialize though the iterator itself does not.
struct Counter;

impl Iterator for Counter {
    type Item = u8;
    fn next(&mut self) -> Option<u8> {
        None
    }
}

fn count_of<T, S: Serializer>(items: &[T], serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_u64(items.len() as u64)
}

#[derive(Serialize)]
struct Phantom<T, U> {
    a: T,
    b: PhantomData<U>,
}

#[derive(Serialize)]
struct Assoc<I: Iterator> {
    item: I::Item,
}

#[derive(Serialize)]
#[tarvo(bound = "I::Item: Serialize")]
struct AssocInVec<I: Iterator> {
    items: Vec<I::Item>,
}

#[derive(Serialize)]
#[allow(dead_code)]
struct Skipping<T, U, V = Opaque> {
    #[tarvo(skip_serializing)]
    hidden: T,
    #[tarvo(serialize_with = "count_of")]
    counted: Vec<U>,
    shown: u8,
    #[tarvo(skip)]
    defaulted: PhantomData<V>,
}

#[derive(Serialize)]
enum Choice<T, U> {
    #[tarvo(skip_serializing)]
    Hidden(T),
    Shown(U),
}

#[derive(Serialize)]
#[tarvo(bound = "")]
struct NoBounds<T> {
    marker: PhantomData<T>,
    n: u8,
}

#[derive(Serialize)]
struct Wrapped<'a, T: AsRef<str>> {
    #[tarvo(serialize_with = "len_of")]
    text: &'a T,
    #[tarvo(flatten)]
    rest: Phantom<u8, PhantomData<T>>,
}

fn len_of<T: AsRef<str>, S: Serializer>(text: &&T, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_u64((*text).as_ref().len() as u64)
}

/// Text, but not serializable.
struct Name(&'static str);

impl AsRef<str> for Name {
    fn as_ref(&self) -> &str {
        self.0
    }
}

#[test]
fn parameters_that_no_serialized_field_needs_get_no_bound() {
    assert_ser_tokens(
        &Phantom::<u8, Opaque> { a: 1, b: PhantomData },
        &[Token::Struct { name: "Phantom", len: 2 }, Token::Str("a"), Token::U8(1), Token::Str("b"),
          Token::UnitStruct { name: "PhantomData" }, Token::StructEnd],
    );
    assert_ser_tokens(
        &Assoc::<Counter> { item: 3 },
        &[Token::Struct { name: "Assoc", len: 1 }, Token::Str("item"), Token::U8(3), Token::StructEnd],
    );
    assert_ser_tokens(
        &AssocInVec::<Counter> { items: vec![1] },
        &[Token::Struct { name: "AssocInVec", len: 1 }, Token::Str("items"), Token::Seq { len: Some(1) },
          Token::U8(1), Token::SeqEnd, Token::StructEnd],
    );
    assert_ser_tokens(
        &Skipping::<Opaque, Opaque> { hidden: Opaque, counted: vec![Opaque, Opaque], shown: 1, defaulted: PhantomData },
        &[Token::Struct { name: "Skipping", len: 2 }, Token::Str("counted"), Token::U64(2), Token::Str("shown"),
          Token::U8(1), Token::StructEnd],
    );
    assert_ser_tokens(
        &Choice::<Opaque, u8>::Shown(4),
        &[Token::NewtypeVariant { name: "Choice", variant: "Shown" }, Token::U8(4)],
    );
    assert_ser_tokens_error(&Choice::<Opaque, u8>::Hidden(Opaque), &[], "the enum variant Choice::Hidden cannot be serialized");
    assert_ser_tokens(
        &NoBounds::<Opaque> { marker: PhantomData, n: 2 },
        &[Token::Struct { name: "NoBounds", len: 2 }, Token::Str("marker"), Token::UnitStruct { name: "PhantomData" },
          Token::Str("n"), Token::U8(2), Token::StructEnd],
    );
    assert_ser_tokens(
        &Wrapped { text: &Name("abc"), rest: Phantom { a: 1, b: PhantomData } },
        &[Token::Map { len: None }, Token::Str("text"), Token::U64(3), Token::Str("a"), Token::U8(1), Token::Str("b"),
          Token::UnitStruct { name: "PhantomData" }, Token::MapEnd],
    );
}
