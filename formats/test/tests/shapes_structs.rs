//! Hand-written impls in the shape the derives generate for structs, field
//! identifiers and borrowed fields, driving the runtime helpers those
//! shapes call.

// The impls are written as the derives generate them, lints included.
#![allow(clippy::redundant_static_lifetimes)]

use std::borrow::Cow;

use tarvo as _tarvo;
use tarvo_test::{assert_de_tokens, assert_de_tokens_error, assert_tokens, Deserializer, Token};

// ---------------------------------------------------------------------------
// `struct S { a: u8, b: Option<u8> }`: map and sequence forms, absent
// fields through `missing_field`.

#[derive(Debug, PartialEq)]
struct S {
    a: u8,
    b: Option<u8>,
}

impl _tarvo::Serialize for S {
    fn serialize<__S>(&self, __serializer: __S) -> _tarvo::__private::Result<__S::Ok, __S::Error>
    where
        __S: _tarvo::Serializer,
    {
        let mut __tarvo_state =
            _tarvo::Serializer::serialize_struct(__serializer, "S", false as usize + 1 + 1)?;
        _tarvo::ser::SerializeStruct::serialize_field(&mut __tarvo_state, "a", &self.a)?;
        _tarvo::ser::SerializeStruct::serialize_field(&mut __tarvo_state, "b", &self.b)?;
        _tarvo::ser::SerializeStruct::end(__tarvo_state)
    }
}

