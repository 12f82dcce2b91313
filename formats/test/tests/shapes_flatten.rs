//! Hand-written impls in the shape the derives generate for structs with
//! flattened fields, and for remote enums: `FlatMapSerializer`,
//! `FlatMapDeserializer` with its buffer of leftover entries, the
//! catch-all `__other` identifier, `constrain` and `CannotSerializeVariant`.

// The impls are written as the derives generate them, lints included.
#![allow(clippy::filter_next)]

use std::collections::BTreeMap;

use tarvo as _tarvo;
use tarvo_test::{
    assert_de_tokens, assert_de_tokens_error, assert_ser_tokens_error, assert_tokens, Token,
};

/// `struct Part { b: u8 }` and `struct Extra { c: u8 }`: plain structs
/// that are flattened below.
macro_rules! one_field_struct {
    ($ty:ident, $field:ident, $name:literal) => {
        #[derive(Debug, PartialEq)]
        struct $ty {
            $field: u8,
        }

        impl _tarvo::Serialize for $ty {
            fn serialize<__S>(
                &self,
                __serializer: __S,
            ) -> _tarvo::__private::Result<__S::Ok, __S::Error>
            where
                __S: _tarvo::Serializer,
            {
                let mut __tarvo_state = _tarvo::Serializer::serialize_struct(
                    __serializer,
                    stringify!($ty),
                    false as usize + 1,
                )?;
                _tarvo::ser::SerializeStruct::serialize_field(
                    &mut __tarvo_state,
                    $name,
                    &self.$field,
                )?;
                _tarvo::ser::SerializeStruct::end(__tarvo_state)
            }
        }

        impl<'de> _tarvo::Deserialize<'de> for $ty {
            fn deserialize<__D>(__deserializer: __D) -> _tarvo::__private::Result<Self, __D::Error>
            where
                __D: _tarvo::Deserializer<'de>,
            {
                #[doc(hidden)]
                struct __Visitor;
                impl<'de> _tarvo::de::Visitor<'de> for __Visitor {
                    type Value = $ty;
                    fn expecting(
                        &self,
                        __formatter: &mut _tarvo::__private::Formatter,
                    ) -> _tarvo::__private::fmt::Result {
                        _tarvo::__private::Formatter::write_str(
                            __formatter,
                            concat!("struct ", stringify!($ty)),
                        )
                    }
                    fn visit_map<__A>(
                        self,
                        mut __map: __A,
                    ) -> _tarvo::__private::Result<Self::Value, __A::Error>
                    where
                        __A: _tarvo::de::MapAccess<'de>,
                    {
                        let mut __field0: _tarvo::__private::Option<u8> = _tarvo::__private::None;
                        while let _tarvo::__private::Some(__key) =
                            _tarvo::de::MapAccess::next_key::<String>(&mut __map)?
                        {
                            if __key == $name {
                                __field0 = _tarvo::__private::Some(
                                    _tarvo::de::MapAccess::next_value::<u8>(&mut __map)?,
                                );
                            } else {
                                let _ = _tarvo::de::MapAccess::next_value::<_tarvo::de::IgnoredAny>(
                                    &mut __map,
                                )?;
                            }
                        }
                        let __field0 = match __field0 {
                            _tarvo::__private::Some(__field0) => __field0,
                            _tarvo::__private::None => _tarvo::__private::de::missing_field($name)?,
                        };
                        _tarvo::__private::Ok($ty { $field: __field0 })
                    }
                }
                #[doc(hidden)]
                const FIELDS: &'static [&'static str] = &[$name];
                _tarvo::Deserializer::deserialize_struct(
                    __deserializer,
                    stringify!($ty),
                    FIELDS,
                    __Visitor,
                )
            }
        }
    };
}

one_field_struct!(Part, b, "b");
one_field_struct!(Extra, c, "c");

