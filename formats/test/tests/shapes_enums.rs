//! Impls in the shape the derives generate for enums in the four
//! representations (all but the adjacently tagged one, and the payload struct
//! `Inner`, are derived), driving the runtime helpers those shapes call:
//! the buffered `Content` with its deserializers, the tag visitors, the
//! unit visitors, `serialize_tagged_newtype` and the adjacent tag pieces.

// The impls are written as the derives generate them, lints included.
#![allow(clippy::redundant_static_lifetimes, clippy::identity_op)]

use tarvo as _tarvo;
use tarvo::{Deserialize, Serialize};
use tarvo_test::{
    assert_de_tokens, assert_de_tokens_error, assert_ser_tokens_error, assert_tokens, Token,
};

/// The variant identifier the derives generate for an enum whose variants
/// are named by `$names`: `__Field` with cases `__field0`, `__field1`, ...
/// and the `VARIANTS` constant. Written once here since every enum below
/// declares the same shape.
macro_rules! variant_identifier {
    ($($ident:ident = $name:literal / $index:literal),*) => {
        #[allow(non_camel_case_types)]
        #[doc(hidden)]
        enum __Field {
            $($ident,)*
        }
        #[doc(hidden)]
        struct __FieldVisitor;
        impl<'de> _tarvo::de::Visitor<'de> for __FieldVisitor {
            type Value = __Field;
            fn expecting(&self, __formatter: &mut _tarvo::__private::Formatter) -> _tarvo::__private::fmt::Result {
                _tarvo::__private::Formatter::write_str(__formatter, "variant identifier")
            }
            fn visit_u64<__E>(self, __value: u64) -> _tarvo::__private::Result<Self::Value, __E>
            where
                __E: _tarvo::de::Error,
            {
                match __value {
                    $($index => _tarvo::__private::Ok(__Field::$ident),)*
                    _ => _tarvo::__private::Err(_tarvo::de::Error::invalid_value(
                        _tarvo::de::Unexpected::Unsigned(__value),
                        &"variant index 0 <= i < N",
                    )),
                }
            }
            fn visit_str<__E>(self, __value: &str) -> _tarvo::__private::Result<Self::Value, __E>
            where
                __E: _tarvo::de::Error,
            {
                match __value {
                    $($name => _tarvo::__private::Ok(__Field::$ident),)*
                    _ => _tarvo::__private::Err(_tarvo::de::Error::unknown_variant(__value, VARIANTS)),
                }
            }
            fn visit_bytes<__E>(self, __value: &[u8]) -> _tarvo::__private::Result<Self::Value, __E>
            where
                __E: _tarvo::de::Error,
            {
                match std::str::from_utf8(__value) {
                    $(Ok($name) => _tarvo::__private::Ok(__Field::$ident),)*
                    _ => {
                        let __value = &_tarvo::__private::from_utf8_lossy(__value);
                        _tarvo::__private::Err(_tarvo::de::Error::unknown_variant(__value, VARIANTS))
                    }
                }
            }
        }
        impl<'de> _tarvo::Deserialize<'de> for __Field {
            #[inline]
            fn deserialize<__D>(__deserializer: __D) -> _tarvo::__private::Result<Self, __D::Error>
            where
                __D: _tarvo::Deserializer<'de>,
            {
                _tarvo::Deserializer::deserialize_identifier(__deserializer, __FieldVisitor)
            }
        }
        #[doc(hidden)]
        const VARIANTS: &'static [&'static str] = &[$($name),*];
    };
}

