use std::fmt;

/// One event of the data model, as the test serializer records it and the
/// test deserializer replays it.
///
/// Compound values are opened by one token and closed by the matching
/// `...End` token; struct fields and map keys are ordinary tokens (a struct
/// field name is a `Str`).
#[derive(Copy, Clone, Debug, PartialEq)]
pub enum Token {
    Bool(bool),
    I8(i8),
    I16(i16),
    I32(i32),
    I64(i64),
    U8(u8),
    U16(u16),
    U32(u32),
    U64(u64),
    F32(f32),
    F64(f64),
    Char(char),
    /// Text lent for the call (`visit_str` when replayed).
    Str(&'static str),
    /// Text that lives as long as the input (`visit_borrowed_str`).
    BorrowedStr(&'static str),
    /// Owned text handed over (`visit_string`).
    String(&'static str),
    Bytes(&'static [u8]),
    BorrowedBytes(&'static [u8]),
    ByteBuf(&'static [u8]),
    None,
    /// Followed by the value.
    Some,
    Unit,
    UnitStruct {
        name: &'static str,
    },
    UnitVariant {
        name: &'static str,
        variant: &'static str,
    },
    /// Followed by the value.
    NewtypeStruct {
        name: &'static str,
    },
    /// Followed by the value.
    NewtypeVariant {
        name: &'static str,
        variant: &'static str,
    },
    Seq {
        len: Option<usize>,
    },
    SeqEnd,
    Tuple {
        len: usize,
    },
    TupleEnd,
    TupleStruct {
        name: &'static str,
        len: usize,
    },
    TupleStructEnd,
    TupleVariant {
        name: &'static str,
        variant: &'static str,
        len: usize,
    },
    TupleVariantEnd,
    Map {
        len: Option<usize>,
    },
    MapEnd,
    Struct {
        name: &'static str,
        len: usize,
    },
    StructEnd,
    StructVariant {
        name: &'static str,
        variant: &'static str,
        len: usize,
    },
    StructVariantEnd,
    /// An enum whose variant follows as its own identifier token, then the
    /// variant's content (`Unit` for a unit variant).
    Enum {
        name: &'static str,
    },
}

impl fmt::Display for Token {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "Token::{:?}", self)
    }
}
