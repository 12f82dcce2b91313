//! Operations over a whole tree of values that keep the arrays and objects
//! still to visit in a vector of their own instead of recursing: a `Value`
//! built in code can nest a hundred thousand levels deep, and one call
//! level per nesting level would overflow the stack long before that.
//!
//! Cloning, comparing and dropping recurse plainly over the first
//! `PLAIN_DEPTH` levels, where nearly every document ends, and walk
//! iteratively only below: plain recursion is about twice as fast, and
//! that many levels take a few kilobytes of stack.

use std::fmt;
use std::hash::{DefaultHasher, Hash, Hasher};
use std::io;

use super::Value;
use crate::map::{self, Map};
use crate::write::{self as w, Formatter};

/// How many levels the operations here go down by plain recursion.
const PLAIN_DEPTH: usize = 32;

/// A copy of a scalar; `None` for an array or object.
fn copy_scalar(value: &Value) -> Option<Value> {
    match value {
        Value::Null => Some(Value::Null),
        Value::Bool(b) => Some(Value::Bool(*b)),
        Value::Number(n) => Some(Value::Number(*n)),
        Value::String(s) => Some(Value::String(s.clone())),
        Value::Array(_) | Value::Object(_) => None,
    }
}

/// A copy of `value`.
pub(super) fn clone(value: &Value) -> Value {
    clone_within(value, 0)
}

fn clone_within(value: &Value, depth: usize) -> Value {
    match value {
        Value::Array(a) if depth < PLAIN_DEPTH => Value::Array(a.iter().map(|v| clone_within(v, depth + 1)).collect()),
        Value::Object(m) if depth < PLAIN_DEPTH => {
            let entries = m.iter().map(|(k, v)| (k.clone(), clone_within(v, depth + 1))).collect();
            Value::Object(m.with_entries_like(entries))
        }
        Value::Array(_) | Value::Object(_) => clone_iteratively(value),
        scalar => copy_scalar(scalar).expect("a scalar"),
    }
}

