//! `Self` in field types names the container, also where the generated code copies the
//! field types into helper types of its own.

use tarvo::{Serialize, Serializer};
use tarvo_test::{assert_ser_tokens, Token};

fn depth<T, S: Serializer>(next: &Option<Box<T>>, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_bool(next.is_some())
}

#[derive(Serialize)]
struct Node<T> {
    value: T,
    #[tarvo(serialize_with = "depth")]
    next: Option<Box<Self>>,
}

#[derive(Serialize)]
struct Buf {
    fixed: [u8; Self::LEN],
    #[tarvo(serialize_with = "first")]
    again: [u8; Self::LEN],
}

impl Buf {
    const LEN: usize = 2;
}

fn first<S: Serializer>(bytes: &[u8; 2], serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_u8(bytes[0])
}

#[derive(Serialize)]
#[tarvo(tag = "t", content = "c")]
enum Tree {
    Branch(Box<Self>, Box<Self>),
    Leaf,
}

#[test]
fn self_names_the_container() {
    let node = Node { value: 1u8, next: Some(Box::new(Node { value: 2u8, next: None })) };
    assert_ser_tokens(
        &node,
        &[Token::Struct { name: "Node", len: 2 }, Token::Str("value"), Token::U8(1), Token::Str("next"), Token::Bool(true),
          Token::StructEnd],
    );
    assert_ser_tokens(
        &Buf { fixed: [3, 4], again: [5, 6] },
        &[Token::Struct { name: "Buf", len: 2 }, Token::Str("fixed"), Token::Tuple { len: 2 }, Token::U8(3), Token::U8(4),
          Token::TupleEnd, Token::Str("again"), Token::U8(5), Token::StructEnd],
    );
    let leaf = || Box::new(Tree::Leaf);
    let leaf_tokens = [Token::Struct { name: "Tree", len: 1 }, Token::Str("t"), Token::UnitVariant { name: "Tree", variant: "Leaf" }, Token::StructEnd];
    let mut expected = vec![Token::Struct { name: "Tree", len: 2 }, Token::Str("t"), Token::UnitVariant { name: "Tree", variant: "Branch" },
                            Token::Str("c"), Token::Tuple { len: 2 }];
    expected.extend_from_slice(&leaf_tokens);
    expected.extend_from_slice(&leaf_tokens);
    expected.extend_from_slice(&[Token::TupleEnd, Token::StructEnd]);
    assert_ser_tokens(&Tree::Branch(leaf(), leaf()), &expected);
}
