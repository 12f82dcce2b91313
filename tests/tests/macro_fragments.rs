//! Items a `macro_rules!` macro writes from its fragments. rustc hands a fragment of kind
//! lifetime, meta, vis, path, ty, expr, literal, block or pat over in an invisible group (ident
//! and tt arrive bare); both derives accept each such item wherever rustc does, and what the
//! fragments say takes effect.

#![allow(dead_code)]

use std::borrow::Cow;
use std::marker::PhantomData;

use tarvo::{Deserialize, Deserializer, Serialize, Serializer};
use tarvo_test::{assert_de_tokens, assert_tokens, Token};

/// A type whose length comes from a const generic argument.
#[derive(Debug, PartialEq)]
pub struct Len<const N: usize>;

impl<const N: usize> Serialize for Len<N> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_u64(N as u64)
    }
}

impl<'de, const N: usize> Deserialize<'de> for Len<N> {
    fn deserialize<D: Deserializer<'de>>(deserializer: D) -> Result<Self, D::Error> {
        let n = u64::deserialize(deserializer)?;
        if n == N as u64 {
            Ok(Len)
        } else {
            Err(tarvo::de::Error::custom(format!("length {n}, expected {N}")))
        }
    }
}

#[derive(Debug, PartialEq)]
pub struct Signed<const N: isize>;

impl<const N: isize> Serialize for Signed<N> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_i64(N as i64)
    }
}

pub trait Shape {
    type Out;
}

impl Shape for u8 {
    type Out = u16;
}

// --- lifetime

macro_rules! borrowing {
    ($lt:lifetime, $hr:lifetime) => {
        #[derive(Serialize, Deserialize, Debug, PartialEq)]
        struct Borrowing<$lt, 'b: $lt, T: $lt + Clone>
        where
            T: $lt,
            'b: $lt,
            $lt: 'b,
        {
            text: &$lt str,
            #[tarvo(borrow)]
            cow: Cow<$lt, str>,
            #[tarvo(borrow = "'b")]
            other: Cow<'b, str>,
            value: T,
            marker: PhantomData<(&$lt mut (), Box<dyn Fn() + $lt>, for<$hr> fn(&$hr u8), Box<dyn for<$hr> Fn(&$hr u8)>)>,
        }

        #[derive(Serialize, Deserialize, Debug, PartialEq)]
        struct HigherRanked<F>(PhantomData<F>)
        where
            for<$hr> F: Fn(&$hr u8);
    };
}

borrowing!('a, 'h);

#[test]
fn lifetime_fragments_declare_bound_and_borrow() {
    let tokens = [
        Token::Struct { name: "Borrowing", len: 5 },
        Token::Str("text"),
        Token::BorrowedStr("t"),
        Token::Str("cow"),
        Token::BorrowedStr("c"),
        Token::Str("other"),
        Token::BorrowedStr("o"),
        Token::Str("value"),
        Token::U8(7),
        Token::Str("marker"),
        Token::UnitStruct { name: "PhantomData" },
        Token::StructEnd,
    ];
    let value = Borrowing {
        text: "t",
        cow: Cow::Borrowed("c"),
        other: Cow::Borrowed("o"),
        value: 7u8,
        marker: PhantomData,
    };
    assert_tokens(&value, &tokens);
    let read: Borrowing<u8> = tarvo::Deserialize::deserialize(&mut tarvo_test::Deserializer::new(&tokens)).unwrap();
    // `borrow` through the fragment's lifetime keeps the text in the input.
    assert!(matches!(read.cow, Cow::Borrowed(_)) && matches!(read.other, Cow::Borrowed(_)));
    assert_tokens(
        &HigherRanked::<fn(&u8)>(PhantomData),
        &[Token::NewtypeStruct { name: "HigherRanked" }, Token::UnitStruct { name: "PhantomData" }],
    );
}

// --- meta

macro_rules! renamed {
    ($container:meta, $field:meta, $side:meta, $whole:meta, $attr:path, $variant:meta) => {
        #[derive(Serialize, Deserialize, Debug, PartialEq)]
        #[tarvo($container)]
        #[$whole]
        struct Renamed {
            #[tarvo($field)]
            a: u8,
            #[tarvo(rename($side))]
            b: u8,
            #[$attr(rename = "z")]
            c: u8,
        }

        #[derive(Serialize, Deserialize, Debug, PartialEq)]
        enum Tagged {
            #[tarvo($field)]
            First,
            #[$attr($variant)]
            Second,
        }
    };
}

renamed!(rename = "Outer", rename = "x", deserialize = "y", tarvo(deny_unknown_fields), tarvo, rename = "second");

