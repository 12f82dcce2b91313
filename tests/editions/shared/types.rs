//! One set of types covering every Serialize body, every Deserialize body of structs and
//! enums of every representation that derive both, compiled by a crate of each edition under
//! `#![deny(warnings)]`. The module shadows the
//! prelude and the runtime alias, so the generated code must name everything through its own
//! paths.

use tarvo::Deserialize;
use tarvo::Deserializer;
use tarvo::Serialize;
use tarvo::Serializer;

pub struct Result;
pub struct Option;
pub struct Ok;
pub struct Err;
pub struct Vec;
pub struct Default;
pub struct Clone;
pub struct String;
pub struct Box;
pub struct Some;
pub struct None;
pub struct PhantomData;
pub mod _tarvo {}
pub mod core {}
pub mod std {}

pub fn is_zero(n: &u8) -> bool {
    *n == 0
}

pub fn as_text<S: Serializer>(n: &u8, serializer: S) -> ::std::result::Result<S::Ok, S::Error> {
    serializer.serialize_str(&::std::format!("#{}", n))
}

pub fn pair<S: Serializer>(a: &u8, b: &u8, serializer: S) -> ::std::result::Result<S::Ok, S::Error> {
    serializer.serialize_u16(u16::from(*a) + u16::from(*b))
}

pub fn from_text<'de, D: Deserializer<'de>>(deserializer: D) -> ::std::result::Result<u8, D::Error> {
    let text = <::std::string::String as Deserialize>::deserialize(deserializer)?;
    text.trim_start_matches('#').parse().map_err(<D::Error as tarvo::de::Error>::custom)
}

pub fn seven() -> u8 {
    7
}

pub fn nothing<S: Serializer>(serializer: S) -> ::std::result::Result<S::Ok, S::Error> {
    serializer.serialize_unit()
}

#[derive(Serialize, Deserialize)]
pub struct Unit;

#[derive(Serialize, Deserialize)]
pub struct Newtype(pub u8);