/// A copy of `value`, built bottom-up.
fn clone_iteratively(value: &Value) -> Value {
    /// An array or object being copied: what is left to copy and the copy
    /// so far.
    enum Copying<'a> {
        Array(std::slice::Iter<'a, Value>, Vec<Value>),
        Object(&'a Map, map::Iter<'a>, Vec<(String, Value)>, &'a str),
    }
    let mut open: Vec<Copying> = Vec::new();
    let mut next = value;
    loop {
        let mut done = match next {
            Value::Array(a) => {
                open.push(Copying::Array(a.iter(), Vec::with_capacity(a.len())));
                None
            }
            Value::Object(m) => {
                open.push(Copying::Object(m, m.iter(), Vec::with_capacity(m.len()), ""));
                None
            }
            scalar => copy_scalar(scalar),
        };
        // Hand finished copies to the level above until one has more to
        // copy.
        next = loop {
            let top = match open.last_mut() {
                Some(top) => top,
                None => return done.expect("the outermost copy is finished"),
            };
            let more = match top {
                Copying::Array(from, to) => {
                    to.extend(done.take());
                    from.next()
                }
                Copying::Object(_, from, to, key) => {
                    if let Some(v) = done.take() {
                        to.push(((*key).to_owned(), v));
                    }
                    from.next().map(|(k, v)| {
                        *key = k;
                        v
                    })
                }
            };
            if let Some(v) = more {
                break v;
            }
            done = Some(match open.pop() {
                Some(Copying::Array(_, to)) => Value::Array(to),
                Some(Copying::Object(source, _, to, _)) => Value::Object(source.with_entries_like(to)),
                None => unreachable!("a level was open"),
            });
        };
    }
}

/// Whether `a` and `b` are equal: same kinds, equal scalars, arrays equal
/// element by element, objects with the same keys holding equal values in
/// any order.
pub(super) fn equal(a: &Value, b: &Value) -> bool {
    equal_within(a, b, 0)
}

fn equal_within(a: &Value, b: &Value, depth: usize) -> bool {
    if depth >= PLAIN_DEPTH {
        return equal_iteratively(a, b);
    }
    match (a, b) {
        (Value::Array(x), Value::Array(y)) => {
            x.len() == y.len() && x.iter().zip(y).all(|(v, w)| equal_within(v, w, depth + 1))
        }
        (Value::Object(x), Value::Object(y)) => {
            x.len() == y.len() && x.iter().all(|(k, v)| y.get(k.as_str()).is_some_and(|w| equal_within(v, w, depth + 1)))
        }
        _ => equal_iteratively(a, b),
    }
}

fn equal_iteratively(a: &Value, b: &Value) -> bool {
    let mut pending: Vec<(&Value, &Value)> = Vec::new();
    let (mut a, mut b) = (a, b);
    loop {
        match (a, b) {
            (Value::Null, Value::Null) => {}
            (Value::Bool(x), Value::Bool(y)) if x == y => {}
            (Value::Number(x), Value::Number(y)) if x == y => {}
            (Value::String(x), Value::String(y)) if x == y => {}
            (Value::Array(x), Value::Array(y)) if x.len() == y.len() => pending.extend(x.iter().zip(y)),
            (Value::Object(x), Value::Object(y)) if x.len() == y.len() => {
                for (k, v) in x {
                    match y.get(k.as_str()) {
                        Some(w) => pending.push((v, w)),
                        None => return false,
                    }
                }
            }
            _ => return false,
        }
        match pending.pop() {
            Some((x, y)) => (a, b) = (x, y),
            None => return true,
        }
    }
}

/// A digest of `value` that agrees with `equal`: equal values have equal
/// digests. Arrays feed their elements' digests in order; objects, whose
/// equality ignores order, add up the digests of their entries.
pub(crate) fn digest(value: &Value) -> u64 {
    /// An array or object being digested.
    enum Digesting<'a> {
        Array(std::slice::Iter<'a, Value>, DefaultHasher),
        Object(map::Iter<'a>, u64, &'a str, usize),
    }
    let mut open: Vec<Digesting> = Vec::new();
    let mut next = value;
    loop {
        let mut done = match next {
            Value::Array(a) => {
                let mut h = DefaultHasher::new();
                (ARRAY, a.len()).hash(&mut h);
                open.push(Digesting::Array(a.iter(), h));
                None
            }
            Value::Object(m) => {
                open.push(Digesting::Object(m.iter(), 0, "", m.len()));
                None
            }
            scalar => Some(scalar_digest(scalar)),
        };
        next = loop {
            let more = match open.last_mut() {
                None => return done.expect("the outermost digest is finished"),
                Some(Digesting::Array(items, h)) => {
                    if let Some(d) = done.take() {
                        h.write_u64(d);
                    }
                    items.next()
                }
                Some(Digesting::Object(entries, sum, key, _)) => {
                    if let Some(d) = done.take() {
                        *sum = sum.wrapping_add(entry_digest(key, d));
                    }
                    entries.next().map(|(k, v)| {
                        *key = k;
                        v
                    })
                }
            };
            if let Some(v) = more {
                break v;
            }
            done = Some(match open.pop() {
                Some(Digesting::Array(_, h)) => h.finish(),
                Some(Digesting::Object(_, sum, _, len)) => object_digest(len, sum),
                None => unreachable!("a level was open"),
            });
        };
    }
}

const ARRAY: u8 = 4;
const OBJECT: u8 = 5;

fn scalar_digest(value: &Value) -> u64 {
    let mut h = DefaultHasher::new();
    match value {
        Value::Null => 0u8.hash(&mut h),
        Value::Bool(b) => (1u8, b).hash(&mut h),
        Value::Number(n) => (2u8, n).hash(&mut h),
        Value::String(s) => (3u8, s).hash(&mut h),
        Value::Array(_) | Value::Object(_) => unreachable!("only scalars"),
    }
    h.finish()
}

pub(crate) fn entry_digest(key: &str, value_digest: u64) -> u64 {
    let mut h = DefaultHasher::new();
    (key, value_digest).hash(&mut h);
    h.finish()
}

/// The digest of an object from its size and the sum of its entries'
/// digests.
pub(crate) fn object_digest(len: usize, entries_sum: u64) -> u64 {
    let mut h = DefaultHasher::new();
    (OBJECT, len, entries_sum).hash(&mut h);
    h.finish()
}

/// Empties the arrays and objects among an object's values. Used by
/// `Map`'s `Drop`, since the drop glue of a `Value` recurses once per
/// level: what is left for the glue is at most one level deep. Below
/// `PLAIN_DEPTH` levels the rest is taken apart iteratively.
pub(crate) fn drop_nested<'a>(values: impl Iterator<Item = &'a mut Value>) {
    values.for_each(|v| drop_within(v, 1));
}

/// Frees what an array or object holds in place, leaving `Null`; leaves a
/// scalar alone.
#[inline]
fn drop_within(value: &mut Value, depth: usize) {
    if !matches!(value, Value::Array(_) | Value::Object(_)) {
        return;
    }
    if depth >= PLAIN_DEPTH {
        return dismantle(std::mem::take(value));
    }
    match value {
        Value::Array(a) => a.iter_mut().for_each(|v| drop_within(v, depth + 1)),
        Value::Object(m) => {
            m.values_mut().for_each(|v| drop_within(v, depth + 1));
            // Dropped here, so that the map's own `Drop` finds it empty
            // instead of looking through it again.
            drop(m.take_entries());
        }
        _ => {}
    }
    // Its elements are scalars or `Null` now: this drop does not recurse.
    *value = Value::Null;
}