/// The visitor of a struct (or struct variant) with one `u8` field `x`,
/// building `$build`: the shape every struct-variant body declares.
macro_rules! x_struct_visitor {
    ($(@$lt:lifetime)? $value:ty, $($build:ident)::+, $expecting:literal) => {
        #[allow(non_camel_case_types)]
        #[doc(hidden)]
        enum __XField {
            __field0,
            __ignore,
        }
        #[doc(hidden)]
        struct __XFieldVisitor;
        impl<'de> _tarvo::de::Visitor<'de> for __XFieldVisitor {
            type Value = __XField;
            fn expecting(&self, __formatter: &mut _tarvo::__private::Formatter) -> _tarvo::__private::fmt::Result {
                _tarvo::__private::Formatter::write_str(__formatter, "field identifier")
            }
            fn visit_u64<__E: _tarvo::de::Error>(self, __value: u64) -> _tarvo::__private::Result<__XField, __E> {
                match __value {
                    0u64 => _tarvo::__private::Ok(__XField::__field0),
                    _ => _tarvo::__private::Ok(__XField::__ignore),
                }
            }
            fn visit_str<__E: _tarvo::de::Error>(self, __value: &str) -> _tarvo::__private::Result<__XField, __E> {
                match __value {
                    "x" => _tarvo::__private::Ok(__XField::__field0),
                    _ => _tarvo::__private::Ok(__XField::__ignore),
                }
            }
        }
        impl<'de> _tarvo::Deserialize<'de> for __XField {
            fn deserialize<__D>(__deserializer: __D) -> _tarvo::__private::Result<Self, __D::Error>
            where
                __D: _tarvo::Deserializer<'de>,
            {
                _tarvo::Deserializer::deserialize_identifier(__deserializer, __XFieldVisitor)
            }
        }
        #[doc(hidden)]
        struct __XVisitor<'de $(, $lt)?> {
            marker: _tarvo::__private::PhantomData<$value>,
            lifetime: _tarvo::__private::PhantomData<&'de ()>,
        }
        impl<'de $(: $lt, $lt)?> _tarvo::de::Visitor<'de> for __XVisitor<'de $(, $lt)?> {
            type Value = $value;
            fn expecting(&self, __formatter: &mut _tarvo::__private::Formatter) -> _tarvo::__private::fmt::Result {
                _tarvo::__private::Formatter::write_str(__formatter, $expecting)
            }
            fn visit_seq<__A>(self, mut __seq: __A) -> _tarvo::__private::Result<Self::Value, __A::Error>
            where
                __A: _tarvo::de::SeqAccess<'de>,
            {
                let __field0 = match _tarvo::de::SeqAccess::next_element::<u8>(&mut __seq)? {
                    _tarvo::__private::Some(__value) => __value,
                    _tarvo::__private::None => {
                        return _tarvo::__private::Err(_tarvo::de::Error::invalid_length(
                            0usize,
                            &concat!($expecting, " with 1 element"),
                        ))
                    }
                };
                _tarvo::__private::Ok($($build)::+ { x: __field0 })
            }
            fn visit_map<__A>(self, mut __map: __A) -> _tarvo::__private::Result<Self::Value, __A::Error>
            where
                __A: _tarvo::de::MapAccess<'de>,
            {
                let mut __field0: _tarvo::__private::Option<u8> = _tarvo::__private::None;
                while let _tarvo::__private::Some(__key) = _tarvo::de::MapAccess::next_key::<__XField>(&mut __map)? {
                    match __key {
                        __XField::__field0 => {
                            if _tarvo::__private::Option::is_some(&__field0) {
                                return _tarvo::__private::Err(<__A::Error as _tarvo::de::Error>::duplicate_field("x"));
                            }
                            __field0 = _tarvo::__private::Some(_tarvo::de::MapAccess::next_value::<u8>(&mut __map)?);
                        }
                        _ => {
                            let _ = _tarvo::de::MapAccess::next_value::<_tarvo::de::IgnoredAny>(&mut __map)?;
                        }
                    }
                }
                let __field0 = match __field0 {
                    _tarvo::__private::Some(__field0) => __field0,
                    _tarvo::__private::None => _tarvo::__private::de::missing_field("x")?,
                };
                _tarvo::__private::Ok($($build)::+ { x: __field0 })
            }
        }
    };
}

/// The field names of the one-field structs above.
const XFIELDS: &[&str] = &["x"];

// ---------------------------------------------------------------------------
// A plain struct, the payload of newtype variants below.

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Inner {
    x: u8,
}

// ---------------------------------------------------------------------------
// Externally tagged: `enum E { A, B(u8), C(u8, u8), D { x: u8 } }`.

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum E {
    A,
    B(u8),
    C(u8, u8),
    D { x: u8 },
}

#[test]
fn externally_tagged_round_trips_through_variant_tokens() {
    assert_tokens(
        &E::A,
        &[Token::UnitVariant {
            name: "E",
            variant: "A",
        }],
    );
    assert_tokens(
        &E::B(1),
        &[
            Token::NewtypeVariant {
                name: "E",
                variant: "B",
            },
            Token::U8(1),
        ],
    );
    assert_tokens(
        &E::C(1, 2),
        &[
            Token::TupleVariant {
                name: "E",
                variant: "C",
                len: 2,
            },
            Token::U8(1),
            Token::U8(2),
            Token::TupleVariantEnd,
        ],
    );
    assert_tokens(
        &E::D { x: 3 },
        &[
            Token::StructVariant {
                name: "E",
                variant: "D",
                len: 1,
            },
            Token::Str("x"),
            Token::U8(3),
            Token::StructVariantEnd,
        ],
    );
}

