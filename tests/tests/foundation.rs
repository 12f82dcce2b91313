//! The derive pipeline end to end: rustc → bridge → core → generated impl → data model.

use tarvo::Serialize;
use tarvo_test::{assert_ser_tokens, Token};

#[derive(Serialize)]
struct Unit;

#[derive(Serialize)]
struct Meters(f64);

#[derive(Serialize)]
struct r#Raw;

#[derive(Serialize)]
struct Borrowed<'a>(&'a str);

#[derive(Serialize)]
#[repr(packed)]
struct Packed(u16);

#[derive(Serialize)]
pub(crate) struct WithWhere<'a>(&'a u8)
where
    'a: 'static;

#[test]
fn unit_and_newtype_structs_reach_the_serializer_with_their_names() {
    assert_ser_tokens(&Unit, &[Token::UnitStruct { name: "Unit" }]);
    assert_ser_tokens(&Meters(1.5), &[Token::NewtypeStruct { name: "Meters" }, Token::F64(1.5)]);
    // A raw identifier names the type without its `r#`.
    assert_ser_tokens(&r#Raw, &[Token::UnitStruct { name: "Raw" }]);
}

#[test]
fn lifetimes_where_clauses_and_packed_layout_are_kept() {
    assert_ser_tokens(&Borrowed("x"), &[Token::NewtypeStruct { name: "Borrowed" }, Token::Str("x")]);
    assert_ser_tokens(&Packed(7), &[Token::NewtypeStruct { name: "Packed" }, Token::U16(7)]);
    static SEVEN: u8 = 7;
    assert_ser_tokens(&WithWhere(&SEVEN), &[Token::NewtypeStruct { name: "WithWhere" }, Token::U8(7)]);
}

#[test]
fn generated_code_ignores_the_users_names() {
    mod shadowing {
        #![allow(dead_code)]
        pub struct Result;
        pub struct Ok;
        pub struct Err;
        pub struct Option;
        pub mod _tarvo {}
        pub mod core {}

        #[derive(tarvo::Serialize)]
        pub struct Shadowed(pub u8);
    }
    assert_ser_tokens(&shadowing::Shadowed(3), &[Token::NewtypeStruct { name: "Shadowed" }, Token::U8(3)]);
}
