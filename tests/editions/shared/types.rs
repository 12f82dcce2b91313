//! One set of types covering every Serialize body, compiled by a crate of each edition under
//! `#![deny(warnings)]`. The module shadows the prelude and the runtime alias, so the
//! generated code must name everything through its own paths.

use tarvo::Serialize;
use tarvo::Serializer;

pub struct Result;
pub struct Option;
pub struct Ok;
pub struct Err;
pub struct Vec;
pub struct Default;
pub struct Clone;
pub struct String;
pub struct Box;
pub struct Some;
pub struct None;
pub struct PhantomData;
pub mod _tarvo {}
pub mod core {}
pub mod std {}

pub fn is_zero(n: &u8) -> bool {
    *n == 0
}

pub fn as_text<S: Serializer>(n: &u8, serializer: S) -> ::std::result::Result<S::Ok, S::Error> {
    serializer.serialize_str(&::std::format!("#{}", n))
}

pub fn pair<S: Serializer>(a: &u8, b: &u8, serializer: S) -> ::std::result::Result<S::Ok, S::Error> {
    serializer.serialize_u16(u16::from(*a) + u16::from(*b))
}

pub fn nothing<S: Serializer>(serializer: S) -> ::std::result::Result<S::Ok, S::Error> {
    serializer.serialize_unit()
}

#[derive(Serialize)]
pub struct Unit;

#[derive(Serialize)]
pub struct Newtype(pub u8);

#[derive(Serialize)]
pub struct NewtypeWith(#[tarvo(serialize_with = "as_text")] pub u8);

#[derive(Serialize)]
pub struct Tuple(pub u8, #[tarvo(skip_serializing_if = "is_zero")] pub u8, #[tarvo(skip)] pub u8);

#[derive(Serialize)]
pub struct AllSkipped(#[tarvo(skip)] pub u8);

#[derive(Serialize)]
pub struct Empty {}

#[derive(Serialize)]
pub struct r#Raw {
    pub r#type: u8,
    #[tarvo(skip_serializing_if = "is_zero", serialize_with = "as_text")]
    pub r#match: u8,
    #[tarvo(skip_serializing)]
    pub hidden: u8,
}

#[derive(Serialize)]
#[tarvo(tag = "kind", rename_all = "camelCase")]
pub struct Tagged {
    pub some_field: u8,
}

#[derive(Serialize)]
pub struct Flat {
    pub a: u8,
    #[tarvo(flatten)]
    pub inner: Tagged,
    #[tarvo(skip_serializing_if = "is_zero")]
    pub b: u8,
}

#[derive(Serialize)]
#[repr(C, packed)]
pub struct Packed {
    #[tarvo(skip_serializing_if = "is_zero")]
    pub a: u8,
    pub b: u32,
    #[tarvo(serialize_with = "as_text")]
    pub c: u8,
}

#[derive(Serialize)]
#[repr(packed)]
pub struct PackedTuple(pub u8, #[tarvo(serialize_with = "as_text")] pub u8);

#[derive(Serialize)]
#[tarvo(transparent)]
pub struct Transparent<'a> {
    pub inner: &'a str,
    #[tarvo(skip)]
    pub ignored: u8,
}

#[derive(Serialize, ::std::clone::Clone)]
#[tarvo(into = "u8")]
pub struct Into(pub u8);

impl ::std::convert::From<Into> for u8 {
    fn from(value: Into) -> u8 {
        value.0
    }
}

#[derive(Serialize)]
pub struct Borrowing<'a, 'b: 'a, T: 'a + ?Sized> {
    pub text: &'a str,
    pub other: &'b [u8],
    pub value: &'a T,
}

#[derive(Serialize)]
pub struct Buffer<T, const N: usize> {
    pub data: [T; N],
    #[tarvo(serialize_with = "as_text")]
    pub tag: u8,
}

#[derive(Serialize)]
pub struct Items<I: Iterator, D = u8> {
    pub first: I::Item,
    pub rest: ::std::vec::Vec<D>,
    pub marker: ::std::marker::PhantomData<I>,
}

#[derive(Serialize)]
pub enum Never {}

#[derive(Serialize)]
pub enum External<'a, T> {
    Unit,
    Newtype(&'a T),
    Tuple(u8, #[tarvo(skip_serializing_if = "is_zero")] u8, #[tarvo(skip)] T),
    Struct {
        r#type: u8,
        #[tarvo(skip_serializing_if = "is_zero")]
        maybe: u8,
        #[tarvo(skip)]
        hidden: T,
    },
    #[tarvo(skip_serializing)]
    Skipped(T),
    SkippedField(#[tarvo(skip_serializing)] T),
    #[tarvo(serialize_with = "pair")]
    With(u8, u8),
    #[tarvo(serialize_with = "nothing")]
    WithUnit,
    FieldWith(#[tarvo(serialize_with = "as_text")] u8),
    Flattened {
        a: u8,
        #[tarvo(flatten)]
        inner: Tagged,
        #[tarvo(skip)]
        hidden: u8,
    },
    #[tarvo(untagged)]
    Loose(u8),
    #[tarvo(untagged)]
    LooseStruct {
        x: &'a str,
    },
}

#[derive(Serialize)]
#[tarvo(tag = "t", rename_all = "snake_case", rename_all_fields = "camelCase")]
pub enum Internal<T> {
    Unit,
    Newtype(Tagged),
    Struct { some_field: T },
    Flattened {
        #[tarvo(flatten)]
        inner: Tagged,
    },
    #[tarvo(serialize_with = "as_text")]
    With(u8),
    SkippedField(#[tarvo(skip_serializing)] u8),
    #[tarvo(untagged)]
    Loose(T),
}

#[derive(Serialize)]
#[tarvo(tag = "t", content = "c")]
pub enum Adjacent<'a, T: ?Sized> {
    Unit,
    Newtype(&'a T),
    Tuple(u8, #[tarvo(skip)] u8),
    Struct {
        x: u8,
        #[tarvo(skip)]
        y: u8,
    },
    #[tarvo(serialize_with = "nothing")]
    WithUnit,
    #[tarvo(serialize_with = "pair")]
    With(u8, u8),
    SkippedField(#[tarvo(skip_serializing)] u8),
}

#[derive(Serialize)]
#[tarvo(untagged)]
pub enum Untagged<T> {
    Unit,
    Newtype(T),
    Tuple(u8, u8),
    Struct { x: T },
    Flattened {
        #[tarvo(skip_serializing_if = "is_zero")]
        a: u8,
        #[tarvo(flatten)]
        inner: Tagged,
    },
    #[tarvo(serialize_with = "pair")]
    With(u8, u8),
}

#[derive(Serialize)]
#[tarvo(tag = "t", content = "c")]
pub enum ConstAdjacent<const N: usize> {
    Array([u8; N], u8),
    #[tarvo(serialize_with = "nothing")]
    Nothing,
}

#[derive(Serialize)]
pub enum ConstFlatten<'a, T, const N: usize> {
    Flat {
        data: [T; N],
        #[tarvo(flatten)]
        inner: &'a Tagged,
    },
}

// A local non-exhaustive enum gets no catch-all arm (it would be unreachable).
#[derive(Serialize)]
#[non_exhaustive]
pub enum NonExhaustive {
    A,
    B(u8),
}
