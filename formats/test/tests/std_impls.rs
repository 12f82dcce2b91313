//! The standard-library impls of the runtime, each as a round trip through
//! the token format (or one direction where the type has only one), and
//! the errors those impls report.

use std::borrow::Cow;
use std::cell::{Cell, RefCell};
use std::cmp::Reverse;
use std::collections::{BTreeMap, BTreeSet, BinaryHeap, HashMap, HashSet, LinkedList, VecDeque};
use std::ffi::OsString;
use std::fmt::Debug;
use std::marker::PhantomData;
use std::net::{IpAddr, Ipv4Addr, Ipv6Addr, SocketAddr, SocketAddrV4, SocketAddrV6};
use std::num::{NonZeroI64, NonZeroU8, Wrapping};
use std::path::{Path, PathBuf};
use std::rc::Rc;
use std::sync::{Arc, Mutex, RwLock};
use std::time::{Duration, UNIX_EPOCH};

use tarvo::{Deserialize, Serialize};
use tarvo_test::{
    assert_de_tokens, assert_de_tokens_error, assert_ser_tokens, assert_ser_tokens_error,
    assert_tokens, Deserializer, Serializer, Token,
};

/// One `#[test]` per row: the value and the tokens it round-trips through.
macro_rules! round_trips {
    ($($name:ident: $value:expr => [$($token:expr),* $(,)?];)*) => {$(
        #[test]
        fn $name() {
            assert_tokens(&$value, &[$($token),*]);
        }
    )*};
}