/// The field identifier of a struct with a flattened field: every key that
/// names no field is kept as `Content` in `__other`.
macro_rules! flatten_field_identifier {
    ($($name:literal => $ident:ident),*) => {
        #[allow(non_camel_case_types)]
        #[doc(hidden)]
        enum __Field<'de> {
            $($ident,)*
            __other(_tarvo::__private::de::Content<'de>),
        }
        #[doc(hidden)]
        struct __FieldVisitor;
        impl<'de> _tarvo::de::Visitor<'de> for __FieldVisitor {
            type Value = __Field<'de>;
            fn expecting(&self, __formatter: &mut _tarvo::__private::Formatter) -> _tarvo::__private::fmt::Result {
                _tarvo::__private::Formatter::write_str(__formatter, "field identifier")
            }
            fn visit_bool<__E: _tarvo::de::Error>(self, __value: bool) -> _tarvo::__private::Result<Self::Value, __E> {
                _tarvo::__private::Ok(__Field::__other(_tarvo::__private::de::Content::Bool(__value)))
            }
            fn visit_u64<__E: _tarvo::de::Error>(self, __value: u64) -> _tarvo::__private::Result<Self::Value, __E> {
                _tarvo::__private::Ok(__Field::__other(_tarvo::__private::de::Content::U64(__value)))
            }
            fn visit_i64<__E: _tarvo::de::Error>(self, __value: i64) -> _tarvo::__private::Result<Self::Value, __E> {
                _tarvo::__private::Ok(__Field::__other(_tarvo::__private::de::Content::I64(__value)))
            }
            fn visit_unit<__E: _tarvo::de::Error>(self) -> _tarvo::__private::Result<Self::Value, __E> {
                _tarvo::__private::Ok(__Field::__other(_tarvo::__private::de::Content::Unit))
            }
            fn visit_str<__E: _tarvo::de::Error>(self, __value: &str) -> _tarvo::__private::Result<Self::Value, __E> {
                match __value {
                    $($name => _tarvo::__private::Ok(__Field::$ident),)*
                    _ => {
                        let __value = _tarvo::__private::de::Content::String(_tarvo::__private::ToString::to_string(__value));
                        _tarvo::__private::Ok(__Field::__other(__value))
                    }
                }
            }
            fn visit_bytes<__E: _tarvo::de::Error>(self, __value: &[u8]) -> _tarvo::__private::Result<Self::Value, __E> {
                let __value = _tarvo::__private::de::Content::ByteBuf(__value.to_vec());
                _tarvo::__private::Ok(__Field::__other(__value))
            }
            fn visit_borrowed_str<__E: _tarvo::de::Error>(self, __value: &'de str) -> _tarvo::__private::Result<Self::Value, __E> {
                match __value {
                    $($name => _tarvo::__private::Ok(__Field::$ident),)*
                    _ => {
                        let __value = _tarvo::__private::de::Content::Str(__value);
                        _tarvo::__private::Ok(__Field::__other(__value))
                    }
                }
            }
        }
        impl<'de> _tarvo::Deserialize<'de> for __Field<'de> {
            fn deserialize<__D>(__deserializer: __D) -> _tarvo::__private::Result<Self, __D::Error>
            where
                __D: _tarvo::Deserializer<'de>,
            {
                _tarvo::Deserializer::deserialize_identifier(__deserializer, __FieldVisitor)
            }
        }
    };
}

// ---------------------------------------------------------------------------
// `struct Outer { a: u8, #[tarvo(flatten)] part: Part,
// #[tarvo(flatten)] extra: Option<Extra>,
// #[tarvo(flatten)] rest: BTreeMap<String, u8> }`

#[derive(Debug, PartialEq)]
struct Outer {
    a: u8,
    part: Part,
    extra: Option<Extra>,
    rest: BTreeMap<String, u8>,
}

impl _tarvo::Serialize for Outer {
    fn serialize<__S>(&self, __serializer: __S) -> _tarvo::__private::Result<__S::Ok, __S::Error>
    where
        __S: _tarvo::Serializer,
    {
        let mut __tarvo_state =
            _tarvo::Serializer::serialize_map(__serializer, _tarvo::__private::None)?;
        _tarvo::ser::SerializeMap::serialize_entry(&mut __tarvo_state, "a", &self.a)?;
        _tarvo::Serialize::serialize(
            &&self.part,
            _tarvo::__private::ser::FlatMapSerializer(&mut __tarvo_state),
        )?;
        _tarvo::Serialize::serialize(
            &&self.extra,
            _tarvo::__private::ser::FlatMapSerializer(&mut __tarvo_state),
        )?;
        _tarvo::Serialize::serialize(
            &&self.rest,
            _tarvo::__private::ser::FlatMapSerializer(&mut __tarvo_state),
        )?;
        _tarvo::ser::SerializeMap::end(__tarvo_state)
    }
}