impl<'de> _tarvo::Deserialize<'de> for S {
    fn deserialize<__D>(__deserializer: __D) -> _tarvo::__private::Result<Self, __D::Error>
    where
        __D: _tarvo::Deserializer<'de>,
    {
        #[allow(non_camel_case_types)]
        #[doc(hidden)]
        enum __Field {
            __field0,
            __field1,
            __ignore,
        }
        #[doc(hidden)]
        struct __FieldVisitor;
        impl<'de> _tarvo::de::Visitor<'de> for __FieldVisitor {
            type Value = __Field;
            fn expecting(
                &self,
                __formatter: &mut _tarvo::__private::Formatter,
            ) -> _tarvo::__private::fmt::Result {
                _tarvo::__private::Formatter::write_str(__formatter, "field identifier")
            }
            fn visit_u64<__E>(self, __value: u64) -> _tarvo::__private::Result<Self::Value, __E>
            where
                __E: _tarvo::de::Error,
            {
                match __value {
                    0u64 => _tarvo::__private::Ok(__Field::__field0),
                    1u64 => _tarvo::__private::Ok(__Field::__field1),
                    _ => _tarvo::__private::Ok(__Field::__ignore),
                }
            }
            fn visit_str<__E>(self, __value: &str) -> _tarvo::__private::Result<Self::Value, __E>
            where
                __E: _tarvo::de::Error,
            {
                match __value {
                    "a" => _tarvo::__private::Ok(__Field::__field0),
                    "b" => _tarvo::__private::Ok(__Field::__field1),
                    _ => _tarvo::__private::Ok(__Field::__ignore),
                }
            }
            fn visit_bytes<__E>(self, __value: &[u8]) -> _tarvo::__private::Result<Self::Value, __E>
            where
                __E: _tarvo::de::Error,
            {
                match __value {
                    b"a" => _tarvo::__private::Ok(__Field::__field0),
                    b"b" => _tarvo::__private::Ok(__Field::__field1),
                    _ => _tarvo::__private::Ok(__Field::__ignore),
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
        struct __Visitor<'de> {
            marker: _tarvo::__private::PhantomData<S>,
            lifetime: _tarvo::__private::PhantomData<&'de ()>,
        }
        impl<'de> _tarvo::de::Visitor<'de> for __Visitor<'de> {
            type Value = S;
            fn expecting(
                &self,
                __formatter: &mut _tarvo::__private::Formatter,
            ) -> _tarvo::__private::fmt::Result {
                _tarvo::__private::Formatter::write_str(__formatter, "struct S")
            }
            #[inline]
            fn visit_seq<__A>(
                self,
                mut __seq: __A,
            ) -> _tarvo::__private::Result<Self::Value, __A::Error>
            where
                __A: _tarvo::de::SeqAccess<'de>,
            {
                let __field0 = match _tarvo::de::SeqAccess::next_element::<u8>(&mut __seq)? {
                    _tarvo::__private::Some(__value) => __value,
                    _tarvo::__private::None => {
                        return _tarvo::__private::Err(_tarvo::de::Error::invalid_length(
                            0usize,
                            &"struct S with 2 elements",
                        ))
                    }
                };
                let __field1 = match _tarvo::de::SeqAccess::next_element::<Option<u8>>(&mut __seq)?
                {
                    _tarvo::__private::Some(__value) => __value,
                    _tarvo::__private::None => {
                        return _tarvo::__private::Err(_tarvo::de::Error::invalid_length(
                            1usize,
                            &"struct S with 2 elements",
                        ))
                    }
                };
                _tarvo::__private::Ok(S {
                    a: __field0,
                    b: __field1,
                })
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
                let mut __field1: _tarvo::__private::Option<Option<u8>> = _tarvo::__private::None;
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
                        __Field::__field1 => {
                            if _tarvo::__private::Option::is_some(&__field1) {
                                return _tarvo::__private::Err(
                                    <__A::Error as _tarvo::de::Error>::duplicate_field("b"),
                                );
                            }
                            __field1 =
                                _tarvo::__private::Some(_tarvo::de::MapAccess::next_value::<
                                    Option<u8>,
                                >(
                                    &mut __map
                                )?);
                        }
                        _ => {
                            let _ = _tarvo::de::MapAccess::next_value::<_tarvo::de::IgnoredAny>(
                                &mut __map,
                            )?;
                        }
                    }
                }
                let __field0 = match __field0 {
                    _tarvo::__private::Some(__field0) => __field0,
                    _tarvo::__private::None => _tarvo::__private::de::missing_field("a")?,
                };
                let __field1 = match __field1 {
                    _tarvo::__private::Some(__field1) => __field1,
                    _tarvo::__private::None => _tarvo::__private::de::missing_field("b")?,
                };
                _tarvo::__private::Ok(S {
                    a: __field0,
                    b: __field1,
                })
            }
        }
        #[doc(hidden)]
        const FIELDS: &'static [&'static str] = &["a", "b"];
        _tarvo::Deserializer::deserialize_struct(
            __deserializer,
            "S",
            FIELDS,
            __Visitor {
                marker: _tarvo::__private::PhantomData::<S>,
                lifetime: _tarvo::__private::PhantomData,
            },
        )
    }
}

#[test]
fn struct_round_trip_and_sequence_form() {
    assert_tokens(
        &S { a: 1, b: Some(2) },
        &[
            Token::Struct { name: "S", len: 2 },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("b"),
            Token::Some,
            Token::U8(2),
            Token::StructEnd,
        ],
    );
    assert_de_tokens(
        &S { a: 1, b: None },
        &[
            Token::Seq { len: Some(2) },
            Token::U8(1),
            Token::None,
            Token::SeqEnd,
        ],
    );
}

#[test]
fn absent_option_field_is_none_and_other_fields_are_missing() {
    assert_de_tokens(
        &S { a: 1, b: None },
        &[
            Token::Map { len: Some(1) },
            Token::Str("a"),
            Token::U8(1),
            Token::MapEnd,
        ],
    );
    assert_de_tokens_error::<S>(
        &[
            Token::Map { len: Some(1) },
            Token::Str("b"),
            Token::None,
            Token::MapEnd,
        ],
        "missing field `a`",
    );
}