#[derive(Serialize, Deserialize)]
pub struct NewtypeWith(#[tarvo(serialize_with = "as_text", deserialize_with = "from_text")] pub u8);

#[derive(Serialize, Deserialize)]
pub struct Tuple(pub u8, #[tarvo(skip_serializing_if = "is_zero")] pub u8, #[tarvo(skip)] pub u8);

#[derive(Serialize, Deserialize)]
pub struct AllSkipped(#[tarvo(skip)] pub u8);

#[derive(Serialize, Deserialize)]
pub struct Empty {}

#[derive(Serialize, Deserialize)]
pub struct r#Raw {
    pub r#type: u8,
    #[tarvo(skip_serializing_if = "is_zero", serialize_with = "as_text", deserialize_with = "from_text", default)]
    pub r#match: u8,
    #[tarvo(skip_serializing, default = "seven")]
    pub hidden: u8,
}

#[derive(Serialize, Deserialize)]
#[tarvo(tag = "kind", rename_all = "camelCase")]
pub struct Tagged {
    pub some_field: u8,
}

#[derive(Serialize, Deserialize)]
pub struct Flat {
    pub a: u8,
    #[tarvo(flatten)]
    pub inner: Tagged,
    #[tarvo(skip_serializing_if = "is_zero", default)]
    pub b: u8,
}

#[derive(Serialize, Deserialize)]
#[repr(C, packed)]
pub struct Packed {
    #[tarvo(skip_serializing_if = "is_zero", default)]
    pub a: u8,
    pub b: u32,
    #[tarvo(serialize_with = "as_text", deserialize_with = "from_text")]
    pub c: u8,
}

#[derive(Serialize, Deserialize)]
#[repr(packed)]
pub struct PackedTuple(pub u8, #[tarvo(serialize_with = "as_text", deserialize_with = "from_text")] pub u8);

#[derive(Serialize, Deserialize)]
#[tarvo(transparent)]
pub struct Transparent<'a> {
    pub inner: &'a str,
    #[tarvo(skip)]
    pub ignored: u8,
}

#[derive(Serialize, Deserialize, ::std::clone::Clone)]
#[tarvo(into = "u8", from = "u8")]
pub struct Into(pub u8);

impl ::std::convert::From<Into> for u8 {
    fn from(value: Into) -> u8 {
        value.0
    }
}

impl ::std::convert::From<u8> for Into {
    fn from(value: u8) -> Into {
        Into(value)
    }
}

#[derive(Serialize)]
pub struct Borrowing<'a, 'b: 'a, T: 'a + ?Sized> {
    pub text: &'a str,
    pub other: &'b [u8],
    pub value: &'a T,
}

#[derive(Serialize, Deserialize)]
pub struct Buffer<T, const N: usize> {
    pub data: [T; N],
    #[tarvo(serialize_with = "as_text", deserialize_with = "from_text")]
    pub tag: u8,
}

#[derive(Serialize, Deserialize)]
pub struct Items<I: Iterator, D = u8> {
    pub first: I::Item,
    pub rest: ::std::vec::Vec<D>,
    pub marker: ::std::marker::PhantomData<I>,
}

#[derive(Serialize, Deserialize)]
pub enum Never {}

#[derive(Serialize)]
pub enum External<'a, T> {
    Unit,
    Newtype(&'a T),
    Tuple(u8, #[tarvo(skip_serializing_if = "is_zero")] u8, #[tarvo(skip)] T),
    Struct {
        r#type: u8,
        #[tarvo(skip_serializing_if = "is_zero")]
        maybe: u8,
        #[tarvo(skip)]
        hidden: T,
    },
    #[tarvo(skip_serializing)]
    Skipped(T),
    SkippedField(#[tarvo(skip_serializing)] T),
    #[tarvo(serialize_with = "pair")]
    With(u8, u8),
    #[tarvo(serialize_with = "nothing")]
    WithUnit,
    FieldWith(#[tarvo(serialize_with = "as_text")] u8),
    Flattened {
        a: u8,
        #[tarvo(flatten)]
        inner: Tagged,
        #[tarvo(skip)]
        hidden: u8,
    },
    #[tarvo(untagged)]
    Loose(u8),
    #[tarvo(untagged)]
    LooseStruct {
        x: &'a str,
    },
}

#[derive(Serialize)]
#[tarvo(tag = "t", rename_all = "snake_case", rename_all_fields = "camelCase")]
pub enum Internal<T> {
    Unit,
    Newtype(Tagged),
    Struct { some_field: T },
    Flattened {
        #[tarvo(flatten)]
        inner: Tagged,
    },
    #[tarvo(serialize_with = "as_text")]
    With(u8),
    SkippedField(#[tarvo(skip_serializing)] u8),
    #[tarvo(untagged)]
    Loose(T),
}

#[derive(Serialize)]
#[tarvo(tag = "t", content = "c")]
pub enum Adjacent<'a, T: ?Sized> {
    Unit,
    Newtype(&'a T),
    Tuple(u8, #[tarvo(skip)] u8),
    Struct {
        x: u8,
        #[tarvo(skip)]
        y: u8,
    },
    #[tarvo(serialize_with = "nothing")]
    WithUnit,
    #[tarvo(serialize_with = "pair")]
    With(u8, u8),
    SkippedField(#[tarvo(skip_serializing)] u8),
}

#[derive(Serialize)]
#[tarvo(untagged)]
pub enum Untagged<T> {
    Unit,
    Newtype(T),
    Tuple(u8, u8),
    Struct { x: T },
    Flattened {
        #[tarvo(skip_serializing_if = "is_zero")]
        a: u8,
        #[tarvo(flatten)]
        inner: Tagged,
    },
    #[tarvo(serialize_with = "pair")]
    With(u8, u8),
}

#[derive(Serialize, Deserialize)]
#[tarvo(tag = "t", content = "c")]
pub enum ConstAdjacent<const N: usize> {
    Array([u8; N], u8),
    #[tarvo(serialize_with = "nothing")]
    Nothing,
}

#[derive(Serialize)]
pub enum ConstFlatten<'a, T, const N: usize> {
    Flat {
        data: [T; N],
        #[tarvo(flatten)]
        inner: &'a Tagged,
    },
}

// A local non-exhaustive enum gets no catch-all arm (it would be unreachable).
#[derive(Serialize, Deserialize)]
#[non_exhaustive]
pub enum NonExhaustive {
    A,
    B(u8),
}

// Deserialize bodies that the Serialize items above do not reach.

#[derive(Serialize, Deserialize)]
#[tarvo(default, deny_unknown_fields, rename_all = "camelCase", expecting = "settings")]
pub struct Settings<'a> {
    #[tarvo(alias = "title")]
    pub display_name: ::std::borrow::Cow<'a, str>,
    #[tarvo(borrow)]
    pub note: ::std::borrow::Cow<'a, str>,
    pub text: &'a str,
    #[tarvo(default = "seven")]
    pub level: u8,
    #[tarvo(skip)]
    pub cached: ::std::option::Option<u8>,
}

impl<'a> ::std::default::Default for Settings<'a> {
    fn default() -> Self {
        Settings {
            display_name: ::std::borrow::Cow::Borrowed("none"),
            note: ::std::borrow::Cow::Borrowed(""),
            text: "",
            level: 1,
            cached: ::std::option::Option::None,
        }
    }
}

#[derive(Serialize, Deserialize)]
pub struct FlatStrict {
    pub a: u8,
    #[tarvo(flatten)]
    pub rest: ::std::collections::BTreeMap<::std::string::String, u8>,
}

#[derive(Serialize, Deserialize)]
#[tarvo(try_from = "u8", into = "u8")]
pub struct Odd(pub u8);

impl ::std::convert::TryFrom<u8> for Odd {
    type Error = &'static str;
    fn try_from(n: u8) -> ::std::result::Result<Odd, &'static str> {
        if n % 2 == 1 {
            ::std::result::Result::Ok(Odd(n))
        } else {
            ::std::result::Result::Err("even")
        }
    }
}

impl ::std::convert::From<Odd> for u8 {
    fn from(odd: Odd) -> u8 {
        odd.0
    }
}

impl ::std::clone::Clone for Odd {
    fn clone(&self) -> Odd {
        Odd(self.0)
    }
}

#[derive(Deserialize)]
#[tarvo(field_identifier, rename_all = "snake_case")]
pub enum Key {
    FirstKey,
    Other(::std::string::String),
}

#[derive(Deserialize)]
#[tarvo(variant_identifier)]
pub enum Direction {
    North,
    #[tarvo(alias = "s")]
    South,
}

// Enums of every representation that read back what they write.

pub mod text {
    pub use super::as_text as serialize;
    pub use super::from_text as deserialize;
}

/// Two bytes written as one `u16`, for variants read and written by functions.
pub mod packed {
    use tarvo::{Deserialize, Deserializer, Serializer};

    pub fn serialize<S: Serializer>(a: &u8, b: &u8, serializer: S) -> ::std::result::Result<S::Ok, S::Error> {
        serializer.serialize_u16(u16::from(*a) << 8 | u16::from(*b))
    }

    pub fn deserialize<'de, D: Deserializer<'de>>(deserializer: D) -> ::std::result::Result<(u8, u8), D::Error> {
        let n = <u16 as Deserialize>::deserialize(deserializer)?;
        ::std::result::Result::Ok(((n >> 8) as u8, n as u8))
    }
}

#[derive(Serialize, Deserialize)]
#[tarvo(rename_all = "snake_case")]
pub enum Event<'a, T> {
    Unit,
    Newtype(T),
    Tuple(u8, #[tarvo(skip)] u8),
    Struct {
        r#type: u8,
        #[tarvo(borrow)]
        text: ::std::borrow::Cow<'a, str>,
    },
    #[tarvo(alias = "renamed")]
    FieldWith(#[tarvo(with = "text")] u8),
    #[tarvo(with = "packed")]
    With(u8, u8),
    Flattened {
        a: u8,
        #[tarvo(flatten)]
        inner: Tagged,
    },
    #[tarvo(skip)]
    Hidden(T),
    #[tarvo(untagged)]
    Loose(u8),
}

#[derive(Serialize, Deserialize)]
#[tarvo(tag = "t", rename_all = "snake_case", rename_all_fields = "camelCase")]
pub enum InternalEvent<'a, T> {
    Unit,
    Newtype(Tagged),
    Struct { some_field: T, text: &'a str },
    Flattened {
        #[tarvo(flatten)]
        inner: Tagged,
    },
    SkippedField(#[tarvo(skip)] u8),
    #[tarvo(untagged)]
    Loose(T),
}

#[derive(Serialize, Deserialize)]
#[tarvo(tag = "t", content = "c")]
pub enum AdjacentEvent<T> {
    Unit,
    Newtype(T),
    Tuple(u8, #[tarvo(skip)] u8),
    Struct {
        x: u8,
        #[tarvo(skip)]
        y: u8,
    },
    #[tarvo(with = "packed")]
    With(u8, u8),
    SkippedField(#[tarvo(skip)] u8),
}

#[derive(Serialize, Deserialize)]
#[tarvo(untagged)]
pub enum UntaggedEvent<'a, T> {
    Unit,
    Newtype(T),
    Tuple(u8, u8),
    Struct { text: &'a str },
    Flattened {
        a: u8,
        #[tarvo(flatten)]
        inner: Tagged,
    },
    #[tarvo(with = "packed")]
    With(u8, u8),
}

// Enums with no variant to read: each body still compiles without a warning and reads nothing.

#[derive(Deserialize)]
#[tarvo(tag = "t")]
pub enum NeverInternal {}

#[derive(Deserialize)]
#[tarvo(tag = "t", content = "c")]
pub enum NeverAdjacent {}

#[derive(Deserialize)]
#[tarvo(untagged)]
pub enum NeverUntagged {}

#[derive(Deserialize)]
pub enum OnlySkipped {
    #[tarvo(skip_deserializing)]
    A,
    #[tarvo(untagged, skip_deserializing)]
    B(u8),
}

// Remote mirrors. They are private, so that dead-code analysis looks at them: each of their
// fields and variants must count as used through the generated code alone.

pub mod remote {
    pub struct Clock {
        ticks: u64,
        pub label: u8,
    }

    impl Clock {
        pub fn new(ticks: u64, label: u8) -> Clock {
            Clock { ticks: ticks, label: label }
        }
        pub fn ticks(&self) -> u64 {
            self.ticks
        }
    }

    pub struct Spot(pub u8, pub u8);

    #[repr(packed)]
    pub struct Tight {
        pub a: u8,
        pub b: u16,
    }

    pub struct Holder<T> {
        pub item: T,
    }

    pub enum Signal<T> {
        Off,
        Level(T),
        Pair(u8, u8),
        Named { code: u8 },
    }
}

#[derive(Serialize, Deserialize)]
#[tarvo(remote = "remote::Clock")]
struct ClockDef {
    #[tarvo(getter = "remote::Clock::ticks")]
    ticks: u64,
    label: u8,
}

impl ::std::convert::From<ClockDef> for remote::Clock {
    fn from(def: ClockDef) -> remote::Clock {
        remote::Clock::new(def.ticks, def.label)
    }
}

#[derive(Serialize, Deserialize)]
#[tarvo(remote = "remote::Spot")]
struct SpotDef(u8, u8);

#[derive(Serialize, Deserialize)]
#[tarvo(remote = "remote::Tight")]
#[repr(packed)]
struct TightDef {
    a: u8,
    b: u16,
}

#[derive(Serialize, Deserialize)]
#[tarvo(remote = "remote::Holder")]
struct HolderDef<T> {
    item: T,
}

#[derive(Serialize, Deserialize)]
#[tarvo(remote = "remote::Signal", tag = "t", content = "c")]
enum SignalDef<T> {
    Off,
    Level(T),
    Pair(u8, u8),
    Named { code: u8 },
}

#[derive(Serialize, Deserialize)]
pub struct Remotes {
    #[tarvo(with = "ClockDef")]
    pub clock: remote::Clock,
    #[tarvo(with = "SpotDef")]
    pub spot: remote::Spot,
    #[tarvo(with = "TightDef")]
    pub tight: remote::Tight,
    #[tarvo(with = "HolderDef")]
    pub holder: remote::Holder<u8>,
}

#[derive(Serialize, Deserialize)]
pub struct Signals(#[tarvo(with = "SignalDef")] pub remote::Signal<u8>);

// An item a macro writes from fragments that arrive in invisible groups: the derived code
// reads them as the compiler does, keeps `$expr * 2` one product, and warns in no edition.
macro_rules! from_fragments {
    ($lt:lifetime, $meta:meta, $vis:vis, $ty:ty, $path:path, $block:block, $expr:expr, $lit:literal) => {
        #[derive(Serialize, Deserialize)]
        #[tarvo($meta)]
        $vis struct Fragments<$lt, T: $path>
        where
            T: $lt,
        {
            $vis text: &$lt str,
            $vis value: T,
            $vis lengths: ([u8; $block], [u8; $expr * 2], [$ty; $lit]),
            $vis marker: ::std::marker::PhantomData<&$lt T>,
        }
    };
}

from_fragments!('a, rename_all = "UPPERCASE", pub, u8, ::std::clone::Clone, { 1 }, 1 + 0, 2);