impl<'de> _tarvo::Deserialize<'de> for Outer {
    fn deserialize<__D>(__deserializer: __D) -> _tarvo::__private::Result<Self, __D::Error>
    where
        __D: _tarvo::Deserializer<'de>,
    {
        flatten_field_identifier!("a" => __field0);
        #[doc(hidden)]
        struct __Visitor<'de> {
            marker: _tarvo::__private::PhantomData<Outer>,
            lifetime: _tarvo::__private::PhantomData<&'de ()>,
        }
        impl<'de> _tarvo::de::Visitor<'de> for __Visitor<'de> {
            type Value = Outer;
            fn expecting(
                &self,
                __formatter: &mut _tarvo::__private::Formatter,
            ) -> _tarvo::__private::fmt::Result {
                _tarvo::__private::Formatter::write_str(__formatter, "struct Outer")
            }
            #[inline]
            fn visit_map<__A>(
                self,
                mut __map: __A,
            ) -> _tarvo::__private::Result<Self::Value, __A::Error>
            where
                __A: _tarvo::de::MapAccess<'de>,
            {
                let mut __field0: _tarvo::__private::Option<u8> = _tarvo::__private::None;
                let mut __collect = _tarvo::__private::Vec::<
                    _tarvo::__private::Option<(
                        _tarvo::__private::de::Content,
                        _tarvo::__private::de::Content,
                    )>,
                >::new();
                while let _tarvo::__private::Some(__key) =
                    _tarvo::de::MapAccess::next_key::<__Field>(&mut __map)?
                {
                    match __key {
                        __Field::__field0 => {
                            if _tarvo::__private::Option::is_some(&__field0) {
                                return _tarvo::__private::Err(
                                    <__A::Error as _tarvo::de::Error>::duplicate_field("a"),
                                );
                            }
                            __field0 = _tarvo::__private::Some(
                                _tarvo::de::MapAccess::next_value::<u8>(&mut __map)?,
                            );
                        }
                        __Field::__other(__name) => {
                            __collect.push(_tarvo::__private::Some((
                                __name,
                                _tarvo::de::MapAccess::next_value(&mut __map)?,
                            )));
                        }
                    }
                }
                let __field0 = match __field0 {
                    _tarvo::__private::Some(__field0) => __field0,
                    _tarvo::__private::None => _tarvo::__private::de::missing_field("a")?,
                };
                let __field1: Part = _tarvo::de::Deserialize::deserialize(
                    _tarvo::__private::de::FlatMapDeserializer(
                        &mut __collect,
                        _tarvo::__private::PhantomData,
                    ),
                )?;
                let __field2: Option<Extra> = _tarvo::de::Deserialize::deserialize(
                    _tarvo::__private::de::FlatMapDeserializer(
                        &mut __collect,
                        _tarvo::__private::PhantomData,
                    ),
                )?;
                let __field3: BTreeMap<String, u8> = _tarvo::de::Deserialize::deserialize(
                    _tarvo::__private::de::FlatMapDeserializer(
                        &mut __collect,
                        _tarvo::__private::PhantomData,
                    ),
                )?;
                _tarvo::__private::Ok(Outer {
                    a: __field0,
                    part: __field1,
                    extra: __field2,
                    rest: __field3,
                })
            }
        }
        _tarvo::Deserializer::deserialize_map(
            __deserializer,
            __Visitor {
                marker: _tarvo::__private::PhantomData::<Outer>,
                lifetime: _tarvo::__private::PhantomData,
            },
        )
    }
}