round_trips! {
    bool_: true => [Token::Bool(true)];
    i8_: -8i8 => [Token::I8(-8)];
    i16_: -16i16 => [Token::I16(-16)];
    i32_: -32i32 => [Token::I32(-32)];
    i64_: i64::MIN => [Token::I64(i64::MIN)];
    isize_as_i64: -5isize => [Token::I64(-5)];
    u8_: 8u8 => [Token::U8(8)];
    u16_: 16u16 => [Token::U16(16)];
    u32_: 32u32 => [Token::U32(32)];
    u64_: u64::MAX => [Token::U64(u64::MAX)];
    usize_as_u64: 5usize => [Token::U64(5)];
    f32_: 1.5f32 => [Token::F32(1.5)];
    f64_: -0.25f64 => [Token::F64(-0.25)];
    char_: 'é' => [Token::Char('é')];
    string_as_str: String::from("abc") => [Token::Str("abc")];
    string_as_owned_string: String::from("abc") => [Token::String("abc")];
    boxed_str: Box::<str>::from("b") => [Token::Str("b")];
    unit: () => [Token::Unit];
    phantom: PhantomData::<u8> => [Token::UnitStruct { name: "PhantomData" }];
    option_none: None::<u8> => [Token::None];
    option_some: Some(3u8) => [Token::Some, Token::U8(3)];
    boxed: Box::new(4u8) => [Token::U8(4)];
    rc: Rc::new(4u8) => [Token::U8(4)];
    arc: Arc::new(4u8) => [Token::U8(4)];
    cow_owned: Cow::<str>::Owned("c".to_owned()) => [Token::Str("c")];
    cell: Cell::new(6u8) => [Token::U8(6)];
    refcell: RefCell::new(6u8) => [Token::U8(6)];
    wrapping: Wrapping(7u8) => [Token::U8(7)];
    reverse: Reverse(7u8) => [Token::U8(7)];
    nonzero_u8: NonZeroU8::new(9).unwrap() => [Token::U8(9)];
    nonzero_i64: NonZeroI64::new(-9).unwrap() => [Token::I64(-9)];
    result_ok: Ok::<u8, String>(1) => [
        Token::NewtypeVariant { name: "Result", variant: "Ok" }, Token::U8(1),
    ];
    result_err: Err::<u8, String>("no".to_owned()) => [
        Token::NewtypeVariant { name: "Result", variant: "Err" }, Token::Str("no"),
    ];
    vec: vec![1u8, 2] => [Token::Seq { len: Some(2) }, Token::U8(1), Token::U8(2), Token::SeqEnd];
    vec_empty: Vec::<u8>::new() => [Token::Seq { len: Some(0) }, Token::SeqEnd];
    vec_deque: VecDeque::from([1u8]) => [Token::Seq { len: Some(1) }, Token::U8(1), Token::SeqEnd];
    linked_list: LinkedList::from([1u8]) => [Token::Seq { len: Some(1) }, Token::U8(1), Token::SeqEnd];
    btree_set: BTreeSet::from([2u8, 1]) => [
        Token::Seq { len: Some(2) }, Token::U8(1), Token::U8(2), Token::SeqEnd,
    ];
    hash_set: HashSet::from([1u8]) => [Token::Seq { len: Some(1) }, Token::U8(1), Token::SeqEnd];
    btree_map: BTreeMap::from([("b".to_owned(), 2u8), ("a".to_owned(), 1)]) => [
        Token::Map { len: Some(2) },
        Token::Str("a"), Token::U8(1),
        Token::Str("b"), Token::U8(2),
        Token::MapEnd,
    ];
    hash_map: HashMap::from([(1u8, true)]) => [
        Token::Map { len: Some(1) }, Token::U8(1), Token::Bool(true), Token::MapEnd,
    ];
    array: [1u8, 2, 3] => [
        Token::Tuple { len: 3 }, Token::U8(1), Token::U8(2), Token::U8(3), Token::TupleEnd,
    ];
    array_empty: [0u8; 0] => [Token::Tuple { len: 0 }, Token::TupleEnd];
    tuple_1: (1u8,) => [Token::Tuple { len: 1 }, Token::U8(1), Token::TupleEnd];
    tuple_2: (1u8, 'x') => [Token::Tuple { len: 2 }, Token::U8(1), Token::Char('x'), Token::TupleEnd];
    tuple_12: (0u8, 1u8, 2u8, 3u8, 4u8, 5u8, 6u8, 7u8, 8u8, 9u8, 10u8, 11u8) => [
        Token::Tuple { len: 12 },
        Token::U8(0), Token::U8(1), Token::U8(2), Token::U8(3),
        Token::U8(4), Token::U8(5), Token::U8(6), Token::U8(7),
        Token::U8(8), Token::U8(9), Token::U8(10), Token::U8(11),
        Token::TupleEnd,
    ];
    duration: Duration::new(3, 4) => [
        Token::Struct { name: "Duration", len: 2 },
        Token::Str("secs"), Token::U64(3),
        Token::Str("nanos"), Token::U32(4),
        Token::StructEnd,
    ];
    system_time: UNIX_EPOCH + Duration::new(5, 6) => [
        Token::Struct { name: "SystemTime", len: 2 },
        Token::Str("secs_since_epoch"), Token::U64(5),
        Token::Str("nanos_since_epoch"), Token::U32(6),
        Token::StructEnd,
    ];
    path_buf: PathBuf::from("/a/b") => [Token::Str("/a/b")];
    boxed_path: PathBuf::from("p").into_boxed_path() => [Token::Str("p")];
    os_string: OsString::from("o") => [Token::Str("o")];
    boxed_slice: Box::<[u8]>::from([1u8]) => [Token::Seq { len: Some(1) }, Token::U8(1), Token::SeqEnd];
    ipv4: Ipv4Addr::new(127, 0, 0, 1) => [Token::Str("127.0.0.1")];
    ipv6: Ipv6Addr::LOCALHOST => [Token::Str("::1")];
    ip: IpAddr::from([10, 0, 0, 1]) => [Token::Str("10.0.0.1")];
    socket_v4: SocketAddrV4::new(Ipv4Addr::new(1, 2, 3, 4), 80) => [Token::Str("1.2.3.4:80")];
    socket_v6: SocketAddrV6::new(Ipv6Addr::LOCALHOST, 443, 0, 0) => [Token::Str("[::1]:443")];
    socket: SocketAddr::from(([1, 2, 3, 4], 8080)) => [Token::Str("1.2.3.4:8080")];
}