#[test]
fn struct_key_errors_and_ignored_keys() {
    assert_de_tokens_error::<S>(
        &[
            Token::Struct { name: "S", len: 2 },
            Token::Str("a"),
            Token::U8(1),
            Token::Str("a"),
            Token::U8(1),
            Token::StructEnd,
        ],
        "duplicate field `a`",
    );
    // An unknown key is skipped together with its whole value; index keys
    // name fields by position.
    assert_de_tokens(
        &S { a: 3, b: None },
        &[
            Token::Map { len: None },
            Token::Str("zzz"),
            Token::Seq { len: None },
            Token::U8(9),
            Token::SeqEnd,
            Token::U64(0),
            Token::U8(3),
            Token::MapEnd,
        ],
    );
    assert_de_tokens_error::<S>(
        &[Token::Seq { len: Some(1) }, Token::U8(1), Token::SeqEnd],
        "invalid length 1, expected struct S with 2 elements",
    );
}

// ---------------------------------------------------------------------------
// `struct B<'a> { s: &'a str, #[tarvo(borrow)] c: Cow<'a, str>,
// #[tarvo(borrow)] bytes: Cow<'a, [u8]> }`: the `Cow` fields read through
// `__DeserializeWith` wrappers over `borrow_cow_str` and `borrow_cow_bytes`.

#[derive(Debug, PartialEq)]
struct B<'a> {
    s: &'a str,
    c: Cow<'a, str>,
    bytes: Cow<'a, [u8]>,
}

