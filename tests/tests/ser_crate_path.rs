//! A container with `crate = "..."` reaches the runtime through that path: the impl header
//! names it, the bodies use the `_tarvo` alias the wrapper binds to it.

mod reexport {
    pub use tarvo as runtime;
}

use tarvo_test::{assert_ser_tokens, Token};

#[derive(tarvo::Serialize)]
#[tarvo(crate = "reexport::runtime")]
struct Through<T> {
    a: T,
    #[tarvo(skip_serializing_if = "Option::is_none")]
    b: Option<u8>,
}

#[derive(tarvo::Serialize)]
#[tarvo(crate = "self::reexport::runtime", tag = "t", content = "c")]
enum Tagged {
    A(u8, u8),
}

#[test]
fn bodies_and_header_use_the_given_runtime_path() {
    assert_ser_tokens(
        &Through { a: 1u8, b: None },
        &[Token::Struct { name: "Through", len: 1 }, Token::Str("a"), Token::U8(1), Token::StructEnd],
    );
    assert_ser_tokens(
        &Tagged::A(1, 2),
        &[Token::Struct { name: "Tagged", len: 2 }, Token::Str("t"), Token::UnitVariant { name: "Tagged", variant: "A" },
          Token::Str("c"), Token::Tuple { len: 2 }, Token::U8(1), Token::U8(2), Token::TupleEnd, Token::StructEnd],
    );
}