#[test]
fn meta_fragments_are_tarvo_attributes() {
    let value = Renamed { a: 1, b: 2, c: 3 };
    tarvo_test::assert_ser_tokens(
        &value,
        &[
            Token::Struct { name: "Outer", len: 3 },
            Token::Str("x"),
            Token::U8(1),
            Token::Str("b"),
            Token::U8(2),
            Token::Str("z"),
            Token::U8(3),
            Token::StructEnd,
        ],
    );
    // `rename(deserialize = "y")` came in through the fragment too.
    assert_de_tokens(
        &value,
        &[
            Token::Struct { name: "Outer", len: 3 },
            Token::Str("x"),
            Token::U8(1),
            Token::Str("y"),
            Token::U8(2),
            Token::Str("z"),
            Token::U8(3),
            Token::StructEnd,
        ],
    );
    // `#[$whole]` is `#[tarvo(deny_unknown_fields)]`.
    tarvo_test::assert_de_tokens_error::<Renamed>(
        &[Token::Struct { name: "Outer", len: 1 }, Token::Str("q")],
        "unknown field `q`, expected one of `x`, `y`, `z`",
    );
    assert_tokens(&Tagged::First, &[Token::UnitVariant { name: "Tagged", variant: "x" }]);
    // `#[$attr($variant)]`: the attribute's path and its item both came through fragments.
    assert_tokens(&Tagged::Second, &[Token::UnitVariant { name: "Tagged", variant: "second" }]);
}

// --- vis

mod visible {
    use super::*;

    macro_rules! visible {
        ($vis:vis, $none:vis, $within:path) => {
            #[derive(Serialize, Deserialize, Debug, PartialEq)]
            $vis struct Visible {
                $vis shown: u8,
                $none hidden: u8,
                pub(in $within) within: u8,
            }

            #[derive(Serialize, Deserialize, Debug, PartialEq)]
            $vis struct VisibleTuple($vis u8, $none u8);

            #[derive(Serialize, Deserialize, Debug, PartialEq)]
            $vis enum Plain {
                $none A,
            }

            pub fn make() -> Visible {
                Visible { shown: 1, hidden: 2, within: 3 }
            }
        };
    }

    visible!(pub, , crate::visible);
}

#[test]
fn vis_fragments_keep_their_visibility() {
    let value = visible::make();
    // `shown` is `pub` through the fragment: readable from outside the module.
    assert_eq!(value.shown, 1);
    assert_tokens(
        &value,
        &[
            Token::Struct { name: "Visible", len: 3 },
            Token::Str("shown"),
            Token::U8(1),
            Token::Str("hidden"),
            Token::U8(2),
            Token::Str("within"),
            Token::U8(3),
            Token::StructEnd,
        ],
    );
    assert_tokens(&visible::Plain::A, &[Token::UnitVariant { name: "Plain", variant: "A" }]);
}

// --- path, ident, tt

mod with_module {
    use tarvo::{Deserialize, Deserializer, Serialize, Serializer};

    pub fn serialize<S: Serializer>(value: &u8, serializer: S) -> Result<S::Ok, S::Error> {
        (*value as u16 * 10).serialize(serializer)
    }

    pub fn deserialize<'de, D: Deserializer<'de>>(deserializer: D) -> Result<u8, D::Error> {
        Ok((u16::deserialize(deserializer)? / 10) as u8)
    }
}

macro_rules! paths {
    ($ty:path, $bound:path, $name:ident, $field:ident, $key:ident, $with:literal, $args:tt, $n:tt) => {
        #[derive(Serialize, Deserialize, Debug, PartialEq)]
        #[tarvo $args]
        struct $name<T: $bound>
        where
            $ty: $bound,
        {
            $field: $ty,
            #[tarvo($key = "k")]
            out: <$ty as $bound>::Out,
            list: Vec<$ty>,
            #[tarvo(with = $with)]
            scaled: $ty,
            array: [T; $n],
        }
    };
}

paths!(u8, Shape, Pathed, given, rename, "with_module", (rename = "P"), 2);

#[test]
fn path_ident_and_tt_fragments() {
    assert_tokens(
        &Pathed::<u8> { given: 1, out: 2, list: vec![3], scaled: 4, array: [5, 6] },
        &[
            Token::Struct { name: "P", len: 5 },
            Token::Str("given"),
            Token::U8(1),
            Token::Str("k"),
            Token::U16(2),
            Token::Str("list"),
            Token::Seq { len: Some(1) },
            Token::U8(3),
            Token::SeqEnd,
            Token::Str("scaled"),
            Token::U16(40),
            Token::Str("array"),
            Token::Tuple { len: 2 },
            Token::U8(5),
            Token::U8(6),
            Token::TupleEnd,
            Token::StructEnd,
        ],
    );
}