#[test]
fn flattened_fields_write_their_entries_into_the_outer_map() {
    assert_tokens(
        &Outer {
            a: 1,
            part: Part { b: 2 },
            extra: Some(Extra { c: 3 }),
            rest: BTreeMap::from([("z".to_owned(), 4)]),
        },
        &[
            Token::Map { len: None },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("b"),
            Token::U8(2),
            Token::Str("c"),
            Token::U8(3),
            Token::Str("z"),
            Token::U8(4),
            Token::MapEnd,
        ],
    );
    // `None` writes nothing, and an absent flattened struct reads as `None`.
    assert_tokens(
        &Outer {
            a: 1,
            part: Part { b: 2 },
            extra: None,
            rest: BTreeMap::new(),
        },
        &[
            Token::Map { len: None },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("b"),
            Token::U8(2),
            Token::MapEnd,
        ],
    );
}

#[test]
fn flattened_struct_takes_only_its_fields_and_the_map_the_rest() {
    // The map comes last in field order, but the struct before it must
    // not have taken the entries that name none of its fields.
    assert_de_tokens(
        &Outer {
            a: 1,
            part: Part { b: 2 },
            extra: None,
            rest: BTreeMap::from([("y".to_owned(), 5), ("z".to_owned(), 4)]),
        },
        &[
            Token::Map { len: None },
            Token::Str("z"),
            Token::U8(4),
            Token::Str("b"),
            Token::U8(2),
            Token::BorrowedStr("y"),
            Token::U8(5),
            Token::Str("a"),
            Token::U8(1),
            Token::MapEnd,
        ],
    );
}

#[test]
fn flattened_field_errors() {
    assert_de_tokens_error::<Outer>(
        &[
            Token::Map { len: None },
            Token::Str("a"),
            Token::U8(1),
            Token::MapEnd,
        ],
        "missing field `b`",
    );
    // The leftover map rejects a value of the wrong type.
    assert_de_tokens_error::<Outer>(
        &[
            Token::Map { len: None },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("b"),
            Token::U8(2),
            Token::Str("z"),
            Token::Str("not a number"),
            Token::MapEnd,
        ],
        "invalid type: string \"not a number\", expected u8",
    );
}

// ---------------------------------------------------------------------------
// `#[tarvo(deny_unknown_fields)] struct Strict { a: u8,
// #[tarvo(flatten)] part: Part }`: the leftover check after the flattened
// fields have taken their entries.

#[derive(Debug, PartialEq)]
struct Strict {
    a: u8,
    part: Part,
}

impl<'de> _tarvo::Deserialize<'de> for Strict {
    fn deserialize<__D>(__deserializer: __D) -> _tarvo::__private::Result<Self, __D::Error>
    where
        __D: _tarvo::Deserializer<'de>,
    {
        flatten_field_identifier!("a" => __field0);
        #[doc(hidden)]
        struct __Visitor;
        impl<'de> _tarvo::de::Visitor<'de> for __Visitor {
            type Value = Strict;
            fn expecting(
                &self,
                __formatter: &mut _tarvo::__private::Formatter,
            ) -> _tarvo::__private::fmt::Result {
                _tarvo::__private::Formatter::write_str(__formatter, "struct Strict")
            }
            fn visit_map<__A>(
                self,
                mut __map: __A,
            ) -> _tarvo::__private::Result<Self::Value, __A::Error>
            where
                __A: _tarvo::de::MapAccess<'de>,
            {
                let mut __field0: _tarvo::__private::Option<u8> = _tarvo::__private::None;
                let mut __collect = _tarvo::__private::Vec::<
                    _tarvo::__private::Option<(
                        _tarvo::__private::de::Content,
                        _tarvo::__private::de::Content,
                    )>,
                >::new();
                while let _tarvo::__private::Some(__key) =
                    _tarvo::de::MapAccess::next_key::<__Field>(&mut __map)?
                {
                    match __key {
                        __Field::__field0 => {
                            __field0 = _tarvo::__private::Some(
                                _tarvo::de::MapAccess::next_value::<u8>(&mut __map)?,
                            );
                        }
                        __Field::__other(__name) => {
                            __collect.push(_tarvo::__private::Some((
                                __name,
                                _tarvo::de::MapAccess::next_value(&mut __map)?,
                            )));
                        }
                    }
                }
                let __field0 = match __field0 {
                    _tarvo::__private::Some(__field0) => __field0,
                    _tarvo::__private::None => _tarvo::__private::de::missing_field("a")?,
                };
                let __field1: Part = _tarvo::de::Deserialize::deserialize(
                    _tarvo::__private::de::FlatMapDeserializer(
                        &mut __collect,
                        _tarvo::__private::PhantomData,
                    ),
                )?;
                if let _tarvo::__private::Some(_tarvo::__private::Some((__key, _))) = __collect
                    .into_iter()
                    .filter(_tarvo::__private::Option::is_some)
                    .next()
                {
                    if let _tarvo::__private::Some(__key) = __key.as_str() {
                        return _tarvo::__private::Err(_tarvo::de::Error::custom(format_args!(
                            "unknown field `{}`",
                            &__key
                        )));
                    } else {
                        return _tarvo::__private::Err(_tarvo::de::Error::custom(format_args!(
                            "unexpected map key"
                        )));
                    }
                }
                _tarvo::__private::Ok(Strict {
                    a: __field0,
                    part: __field1,
                })
            }
        }
        _tarvo::Deserializer::deserialize_map(__deserializer, __Visitor)
    }
}

