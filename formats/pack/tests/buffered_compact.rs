//! Values that read through the runtime's buffer (internally tagged,
//! untagged and flattened types) see this format as compact, as values read
//! directly do: types with a textual and a compact form read back the form
//! they were written in.

use std::fmt::Debug;
use std::net::{IpAddr, Ipv4Addr, Ipv6Addr, SocketAddr};

use tarvo::de::{DeserializeOwned, Deserializer};
use tarvo::{Deserialize, Serialize};

#[track_caller]
fn round_trip<T: Serialize + DeserializeOwned + PartialEq + Debug>(value: &T) {
    let bytes = tarvo_pack::to_vec(value).unwrap_or_else(|e| panic!("writing {value:?}: {e}"));
    let back: T = tarvo_pack::from_slice(&bytes).unwrap_or_else(|e| panic!("reading {value:?}: {e}"));
    assert_eq!(&back, value);
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Peer {
    ip: IpAddr,
    at: SocketAddr,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "kind")]
enum Tagged {
    Peer(Peer),
    Host { v6: Ipv6Addr },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(untagged)]
enum Untagged {
    Number(u8),
    // Before `Peer`, which would take a tagged peer too, its tag being an
    // unknown field there.
    Nested(Tagged),
    Peer(Peer),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Flattened {
    name: String,
    #[tarvo(flatten)]
    peer: Peer,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(untagged)]
enum UntaggedFlattened {
    Number(u8),
    Flat(Flattened),
}

/// Records the flag its deserializer gives.
#[derive(Debug, PartialEq)]
struct Readable(bool);

impl Serialize for Readable {
    fn serialize<S: tarvo::Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_unit()
    }
}

impl<'de> Deserialize<'de> for Readable {
    fn deserialize<D: Deserializer<'de>>(deserializer: D) -> Result<Self, D::Error> {
        let readable = deserializer.is_human_readable();
        <()>::deserialize(deserializer)?;
        Ok(Readable(readable))
    }
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(untagged)]
enum UntaggedFlag {
    Flag { flag: Readable },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "t")]
enum TaggedFlag {
    Flag { flag: Readable },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Flag {
    flag: Readable,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct FlattenedFlag {
    n: u8,
    #[tarvo(flatten)]
    inner: Flag,
}

fn peer() -> Peer {
    Peer { ip: IpAddr::V4(Ipv4Addr::new(10, 0, 0, 1)), at: "[::1]:8080".parse().unwrap() }
}

#[test]
fn addresses_read_back_through_the_buffer() {
    round_trip(&Tagged::Peer(peer()));
    round_trip(&Tagged::Host { v6: Ipv6Addr::LOCALHOST });
    round_trip(&Untagged::Peer(peer()));
    round_trip(&Untagged::Nested(Tagged::Peer(peer())));
    round_trip(&Flattened { name: "a".into(), peer: peer() });
    round_trip(&UntaggedFlattened::Flat(Flattened { name: "b".into(), peer: peer() }));
}

#[test]
fn the_replay_tells_values_the_format_is_compact() {
    // `Readable(false)` reads back only where the value is told the format is compact.
    round_trip(&UntaggedFlag::Flag { flag: Readable(false) });
    round_trip(&TaggedFlag::Flag { flag: Readable(false) });
    round_trip(&FlattenedFlag { n: 1, inner: Flag { flag: Readable(false) } });
}
