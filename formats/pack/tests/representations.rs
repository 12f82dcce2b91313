//! Derived types of every shape and enum representation, written in this
//! format and read back: the format author's view of the trait surface.

use std::collections::BTreeMap;
use std::fmt::Debug;
use std::net::{IpAddr, Ipv4Addr};
use std::ops::Bound;
use std::time::Duration;

use tarvo::de::DeserializeOwned;
use tarvo::{Deserialize, Serialize};

#[track_caller]
fn round_trip<T: Serialize + DeserializeOwned + PartialEq + Debug>(value: &T) {
    let bytes = tarvo_pack::to_vec(value).unwrap_or_else(|e| panic!("writing {value:?}: {e}"));
    let back: T =
        tarvo_pack::from_slice(&bytes).unwrap_or_else(|e| panic!("reading {value:?}: {e}"));
    assert_eq!(&back, value);
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Unit;

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Newtype(u32);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Tuple(i8, String, Option<u8>);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(rename_all = "kebab-case")]
struct Record {
    long_name: String,
    #[tarvo(default, skip_serializing_if = "Vec::is_empty")]
    tags: Vec<String>,
    nested: Option<Box<Record>>,
    #[tarvo(skip)]
    scratch: u8,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum External {
    Unit,
    Newtype(Newtype),
    Tuple(u8, char),
    Struct { a: i64, b: Vec<u8> },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "type")]
enum Internal {
    Unit,
    Struct { a: u8 },
    Newtype(Record),
    HoldsUnit(Unit),
    HoldsEnum(External),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t", content = "c")]
enum Adjacent {
    Unit,
    Newtype(u16),
    Tuple(u8, u8),
    Struct { a: bool },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(untagged)]
enum Untagged {
    Flag(bool),
    Number(u64),
    Text(String),
    Pair(u8, u8),
    Named { x: i32 },
}

#[test]
fn structs_of_every_shape() {
    round_trip(&Unit);
    round_trip(&Newtype(7));
    round_trip(&Tuple(-1, "t".into(), None));
    round_trip(&Record {
        long_name: "outer".into(),
        tags: vec!["a".into()],
        nested: Some(Box::new(Record {
            long_name: "inner".into(),
            tags: vec![],
            nested: None,
            scratch: 0,
        })),
        scratch: 0,
    });
}

#[test]
fn every_enum_representation() {
    for value in [
        External::Unit,
        External::Newtype(Newtype(1)),
        External::Tuple(2, 'ß'),
        External::Struct {
            a: i64::MIN,
            b: vec![0, 255],
        },
    ] {
        round_trip(&value);
    }
    for value in [
        Internal::Unit,
        Internal::Struct { a: 1 },
        Internal::Newtype(Record {
            long_name: "r".into(),
            tags: vec![],
            nested: None,
            scratch: 0,
        }),
        Internal::HoldsUnit(Unit),
        Internal::HoldsEnum(External::Unit),
        Internal::HoldsEnum(External::Tuple(3, 'x')),
        Internal::HoldsEnum(External::Struct { a: -5, b: vec![1] }),
    ] {
        round_trip(&value);
    }
    for value in [
        Adjacent::Unit,
        Adjacent::Newtype(9),
        Adjacent::Tuple(1, 2),
        Adjacent::Struct { a: true },
    ] {
        round_trip(&value);
    }
    for value in [
        Untagged::Flag(false),
        Untagged::Number(u64::MAX),
        Untagged::Text("t".into()),
        Untagged::Pair(4, 5),
        Untagged::Named { x: -9 },
    ] {
        round_trip(&value);
    }
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Sizes {
    width: u16,
    height: u16,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum Shape {
    Dot,
    Circle(u8),
    Line(u8, u8),
    Rect { corner: (i8, i8) },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Flattened {
    id: u8,
    #[tarvo(flatten)]
    sizes: Sizes,
    #[tarvo(flatten)]
    shape: Shape,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct CatchAll {
    id: u8,
    #[tarvo(flatten)]
    rest: BTreeMap<String, u32>,
}

#[test]
fn flattened_structs_maps_and_enums_of_every_variant_shape() {
    let sizes = || Sizes {
        width: 3,
        height: 4,
    };
    for shape in [
        Shape::Dot,
        Shape::Circle(2),
        Shape::Line(5, 6),
        Shape::Rect { corner: (-1, 1) },
    ] {
        round_trip(&Flattened {
            id: 1,
            sizes: sizes(),
            shape,
        });
    }
    round_trip(&CatchAll {
        id: 2,
        rest: BTreeMap::from([("x".into(), 1), ("y".into(), 2)]),
    });
}

/// The fields of a flattened tuple or struct variant are buffered before
/// they are written; addresses among them still get this format's compact
/// form (octets), as they do anywhere else in it.
#[test]
fn flattened_variant_fields_are_written_in_the_compact_form() {
    #[derive(Serialize)]
    enum Route {
        Hop(Ipv4Addr),
        Link(Ipv4Addr, Ipv4Addr),
        Gateway { via: Ipv4Addr },
    }
    #[derive(Serialize)]
    struct Table {
        #[tarvo(flatten)]
        route: Route,
    }
    /// The same entries, read without the address types.
    #[derive(Deserialize, Debug, PartialEq)]
    enum Octets {
        Hop([u8; 4]),
        Link([u8; 4], [u8; 4]),
        Gateway { via: [u8; 4] },
    }
    let a = Ipv4Addr::new(10, 0, 0, 1);
    let b = Ipv4Addr::new(10, 0, 0, 2);
    let cases = [
        (Route::Hop(a), Octets::Hop(a.octets())),
        (Route::Link(a, b), Octets::Link(a.octets(), b.octets())),
        (
            Route::Gateway { via: b },
            Octets::Gateway { via: b.octets() },
        ),
    ];
    for (route, expected) in cases {
        let bytes = tarvo_pack::to_vec(&Table { route }).unwrap();
        assert_eq!(tarvo_pack::from_slice::<Octets>(&bytes), Ok(expected));
    }
}

#[test]
fn standard_types_in_their_compact_forms() {
    round_trip(&IpAddr::from([1, 2, 3, 4]));
    round_trip(&Duration::new(5, 6));
    round_trip(&(Bound::Included(1u8), Bound::<u8>::Unbounded));
    round_trip(&(1u32..9, 2u8..=3, ..4u8, 5u8..));
    round_trip(&(i128::MIN, u128::MAX, -0.5f32, f64::MAX));
    round_trip(&BTreeMap::from([
        (1u8, "a".to_owned()),
        (2, "b".to_owned()),
    ]));
    round_trip(&std::ffi::CString::new("c").unwrap());
}

#[test]
fn text_and_bytes_are_borrowed_from_the_input() {
    #[derive(Serialize, Deserialize, Debug, PartialEq)]
    struct Borrowing<'a> {
        name: &'a str,
        #[tarvo(borrow)]
        note: std::borrow::Cow<'a, str>,
    }
    let bytes = tarvo_pack::to_vec(&Borrowing {
        name: "n",
        note: "b".into(),
    })
    .unwrap();
    let back: Borrowing<'_> = tarvo_pack::from_slice(&bytes).unwrap();
    assert!(matches!(back.note, std::borrow::Cow::Borrowed("b")));
    assert_eq!(back.name, "n");
    let raw: &[u8] = tarvo_pack::from_slice(b"b\x02hi").unwrap();
    assert_eq!(raw, b"hi");
}