#[test]
fn leftover_check_reports_the_first_unclaimed_entry() {
    assert_de_tokens(
        &Strict {
            a: 1,
            part: Part { b: 2 },
        },
        &[
            Token::Map { len: None },
            Token::Str("b"),
            Token::U8(2),
            Token::Str("a"),
            Token::U8(1),
            Token::MapEnd,
        ],
    );
    let cases: &[(&[Token], &str)] = &[
        (
            &[
                Token::Map { len: None },
                Token::Str("a"),
                Token::U8(1),
                Token::Str("b"),
                Token::U8(2),
                Token::Str("q"),
                Token::Unit,
                Token::MapEnd,
            ],
            "unknown field `q`",
        ),
        (
            &[
                Token::Map { len: None },
                Token::Str("a"),
                Token::U8(1),
                Token::U64(7),
                Token::U8(0),
                Token::Str("b"),
                Token::U8(2),
                Token::MapEnd,
            ],
            "unexpected map key",
        ),
    ];
    for (tokens, error) in cases {
        assert_de_tokens_error::<Strict>(tokens, error);
    }
}

// ---------------------------------------------------------------------------
// Flattening a value that has no entries.

struct FlatNumber {
    n: u8,
}

impl _tarvo::Serialize for FlatNumber {
    fn serialize<__S>(&self, __serializer: __S) -> _tarvo::__private::Result<__S::Ok, __S::Error>
    where
        __S: _tarvo::Serializer,
    {
        let mut __tarvo_state =
            _tarvo::Serializer::serialize_map(__serializer, _tarvo::__private::None)?;
        _tarvo::Serialize::serialize(
            &&self.n,
            _tarvo::__private::ser::FlatMapSerializer(&mut __tarvo_state),
        )?;
        _tarvo::ser::SerializeMap::end(__tarvo_state)
    }
}

#[test]
fn flattening_a_non_map_value_fails() {
    assert_ser_tokens_error(
        &FlatNumber { n: 1 },
        &[Token::Map { len: None }],
        "can only flatten structs and maps (got an integer)",
    );
}

// ---------------------------------------------------------------------------
// A remote, non-exhaustive enum whose local mirror declares only `Known`:
// fields are reached through `constrain`, other variants fail with
// `CannotSerializeVariant`.

