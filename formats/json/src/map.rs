//! `Map`: the object of a [`Value`], keeping its entries in
//! insertion order.
//!
//! Entries live in one vector. Small objects (the common case) are searched
//! linearly; once an object grows past `INDEX_FROM` entries a hash table of
//! positions is built beside the vector, so that building and querying big
//! objects stays linear overall.

use std::borrow::Borrow;
use std::fmt;
use std::hash::{BuildHasher, Hasher};
use std::marker::PhantomData;

use crate::value::Value;

const INDEX_FROM: usize = 12;

/// A JSON object: string keys, [`Value`]s, in the order they were first
/// inserted.
///
/// Entries keep insertion order: iteration, `Display` and serializing give
/// them in the order they were read or inserted, and inserting a key that
/// is there already replaces its value in place. For sorted output, call
/// [`sort_keys`](Map::sort_keys) (or [`Value::sort_all_objects`]) before
/// writing. Equality and hashing ignore the order.
///
/// A `Map` is always a map from `String` to `Value`. The two parameters,
/// which default to those, exist so that code naming the type the long way
/// compiles as it is:
///
/// ```
/// use tarvo_json::{json, Map, Value};
///
/// type Object = Map<String, Value>;
///
/// fn names(object: &Object) -> Vec<&str> {
///     object.keys().map(String::as_str).collect()
/// }
///
/// let mut object = Object::new();
/// object.insert("b".to_owned(), json!(1));
/// object.insert("a".to_owned(), json!(2));
/// let short: &Map = &object;
/// assert_eq!(names(short), ["b", "a"]);
/// ```
pub struct Map<K = String, V = Value> {
    entries: Vec<(String, Value)>,
    // Boxed to keep `Map`, and so every `Value`, small.
    index: Option<Box<Index>>,
    names: PhantomData<fn() -> (K, V)>,
}

/// Open-addressing table of positions into `entries`; `EMPTY` marks a free
/// slot. The capacity is a power of two at least twice the entry count.
#[derive(Clone, Default)]
struct Index {
    slots: Vec<u32>,
    hasher: std::collections::hash_map::RandomState,
}

const EMPTY: u32 = u32::MAX;

impl Index {
    fn hash(&self, key: &str) -> usize {
        let mut h = self.hasher.build_hasher();
        h.write(key.as_bytes());
        h.finish() as usize
    }

    fn build(entries: &[(String, Value)]) -> Index {
        let mut index = Index { slots: Vec::new(), hasher: Default::default() };
        index.rebuild(entries);
        index
    }

    fn rebuild(&mut self, entries: &[(String, Value)]) {
        let cap = (entries.len() * 2).next_power_of_two().max(32);
        self.slots.clear();
        self.slots.resize(cap, EMPTY);
        for (i, (k, _)) in entries.iter().enumerate() {
            self.insert_new(k, i as u32);
        }
    }

    fn insert_new(&mut self, key: &str, pos: u32) {
        let hash = self.hash(key);
        self.insert_hashed(hash, pos);
    }

    fn insert_hashed(&mut self, hash: usize, pos: u32) {
        let mask = self.slots.len() - 1;
        let mut s = hash & mask;
        while self.slots[s] != EMPTY {
            s = (s + 1) & mask;
        }
        self.slots[s] = pos;
    }

    fn find(&self, entries: &[(String, Value)], key: &str) -> Option<usize> {
        self.find_hashed(entries, key, self.hash(key))
    }

    fn find_hashed(&self, entries: &[(String, Value)], key: &str, hash: usize) -> Option<usize> {
        let mask = self.slots.len() - 1;
        let mut s = hash & mask;
        loop {
            let p = self.slots[s];
            if p == EMPTY {
                return None;
            }
            if entries[p as usize].0 == key {
                return Some(p as usize);
            }
            s = (s + 1) & mask;
        }
    }
}

/// Whether two of at most `INDEX_FROM` entries have the same key. Each key
/// is first summed up by its length and first eight bytes, so that only keys
/// alike in both are compared whole (two different keys summed up alike
/// cost one comparison more, nothing else).
fn repeats_a_key(entries: &[(String, Value)]) -> bool {
    debug_assert!(entries.len() <= INDEX_FROM);
    let mut seen = [0u64; INDEX_FROM];
    for (i, (key, _)) in entries.iter().enumerate() {
        let bytes = key.as_bytes();
        let head = match bytes.first_chunk::<8>() {
            Some(head) => u64::from_le_bytes(*head),
            None => bytes.iter().fold(0, |h, &b| (h << 8) | b as u64),
        };
        let summary = head ^ (bytes.len() as u64).wrapping_mul(0x9e37_79b9_7f4a_7c15);
        for (j, &other) in seen[..i].iter().enumerate() {
            if other == summary && entries[j].0 == *key {
                return true;
            }
        }
        seen[i] = summary;
    }
    false
}