/// Takes `value` apart level by level, so that what is left to drop holds
/// nothing nested.
pub(crate) fn dismantle(value: Value) {
    let nested = |v: &Value| matches!(v, Value::Array(a) if !a.is_empty())
        || matches!(v, Value::Object(m) if !m.is_empty());
    let mut pending = vec![value];
    while let Some(mut v) = pending.pop() {
        match &mut v {
            Value::Array(a) => pending.extend(a.drain(..).filter(|v| nested(v))),
            Value::Object(m) => pending.extend(m.take_entries().into_iter().map(|(_, v)| v).filter(|v| nested(v))),
            _ => {}
        }
        // `v` now holds nothing nested and drops without recursing.
    }
}

/// Writes `value` as JSON text laid out by `formatter`.
pub(crate) fn write<W: ?Sized + io::Write, F: Formatter>(
    writer: &mut W,
    formatter: &mut F,
    value: &Value,
) -> io::Result<()> {
    /// An array or object being written, and whether nothing of it was
    /// written yet.
    enum Writing<'a> {
        Array(std::slice::Iter<'a, Value>, bool),
        Object(map::Iter<'a>, bool),
    }
    let mut open: Vec<Writing> = Vec::new();
    let mut next = Some(value);
    loop {
        match next.take() {
            Some(Value::Array(a)) => {
                formatter.begin_array(writer)?;
                open.push(Writing::Array(a.iter(), true));
            }
            Some(Value::Object(m)) => {
                formatter.begin_object(writer)?;
                open.push(Writing::Object(m.iter(), true));
            }
            Some(Value::Null) => writer.write_all(b"null")?,
            Some(Value::Bool(b)) => writer.write_all(if *b { b"true" } else { b"false" })?,
            Some(Value::Number(n)) => n.write(writer)?,
            Some(Value::String(s)) => w::write_escaped_str(writer, s)?,
            None => {}
        }
        match open.last_mut() {
            None => return Ok(()),
            Some(Writing::Array(items, first)) => match items.next() {
                Some(v) => {
                    formatter.begin_array_value(writer, *first)?;
                    *first = false;
                    next = Some(v);
                }
                None => {
                    formatter.end_array(writer, *first)?;
                    open.pop();
                }
            },
            Some(Writing::Object(entries, first)) => match entries.next() {
                Some((k, v)) => {
                    formatter.begin_object_key(writer, *first)?;
                    *first = false;
                    w::write_escaped_str(writer, k)?;
                    formatter.begin_object_value(writer)?;
                    next = Some(v);
                }
                None => {
                    formatter.end_object(writer, *first)?;
                    open.pop();
                }
            },
        }
    }
}

/// How many levels of arrays and objects `Debug` shows; deeper ones are
/// written `[...]` and `{...}`. The standard formatting helpers recurse,
/// and their pretty form costs work proportional to the depth per
/// character, so a deep value gets a bounded description instead.
const DEBUG_DEPTH: usize = 128;

/// `value`'s `Debug` text, as the derived form would write it, down to
/// `DEBUG_DEPTH` levels.
pub(crate) struct DebugAt<'a> {
    pub(crate) value: &'a Value,
    pub(crate) depth: usize,
}

impl fmt::Debug for DebugAt<'_> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        let deeper = self.depth + 1;
        match self.value {
            Value::Null => f.write_str("Null"),
            Value::Bool(b) => f.debug_tuple("Bool").field(b).finish(),
            Value::Number(n) => f.debug_tuple("Number").field(n).finish(),
            Value::String(s) => f.debug_tuple("String").field(s).finish(),
            Value::Array(a) if deeper > DEBUG_DEPTH && !a.is_empty() => f.write_str("Array([...])"),
            Value::Object(m) if deeper > DEBUG_DEPTH && !m.is_empty() => f.write_str("Object({...})"),
            Value::Array(a) => {
                let items = a.iter().map(|value| DebugAt { value, depth: deeper });
                f.debug_tuple("Array").field(&DebugList(items)).finish()
            }
            Value::Object(m) => f.debug_tuple("Object").field(&DebugEntries { map: m, depth: deeper }).finish(),
        }
    }
}

/// The elements of an array as a `Debug` list.
struct DebugList<I>(I);

impl<'a, I: Clone + Iterator<Item = DebugAt<'a>>> fmt::Debug for DebugList<I> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_list().entries(self.0.clone()).finish()
    }
}

/// The entries of an object as a `Debug` map, each value at `depth`.
pub(crate) struct DebugEntries<'a> {
    pub(crate) map: &'a Map,
    pub(crate) depth: usize,
}

impl fmt::Debug for DebugEntries<'_> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_map().entries(self.map.iter().map(|(k, value)| (k, DebugAt { value, depth: self.depth }))).finish()
    }
}