#[test]
fn externally_tagged_from_enum_token_and_identifier() {
    let e = Token::Enum { name: "E" };
    assert_de_tokens(&E::A, &[e, Token::Str("A"), Token::Unit]);
    assert_de_tokens(&E::B(1), &[e, Token::U32(1), Token::U8(1)]);
    assert_de_tokens(
        &E::C(1, 2),
        &[
            e,
            Token::Str("C"),
            Token::Seq { len: Some(2) },
            Token::U8(1),
            Token::U8(2),
            Token::SeqEnd,
        ],
    );
    assert_de_tokens(
        &E::D { x: 3 },
        &[
            e,
            Token::Str("D"),
            Token::Map { len: Some(1) },
            Token::Str("x"),
            Token::U8(3),
            Token::MapEnd,
        ],
    );
}

#[test]
fn externally_tagged_errors() {
    assert_de_tokens_error::<E>(
        &[Token::UnitVariant {
            name: "E",
            variant: "Z",
        }],
        "unknown variant `Z`, expected one of `A`, `B`, `C`, `D`",
    );
    assert_de_tokens_error::<E>(
        &[Token::UnitVariant {
            name: "E",
            variant: "B",
        }],
        "invalid type: unit variant, expected newtype variant",
    );
    assert_de_tokens_error::<E>(
        &[Token::Str("A")],
        "invalid type: string \"A\", expected enum E",
    );
}

// ---------------------------------------------------------------------------
// Internally tagged: `#[tarvo(tag = "type")] enum M { A, B { x: u8 },
// C(Inner), D(u8) }`.

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "type")]
enum M {
    A,
    B { x: u8 },
    C(Inner),
    D(u8),
}

#[test]
fn internally_tagged_round_trips() {
    assert_tokens(
        &M::A,
        &[
            Token::Struct { name: "M", len: 1 },
            Token::Str("type"),
            Token::Str("A"),
            Token::StructEnd,
        ],
    );
    assert_tokens(
        &M::B { x: 1 },
        &[
            Token::Struct { name: "M", len: 2 },
            Token::Str("type"),
            Token::Str("B"),
            Token::Str("x"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    // The newtype's own struct gets the tag entry first.
    assert_tokens(
        &M::C(Inner { x: 2 }),
        &[
            Token::Struct {
                name: "Inner",
                len: 2,
            },
            Token::Str("type"),
            Token::Str("C"),
            Token::Str("x"),
            Token::U8(2),
            Token::StructEnd,
        ],
    );
}

#[test]
fn internally_tagged_tag_anywhere_or_first_in_a_sequence() {
    assert_de_tokens(
        &M::B { x: 1 },
        &[
            Token::Map { len: None },
            Token::Str("x"),
            Token::U8(1),
            Token::BorrowedStr("type"),
            Token::Str("B"),
            Token::MapEnd,
        ],
    );
    assert_de_tokens(
        &M::B { x: 1 },
        &[
            Token::Seq { len: Some(2) },
            Token::Str("B"),
            Token::U8(1),
            Token::SeqEnd,
        ],
    );
    assert_de_tokens(
        &M::A,
        &[Token::Seq { len: Some(1) }, Token::Str("A"), Token::SeqEnd],
    );
    // Non-text keys are kept in the buffer for the variant.
    assert_de_tokens(
        &M::B { x: 4 },
        &[
            Token::Map { len: None },
            Token::Str("type"),
            Token::Str("B"),
            Token::U64(0),
            Token::U8(4),
            Token::MapEnd,
        ],
    );
}

#[test]
fn internally_tagged_errors() {
    let cases: &[(&[Token], &str)] = &[
        (
            &[Token::Map { len: Some(0) }, Token::MapEnd],
            "missing field `type`",
        ),
        (
            &[Token::Seq { len: Some(0) }, Token::SeqEnd],
            "missing field `type`",
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("type"),
                Token::Str("A"),
                Token::Str("type"),
                Token::Str("A"),
                Token::MapEnd,
            ],
            "duplicate field `type`",
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("type"),
                Token::Str("Z"),
                Token::MapEnd,
            ],
            "unknown variant `Z`, expected one of `A`, `B`, `C`, `D`",
        ),
        // A unit variant accepts nothing besides the tag.
        (
            &[
                Token::Map { len: None },
                Token::Str("type"),
                Token::Str("A"),
                Token::Str("x"),
                Token::U8(1),
                Token::MapEnd,
            ],
            "invalid length 1, expected unit variant M::A",
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("type"),
                Token::Str("C"),
                Token::MapEnd,
            ],
            "missing field `x`",
        ),
        (
            &[Token::U8(1)],
            "invalid type: integer `1`, expected internally tagged enum M",
        ),
    ];
    for (tokens, error) in cases {
        assert_de_tokens_error::<M>(tokens, error);
    }
}

