use std::fmt;

/// One event of the data model, as the test serializer records it and the
/// test deserializer replays it.
///
/// Compound values are opened by one token and closed by the matching
/// `...End` token; struct fields and map keys are ordinary tokens (a struct
/// field name is a `Str`).
#[derive(Copy, Clone, Debug, PartialEq)]
pub enum Token {
    /// `serialize_bool` / `visit_bool`.
    Bool(bool),
    /// `serialize_i8` / `visit_i8`.
    I8(i8),
    /// `serialize_i16` / `visit_i16`.
    I16(i16),
    /// `serialize_i32` / `visit_i32`.
    I32(i32),
    /// `serialize_i64` / `visit_i64`.
    I64(i64),
    /// `serialize_u8` / `visit_u8`.
    U8(u8),
    /// `serialize_u16` / `visit_u16`.
    U16(u16),
    /// `serialize_u32` / `visit_u32`.
    U32(u32),
    /// `serialize_u64` / `visit_u64`.
    U64(u64),
    /// `serialize_f32` / `visit_f32`.
    F32(f32),
    /// `serialize_f64` / `visit_f64`.
    F64(f64),
    /// `serialize_char` / `visit_char`.
    Char(char),
    /// Text lent for the call (`visit_str` when replayed).
    Str(&'static str),
    /// Text that lives as long as the input (`visit_borrowed_str`).
    BorrowedStr(&'static str),
    /// Owned text handed over (`visit_string`).
    String(&'static str),
    /// Bytes lent for the call (`serialize_bytes` / `visit_bytes`).
    Bytes(&'static [u8]),
    /// Bytes that live as long as the input (`visit_borrowed_bytes`).
    BorrowedBytes(&'static [u8]),
    /// Owned bytes handed over (`visit_byte_buf`).
    ByteBuf(&'static [u8]),
    /// `serialize_none` / `visit_none`.
    None,
    /// Followed by the value.
    Some,
    /// `serialize_unit` / `visit_unit`.
    Unit,
    /// `serialize_unit_struct`.
    UnitStruct {
        /// The name of the type.
        name: &'static str,
    },
    /// `serialize_unit_variant`.
    UnitVariant {
        /// The name of the type.
        name: &'static str,
        /// The name of the variant.
        variant: &'static str,
    },
    /// Followed by the value.
    NewtypeStruct {
        /// The name of the type.
        name: &'static str,
    },
    /// Followed by the value.
    NewtypeVariant {
        /// The name of the type.
        name: &'static str,
        /// The name of the variant.
        variant: &'static str,
    },
    /// Opens a sequence; its elements follow, then `SeqEnd`.
    Seq {
        /// The length given to the serializer, if any.
        len: Option<usize>,
    },
    /// Closes a `Seq`.
    SeqEnd,
    /// Opens a tuple; its elements follow, then `TupleEnd`.
    Tuple {
        /// The number of elements or fields.
        len: usize,
    },
    /// Closes a `Tuple`.
    TupleEnd,
    /// Opens a tuple struct; its fields follow, then `TupleStructEnd`.
    TupleStruct {
        /// The name of the type.
        name: &'static str,
        /// The number of elements or fields.
        len: usize,
    },
    /// Closes a `TupleStruct`.
    TupleStructEnd,
    /// Opens a tuple variant; its fields follow, then `TupleVariantEnd`.
    TupleVariant {
        /// The name of the type.
        name: &'static str,
        /// The name of the variant.
        variant: &'static str,
        /// The number of elements or fields.
        len: usize,
    },
    /// Closes a `TupleVariant`.
    TupleVariantEnd,
    /// Opens a map; keys and values alternate, then `MapEnd`.
    Map {
        /// The length given to the serializer, if any.
        len: Option<usize>,
    },
    /// Closes a `Map`.
    MapEnd,
    /// Opens a struct; each field is its name as a `Str` and its value, then `StructEnd`.
    Struct {
        /// The name of the type.
        name: &'static str,
        /// The number of elements or fields.
        len: usize,
    },
    /// Closes a `Struct`.
    StructEnd,
    /// Opens a struct variant; fields as in `Struct`, then `StructVariantEnd`.
    StructVariant {
        /// The name of the type.
        name: &'static str,
        /// The name of the variant.
        variant: &'static str,
        /// The number of elements or fields.
        len: usize,
    },
    /// Closes a `StructVariant`.
    StructVariantEnd,
    /// An enum whose variant follows as its own identifier token, then the
    /// variant's content (`Unit` for a unit variant).
    Enum {
        /// The name of the type.
        name: &'static str,
    },
}

impl fmt::Display for Token {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "Token::{:?}", self)
    }
}
