//! Ranges and `Bound` as deserializable values: a range is a struct of its
//! ends (`Range { start, end }`, `RangeFrom { start }`, ...), read from a
//! map by name or from a sequence in order; `Bound` is an enum.

use core::fmt;
use core::marker::PhantomData;
use core::ops::{Bound, Range, RangeFrom, RangeInclusive, RangeTo};

use super::field_index::FieldIndex;
use super::impls::elements_in_place;
use super::{
    Deserialize, Deserializer, EnumAccess, Error, MapAccess, SeqAccess, Unexpected, VariantAccess,
    Visitor,
};

/// Reads the `K` ends of a range, all of type `T`, named by `names`.
struct EndsVisitor<T, const K: usize> {
    what: &'static str,
    names: &'static [&'static str; K],
    marker: PhantomData<T>,
}

impl<'de, T: Deserialize<'de>, const K: usize> Visitor<'de> for EndsVisitor<T, K> {
    type Value = [T; K];
    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "struct {}", self.what)
    }
    fn visit_seq<A: SeqAccess<'de>>(self, mut seq: A) -> Result<[T; K], A::Error> {
        elements_in_place(&mut seq, &self)
    }
    fn visit_map<A: MapAccess<'de>>(self, mut map: A) -> Result<[T; K], A::Error> {
        let mut ends: [Option<T>; K] = core::array::from_fn(|_| None);
        while let Some(index) = map.next_key_seed(FieldIndex(self.names))? {
            if ends[index].is_some() {
                return Err(A::Error::duplicate_field(self.names[index]));
            }
            ends[index] = Some(map.next_value()?);
        }
        if let Some(index) = ends.iter().position(Option::is_none) {
            return Err(A::Error::missing_field(self.names[index]));
        }
        Ok(ends.map(|end| end.expect("every end was checked")))
    }
}

fn read_ends<'de, D, T, const K: usize>(
    d: D,
    what: &'static str,
    names: &'static [&'static str; K],
) -> Result<[T; K], D::Error>
where
    D: Deserializer<'de>,
    T: Deserialize<'de>,
{
    let visitor = EndsVisitor {
        what,
        names,
        marker: PhantomData,
    };
    d.deserialize_struct(what, names, visitor)
}

const START_END: &[&str; 2] = &["start", "end"];

impl<'de, Idx: Deserialize<'de>> Deserialize<'de> for Range<Idx> {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Range<Idx>, D::Error> {
        let [start, end] = read_ends(d, "Range", START_END)?;
        Ok(start..end)
    }
}

impl<'de, Idx: Deserialize<'de>> Deserialize<'de> for RangeInclusive<Idx> {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<RangeInclusive<Idx>, D::Error> {
        let [start, end] = read_ends(d, "RangeInclusive", START_END)?;
        Ok(RangeInclusive::new(start, end))
    }
}

impl<'de, Idx: Deserialize<'de>> Deserialize<'de> for RangeFrom<Idx> {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<RangeFrom<Idx>, D::Error> {
        let [start] = read_ends(d, "RangeFrom", &["start"])?;
        Ok(start..)
    }
}

impl<'de, Idx: Deserialize<'de>> Deserialize<'de> for RangeTo<Idx> {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<RangeTo<Idx>, D::Error> {
        let [end] = read_ends(d, "RangeTo", &["end"])?;
        Ok(..end)
    }
}

const BOUND_VARIANTS: &[&str] = &["Unbounded", "Included", "Excluded"];

/// The variant of a `Bound`, by index or by name.
enum BoundKind {
    Unbounded,
    Included,
    Excluded,
}

impl<'de> Deserialize<'de> for BoundKind {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<BoundKind, D::Error> {
        struct KindVisitor;
        impl Visitor<'_> for KindVisitor {
            type Value = BoundKind;
            fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                f.write_str("`Unbounded`, `Included` or `Excluded`")
            }
            fn visit_u64<E: Error>(self, v: u64) -> Result<BoundKind, E> {
                match v {
                    0 => Ok(BoundKind::Unbounded),
                    1 => Ok(BoundKind::Included),
                    2 => Ok(BoundKind::Excluded),
                    _ => Err(E::invalid_value(Unexpected::Unsigned(v), &self)),
                }
            }
            fn visit_str<E: Error>(self, v: &str) -> Result<BoundKind, E> {
                match v {
                    "Unbounded" => Ok(BoundKind::Unbounded),
                    "Included" => Ok(BoundKind::Included),
                    "Excluded" => Ok(BoundKind::Excluded),
                    _ => Err(E::unknown_variant(v, BOUND_VARIANTS)),
                }
            }
            fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<BoundKind, E> {
                match core::str::from_utf8(v) {
                    Ok(text) => self.visit_str(text),
                    Err(_) => Err(E::unknown_variant(
                        &crate::__private::from_utf8_lossy(v),
                        BOUND_VARIANTS,
                    )),
                }
            }
        }
        d.deserialize_identifier(KindVisitor)
    }
}

impl<'de, T: Deserialize<'de>> Deserialize<'de> for Bound<T> {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Bound<T>, D::Error> {
        struct BoundVisitor<T>(PhantomData<T>);
        impl<'de, T: Deserialize<'de>> Visitor<'de> for BoundVisitor<T> {
            type Value = Bound<T>;
            fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                f.write_str("enum Bound")
            }
            fn visit_enum<A: EnumAccess<'de>>(self, data: A) -> Result<Bound<T>, A::Error> {
                match data.variant()? {
                    (BoundKind::Unbounded, v) => v.unit_variant().map(|()| Bound::Unbounded),
                    (BoundKind::Included, v) => v.newtype_variant().map(Bound::Included),
                    (BoundKind::Excluded, v) => v.newtype_variant().map(Bound::Excluded),
                }
            }
        }
        d.deserialize_enum("Bound", BOUND_VARIANTS, BoundVisitor(PhantomData))
    }
}