impl Map {
    /// An empty map.
    pub fn new() -> Map {
        Map { entries: Vec::new(), index: None, names: PhantomData }
    }

    /// An empty map with room for `n` entries.
    pub fn with_capacity(n: usize) -> Map {
        Map { entries: Vec::with_capacity(n), index: None, names: PhantomData }
    }

    /// The map of `entries` in their order, as inserting them one by one
    /// makes it (a repeated key keeps its first place and takes the last
    /// value), with the index, where it needs one, sized once for all of
    /// them and each key hashed once.
    pub(crate) fn from_entries(entries: impl ExactSizeIterator<Item = (String, Value)>) -> Map {
        let n = entries.len();
        if n <= INDEX_FROM {
            return Map::from_vec(entries.collect());
        }
        let mut map = Map::with_capacity(n);
        let mut index = Index { slots: vec![EMPTY; (n * 2).next_power_of_two().max(32)], hasher: Default::default() };
        for (k, v) in entries {
            let hash = index.hash(&k);
            match index.find_hashed(&map.entries, &k, hash) {
                Some(p) => map.entries[p].1 = v,
                None => {
                    index.insert_hashed(hash, map.entries.len() as u32);
                    map.entries.push((k, v));
                }
            }
        }
        // Repeated keys may leave it small: then it is searched as small
        // maps are.
        map.index = (map.entries.len() > INDEX_FROM).then(|| Box::new(index));
        map
    }

    /// `from_entries` for entries already in a vector of their own, which
    /// a small map takes over as it is.
    pub(crate) fn from_vec(entries: Vec<(String, Value)>) -> Map {
        if entries.len() > INDEX_FROM {
            return Map::from_entries(entries.into_iter());
        }
        // Keys of an object are nearly always distinct: taken over as they
        // come, and searched for a repeat afterwards, which inserting them
        // one by one would search for at every entry.
        if !repeats_a_key(&entries) {
            return Map { entries, index: None, names: PhantomData };
        }
        let mut map = Map::with_capacity(entries.len());
        for (k, v) in entries {
            map.insert(k, v);
        }
        map
    }

    /// The number of entries.
    pub fn len(&self) -> usize {
        self.entries.len()
    }

    /// Whether the map has no entries.
    pub fn is_empty(&self) -> bool {
        self.entries.is_empty()
    }

    fn position(&self, key: &str) -> Option<usize> {
        match &self.index {
            Some(index) => index.find(&self.entries, key),
            None => self.entries.iter().position(|(k, _)| k == key),
        }
    }

    /// Inserts or replaces. A replaced entry keeps its place and the old
    /// value is returned.
    pub fn insert(&mut self, key: String, value: Value) -> Option<Value> {
        if let Some(p) = self.position(&key) {
            return Some(std::mem::replace(&mut self.entries[p].1, value));
        }
        let pos = self.entries.len();
        self.entries.push((key, value));
        match &mut self.index {
            Some(index) => {
                if self.entries.len() * 2 > index.slots.len() {
                    index.rebuild(&self.entries);
                } else {
                    index.insert_new(&self.entries[pos].0, pos as u32);
                }
            }
            None if self.entries.len() > INDEX_FROM => self.index = Some(Box::new(Index::build(&self.entries))),
            None => {}
        }
        None
    }

    /// The value of `key`.
    pub fn get<Q: ?Sized + Borrow<str>>(&self, key: &Q) -> Option<&Value> {
        self.position(key.borrow()).map(|p| &self.entries[p].1)
    }

    /// The value of `key`, mutable.
    pub fn get_mut<Q: ?Sized + Borrow<str>>(&mut self, key: &Q) -> Option<&mut Value> {
        self.position(key.borrow()).map(|p| &mut self.entries[p].1)
    }

    /// Whether `key` has an entry.
    pub fn contains_key<Q: ?Sized + Borrow<str>>(&self, key: &Q) -> bool {
        self.position(key.borrow()).is_some()
    }

    /// Removes an entry, keeping the order of the others.
    pub fn remove<Q: ?Sized + Borrow<str>>(&mut self, key: &Q) -> Option<Value> {
        let p = self.position(key.borrow())?;
        let (_, v) = self.entries.remove(p);
        self.reindex();
        Some(v)
    }