impl<'de: 'a, 'a> _tarvo::Deserialize<'de> for B<'a> {
    fn deserialize<__D>(__deserializer: __D) -> _tarvo::__private::Result<Self, __D::Error>
    where
        __D: _tarvo::Deserializer<'de>,
    {
        #[allow(non_camel_case_types)]
        #[doc(hidden)]
        enum __Field {
            __field0,
            __field1,
            __field2,
            __ignore,
        }
        #[doc(hidden)]
        struct __FieldVisitor;
        impl<'de> _tarvo::de::Visitor<'de> for __FieldVisitor {
            type Value = __Field;
            fn expecting(
                &self,
                __formatter: &mut _tarvo::__private::Formatter,
            ) -> _tarvo::__private::fmt::Result {
                _tarvo::__private::Formatter::write_str(__formatter, "field identifier")
            }
            fn visit_str<__E>(self, __value: &str) -> _tarvo::__private::Result<Self::Value, __E>
            where
                __E: _tarvo::de::Error,
            {
                match __value {
                    "s" => _tarvo::__private::Ok(__Field::__field0),
                    "c" => _tarvo::__private::Ok(__Field::__field1),
                    "bytes" => _tarvo::__private::Ok(__Field::__field2),
                    _ => _tarvo::__private::Ok(__Field::__ignore),
                }
            }
        }
        impl<'de> _tarvo::Deserialize<'de> for __Field {
            fn deserialize<__D>(__deserializer: __D) -> _tarvo::__private::Result<Self, __D::Error>
            where
                __D: _tarvo::Deserializer<'de>,
            {
                _tarvo::Deserializer::deserialize_identifier(__deserializer, __FieldVisitor)
            }
        }
        #[doc(hidden)]
        struct __Visitor<'de: 'a, 'a> {
            marker: _tarvo::__private::PhantomData<B<'a>>,
            lifetime: _tarvo::__private::PhantomData<&'de ()>,
        }
        impl<'de: 'a, 'a> _tarvo::de::Visitor<'de> for __Visitor<'de, 'a> {
            type Value = B<'a>;
            fn expecting(
                &self,
                __formatter: &mut _tarvo::__private::Formatter,
            ) -> _tarvo::__private::fmt::Result {
                _tarvo::__private::Formatter::write_str(__formatter, "struct B")
            }
            fn visit_map<__A>(
                self,
                mut __map: __A,
            ) -> _tarvo::__private::Result<Self::Value, __A::Error>
            where
                __A: _tarvo::de::MapAccess<'de>,
            {
                let mut __field0: _tarvo::__private::Option<&'a str> = _tarvo::__private::None;
                let mut __field1: _tarvo::__private::Option<Cow<'a, str>> = _tarvo::__private::None;
                let mut __field2: _tarvo::__private::Option<Cow<'a, [u8]>> =
                    _tarvo::__private::None;
                while let _tarvo::__private::Some(__key) =
                    _tarvo::de::MapAccess::next_key::<__Field>(&mut __map)?
                {
                    match __key {
                        __Field::__field0 => {
                            __field0 =
                                _tarvo::__private::Some(_tarvo::de::MapAccess::next_value::<
                                    &'a str,
                                >(
                                    &mut __map
                                )?);
                        }
                        __Field::__field1 => {
                            __field1 = _tarvo::__private::Some({
                                #[doc(hidden)]
                                struct __DeserializeWith<'de: 'a, 'a> {
                                    value: Cow<'a, str>,
                                    phantom: _tarvo::__private::PhantomData<B<'a>>,
                                    lifetime: _tarvo::__private::PhantomData<&'de ()>,
                                }
                                impl<'de: 'a, 'a> _tarvo::Deserialize<'de> for __DeserializeWith<'de, 'a> {
                                    fn deserialize<__D>(
                                        __deserializer: __D,
                                    ) -> _tarvo::__private::Result<Self, __D::Error>
                                    where
                                        __D: _tarvo::Deserializer<'de>,
                                    {
                                        _tarvo::__private::Ok(__DeserializeWith {
                                            value: _tarvo::__private::de::borrow_cow_str(
                                                __deserializer,
                                            )?,
                                            phantom: _tarvo::__private::PhantomData,
                                            lifetime: _tarvo::__private::PhantomData,
                                        })
                                    }
                                }
                                match _tarvo::de::MapAccess::next_value::<__DeserializeWith<'de, 'a>>(
                                    &mut __map,
                                ) {
                                    _tarvo::__private::Ok(__wrapper) => __wrapper.value,
                                    _tarvo::__private::Err(__err) => {
                                        return _tarvo::__private::Err(__err);
                                    }
                                }
                            });
                        }
                        __Field::__field2 => {
                            __field2 = _tarvo::__private::Some({
                                #[doc(hidden)]
                                struct __DeserializeWith<'de: 'a, 'a> {
                                    value: Cow<'a, [u8]>,
                                    phantom: _tarvo::__private::PhantomData<B<'a>>,
                                    lifetime: _tarvo::__private::PhantomData<&'de ()>,
                                }
                                impl<'de: 'a, 'a> _tarvo::Deserialize<'de> for __DeserializeWith<'de, 'a> {
                                    fn deserialize<__D>(
                                        __deserializer: __D,
                                    ) -> _tarvo::__private::Result<Self, __D::Error>
                                    where
                                        __D: _tarvo::Deserializer<'de>,
                                    {
                                        _tarvo::__private::Ok(__DeserializeWith {
                                            value: _tarvo::__private::de::borrow_cow_bytes(
                                                __deserializer,
                                            )?,
                                            phantom: _tarvo::__private::PhantomData,
                                            lifetime: _tarvo::__private::PhantomData,
                                        })
                                    }
                                }
                                match _tarvo::de::MapAccess::next_value::<__DeserializeWith<'de, 'a>>(
                                    &mut __map,
                                ) {
                                    _tarvo::__private::Ok(__wrapper) => __wrapper.value,
                                    _tarvo::__private::Err(__err) => {
                                        return _tarvo::__private::Err(__err);
                                    }
                                }
                            });
                        }
                        _ => {
                            let _ = _tarvo::de::MapAccess::next_value::<_tarvo::de::IgnoredAny>(
                                &mut __map,
                            )?;
                        }
                    }
                }
                let __field0 = match __field0 {
                    _tarvo::__private::Some(__field0) => __field0,
                    _tarvo::__private::None => _tarvo::__private::de::missing_field("s")?,
                };
                let __field1 = match __field1 {
                    _tarvo::__private::Some(__field1) => __field1,
                    _tarvo::__private::None => {
                        return _tarvo::__private::Err(
                            <__A::Error as _tarvo::de::Error>::missing_field("c"),
                        )
                    }
                };
                let __field2 = match __field2 {
                    _tarvo::__private::Some(__field2) => __field2,
                    _tarvo::__private::None => {
                        return _tarvo::__private::Err(
                            <__A::Error as _tarvo::de::Error>::missing_field("bytes"),
                        )
                    }
                };
                _tarvo::__private::Ok(B {
                    s: __field0,
                    c: __field1,
                    bytes: __field2,
                })
            }
        }
        #[doc(hidden)]
        const FIELDS: &'static [&'static str] = &["s", "c", "bytes"];
        _tarvo::Deserializer::deserialize_struct(
            __deserializer,
            "B",
            FIELDS,
            __Visitor {
                marker: _tarvo::__private::PhantomData::<B<'a>>,
                lifetime: _tarvo::__private::PhantomData,
            },
        )
    }
}