#[test]
fn tagged_newtype_of_a_non_struct_fails_naming_enum_and_variant() {
    assert_ser_tokens_error(
        &M::D(1),
        &[],
        "cannot serialize tagged newtype variant M::D containing an integer",
    );
}

// ---------------------------------------------------------------------------
// Adjacently tagged: `#[tarvo(tag = "t", content = "c")] enum A { U, N(u8),
// O(Option<u8>), S { x: u8 } }`.

#[derive(Debug, PartialEq)]
enum A {
    U,
    N(u8),
    O(Option<u8>),
    S { x: u8 },
}

impl _tarvo::Serialize for A {
    fn serialize<__S>(&self, __serializer: __S) -> _tarvo::__private::Result<__S::Ok, __S::Error>
    where
        __S: _tarvo::Serializer,
    {
        match *self {
            A::U => {
                let mut __struct = _tarvo::Serializer::serialize_struct(__serializer, "A", 1)?;
                _tarvo::ser::SerializeStruct::serialize_field(
                    &mut __struct,
                    "t",
                    &_tarvo::__private::ser::AdjacentlyTaggedEnumVariant {
                        enum_name: "A",
                        variant_index: 0u32,
                        variant_name: "U",
                    },
                )?;
                _tarvo::ser::SerializeStruct::end(__struct)
            }
            A::N(ref __field0) => {
                let mut __struct = _tarvo::Serializer::serialize_struct(__serializer, "A", 2)?;
                _tarvo::ser::SerializeStruct::serialize_field(
                    &mut __struct,
                    "t",
                    &_tarvo::__private::ser::AdjacentlyTaggedEnumVariant {
                        enum_name: "A",
                        variant_index: 1u32,
                        variant_name: "N",
                    },
                )?;
                _tarvo::ser::SerializeStruct::serialize_field(&mut __struct, "c", __field0)?;
                _tarvo::ser::SerializeStruct::end(__struct)
            }
            A::O(ref __field0) => {
                let mut __struct = _tarvo::Serializer::serialize_struct(__serializer, "A", 2)?;
                _tarvo::ser::SerializeStruct::serialize_field(
                    &mut __struct,
                    "t",
                    &_tarvo::__private::ser::AdjacentlyTaggedEnumVariant {
                        enum_name: "A",
                        variant_index: 2u32,
                        variant_name: "O",
                    },
                )?;
                _tarvo::ser::SerializeStruct::serialize_field(&mut __struct, "c", __field0)?;
                _tarvo::ser::SerializeStruct::end(__struct)
            }
            A::S { ref x } => {
                #[doc(hidden)]
                struct __AdjacentlyTagged<'__a> {
                    data: (&'__a u8,),
                    phantom: _tarvo::__private::PhantomData<A>,
                }
                impl<'__a> _tarvo::Serialize for __AdjacentlyTagged<'__a> {
                    fn serialize<__S>(
                        &self,
                        __serializer: __S,
                    ) -> _tarvo::__private::Result<__S::Ok, __S::Error>
                    where
                        __S: _tarvo::Serializer,
                    {
                        #[allow(unused_variables)]
                        let (x,) = self.data;
                        let mut __tarvo_state =
                            _tarvo::Serializer::serialize_struct(__serializer, "S", 0 + 1)?;
                        _tarvo::ser::SerializeStruct::serialize_field(&mut __tarvo_state, "x", x)?;
                        _tarvo::ser::SerializeStruct::end(__tarvo_state)
                    }
                }
                let mut __struct = _tarvo::Serializer::serialize_struct(__serializer, "A", 2)?;
                _tarvo::ser::SerializeStruct::serialize_field(
                    &mut __struct,
                    "t",
                    &_tarvo::__private::ser::AdjacentlyTaggedEnumVariant {
                        enum_name: "A",
                        variant_index: 3u32,
                        variant_name: "S",
                    },
                )?;
                _tarvo::ser::SerializeStruct::serialize_field(
                    &mut __struct,
                    "c",
                    &__AdjacentlyTagged {
                        data: (x,),
                        phantom: _tarvo::__private::PhantomData::<A>,
                    },
                )?;
                _tarvo::ser::SerializeStruct::end(__struct)
            }
        }
    }
}