    /// The entry for `key`, inserting `Null` first if it is missing.
    pub fn entry_or_null(&mut self, key: &str) -> &mut Value {
        let p = match self.position(key) {
            Some(p) => p,
            None => {
                self.insert(key.to_owned(), Value::Null);
                self.entries.len() - 1
            }
        };
        &mut self.entries[p].1
    }

    /// Removes every entry.
    pub fn clear(&mut self) {
        self.entries.clear();
        self.index = None;
    }

    /// A map of `entries`, which have the keys of this map in the same
    /// order (a copy being made), so its index serves them too.
    pub(crate) fn with_entries_like(&self, entries: Vec<(String, Value)>) -> Map {
        debug_assert!(entries.len() == self.entries.len());
        Map { entries, index: self.index.clone(), names: PhantomData }
    }

    /// Takes every entry out, leaving the map empty.
    pub(crate) fn take_entries(&mut self) -> Vec<(String, Value)> {
        self.index = None;
        std::mem::take(&mut self.entries)
    }

    /// The entries in order.
    pub fn iter(&self) -> Iter<'_> {
        Iter { inner: self.entries.iter() }
    }

    /// The entries in order, values mutable.
    pub fn iter_mut(&mut self) -> impl Iterator<Item = (&String, &mut Value)> {
        self.entries.iter_mut().map(|(k, v)| (&*k, v))
    }

    /// The keys in order.
    pub fn keys(&self) -> impl Iterator<Item = &String> {
        self.entries.iter().map(|(k, _)| k)
    }

    /// The values in order.
    pub fn values(&self) -> impl Iterator<Item = &Value> {
        self.entries.iter().map(|(_, v)| v)
    }

    /// The values in order, mutable.
    pub fn values_mut(&mut self) -> impl Iterator<Item = &mut Value> {
        self.entries.iter_mut().map(|(_, v)| v)
    }

    /// Keeps the entries for which `keep` is true, in their order.
    pub fn retain(&mut self, mut keep: impl FnMut(&String, &mut Value) -> bool) {
        let before = self.entries.len();
        self.entries.retain_mut(|(k, v)| keep(k, v));
        if self.entries.len() != before {
            self.reindex();
        }
    }

    /// The entry for `key`, to insert into or to change in place.
    ///
    /// ```
    /// use tarvo_json::{json, Map};
    ///
    /// let mut counts = Map::new();
    /// for word in ["a", "b", "a"] {
    ///     let n = counts.entry(word).or_insert(json!(0));
    ///     *n = json!(n.as_u64().unwrap() + 1);
    /// }
    /// assert_eq!(counts["a"], json!(2));
    /// counts.entry("b").and_modify(|n| *n = json!(null)).or_insert(json!(7));
    /// assert_eq!(counts["b"], json!(null));
    /// ```
    pub fn entry<S: Into<String>>(&mut self, key: S) -> Entry<'_> {
        let key = key.into();
        match self.position(&key) {
            Some(position) => Entry::Occupied(OccupiedEntry { map: self, position }),
            None => Entry::Vacant(VacantEntry { map: self, key }),
        }
    }

    /// Sorts the entries by key (by the bytes of the keys), for output in
    /// key order.
    ///
    /// ```
    /// use tarvo_json::{json, Value};
    ///
    /// let mut v = json!({"b": 1, "a": {"d": 2, "c": 3}});
    /// v.as_object_mut().unwrap().sort_keys();
    /// assert_eq!(v.to_string(), r#"{"a":{"d":2,"c":3},"b":1}"#);
    /// v.sort_all_objects();
    /// assert_eq!(v.to_string(), r#"{"a":{"c":3,"d":2},"b":1}"#);
    /// ```
    pub fn sort_keys(&mut self) {
        // Keys are unique, so an unstable sort loses nothing.
        self.entries.sort_unstable_by(|a, b| a.0.cmp(&b.0));
        self.reindex();
    }

    /// Rebuilds the index after entries moved.
    fn reindex(&mut self) {
        self.index = (self.entries.len() > INDEX_FROM).then(|| Box::new(Index::build(&self.entries)));
    }
}

/// A place in a [`Map`], from [`Map::entry`].
pub enum Entry<'a> {
    /// The key has no entry yet.
    Vacant(VacantEntry<'a>),
    /// The key has an entry.
    Occupied(OccupiedEntry<'a>),
}

/// A key that is not in the map yet.
pub struct VacantEntry<'a> {
    map: &'a mut Map,
    key: String,
}