fn read_b(tokens: &'static [Token]) -> B<'static> {
    let mut de = Deserializer::new(tokens);
    <B as tarvo::Deserialize>::deserialize(&mut de).unwrap()
}

#[test]
fn borrowed_cow_fields_borrow_when_the_input_lends() {
    let b = read_b(&[
        Token::Map { len: Some(3) },
        Token::Str("s"),
        Token::BorrowedStr("x"),
        Token::Str("c"),
        Token::BorrowedStr("y"),
        Token::Str("bytes"),
        Token::BorrowedBytes(b"z"),
        Token::MapEnd,
    ]);
    assert_eq!(
        b,
        B {
            s: "x",
            c: Cow::Borrowed("y"),
            bytes: Cow::Borrowed(b"z")
        }
    );
    assert!(matches!(b.c, Cow::Borrowed(_)));
    assert!(matches!(b.bytes, Cow::Borrowed(_)));
}

#[test]
fn borrowed_cow_fields_own_when_the_input_only_lends_for_the_call() {
    let b = read_b(&[
        Token::Map { len: Some(3) },
        Token::Str("s"),
        Token::BorrowedStr("x"),
        Token::Str("c"),
        Token::Str("y"),
        Token::Str("bytes"),
        Token::String("z"),
        Token::MapEnd,
    ]);
    assert!(matches!(b.c, Cow::Owned(ref s) if s == "y"));
    assert!(matches!(b.bytes, Cow::Owned(ref v) if v == b"z"));
}

#[test]
fn plain_borrowed_field_needs_borrowed_input() {
    assert_de_tokens_error::<B>(
        &[
            Token::Map { len: Some(1) },
            Token::Str("s"),
            Token::Str("x"),
            Token::MapEnd,
        ],
        "invalid type: string \"x\", expected a borrowed string",
    );
}

// ---------------------------------------------------------------------------
// `#[tarvo(field_identifier)] enum Key<T> { A, B, Other(T) }`: a custom
// identifier whose last newtype variant catches every other key through
// `IdentifierDeserializer` (and `Borrowed` for keys that live as long as
// the input).

#[derive(Debug, PartialEq)]
enum Key<T> {
    A,
    B,
    Other(T),
}

impl<'de, T> _tarvo::Deserialize<'de> for Key<T>
where
    T: _tarvo::Deserialize<'de>,
{
    fn deserialize<__D>(__deserializer: __D) -> _tarvo::__private::Result<Self, __D::Error>
    where
        __D: _tarvo::Deserializer<'de>,
    {
        #[doc(hidden)]
        struct __FieldVisitor<'de, T> {
            marker: _tarvo::__private::PhantomData<Key<T>>,
            lifetime: _tarvo::__private::PhantomData<&'de ()>,
        }
        impl<'de, T> _tarvo::de::Visitor<'de> for __FieldVisitor<'de, T>
        where
            T: _tarvo::Deserialize<'de>,
        {
            type Value = Key<T>;
            fn expecting(
                &self,
                __formatter: &mut _tarvo::__private::Formatter,
            ) -> _tarvo::__private::fmt::Result {
                _tarvo::__private::Formatter::write_str(__formatter, "field identifier")
            }
            fn visit_u64<__E>(self, __value: u64) -> _tarvo::__private::Result<Self::Value, __E>
            where
                __E: _tarvo::de::Error,
            {
                match __value {
                    0u64 => _tarvo::__private::Ok(Key::A),
                    1u64 => _tarvo::__private::Ok(Key::B),
                    _ => _tarvo::__private::Result::map(
                        _tarvo::Deserialize::deserialize(
                            _tarvo::__private::de::IdentifierDeserializer::from(__value),
                        ),
                        Key::Other,
                    ),
                }
            }
            fn visit_str<__E>(self, __value: &str) -> _tarvo::__private::Result<Self::Value, __E>
            where
                __E: _tarvo::de::Error,
            {
                match __value {
                    "A" => _tarvo::__private::Ok(Key::A),
                    "B" => _tarvo::__private::Ok(Key::B),
                    _ => _tarvo::__private::Result::map(
                        _tarvo::Deserialize::deserialize(
                            _tarvo::__private::de::IdentifierDeserializer::from(__value),
                        ),
                        Key::Other,
                    ),
                }
            }
            fn visit_bytes<__E>(self, __value: &[u8]) -> _tarvo::__private::Result<Self::Value, __E>
            where
                __E: _tarvo::de::Error,
            {
                match __value {
                    b"A" => _tarvo::__private::Ok(Key::A),
                    b"B" => _tarvo::__private::Ok(Key::B),
                    _ => _tarvo::__private::Result::map(
                        _tarvo::Deserialize::deserialize(
                            _tarvo::__private::de::IdentifierDeserializer::from(__value),
                        ),
                        Key::Other,
                    ),
                }
            }
            fn visit_borrowed_str<__E>(
                self,
                __value: &'de str,
            ) -> _tarvo::__private::Result<Self::Value, __E>
            where
                __E: _tarvo::de::Error,
            {
                match __value {
                    "A" => _tarvo::__private::Ok(Key::A),
                    "B" => _tarvo::__private::Ok(Key::B),
                    _ => _tarvo::__private::Result::map(
                        _tarvo::Deserialize::deserialize(
                            _tarvo::__private::de::IdentifierDeserializer::from(
                                _tarvo::__private::de::Borrowed(__value),
                            ),
                        ),
                        Key::Other,
                    ),
                }
            }
            fn visit_borrowed_bytes<__E>(
                self,
                __value: &'de [u8],
            ) -> _tarvo::__private::Result<Self::Value, __E>
            where
                __E: _tarvo::de::Error,
            {
                match __value {
                    b"A" => _tarvo::__private::Ok(Key::A),
                    b"B" => _tarvo::__private::Ok(Key::B),
                    _ => _tarvo::__private::Result::map(
                        _tarvo::Deserialize::deserialize(
                            _tarvo::__private::de::IdentifierDeserializer::from(
                                _tarvo::__private::de::Borrowed(__value),
                            ),
                        ),
                        Key::Other,
                    ),
                }
            }
        }
        let __visitor = __FieldVisitor {
            marker: _tarvo::__private::PhantomData::<Key<T>>,
            lifetime: _tarvo::__private::PhantomData,
        };
        _tarvo::Deserializer::deserialize_identifier(__deserializer, __visitor)
    }
}