impl<'de> _tarvo::Deserialize<'de> for A {
    fn deserialize<__D>(__deserializer: __D) -> _tarvo::__private::Result<Self, __D::Error>
    where
        __D: _tarvo::Deserializer<'de>,
    {
        variant_identifier!(
            __field0 = "U" / 0u64,
            __field1 = "N" / 1u64,
            __field2 = "O" / 2u64,
            __field3 = "S" / 3u64
        );

        // The variant arms, emitted in `__Seed::deserialize` and after a
        // buffered content: each reads from the `__deserializer` in scope.
        macro_rules! variant_arms {
            ($field:expr, $deserializer:ident) => {
                match $field {
                    __Field::__field0 => match _tarvo::Deserializer::deserialize_any(
                        $deserializer,
                        _tarvo::__private::de::UntaggedUnitVisitor::new("A", "U"),
                    ) {
                        _tarvo::__private::Ok(()) => _tarvo::__private::Ok(A::U),
                        _tarvo::__private::Err(__err) => _tarvo::__private::Err(__err),
                    },
                    __Field::__field1 => _tarvo::__private::Result::map(
                        <u8 as _tarvo::Deserialize>::deserialize($deserializer),
                        A::N,
                    ),
                    __Field::__field2 => _tarvo::__private::Result::map(
                        <Option<u8> as _tarvo::Deserialize>::deserialize($deserializer),
                        A::O,
                    ),
                    __Field::__field3 => {
                        x_struct_visitor!(A, A::S, "struct variant A::S");
                        _tarvo::Deserializer::deserialize_any(
                            $deserializer,
                            __XVisitor {
                                marker: _tarvo::__private::PhantomData::<A>,
                                lifetime: _tarvo::__private::PhantomData,
                            },
                        )
                    }
                }
            };
        }

        #[doc(hidden)]
        struct __Seed<'de> {
            field: __Field,
            marker: _tarvo::__private::PhantomData<A>,
            lifetime: _tarvo::__private::PhantomData<&'de ()>,
        }
        impl<'de> _tarvo::de::DeserializeSeed<'de> for __Seed<'de> {
            type Value = A;
            fn deserialize<__D>(
                self,
                __deserializer: __D,
            ) -> _tarvo::__private::Result<Self::Value, __D::Error>
            where
                __D: _tarvo::Deserializer<'de>,
            {
                variant_arms!(self.field, __deserializer)
            }
        }
        #[doc(hidden)]
        struct __Visitor<'de> {
            marker: _tarvo::__private::PhantomData<A>,
            lifetime: _tarvo::__private::PhantomData<&'de ()>,
        }

        // `#next_relevant_key` without `deny_unknown_fields`: other keys
        // are skipped with their values.
        macro_rules! next_relevant_key {
            ($map:ident) => {{
                let mut __rk: _tarvo::__private::Option<_tarvo::__private::de::TagOrContentField> =
                    _tarvo::__private::None;
                while let _tarvo::__private::Some(__k) = _tarvo::de::MapAccess::next_key_seed(
                    &mut $map,
                    _tarvo::__private::de::TagContentOtherFieldVisitor {
                        tag: "t",
                        content: "c",
                    },
                )? {
                    match __k {
                        _tarvo::__private::de::TagContentOtherField::Other => {
                            let _ = _tarvo::de::MapAccess::next_value::<_tarvo::de::IgnoredAny>(
                                &mut $map,
                            )?;
                            continue;
                        }
                        _tarvo::__private::de::TagContentOtherField::Tag => {
                            __rk = _tarvo::__private::Some(
                                _tarvo::__private::de::TagOrContentField::Tag,
                            );
                            break;
                        }
                        _tarvo::__private::de::TagContentOtherField::Content => {
                            __rk = _tarvo::__private::Some(
                                _tarvo::__private::de::TagOrContentField::Content,
                            );
                            break;
                        }
                    }
                }
                __rk
            }};
        }
        macro_rules! variant_from_map {
            ($map:ident) => {
                _tarvo::de::MapAccess::next_value_seed(
                    &mut $map,
                    _tarvo::__private::de::AdjacentlyTaggedEnumVariantSeed::<__Field> {
                        enum_name: "A",
                        variants: VARIANTS,
                        fields_enum: _tarvo::__private::PhantomData,
                    },
                )?
            };
        }
        macro_rules! visit_remaining_keys {
            ($map:ident, $ret:ident) => {
                match next_relevant_key!($map) {
                    _tarvo::__private::Some(_tarvo::__private::de::TagOrContentField::Tag) => {
                        _tarvo::__private::Err(<__A::Error as _tarvo::de::Error>::duplicate_field(
                            "t",
                        ))
                    }
                    _tarvo::__private::Some(_tarvo::__private::de::TagOrContentField::Content) => {
                        _tarvo::__private::Err(<__A::Error as _tarvo::de::Error>::duplicate_field(
                            "c",
                        ))
                    }
                    _tarvo::__private::None => _tarvo::__private::Ok($ret),
                }
            };
        }

        impl<'de> _tarvo::de::Visitor<'de> for __Visitor<'de> {
            type Value = A;
            fn expecting(
                &self,
                __formatter: &mut _tarvo::__private::Formatter,
            ) -> _tarvo::__private::fmt::Result {
                _tarvo::__private::Formatter::write_str(__formatter, "adjacently tagged enum A")
            }
            fn visit_map<__A>(
                self,
                mut __map: __A,
            ) -> _tarvo::__private::Result<Self::Value, __A::Error>
            where
                __A: _tarvo::de::MapAccess<'de>,
            {
                match next_relevant_key!(__map) {
                    _tarvo::__private::Some(_tarvo::__private::de::TagOrContentField::Tag) => {
                        let __field = variant_from_map!(__map);
                        match next_relevant_key!(__map) {
                            _tarvo::__private::Some(
                                _tarvo::__private::de::TagOrContentField::Tag,
                            ) => _tarvo::__private::Err(
                                <__A::Error as _tarvo::de::Error>::duplicate_field("t"),
                            ),
                            _tarvo::__private::Some(
                                _tarvo::__private::de::TagOrContentField::Content,
                            ) => {
                                let __ret = _tarvo::de::MapAccess::next_value_seed(
                                    &mut __map,
                                    __Seed {
                                        field: __field,
                                        marker: _tarvo::__private::PhantomData,
                                        lifetime: _tarvo::__private::PhantomData,
                                    },
                                )?;
                                visit_remaining_keys!(__map, __ret)
                            }
                            _tarvo::__private::None => match __field {
                                __Field::__field0 => _tarvo::__private::Ok(A::U),
                                __Field::__field1 => {
                                    _tarvo::__private::de::missing_field("c").map(A::N)
                                }
                                __Field::__field2 => {
                                    _tarvo::__private::de::missing_field("c").map(A::O)
                                }
                                _ => _tarvo::__private::Err(
                                    <__A::Error as _tarvo::de::Error>::missing_field("c"),
                                ),
                            },
                        }
                    }
                    _tarvo::__private::Some(_tarvo::__private::de::TagOrContentField::Content) => {
                        let __content = _tarvo::de::MapAccess::next_value::<
                            _tarvo::__private::de::Content,
                        >(&mut __map)?;
                        match next_relevant_key!(__map) {
                            _tarvo::__private::Some(
                                _tarvo::__private::de::TagOrContentField::Tag,
                            ) => {
                                let __deserializer =
                                    _tarvo::__private::de::ContentDeserializer::<__A::Error>::new(
                                        __content,
                                    );
                                let __ret =
                                    variant_arms!(variant_from_map!(__map), __deserializer)?;
                                visit_remaining_keys!(__map, __ret)
                            }
                            _tarvo::__private::Some(
                                _tarvo::__private::de::TagOrContentField::Content,
                            ) => _tarvo::__private::Err(
                                <__A::Error as _tarvo::de::Error>::duplicate_field("c"),
                            ),
                            _tarvo::__private::None => _tarvo::__private::Err(
                                <__A::Error as _tarvo::de::Error>::missing_field("t"),
                            ),
                        }
                    }
                    _tarvo::__private::None => _tarvo::__private::Err(
                        <__A::Error as _tarvo::de::Error>::missing_field("t"),
                    ),
                }
            }
            fn visit_seq<__A>(
                self,
                mut __seq: __A,
            ) -> _tarvo::__private::Result<Self::Value, __A::Error>
            where
                __A: _tarvo::de::SeqAccess<'de>,
            {
                match _tarvo::de::SeqAccess::next_element(&mut __seq)? {
                    _tarvo::__private::Some(__field) => {
                        match _tarvo::de::SeqAccess::next_element_seed(
                            &mut __seq,
                            __Seed {
                                field: __field,
                                marker: _tarvo::__private::PhantomData,
                                lifetime: _tarvo::__private::PhantomData,
                            },
                        )? {
                            _tarvo::__private::Some(__ret) => _tarvo::__private::Ok(__ret),
                            _tarvo::__private::None => {
                                _tarvo::__private::Err(_tarvo::de::Error::invalid_length(1, &self))
                            }
                        }
                    }
                    _tarvo::__private::None => {
                        _tarvo::__private::Err(_tarvo::de::Error::invalid_length(0, &self))
                    }
                }
            }
        }
        #[doc(hidden)]
        const FIELDS: &'static [&'static str] = &["t", "c"];
        _tarvo::Deserializer::deserialize_struct(
            __deserializer,
            "A",
            FIELDS,
            __Visitor {
                marker: _tarvo::__private::PhantomData::<A>,
                lifetime: _tarvo::__private::PhantomData,
            },
        )
    }
}