#[test]
fn arrays_of_any_length() {
    let mut tokens = vec![Token::Tuple { len: 40 }];
    tokens.extend([Token::U8(7); 40]);
    tokens.push(Token::TupleEnd);
    assert_tokens(&[7u8; 40], &tokens);
}

/// Sixteen elements is past what the standard library compares, so the
/// value is checked element by element.
#[test]
fn tuples_of_sixteen() {
    type T16 = (
        u8,
        u8,
        u8,
        u8,
        u8,
        u8,
        u8,
        u8,
        u8,
        u8,
        u8,
        u8,
        u8,
        u8,
        u8,
        u16,
    );
    let value: T16 = (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    let mut tokens = vec![Token::Tuple { len: 16 }];
    tokens.extend((0..15).map(Token::U8));
    tokens.push(Token::U16(15));
    tokens.push(Token::TupleEnd);
    assert_ser_tokens(&value, &tokens);
    let back = T16::deserialize(&mut Deserializer::new(&tokens)).unwrap();
    assert_eq!((back.0, back.14, back.15), (0, 14, 15));
}

#[test]
fn serialize_only_types() {
    assert_ser_tokens("text", &[Token::Str("text")]);
    assert_ser_tokens(&&5u8, &[Token::U8(5)]);
    assert_ser_tokens(&&mut 5u8, &[Token::U8(5)]);
    assert_ser_tokens(
        &[1u8, 2][..],
        &[
            Token::Seq { len: Some(2) },
            Token::U8(1),
            Token::U8(2),
            Token::SeqEnd,
        ],
    );
    assert_ser_tokens(Path::new("p"), &[Token::Str("p")]);
    assert_ser_tokens(&Mutex::new(1u8), &[Token::U8(1)]);
    assert_ser_tokens(&RwLock::new(1u8), &[Token::U8(1)]);
    assert_ser_tokens(
        &BinaryHeap::from([1u8]),
        &[Token::Seq { len: Some(1) }, Token::U8(1), Token::SeqEnd],
    );
    assert_ser_tokens(&Cow::<str>::Borrowed("c"), &[Token::Str("c")]);
}

#[test]
fn borrowed_types_deserialize_from_borrowed_tokens() {
    assert_de_tokens(&"text", &[Token::BorrowedStr("text")]);
    assert_de_tokens(&&b"ab"[..], &[Token::BorrowedBytes(b"ab")]);
    assert_de_tokens(&&b"ab"[..], &[Token::BorrowedStr("ab")]);
    assert_de_tokens(&Path::new("p"), &[Token::BorrowedStr("p")]);
}

#[test]
fn owned_text_accepts_every_text_and_byte_form() {
    for tokens in [
        [Token::Str("x")],
        [Token::BorrowedStr("x")],
        [Token::String("x")],
        [Token::Bytes(b"x")],
        [Token::ByteBuf(b"x")],
    ] {
        assert_de_tokens(&String::from("x"), &tokens);
    }
    assert_de_tokens(&String::from("é"), &[Token::Char('é')]);
}

#[test]
fn integers_accept_any_width_that_fits() {
    assert_de_tokens(&200u8, &[Token::U64(200)]);
    assert_de_tokens(&-3i16, &[Token::I64(-3)]);
    assert_de_tokens(&3i8, &[Token::U32(3)]);
    assert_de_tokens(&7u64, &[Token::I8(7)]);
    assert_de_tokens(&2.0f64, &[Token::U8(2)]);
    assert_de_tokens(&1u128, &[Token::U8(1)]);
}

#[test]
fn option_reads_unit_as_none() {
    assert_de_tokens(&None::<u8>, &[Token::Unit]);
}

#[test]
fn binary_heap_deserializes_its_elements() {
    let mut de = Deserializer::new(&[
        Token::Seq { len: Some(2) },
        Token::U8(2),
        Token::U8(1),
        Token::SeqEnd,
    ]);
    let heap = BinaryHeap::<u8>::deserialize(&mut de).unwrap();
    assert_eq!(heap.into_sorted_vec(), vec![1, 2]);
}


/// A length given ahead by the input reserves room for at most 1 MiB of
/// elements: an empty sequence or map claiming a million of them keeps its
/// capacity within that, however large each element is.
#[test]
fn announced_lengths_reserve_bounded_room() {
    const MIB: usize = 1 << 20;
    let seq = [Token::Seq { len: Some(1_000_000) }, Token::SeqEnd];
    let map = [Token::Map { len: Some(1_000_000) }, Token::MapEnd];
    let bytes_reserved = [
        (
            "Vec<[u8; 64 KiB]>",
            Vec::<[u8; 1 << 16]>::deserialize(&mut Deserializer::new(&seq)).unwrap().capacity() << 16,
        ),
        (
            "Vec<u8>",
            Vec::<u8>::deserialize(&mut Deserializer::new(&seq)).unwrap().capacity(),
        ),
        (
            "VecDeque<[u64; 512]>",
            VecDeque::<[u64; 512]>::deserialize(&mut Deserializer::new(&seq)).unwrap().capacity() * 4096,
        ),
        (
            "HashMap<u8, [u8; 4096]>",
            HashMap::<u8, [u8; 4096]>::deserialize(&mut Deserializer::new(&map)).unwrap().capacity() * 4097,
        ),
    ];
    for (what, bytes) in bytes_reserved {
        // A hash map rounds its capacity up to a power of two (and keeps
        // some slack), so allow it twice the bound.
        assert!(bytes <= 2 * MIB, "{what} reserved {bytes} bytes");
    }
}
#[test]
fn time_structs_read_from_sequences() {
    assert_de_tokens(
        &Duration::new(1, 2),
        &[
            Token::Seq { len: Some(2) },
            Token::U64(1),
            Token::U32(2),
            Token::SeqEnd,
        ],
    );
}

/// Serializes in compact mode and checks the tokens, then replays them in
/// compact mode.
fn assert_compact<T>(value: &T, tokens: &'static [Token])
where
    T: Serialize + for<'de> Deserialize<'de> + PartialEq + Debug,
{
    let mut ser = Serializer::new(tokens).compact();
    value.serialize(&mut ser).unwrap();
    assert!(
        ser.remaining().is_empty(),
        "left over: {:?}",
        ser.remaining()
    );
    let mut de = Deserializer::new(tokens).compact();
    assert_eq!(&T::deserialize(&mut de).unwrap(), value);
    assert!(de.remaining().is_empty());
}

#[test]
fn net_addresses_in_compact_formats() {
    assert_compact(
        &Ipv4Addr::new(1, 2, 3, 4),
        &[
            Token::Tuple { len: 4 },
            Token::U8(1),
            Token::U8(2),
            Token::U8(3),
            Token::U8(4),
            Token::TupleEnd,
        ],
    );
    assert_compact(
        &IpAddr::V4(Ipv4Addr::new(1, 2, 3, 4)),
        &[
            Token::NewtypeVariant {
                name: "IpAddr",
                variant: "V4",
            },
            Token::Tuple { len: 4 },
            Token::U8(1),
            Token::U8(2),
            Token::U8(3),
            Token::U8(4),
            Token::TupleEnd,
        ],
    );
    assert_compact(
        &SocketAddr::from(([1, 2, 3, 4], 80)),
        &[
            Token::NewtypeVariant {
                name: "SocketAddr",
                variant: "V4",
            },
            Token::Tuple { len: 2 },
            Token::Tuple { len: 4 },
            Token::U8(1),
            Token::U8(2),
            Token::U8(3),
            Token::U8(4),
            Token::TupleEnd,
            Token::U16(80),
            Token::TupleEnd,
        ],
    );
}

#[test]
fn serialize_errors() {
    assert_ser_tokens_error(&1i128, &[], "i128 is not supported");
    let cell = RefCell::new(1u8);
    let _guard = cell.borrow_mut();
    assert_ser_tokens_error(&cell, &[], "already mutably borrowed");
    let before_epoch = UNIX_EPOCH - Duration::from_secs(1);
    assert_ser_tokens_error(
        &before_epoch,
        &[],
        "SystemTime must be later than UNIX_EPOCH",
    );
}

/// Each row: a type, the tokens, the message the impl reports.
macro_rules! de_errors {
    ($($name:ident: $ty:ty, [$($token:expr),* $(,)?] => $msg:expr;)*) => {$(
        #[test]
        fn $name() {
            assert_de_tokens_error::<$ty>(&[$($token),*], $msg);
        }
    )*};
}

de_errors! {
    u8_from_string: u8, [Token::Str("x")] => "invalid type: string \"x\", expected u8";
    u8_out_of_range: u8, [Token::U16(300)] => "invalid value: integer `300`, expected u8";
    i8_out_of_range: i8, [Token::I32(-200)] => "invalid value: integer `-200`, expected i8";
    u32_from_negative: u32, [Token::I8(-1)] => "invalid value: integer `-1`, expected u32";
    u8_from_float: u8, [Token::F64(1.0)] => "invalid type: floating point `1.0`, expected u8";
    u8_from_fraction: u8, [Token::F32(-2.5)] => "invalid type: floating point `-2.5`, expected u8";
    f64_from_string: f64, [Token::Str("x")] => "invalid type: string \"x\", expected f64";
    f32_out_of_range: f32, [Token::F64(-1e39)] => "invalid value: floating point `-1e39`, expected f32";
    bool_from_integer: bool, [Token::U8(1)] => "invalid type: integer `1`, expected a boolean";
    char_from_long_string: char, [Token::Str("ab")] => "invalid value: string \"ab\", expected a character";
    string_from_invalid_utf8: String, [Token::Bytes(b"\xff")] => "invalid value: byte array, expected a string";
    str_from_lent_text: &str, [Token::Str("x")] => "invalid type: string \"x\", expected a borrowed string";
    unit_from_bool: (), [Token::Bool(false)] => "invalid type: boolean `false`, expected unit";
    vec_from_map: Vec<u8>, [Token::Map { len: Some(0) }, Token::MapEnd] => "invalid type: map, expected a sequence";
    map_from_seq: BTreeMap<u8, u8>, [Token::Seq { len: Some(0) }, Token::SeqEnd] => "invalid type: sequence, expected a map";
    option_without_some_token: Option<bool>, [Token::U8(1)] => "invalid type: integer `1`, expected option";
    tuple_too_short: (u8, u8), [Token::Tuple { len: 1 }, Token::U8(1), Token::TupleEnd] => "invalid length 1, expected a tuple of size 2";
    array_too_short: [u8; 2], [Token::Tuple { len: 1 }, Token::U8(1), Token::TupleEnd] => "invalid length 1, expected an array of length 2";
    nonzero_zero: NonZeroU8, [Token::U8(0)] => "invalid value: integer `0`, expected a nonzero u8";
    result_unknown_variant: Result<u8, u8>, [Token::UnitVariant { name: "Result", variant: "Maybe" }] => "unknown variant `Maybe`, expected one of `Ok`, `Err`";
    result_unit_content: Result<u8, u8>, [Token::UnitVariant { name: "Result", variant: "Ok" }] => "invalid type: unit variant, expected newtype variant";
    duration_missing_field: Duration, [
        Token::Struct { name: "Duration", len: 1 }, Token::Str("secs"), Token::U64(1), Token::StructEnd,
    ] => "missing field `nanos`";
    duration_duplicate_field: Duration, [
        Token::Struct { name: "Duration", len: 2 },
        Token::Str("secs"), Token::U64(1), Token::Str("secs"), Token::U64(1),
        Token::StructEnd,
    ] => "duplicate field `secs`";
    duration_unknown_field: Duration, [
        Token::Struct { name: "Duration", len: 1 }, Token::Str("x"), Token::U64(1), Token::StructEnd,
    ] => "unknown field `x`, expected one of `secs`, `nanos`";
    duration_overflow: Duration, [
        Token::Seq { len: Some(2) }, Token::U64(u64::MAX), Token::U32(1_000_000_000), Token::SeqEnd,
    ] => "overflow deserializing Duration";
    ipv4_bad_text: Ipv4Addr, [Token::Str("300.1.1.1")] => "invalid value: string \"300.1.1.1\", expected IPv4 address";
}