#[test]
fn identifier_matches_names_and_indexes() {
    assert_de_tokens(&Key::<String>::A, &[Token::Str("A")]);
    assert_de_tokens(&Key::<String>::B, &[Token::Bytes(b"B")]);
    assert_de_tokens(&Key::<String>::B, &[Token::U64(1)]);
}

#[test]
fn identifier_fallthrough_hands_the_key_to_the_payload() {
    let cases: &[(Token, Key<String>)] = &[
        (Token::Str("zz"), Key::Other("zz".to_owned())),
        (Token::BorrowedStr("zz"), Key::Other("zz".to_owned())),
        (Token::Bytes(b"zz"), Key::Other("zz".to_owned())),
        (Token::BorrowedBytes(b"zz"), Key::Other("zz".to_owned())),
    ];
    for (token, key) in cases {
        assert_de_tokens(key, &[*token]);
    }
    assert_de_tokens(&Key::<u64>::Other(7), &[Token::U64(7)]);
}

#[test]
fn identifier_fallthrough_borrows_only_borrowed_keys() {
    assert_de_tokens(&Key::<&str>::Other("zz"), &[Token::BorrowedStr("zz")]);
    assert_de_tokens(&Key::<&[u8]>::Other(b"zz"), &[Token::BorrowedBytes(b"zz")]);
    assert_de_tokens_error::<Key<&str>>(
        &[Token::Str("zz")],
        "invalid type: string \"zz\", expected a borrowed string",
    );
}