fn tag(variant: &'static str) -> Token {
    Token::UnitVariant { name: "A", variant }
}

#[test]
fn adjacently_tagged_round_trips() {
    let open = |len| Token::Struct { name: "A", len };
    assert_tokens(
        &A::U,
        &[open(1), Token::Str("t"), tag("U"), Token::StructEnd],
    );
    assert_tokens(
        &A::N(1),
        &[
            open(2),
            Token::Str("t"),
            tag("N"),
            Token::Str("c"),
            Token::U8(1),
            Token::StructEnd,
        ],
    );
    assert_tokens(
        &A::S { x: 2 },
        &[
            open(2),
            Token::Str("t"),
            tag("S"),
            Token::Str("c"),
            Token::Struct { name: "S", len: 1 },
            Token::Str("x"),
            Token::U8(2),
            Token::StructEnd,
            Token::StructEnd,
        ],
    );
}

#[test]
fn adjacently_tagged_accepts_content_first_and_skips_other_keys() {
    assert_de_tokens(
        &A::S { x: 2 },
        &[
            Token::Map { len: None },
            Token::Str("c"),
            Token::Map { len: None },
            Token::Str("x"),
            Token::U8(2),
            Token::MapEnd,
            Token::Str("zzz"),
            Token::Seq { len: None },
            Token::SeqEnd,
            Token::Str("t"),
            tag("S"),
            Token::MapEnd,
        ],
    );
    // The tag may also be a plain name.
    assert_de_tokens(
        &A::N(5),
        &[
            Token::Map { len: None },
            Token::Str("t"),
            Token::Str("N"),
            Token::Str("c"),
            Token::U8(5),
            Token::MapEnd,
        ],
    );
}

