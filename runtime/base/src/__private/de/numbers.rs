//! Sequences of numbers of one kind, packed: most large buffered arrays are
//! such, and kept as a `Content` each they would take 16 bytes a number.
//! Unsigned integers take the narrowest width that holds every element so
//! far. Replaying visits each element as it was first visited.

use alloc::vec::Vec;

use super::content::{Content, View};

/// A buffered sequence of unsigned integers, signed integers or floats.
#[derive(Clone, Debug, PartialEq)]
pub enum Numbers {
    Unsigned(Unsigned),
    Signed(Vec<i64>),
    Float(Vec<f64>),
}

/// Unsigned integers in the narrowest width that holds them all.
#[derive(Clone, Debug, PartialEq)]
pub enum Unsigned {
    U8(Vec<u8>),
    U16(Vec<u16>),
    U32(Vec<u32>),
    U64(Vec<u64>),
}

impl Unsigned {
    fn push(&mut self, n: u64) {
        loop {
            let pushed = match self {
                Unsigned::U8(v) => u8::try_from(n).map(|n| v.push(n)).is_ok(),
                Unsigned::U16(v) => u16::try_from(n).map(|n| v.push(n)).is_ok(),
                Unsigned::U32(v) => u32::try_from(n).map(|n| v.push(n)).is_ok(),
                Unsigned::U64(v) => {
                    v.push(n);
                    true
                }
            };
            if pushed {
                return;
            }
            self.widen();
        }
    }

    fn widen(&mut self) {
        *self = match self {
            Unsigned::U8(v) => Unsigned::U16(v.iter().map(|&n| n.into()).collect()),
            Unsigned::U16(v) => Unsigned::U32(v.iter().map(|&n| n.into()).collect()),
            Unsigned::U32(v) => Unsigned::U64(v.iter().map(|&n| n.into()).collect()),
            Unsigned::U64(_) => unreachable!("u64 holds every unsigned element"),
        };
    }

    fn get(&self, index: usize) -> u64 {
        match self {
            Unsigned::U8(v) => v[index].into(),
            Unsigned::U16(v) => v[index].into(),
            Unsigned::U32(v) => v[index].into(),
            Unsigned::U64(v) => v[index],
        }
    }

    fn len(&self) -> usize {
        match self {
            Unsigned::U8(v) => v.len(),
            Unsigned::U16(v) => v.len(),
            Unsigned::U32(v) => v.len(),
            Unsigned::U64(v) => v.len(),
        }
    }
}

/// A vector of `first`, with room for a few more: the first push would
/// otherwise grow it at once.
fn first_of<T>(first: T) -> Vec<T> {
    let mut items = Vec::with_capacity(4);
    items.push(first);
    items
}

impl Numbers {
    /// A packed sequence that starts with `first`, if it is a number of a
    /// kind that packs.
    pub(crate) fn starting_with(first: &Content<'_>) -> Option<Numbers> {
        match first.view() {
            View::U64(n) => Some(Numbers::Unsigned(if let Ok(n) = u8::try_from(n) {
                Unsigned::U8(first_of(n))
            } else if let Ok(n) = u16::try_from(n) {
                Unsigned::U16(first_of(n))
            } else if let Ok(n) = u32::try_from(n) {
                Unsigned::U32(first_of(n))
            } else {
                Unsigned::U64(first_of(n))
            })),
            View::I64(n) => Some(Numbers::Signed(first_of(n))),
            View::F64(x) => Some(Numbers::Float(first_of(x))),
            _ => None,
        }
    }

    /// Adds `item` if it is of this sequence's kind.
    pub(crate) fn push(&mut self, item: &Content<'_>) -> bool {
        match (self, item.view()) {
            (Numbers::Unsigned(v), View::U64(n)) => v.push(n),
            (Numbers::Signed(v), View::I64(n)) => v.push(n),
            (Numbers::Float(v), View::F64(x)) => v.push(x),
            _ => return false,
        }
        true
    }

    pub(crate) fn len(&self) -> usize {
        match self {
            Numbers::Unsigned(v) => v.len(),
            Numbers::Signed(v) => v.len(),
            Numbers::Float(v) => v.len(),
        }
    }

    /// The element at `index`, as it was visited.
    pub(crate) fn get(&self, index: usize) -> Content<'static> {
        match self {
            Numbers::Unsigned(v) => Content::U64(v.get(index)),
            Numbers::Signed(v) => Content::I64(v[index]),
            Numbers::Float(v) => Content::F64(v[index]),
        }
    }

    /// The elements one by one, for a sequence that turned out mixed.
    pub(crate) fn unpack<'de>(&self) -> Vec<Content<'de>> {
        (0..self.len()).map(|i| self.get(i)).collect()
    }
}
