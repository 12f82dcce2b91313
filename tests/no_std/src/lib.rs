//! Types that derive `Serialize` and `Deserialize` in a crate without `std`:
//! the derived code must name nothing but `core`, `alloc` (with the `alloc`
//! feature) and the runtime. `tests/builds.rs` compiles this crate against a
//! runtime built without `std`, once without and once with `alloc`.

#![no_std]

#[cfg(feature = "alloc")]
extern crate alloc;

use tarvo::{Deserialize, Serialize};

/// Named fields with defaults, skipping, renaming and an array.
#[derive(Serialize, Deserialize, Debug, PartialEq, Default)]
#[tarvo(rename_all = "camelCase")]
pub struct Reading {
    pub sensor_id: u16,
    #[tarvo(default)]
    pub offset: i32,
    #[tarvo(skip_serializing_if = "Option::is_none")]
    pub alarm: Option<u8>,
    pub samples: [u8; 3],
    #[tarvo(skip)]
    pub cached: bool,
}

/// Tuple, newtype and unit structs.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
pub struct Pair(pub u8, pub i64);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
pub struct Celsius(pub f32);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
pub struct Ready;

/// Every variant shape, externally tagged.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
pub enum Command {
    Stop,
    Move(i16),
    Goto(u8, u8),
    Configure {
        rate: u32,
        #[tarvo(rename = "on")]
        enabled: bool,
    },
}

/// Borrowed text and a generic parameter.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
pub struct Labelled<'a, T> {
    pub label: &'a str,
    pub value: T,
}

/// A field identifier with a catch-all, and a variant identifier.
#[derive(Deserialize, Debug, PartialEq)]
#[tarvo(field_identifier, rename_all = "lowercase")]
pub enum Key {
    Speed,
    Other(u64),
}

/// Container attributes that route through conversions, defaults and
/// user functions.
#[derive(Serialize, Deserialize, Debug, PartialEq, Default)]
#[tarvo(deny_unknown_fields, default)]
pub struct Strict {
    pub level: u8,
    #[tarvo(serialize_with = "write_doubled", deserialize_with = "read_halved")]
    pub scaled: u16,
    #[tarvo(skip_serializing)]
    pub derived: u8,
}

fn write_doubled<S: tarvo::Serializer>(value: &u16, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_u32(u32::from(*value) * 2)
}

fn read_halved<'de, D: tarvo::Deserializer<'de>>(deserializer: D) -> Result<u16, D::Error> {
    let doubled = u32::deserialize(deserializer)?;
    u16::try_from(doubled / 2).map_err(|_| tarvo::de::Error::custom("out of range"))
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(transparent)]
pub struct Meters(pub u32);

/// Read through `TryFrom<u8>`, written through `Into<u8>`.
#[derive(Serialize, Deserialize, Debug, PartialEq, Clone, Copy)]
#[tarvo(try_from = "u8", into = "u8")]
pub struct Percent(u8);

impl TryFrom<u8> for Percent {
    type Error = &'static str;
    fn try_from(value: u8) -> Result<Self, Self::Error> {
        if value <= 100 {
            Ok(Percent(value))
        } else {
            Err("more than 100")
        }
    }
}

impl From<Percent> for u8 {
    fn from(p: Percent) -> u8 {
        p.0
    }
}

/// A catch-all variant and renamed variants.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(rename_all = "snake_case")]
pub enum Mode {
    FastForward,
    #[tarvo(rename = "slow")]
    SlowMotion,
    #[tarvo(other)]
    Unknown,
}

#[cfg(feature = "alloc")]
pub use with_alloc::*;

#[cfg(feature = "alloc")]
mod with_alloc {
    use alloc::boxed::Box;
    use alloc::collections::BTreeMap;
    use alloc::string::String;
    use alloc::vec::Vec;

    use tarvo::{Deserialize, Serialize};

    /// Owned fields of the `alloc` types.
    #[derive(Serialize, Deserialize, Debug, PartialEq)]
    pub struct Log {
        pub name: String,
        pub lines: Vec<String>,
        pub counts: BTreeMap<String, u32>,
        pub last: Option<Box<Log>>,
    }

    /// The representations that read through the runtime's buffer.
    #[derive(Serialize, Deserialize, Debug, PartialEq)]
    #[tarvo(tag = "kind")]
    pub enum Internal {
        Ping,
        Data { bytes: Vec<u8> },
        Nested(super::Command),
    }

    #[derive(Serialize, Deserialize, Debug, PartialEq)]
    #[tarvo(tag = "t", content = "c")]
    pub enum Adjacent {
        Empty,
        Text(String),
        Point(i8, i8),
    }

    #[derive(Serialize, Deserialize, Debug, PartialEq)]
    #[tarvo(untagged)]
    pub enum Loose {
        Number(u64),
        Words(Vec<String>),
    }

    /// A flattened struct and a flattened externally tagged enum.
    #[derive(Serialize, Deserialize, Debug, PartialEq)]
    pub struct Envelope {
        pub id: u32,
        #[tarvo(flatten)]
        pub pair: Sizes,
        #[tarvo(flatten)]
        pub command: super::Command,
    }

    #[derive(Serialize, Deserialize, Debug, PartialEq)]
    pub struct Sizes {
        pub width: u16,
        pub height: u16,
    }
}