#[test]
fn adjacently_tagged_without_content() {
    assert_de_tokens(
        &A::U,
        &[
            Token::Map { len: None },
            Token::Str("t"),
            tag("U"),
            Token::MapEnd,
        ],
    );
    // An absent optional content is `None`; any other content is missing.
    assert_de_tokens(
        &A::O(None),
        &[
            Token::Map { len: None },
            Token::Str("t"),
            tag("O"),
            Token::MapEnd,
        ],
    );
    assert_de_tokens_error::<A>(
        &[
            Token::Map { len: None },
            Token::Str("t"),
            tag("N"),
            Token::MapEnd,
        ],
        "missing field `c`",
    );
    assert_de_tokens_error::<A>(
        &[
            Token::Map { len: None },
            Token::Str("t"),
            tag("S"),
            Token::MapEnd,
        ],
        "missing field `c`",
    );
}

#[test]
fn adjacently_tagged_errors() {
    let cases: &[(&[Token], &str)] = &[
        (
            &[Token::Map { len: None }, Token::MapEnd],
            "missing field `t`",
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("c"),
                Token::U8(1),
                Token::MapEnd,
            ],
            "missing field `t`",
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("t"),
                tag("N"),
                Token::Str("c"),
                Token::U8(1),
                Token::Str("t"),
                tag("N"),
                Token::MapEnd,
            ],
            "duplicate field `t`",
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("c"),
                Token::U8(1),
                Token::Str("t"),
                tag("N"),
                Token::Str("c"),
                Token::U8(1),
                Token::MapEnd,
            ],
            "duplicate field `c`",
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("t"),
                tag("Z"),
                Token::MapEnd,
            ],
            "unknown variant `Z`, expected one of `U`, `N`, `O`, `S`",
        ),
        (
            &[Token::Seq { len: Some(0) }, Token::SeqEnd],
            "invalid length 0, expected adjacently tagged enum A",
        ),
        (
            &[Token::Seq { len: Some(1) }, Token::Str("N"), Token::SeqEnd],
            "invalid length 1, expected adjacently tagged enum A",
        ),
    ];
    for (tokens, error) in cases {
        assert_de_tokens_error::<A>(tokens, error);
    }
}