#[derive(Debug)]
enum Remote {
    Known(u8),
    #[allow(dead_code)]
    Unknown(&'static str),
}

struct RemoteDef;

impl RemoteDef {
    fn serialize<__S>(
        __self: &Remote,
        __serializer: __S,
    ) -> _tarvo::__private::Result<__S::Ok, __S::Error>
    where
        __S: _tarvo::Serializer,
    {
        match *__self {
            Remote::Known(ref __field0) => _tarvo::Serializer::serialize_newtype_variant(
                __serializer,
                "Remote",
                0u32,
                "Known",
                _tarvo::__private::ser::constrain::<u8>(__field0),
            ),
            ref unrecognized => _tarvo::__private::Err(_tarvo::ser::Error::custom(
                _tarvo::__private::ser::CannotSerializeVariant(unrecognized),
            )),
        }
    }
}

struct WithRemote(Remote);

impl _tarvo::Serialize for WithRemote {
    fn serialize<__S>(&self, __serializer: __S) -> _tarvo::__private::Result<__S::Ok, __S::Error>
    where
        __S: _tarvo::Serializer,
    {
        RemoteDef::serialize(&self.0, __serializer)
    }
}

#[test]
fn remote_enum_serializes_known_variants_and_names_the_others() {
    tarvo_test::assert_ser_tokens(
        &WithRemote(Remote::Known(1)),
        &[
            Token::NewtypeVariant {
                name: "Remote",
                variant: "Known",
            },
            Token::U8(1),
        ],
    );
    assert_ser_tokens_error(
        &WithRemote(Remote::Unknown("x")),
        &[],
        "enum variant cannot be serialized: Unknown(\"x\")",
    );
}

#[test]
fn flattened_enum_takes_the_entry_named_after_a_variant() {
    use _tarvo::__private::de::{Content, FlatMapDeserializer};
    let mut collect = vec![
        Some((Content::Str("x"), Content::U8(0))),
        Some((Content::Str("Err"), Content::U8(3))),
    ];
    let value: Result<u8, u8> =
        _tarvo::Deserialize::deserialize(FlatMapDeserializer::<_tarvo::de::value::Error>(
            &mut collect,
            _tarvo::__private::PhantomData,
        ))
        .unwrap();
    assert_eq!(value, Err(3));
    assert_eq!(
        collect,
        vec![Some((Content::Str("x"), Content::U8(0))), None]
    );
}

/// A flattened enum is written as the entry the flattened deserializer
/// takes back (see the test above): its variant's name, then the content,
/// unit for a unit variant. Tuple and struct variants are still refused.
#[test]
fn flattened_enum_writes_the_entry_named_after_its_variant() {
    use _tarvo::ser::{SerializeMap, Serializer as _};

    /// A unit and a struct variant, as the derive writes them.
    enum Shape {
        Dot,
        Box,
    }
    impl _tarvo::Serialize for Shape {
        fn serialize<__S: _tarvo::Serializer>(&self, __serializer: __S) -> Result<__S::Ok, __S::Error> {
            match self {
                Shape::Dot => __serializer.serialize_unit_variant("Shape", 0, "Dot"),
                Shape::Box => {
                    let state = __serializer.serialize_struct_variant("Shape", 1, "Box", 0)?;
                    _tarvo::ser::SerializeStructVariant::end(state)
                }
            }
        }
    }

    /// The outer map with `value` flattened into it, between two entries.
    fn flattened<T: _tarvo::Serialize>(value: &T, tokens: &[Token]) -> Result<(), String> {
        let mut ser = tarvo_test::Serializer::new(tokens);
        let mut map = (&mut ser).serialize_map(None).map_err(|e| e.to_string())?;
        map.serialize_entry("x", &0u8).map_err(|e| e.to_string())?;
        value
            .serialize(_tarvo::__private::ser::FlatMapSerializer(&mut map))
            .map_err(|e| e.to_string())?;
        map.end().map_err(|e| e.to_string())?;
        match ser.remaining() {
            [] => Ok(()),
            rest => Err(format!("{} tokens left", rest.len())),
        }
    }
    let around = |inner: &[Token]| {
        let mut tokens = vec![Token::Map { len: None }, Token::Str("x"), Token::U8(0)];
        tokens.extend_from_slice(inner);
        tokens.push(Token::MapEnd);
        tokens
    };

    assert_eq!(flattened(&Err::<u8, u8>(3), &around(&[Token::Str("Err"), Token::U8(3)])), Ok(()));
    assert_eq!(flattened(&Ok::<u8, u8>(1), &around(&[Token::Str("Ok"), Token::U8(1)])), Ok(()));
    assert_eq!(flattened(&Shape::Dot, &around(&[Token::Str("Dot"), Token::Unit])), Ok(()));
    assert_eq!(
        flattened(&Shape::Box, &around(&[])),
        Err("can only flatten structs and maps (got a struct variant)".to_owned())
    );
}
