//! An enum-heavy document: an array of events of five variant shapes (unit, newtype of a
//! struct, two struct variants, newtype of a map), generated here, and the same events in
//! each enum representation. Internally tagged and untagged enums read each event into a
//! buffer first, so the rows show what that costs beside the externally tagged enum.

use std::collections::BTreeMap;

use tarvo::{Deserialize, Serialize};

#[derive(Serialize, Deserialize, Debug, PartialEq)]
pub struct User {
    pub id: u64,
    pub name: String,
}

/// The data of one event, whatever the representation.
enum Raw {
    Heartbeat,
    Login(User),
    Click(i32, i32, u8),
    Message(u64, Vec<u64>, String),
    Metrics(BTreeMap<String, f64>),
}

/// The `i`-th event: the shapes in a fixed mix, the values from a small generator so that
/// the same `i` always gives the same event.
fn raw(i: u64) -> Raw {
    let r = i.wrapping_mul(6364136223846793005).wrapping_add(1442695040888963407) >> 33;
    match i % 10 {
        0 => Raw::Heartbeat,
        1 | 2 => Raw::Login(User { id: r, name: format!("user{}", r % 1000) }),
        3..=5 => Raw::Click((r % 1920) as i32, (r % 1080) as i32 - 40, (r % 3) as u8),
        6 | 7 => Raw::Message(r, (0..r % 5).map(|k| r + k).collect(), format!("message {} of the day", r % 97)),
        _ => Raw::Metrics((0..3).map(|k| (format!("m{}", (r + k) % 7), (r % 4096) as f64 / 8.0)).collect()),
    }
}

/// The same enum, by name, once per representation.
macro_rules! events {
    ($($(#[$attr:meta])* $name:ident;)*) => {$(
        #[derive(Serialize, Deserialize, Debug, PartialEq)]
        $(#[$attr])*
        pub enum $name {
            Heartbeat,
            Login(User),
            Click { x: i32, y: i32, button: u8 },
            Message { from: u64, to: Vec<u64>, text: String },
            Metrics(BTreeMap<String, f64>),
        }

        impl $name {
            pub fn generate(n: u64) -> Vec<$name> {
                (0..n)
                    .map(|i| match raw(i) {
                        Raw::Heartbeat => $name::Heartbeat,
                        Raw::Login(user) => $name::Login(user),
                        Raw::Click(x, y, button) => $name::Click { x, y, button },
                        Raw::Message(from, to, text) => $name::Message { from, to, text },
                        Raw::Metrics(metrics) => $name::Metrics(metrics),
                    })
                    .collect()
            }
        }
    )*};
}

events! {
    External;
    #[tarvo(tag = "type")]
    Internal;
    #[tarvo(tag = "type", content = "data")]
    Adjacent;
    #[tarvo(untagged)]
    Untagged;
}