// --- expr, literal, block

macro_rules! lengths {
    ($sum:expr, $lit:literal, $block:block, $neg:literal, $abi:literal) => {
        #[derive(Serialize, Deserialize, Debug, PartialEq)]
        struct Lengths<const D: usize = $block> {
            // `$sum * 2` is `(1 + 2) * 2`: the fragment stays one operand.
            doubled: [u8; $sum * 2],
            in_block: [u8; { $sum * 2 }],
            literal: [u8; $lit],
            block: [u8; $block],
            cast: [u8; $sum as usize - 1],
            defaulted: Len<D>,
            literal_argument: Len<$lit>,
            block_argument: Len<$block>,
            abi: PhantomData<extern $abi fn()>,
        }

        #[derive(Serialize, Debug, PartialEq)]
        struct Negative(Signed<-$neg>);

        #[derive(Serialize, Deserialize, Debug, PartialEq)]
        #[repr(i32)]
        enum Discriminants {
            A = $sum * 2,
            B = $lit,
            C = $block,
            D = -$neg,
        }
    };
}

lengths!(1 + 2, 1, { 2 }, 4, "C");

#[test]
fn expr_literal_and_block_fragments_keep_their_values() {
    let mut tokens = vec![Token::Struct { name: "Lengths", len: 9 }, Token::Str("doubled"), Token::Tuple { len: 6 }];
    tokens.extend([Token::U8(0); 6]);
    tokens.extend([Token::TupleEnd, Token::Str("in_block"), Token::Tuple { len: 6 }]);
    tokens.extend([Token::U8(0); 6]);
    tokens.extend([
        Token::TupleEnd,
        Token::Str("literal"),
        Token::Tuple { len: 1 },
        Token::U8(0),
        Token::TupleEnd,
        Token::Str("block"),
        Token::Tuple { len: 2 },
        Token::U8(0),
        Token::U8(0),
        Token::TupleEnd,
        Token::Str("cast"),
        Token::Tuple { len: 2 },
        Token::U8(0),
        Token::U8(0),
        Token::TupleEnd,
        Token::Str("defaulted"),
        Token::U64(2),
        Token::Str("literal_argument"),
        Token::U64(1),
        Token::Str("block_argument"),
        Token::U64(2),
        Token::Str("abi"),
        Token::UnitStruct { name: "PhantomData" },
        Token::StructEnd,
    ]);
    let value: Lengths = Lengths {
        doubled: [0; 6],
        in_block: [0; 6],
        literal: [0; 1],
        block: [0; 2],
        cast: [0; 2],
        defaulted: Len,
        literal_argument: Len,
        block_argument: Len,
        abi: PhantomData,
    };
    assert_tokens(&value, &tokens);
    tarvo_test::assert_ser_tokens(&Negative(Signed), &[Token::NewtypeStruct { name: "Negative" }, Token::I64(-4)]);
    assert_eq!(Discriminants::A as i32, 6);
    assert_eq!(Discriminants::D as i32, -4);
    assert_tokens(&Discriminants::C, &[Token::UnitVariant { name: "Discriminants", variant: "C" }]);
}

// --- ty, pat

pub trait Describe {
    fn describe(&self) -> String;
}

impl Describe for u8 {
    fn describe(&self) -> String {
        format!("u8 {self}")
    }
}

fn describe<S: Serializer>(value: &&(dyn Describe + Send), serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_str(&value.describe())
}

macro_rules! typed {
    ($object:ty, $plain:ty, $arg:pat) => {
        #[derive(Serialize)]
        struct Typed<'a> {
            // `&'a $object` is `&'a (dyn Describe + Send)`, not `(&'a dyn Describe) + Send`.
            #[tarvo(serialize_with = "describe")]
            object: &'a $object,
            plain: $plain,
            callback: PhantomData<fn($arg: $plain)>,
        }
    };
}

typed!(dyn Describe + Send, Option<u8>, x);

#[test]
fn ty_and_pat_fragments() {
    tarvo_test::assert_ser_tokens(
        &Typed { object: &5u8, plain: Some(1), callback: PhantomData },
        &[
            Token::Struct { name: "Typed", len: 3 },
            Token::Str("object"),
            Token::Str("u8 5"),
            Token::Str("plain"),
            Token::Some,
            Token::U8(1),
            Token::Str("callback"),
            Token::UnitStruct { name: "PhantomData" },
            Token::StructEnd,
        ],
    );
}
