//! Finding a key among a table's entries in constant time, so that a
//! document with a hundred thousand tables or keys is read in linear time.
//!
//! Entries stay in a vector in the order they were written; small tables
//! are searched linearly, larger ones through an open-addressing table of
//! entry positions that is built when the table grows past the threshold.

use std::collections::hash_map::RandomState;
use std::hash::BuildHasher;

/// Something stored under a key.
pub(crate) trait Keyed {
    fn key(&self) -> &str;
}

/// Tables with at most this many entries are searched linearly.
const LINEAR: usize = 16;
const EMPTY: u32 = u32::MAX;

#[derive(Clone, Default)]
pub(crate) struct KeyIndex {
    /// Positions of entries, `EMPTY` where free; a power of two long, at
    /// most half full. Empty while the table is small.
    slots: Vec<u32>,
    /// A randomly keyed hash, chosen when the slots are first built, so
    /// that a document cannot be written to make its keys collide.
    hasher: Option<RandomState>,
}

impl KeyIndex {
    /// The position of `key` in `entries`.
    pub(crate) fn find<E: Keyed>(&self, entries: &[E], key: &str) -> Option<usize> {
        if self.slots.is_empty() {
            return entries.iter().position(|e| e.key() == key);
        }
        let mask = self.slots.len() - 1;
        let mut slot = self.hash(key) & mask;
        loop {
            match self.slots[slot] {
                EMPTY => return None,
                i if entries[i as usize].key() == key => return Some(i as usize),
                _ => slot = (slot + 1) & mask,
            }
        }
    }

    /// Records that the last entry of `entries` was just pushed.
    pub(crate) fn pushed<E: Keyed>(&mut self, entries: &[E]) {
        let len = entries.len();
        if len <= LINEAR {
            return;
        }
        if self.slots.len() < len * 2 {
            self.rebuild(entries, (len * 2).next_power_of_two().max(32));
        } else {
            self.place(entries[len - 1].key(), len - 1);
        }
    }

    /// Rebuilds the positions after entries were removed or reordered.
    pub(crate) fn reset<E: Keyed>(&mut self, entries: &[E]) {
        self.slots.clear();
        if entries.len() > LINEAR {
            self.rebuild(entries, (entries.len() * 2).next_power_of_two().max(32));
        }
    }

    fn rebuild<E: Keyed>(&mut self, entries: &[E], size: usize) {
        self.hasher.get_or_insert_with(RandomState::new);
        self.slots.clear();
        self.slots.resize(size, EMPTY);
        for (i, e) in entries.iter().enumerate() {
            self.place(e.key(), i);
        }
    }

    fn hash(&self, key: &str) -> usize {
        self.hasher.as_ref().expect("slots are built with their hasher").hash_one(key) as usize
    }

    fn place(&mut self, key: &str, i: usize) {
        let mask = self.slots.len() - 1;
        let mut slot = self.hash(key) & mask;
        while self.slots[slot] != EMPTY {
            slot = (slot + 1) & mask;
        }
        self.slots[slot] = i as u32;
    }
}

#[cfg(test)]
mod tests {
    use super::*;

    impl Keyed for String {
        fn key(&self) -> &str {
            self
        }
    }

    #[test]
    fn finds_every_key_below_and_above_the_linear_threshold() {
        let mut entries: Vec<String> = Vec::new();
        let mut index = KeyIndex::default();
        for i in 0..1000 {
            entries.push(format!("k{i}"));
            index.pushed(&entries);
            for probe in [0, i / 2, i] {
                assert_eq!(index.find(&entries, &format!("k{probe}")), Some(probe));
            }
            assert_eq!(index.find(&entries, "absent"), None);
        }
        entries.remove(3);
        index.reset(&entries);
        assert_eq!(index.find(&entries, "k3"), None);
        assert_eq!(index.find(&entries, "k999"), Some(998));
    }
}
