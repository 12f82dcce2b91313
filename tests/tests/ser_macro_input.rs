//! Items written by a declarative macro derive like any other: the generated code mixes the
//! spans of the macro's tokens, the caller's tokens and the derive's own.

use tarvo::Serialize;
use tarvo_test::{assert_ser_tokens, Token};

macro_rules! declare {
    ($name:ident, $tuple:ident, $field:ident, $enum:ident, $variant:ident, $ty:ty) => {
        #[derive(Serialize)]
        struct $name {
            $field: u8,
            own: u8,
        }

        #[derive(Serialize)]
        struct $tuple(u8, u16);

        #[derive(Serialize)]
        #[repr(packed)]
        struct Packed {
            $field: u8,
        }

        #[derive(Serialize)]
        enum $enum {
            $variant($ty),
            Own { $field: u8 },
            Pair(u8, #[tarvo(skip_serializing_if = "is_zero")] $ty),
            #[tarvo(serialize_with = "sum")]
            Summed($ty, u8),
        }

        #[derive(Serialize)]
        #[tarvo(tag = "t", content = "c")]
        enum Adjacent {
            Pair($ty, #[tarvo(skip)] $ty),
            Newtype($ty),
        }
    };
}

fn is_zero(n: &u8) -> bool {
    *n == 0
}

fn sum<S: tarvo::Serializer>(a: &u8, b: &u8, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_u8(a + b)
}

declare!(FromMacro, TupleFromMacro, given, EnumFromMacro, Given, u8);

#[test]
fn fields_named_by_the_caller_and_by_the_macro() {
    assert_ser_tokens(
        &FromMacro { given: 1, own: 2 },
        &[Token::Struct { name: "FromMacro", len: 2 }, Token::Str("given"), Token::U8(1), Token::Str("own"),
          Token::U8(2), Token::StructEnd],
    );
    assert_ser_tokens(
        &TupleFromMacro(1, 2),
        &[Token::TupleStruct { name: "TupleFromMacro", len: 2 }, Token::U8(1), Token::U16(2), Token::TupleStructEnd],
    );
    assert_ser_tokens(
        &Packed { given: 3 },
        &[Token::Struct { name: "Packed", len: 1 }, Token::Str("given"), Token::U8(3), Token::StructEnd],
    );
    assert_ser_tokens(&EnumFromMacro::Given(1), &[Token::NewtypeVariant { name: "EnumFromMacro", variant: "Given" }, Token::U8(1)]);
    assert_ser_tokens(
        &EnumFromMacro::Own { given: 1 },
        &[Token::StructVariant { name: "EnumFromMacro", variant: "Own", len: 1 }, Token::Str("given"), Token::U8(1),
          Token::StructVariantEnd],
    );
    assert_ser_tokens(
        &EnumFromMacro::Pair(1, 2),
        &[Token::TupleVariant { name: "EnumFromMacro", variant: "Pair", len: 2 }, Token::U8(1), Token::U8(2),
          Token::TupleVariantEnd],
    );
    assert_ser_tokens(
        &EnumFromMacro::Pair(1, 0),
        &[Token::TupleVariant { name: "EnumFromMacro", variant: "Pair", len: 1 }, Token::U8(1), Token::TupleVariantEnd],
    );
    assert_ser_tokens(&EnumFromMacro::Summed(1, 2), &[Token::NewtypeVariant { name: "EnumFromMacro", variant: "Summed" }, Token::U8(3)]);
    assert_ser_tokens(
        &Adjacent::Pair(1, 2),
        &[Token::Struct { name: "Adjacent", len: 2 }, Token::Str("t"), Token::UnitVariant { name: "Adjacent", variant: "Pair" },
          Token::Str("c"), Token::Tuple { len: 1 }, Token::U8(1), Token::TupleEnd, Token::StructEnd],
    );
    assert_ser_tokens(
        &Adjacent::Newtype(4),
        &[Token::Struct { name: "Adjacent", len: 2 }, Token::Str("t"), Token::UnitVariant { name: "Adjacent", variant: "Newtype" },
          Token::Str("c"), Token::U8(4), Token::StructEnd],
    );
}
