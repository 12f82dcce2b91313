//! A libFuzzer target: the input is read as JSON into derived types of
//! every enum representation, with flattened and borrowed fields. Reading
//! must never crash, and what reads must write back and read equal (for
//! the types where every written document means one value).

#![no_main]

use std::borrow::Cow;
use std::collections::BTreeMap;
use std::fmt::Debug;

use tarvo::de::DeserializeOwned;
use tarvo::{Deserialize, Serialize};

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Leaf<'a> {
    n: i64,
    #[tarvo(borrow)]
    s: Cow<'a, str>,
    #[tarvo(default)]
    list: Vec<Option<u16>>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(untagged)]
enum Untagged<'a> {
    Int(i128),
    Float(f64),
    Text(#[tarvo(borrow)] Cow<'a, str>),
    Leaf(#[tarvo(borrow)] Leaf<'a>),
    List(Vec<Untagged<'a>>),
    Keys(BTreeMap<u64, bool>),
    Map(BTreeMap<String, Untagged<'a>>),
    Nothing,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t")]
enum Internal<'a> {
    Unit,
    Struct {
        x: u8,
        #[tarvo(borrow)]
        s: Cow<'a, str>,
    },
    Newtype(#[tarvo(borrow)] Leaf<'a>),
    Nested {
        inner: Box<Internal<'a>>,
    },
    Any {
        #[tarvo(borrow)]
        value: Untagged<'a>,
    },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "type", content = "data")]
enum Adjacent<'a> {
    Unit,
    Number(u64),
    Wide(i128),
    Tuple(u8, String),
    Tree {
        children: Vec<Adjacent<'a>>,
    },
    Tagged(#[tarvo(borrow)] Internal<'a>),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Coords {
    x: i32,
    y: i32,
}

/// Struct-form flattened fields, then a catch-all map: every entry has one
/// owner, so what is written reads back the same.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Flat {
    id: u32,
    #[tarvo(flatten)]
    coords: Coords,
    #[tarvo(flatten)]
    extra: Option<Leafless>,
    #[tarvo(flatten)]
    rest: BTreeMap<String, u8>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Leafless {
    z: Vec<u8>,
}

/// Map-form flattened fields see every entry, so their writing repeats keys:
/// only reading is checked.
#[derive(Deserialize, Debug)]
#[tarvo(deny_unknown_fields)]
#[allow(dead_code)]
struct Overlapping<'a> {
    #[tarvo(flatten, borrow)]
    any: Untagged<'a>,
    #[tarvo(flatten, borrow)]
    tagged: Option<Internal<'a>>,
}

#[derive(Deserialize, Debug)]
#[allow(dead_code)]
struct Chain {
    #[tarvo(default)]
    a: u8,
    #[tarvo(flatten)]
    next: Option<Box<Chain>>,
}

/// Reads the type from `text` and, when that works, checks the round trip:
/// what was read writes a document that reads back, and that document reads
/// back equal to what it was written from. (The first value may differ from
/// the second: an input with a key twice collapses into one map entry, and
/// the map can then read as an earlier variant.) A macro, since each reading
/// borrows from a text of its own.
macro_rules! round_trip {
    ($ty:ident, $text:expr) => {{
        if let Ok(first) = tarvo_json::from_str::<$ty>($text) {
            let written = tarvo_json::to_string(&first).expect("a value that was read can be written");
            let second = match tarvo_json::from_str::<$ty>(&written) {
                Ok(second) => second,
                Err(error) => panic!("{written} does not read back: {error} (from {first:?})"),
            };
            let again = tarvo_json::to_string(&second).expect("a value that was read can be written");
            match tarvo_json::from_str::<$ty>(&again) {
                Ok(third) => assert!(third == second, "{again}: {third:?} != {second:?}"),
                Err(error) => panic!("{again} does not read back: {error} (from {second:?})"),
            }
        }
    }};
}

fn read_only<T: DeserializeOwned + Debug>(bytes: &[u8]) {
    let _ = tarvo_json::from_slice::<T>(bytes);
}

fn one_input(data: &[u8]) {
    let _ = tarvo_json::from_slice::<Untagged>(data);
    let _ = tarvo_json::from_slice::<Internal>(data);
    let _ = tarvo_json::from_slice::<Adjacent>(data);
    let _ = tarvo_json::from_slice::<Overlapping>(data);
    read_only::<Flat>(data);
    read_only::<Chain>(data);
    if let Ok(text) = std::str::from_utf8(data) {
        round_trip!(Untagged, text);
        round_trip!(Internal, text);
        round_trip!(Adjacent, text);
        round_trip!(Flat, text);
        let _ = tarvo_json::from_str::<Overlapping>(text);
    }
}

#[no_mangle]
pub extern "C" fn LLVMFuzzerTestOneInput(data: *const u8, size: usize) -> i32 {
    let data = if size == 0 { &[][..] } else { unsafe { std::slice::from_raw_parts(data, size) } };
    one_input(data);
    0
}