// ---------------------------------------------------------------------------
// `struct P(u8, String);`: the sequence length message.

#[derive(Debug, PartialEq)]
struct P(u8, String);

impl<'de> _tarvo::Deserialize<'de> for P {
    fn deserialize<__D>(__deserializer: __D) -> _tarvo::__private::Result<Self, __D::Error>
    where
        __D: _tarvo::Deserializer<'de>,
    {
        #[doc(hidden)]
        struct __Visitor<'de> {
            marker: _tarvo::__private::PhantomData<P>,
            lifetime: _tarvo::__private::PhantomData<&'de ()>,
        }
        impl<'de> _tarvo::de::Visitor<'de> for __Visitor<'de> {
            type Value = P;
            fn expecting(
                &self,
                __formatter: &mut _tarvo::__private::Formatter,
            ) -> _tarvo::__private::fmt::Result {
                _tarvo::__private::Formatter::write_str(__formatter, "tuple struct P")
            }
            #[inline]
            fn visit_seq<__A>(
                self,
                mut __seq: __A,
            ) -> _tarvo::__private::Result<Self::Value, __A::Error>
            where
                __A: _tarvo::de::SeqAccess<'de>,
            {
                let __field0 = match _tarvo::de::SeqAccess::next_element::<u8>(&mut __seq)? {
                    _tarvo::__private::Some(__value) => __value,
                    _tarvo::__private::None => {
                        return _tarvo::__private::Err(_tarvo::de::Error::invalid_length(
                            0usize,
                            &"tuple struct P with 2 elements",
                        ))
                    }
                };
                let __field1 = match _tarvo::de::SeqAccess::next_element::<String>(&mut __seq)? {
                    _tarvo::__private::Some(__value) => __value,
                    _tarvo::__private::None => {
                        return _tarvo::__private::Err(_tarvo::de::Error::invalid_length(
                            1usize,
                            &"tuple struct P with 2 elements",
                        ))
                    }
                };
                _tarvo::__private::Ok(P(__field0, __field1))
            }
        }
        _tarvo::Deserializer::deserialize_tuple_struct(
            __deserializer,
            "P",
            2usize,
            __Visitor {
                marker: _tarvo::__private::PhantomData::<P>,
                lifetime: _tarvo::__private::PhantomData,
            },
        )
    }
}

#[test]
fn tuple_struct_length_and_type_errors() {
    assert_de_tokens(
        &P(1, "x".to_owned()),
        &[
            Token::TupleStruct { name: "P", len: 2 },
            Token::U8(1),
            Token::Str("x"),
            Token::TupleStructEnd,
        ],
    );
    assert_de_tokens_error::<P>(
        &[
            Token::TupleStruct { name: "P", len: 1 },
            Token::U8(1),
            Token::TupleStructEnd,
        ],
        "invalid length 1, expected tuple struct P with 2 elements",
    );
    assert_de_tokens_error::<P>(
        &[Token::Map { len: Some(0) }, Token::MapEnd],
        "invalid type: map, expected tuple struct P",
    );
}