#[test]
fn adjacently_tagged_sequence_form() {
    assert_de_tokens(
        &A::N(3),
        &[
            Token::Seq { len: Some(2) },
            Token::Str("N"),
            Token::U8(3),
            Token::SeqEnd,
        ],
    );
}

/// The key seed used with `deny_unknown_fields`: keys other than the tag
/// and the content are rejected.
#[derive(Debug, PartialEq)]
struct DenyKeys(Vec<_tarvo::__private::de::TagOrContentField>);

impl<'de> _tarvo::Deserialize<'de> for DenyKeys {
    fn deserialize<__D>(__deserializer: __D) -> _tarvo::__private::Result<Self, __D::Error>
    where
        __D: _tarvo::Deserializer<'de>,
    {
        struct __Visitor;
        impl<'de> _tarvo::de::Visitor<'de> for __Visitor {
            type Value = DenyKeys;
            fn expecting(
                &self,
                __formatter: &mut _tarvo::__private::Formatter,
            ) -> _tarvo::__private::fmt::Result {
                _tarvo::__private::Formatter::write_str(__formatter, "adjacently tagged enum")
            }
            fn visit_map<__A>(
                self,
                mut __map: __A,
            ) -> _tarvo::__private::Result<Self::Value, __A::Error>
            where
                __A: _tarvo::de::MapAccess<'de>,
            {
                let mut keys = Vec::new();
                while let Some(key) = _tarvo::de::MapAccess::next_key_seed(
                    &mut __map,
                    _tarvo::__private::de::TagOrContentFieldVisitor {
                        tag: "t",
                        content: "c",
                    },
                )? {
                    keys.push(key);
                    let _ =
                        _tarvo::de::MapAccess::next_value::<_tarvo::de::IgnoredAny>(&mut __map)?;
                }
                Ok(DenyKeys(keys))
            }
        }
        _tarvo::Deserializer::deserialize_map(__deserializer, __Visitor)
    }
}

#[test]
fn deny_unknown_fields_key_seed() {
    use _tarvo::__private::de::TagOrContentField::{Content, Tag};
    assert_de_tokens(
        &DenyKeys(vec![Content, Tag]),
        &[
            Token::Map { len: None },
            Token::Str("c"),
            Token::Unit,
            Token::Bytes(b"t"),
            Token::Unit,
            Token::MapEnd,
        ],
    );
    assert_de_tokens_error::<DenyKeys>(
        &[
            Token::Map { len: None },
            Token::Str("x"),
            Token::Unit,
            Token::MapEnd,
        ],
        "unknown field `x`, expected one of `t`, `c`",
    );
}

// ---------------------------------------------------------------------------
// Untagged: `#[tarvo(untagged)] enum U<'a> { A(u8), B(&'a str), C,
// D { x: u8 } }`.

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(untagged)]
enum U<'a> {
    A(u8),
    B(&'a str),
    C,
    D { x: u8 },
}

#[test]
fn untagged_round_trips() {
    assert_tokens(&U::A(1), &[Token::U8(1)]);
    assert_tokens(&U::B("s"), &[Token::BorrowedStr("s")]);
    assert_tokens(&U::C, &[Token::Unit]);
    assert_tokens(
        &U::D { x: 2 },
        &[
            Token::Struct { name: "U", len: 1 },
            Token::Str("x"),
            Token::U8(2),
            Token::StructEnd,
        ],
    );
}

#[test]
fn untagged_tries_every_variant_on_the_same_buffer() {
    // `D` is the last attempt: the buffer was replayed into three earlier
    // attempts first.
    assert_de_tokens(
        &U::D { x: 2 },
        &[
            Token::Map { len: None },
            Token::Str("x"),
            Token::U8(2),
            Token::MapEnd,
        ],
    );
    assert_de_tokens(&U::C, &[Token::None]);
}

#[test]
fn untagged_without_match_reports_only_the_fallthrough() {
    let msg = "data did not match any variant of untagged enum U";
    // Lent text is buffered as owned text, which the borrowing variant
    // cannot take.
    assert_de_tokens_error::<U>(&[Token::Str("s")], msg);
    assert_de_tokens_error::<U>(&[Token::Bool(true)], msg);
    assert_de_tokens_error::<U>(&[Token::U16(300)], msg);
}