/// A key that is in the map.
pub struct OccupiedEntry<'a> {
    map: &'a mut Map,
    position: usize,
}

impl<'a> Entry<'a> {
    /// The key of this place.
    pub fn key(&self) -> &String {
        match self {
            Entry::Vacant(e) => &e.key,
            Entry::Occupied(e) => e.key(),
        }
    }

    /// The value, inserting `default` first if the key is missing.
    pub fn or_insert(self, default: Value) -> &'a mut Value {
        self.or_insert_with(|| default)
    }

    /// The value, inserting what `default` makes first if the key is
    /// missing.
    pub fn or_insert_with(self, default: impl FnOnce() -> Value) -> &'a mut Value {
        match self {
            Entry::Vacant(e) => e.insert(default()),
            Entry::Occupied(e) => e.into_mut(),
        }
    }

    /// Runs `f` on the value if the key is there.
    pub fn and_modify(self, f: impl FnOnce(&mut Value)) -> Self {
        match self {
            Entry::Occupied(mut e) => {
                f(e.get_mut());
                Entry::Occupied(e)
            }
            vacant => vacant,
        }
    }
}

impl<'a> VacantEntry<'a> {
    /// The key that would be inserted.
    pub fn key(&self) -> &String {
        &self.key
    }

    /// Inserts the value at the end of the map.
    pub fn insert(self, value: Value) -> &'a mut Value {
        self.map.insert(self.key, value);
        let last = self.map.entries.len() - 1;
        &mut self.map.entries[last].1
    }
}

impl<'a> OccupiedEntry<'a> {
    /// The entry's key.
    pub fn key(&self) -> &String {
        &self.map.entries[self.position].0
    }

    /// The entry's value.
    pub fn get(&self) -> &Value {
        &self.map.entries[self.position].1
    }

    /// The entry's value, mutable.
    pub fn get_mut(&mut self) -> &mut Value {
        &mut self.map.entries[self.position].1
    }

    /// The entry's value, mutable for as long as the map is borrowed.
    pub fn into_mut(self) -> &'a mut Value {
        &mut self.map.entries[self.position].1
    }

    /// Replaces the value, keeping its place; returns the old one.
    pub fn insert(&mut self, value: Value) -> Value {
        std::mem::replace(self.get_mut(), value)
    }

    /// Removes the entry, keeping the order of the others.
    pub fn remove(self) -> Value {
        let (_, v) = self.map.entries.remove(self.position);
        self.map.reindex();
        v
    }
}

/// The entries of a [`Map`] in order, from [`Map::iter`].
pub struct Iter<'a> {
    inner: std::slice::Iter<'a, (String, Value)>,
}

impl<'a> Iterator for Iter<'a> {
    type Item = (&'a String, &'a Value);
    fn next(&mut self) -> Option<Self::Item> {
        self.inner.next().map(|(k, v)| (k, v))
    }
    fn size_hint(&self) -> (usize, Option<usize>) {
        self.inner.size_hint()
    }
}

impl ExactSizeIterator for Iter<'_> {}

impl<'a> IntoIterator for &'a Map {
    type Item = (&'a String, &'a Value);
    type IntoIter = Iter<'a>;
    fn into_iter(self) -> Iter<'a> {
        self.iter()
    }
}

impl IntoIterator for Map {
    type Item = (String, Value);
    type IntoIter = std::vec::IntoIter<(String, Value)>;
    fn into_iter(mut self) -> Self::IntoIter {
        std::mem::take(&mut self.entries).into_iter()
    }
}

impl Default for Map {
    fn default() -> Map {
        Map::new()
    }
}

impl Clone for Map {
    fn clone(&self) -> Map {
        let entries = self.entries.iter().map(|(k, v)| (k.clone(), v.clone())).collect();
        Map { entries, index: self.index.clone(), names: PhantomData }
    }
}

/// Takes the values nested inside apart one level at a time, so that
/// dropping a deep value does not recurse once per level.
impl<K, V> Drop for Map<K, V> {
    fn drop(&mut self) {
        crate::value::walk::drop_nested(self.entries.iter_mut().map(|(_, v)| v));
    }
}

impl FromIterator<(String, Value)> for Map {
    fn from_iter<I: IntoIterator<Item = (String, Value)>>(iter: I) -> Map {
        let mut m = Map::new();
        m.extend(iter);
        m
    }
}

impl Extend<(String, Value)> for Map {
    fn extend<I: IntoIterator<Item = (String, Value)>>(&mut self, iter: I) {
        for (k, v) in iter {
            self.insert(k, v);
        }
    }
}

