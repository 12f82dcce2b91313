//! The plain-value deserializers of `tarvo::de::value`, which formats use
//! for map keys and for enums given by name or index.

use std::fmt;

use tarvo::de::value::{Error, IntoDeserializer, U32Deserializer, UnitDeserializer};
use tarvo::de::{self, Deserialize, Deserializer, EnumAccess, VariantAccess, Visitor};

/// `enum Dir { Up, Down(u8) }`, read only as an enum.
#[derive(Debug, PartialEq)]
enum Dir {
    Up,
    Down(u8),
}

impl<'de> Deserialize<'de> for Dir {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Dir, D::Error> {
        struct DirVisitor;
        impl<'de> Visitor<'de> for DirVisitor {
            type Value = Dir;
            fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                f.write_str("enum Dir")
            }
            fn visit_enum<A: EnumAccess<'de>>(self, data: A) -> Result<Dir, A::Error> {
                match data.variant::<u32>()? {
                    (0, v) => v.unit_variant().map(|()| Dir::Up),
                    (_, v) => v.newtype_variant().map(Dir::Down),
                }
            }
        }
        d.deserialize_enum("Dir", &["Up", "Down"], DirVisitor)
    }
}

#[test]
fn an_index_or_a_name_is_the_identifier_of_a_unit_variant() {
    assert_eq!(
        Dir::deserialize(U32Deserializer::<Error>::new(0)).unwrap(),
        Dir::Up
    );
    let err = Dir::deserialize(U32Deserializer::<Error>::new(1)).unwrap_err();
    assert_eq!(
        err.to_string(),
        "invalid type: unit variant, expected newtype variant"
    );
    // A name reaches the identifier as text, which this identifier (an
    // index) rejects.
    let err = Dir::deserialize(IntoDeserializer::<Error>::into_deserializer("Up")).unwrap_err();
    assert_eq!(err.to_string(), "invalid type: string \"Up\", expected u32");
}

#[test]
fn plain_values_replay_into_any_visitor() {
    let n: u64 =
        Deserialize::deserialize(IntoDeserializer::<Error>::into_deserializer(7u8)).unwrap();
    assert_eq!(n, 7);
    let s: String =
        Deserialize::deserialize(IntoDeserializer::<Error>::into_deserializer("s")).unwrap();
    assert_eq!(s, "s");
    let none: Option<u8> = Deserialize::deserialize(UnitDeserializer::<Error>::new()).unwrap();
    assert_eq!(none, None);
    let err = bool::deserialize(IntoDeserializer::<Error>::into_deserializer(String::from(
        "x",
    )))
    .unwrap_err();
    assert_eq!(
        err.to_string(),
        "invalid type: string \"x\", expected a boolean"
    );
    // The plain error serves as a serializer error too.
    let custom = <Error as tarvo::ser::Error>::custom("boom");
    assert_eq!(custom, <Error as de::Error>::custom("boom"));
}