/// Objects are equal when they hold the same keys with equal values; the
/// order of the entries does not matter, as in JSON itself.
impl PartialEq for Map {
    fn eq(&self, other: &Map) -> bool {
        self.len() == other.len() && self.iter().all(|(k, v)| other.get(k.as_str()) == Some(v))
    }
}

impl Eq for Map {}

/// Agrees with `==`: the entries count in any order.
impl std::hash::Hash for Map {
    fn hash<H: Hasher>(&self, state: &mut H) {
        let sum = self.iter().fold(0u64, |sum, (k, v)| {
            sum.wrapping_add(crate::value::walk::entry_digest(k, crate::value::walk::digest(v)))
        });
        state.write_u64(crate::value::walk::object_digest(self.len(), sum));
    }
}

impl fmt::Debug for Map {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        fmt::Debug::fmt(&crate::value::walk::DebugEntries { map: self, depth: 1 }, f)
    }
}

impl<Q: ?Sized + Borrow<str>> std::ops::Index<&Q> for Map {
    type Output = Value;
    fn index(&self, key: &Q) -> &Value {
        self.get(key).expect("no entry found for key")
    }
}

/// Panics if the key is missing; [`Map::entry`] inserts.
impl<Q: ?Sized + Borrow<str>> std::ops::IndexMut<&Q> for Map {
    fn index_mut(&mut self, key: &Q) -> &mut Value {
        self.get_mut(key).expect("no entry found for key")
    }
}

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn keeps_order_replaces_in_place_and_finds_past_the_index_threshold() {
        let mut m = Map::new();
        for i in 0..100 {
            m.insert(format!("k{i}"), Value::from(i as u64));
        }
        // Replacing keeps the place; removing keeps the others' order.
        assert_eq!(m.insert("k3".into(), Value::Null), Some(Value::from(3u64)));
        assert_eq!(m.remove("k0"), Some(Value::from(0u64)));
        let keys: Vec<&str> = m.keys().map(|k| k.as_str()).collect();
        assert_eq!(&keys[..3], ["k1", "k2", "k3"]);
        assert_eq!(m.len(), 99);
        for i in 1..100 {
            let want = if i == 3 { Value::Null } else { Value::from(i as u64) };
            assert_eq!(m.get(format!("k{i}").as_str()), Some(&want), "k{i}");
        }
        assert!(!m.contains_key("k0"));
        assert!(!m.contains_key("k100"));
    }

    #[test]
    fn built_at_once_it_is_the_map_that_insertion_builds() {
        // Around the index threshold, with and without repeated keys (which
        // can take a map back under it).
        // Short keys, and long ones that share their first eight bytes, so
        // that only the whole key tells them apart.
        for (n, prefix) in [0usize, 5, 12, 13, 14, 40, 100].into_iter().flat_map(|n| [(n, "k"), (n, "same_head_")]) {
            for repeat_every in [0usize, 2, 7] {
                let entries: Vec<(String, Value)> = (0..n)
                    .map(|i| {
                        let key = if repeat_every > 0 && i % repeat_every == 1 { i / 3 } else { i };
                        (format!("{prefix}{key}"), Value::from(i as u64))
                    })
                    .collect();
                let mut inserted = Map::new();
                for (k, v) in entries.clone() {
                    inserted.insert(k, v);
                }
                let from_vec = Map::from_vec(entries.clone());
                let mut built = Map::from_entries(entries.into_iter());
                let what = format!("{n} entries named {prefix}.., repeated every {repeat_every}");
                let pairs = |m: &Map| m.iter().map(|(k, v)| (k.clone(), v.clone())).collect::<Vec<_>>();
                assert_eq!(pairs(&built), pairs(&inserted), "{what}");
                assert_eq!(pairs(&from_vec), pairs(&inserted), "{what}, from a vector");
                assert_eq!(from_vec.index.is_some(), inserted.index.is_some(), "{what}, from a vector");
                assert_eq!(built.index.is_some(), inserted.index.is_some(), "{what}");
                for (k, v) in inserted.iter() {
                    assert_eq!(built.get(k.as_str()), Some(v), "{what}: {k}");
                }
                // It goes on growing as any map does.
                for i in 0..30 {
                    built.insert(format!("new{i}"), Value::Null);
                }
                assert!((0..30).all(|i| built.contains_key(format!("new{i}").as_str())), "{what}");
                assert!(!built.contains_key("absent"));
            }
        }
    }
}
