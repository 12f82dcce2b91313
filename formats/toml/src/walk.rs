//! The walks over a whole `Value` that its traits make: drop, clone,
//! equality, `Debug`, and the depth check before writing. A value built in
//! code can be nested far deeper than any document may be (a loop of a
//! million `Value::Array(vec![v])`), so none of them recurse once per level
//! of the value: drop, clone and equality keep their own stack on the heap,
//! `Debug` and the depth check stop at `DEPTH_LIMIT`.

use std::fmt;
use std::mem;

use crate::error::Error;
use crate::value::{Key, Table, Value};
use crate::DEPTH_LIMIT;

/// Whether dropping `v` by the compiler's own code would go deeper than
/// one level: a table or array that holds anything.
fn has_children(v: &Value) -> bool {
    match v {
        Value::Array(items) => !items.is_empty(),
        Value::Table(t) => !t.is_empty(),
        _ => false,
    }
}

/// Takes the children out of every table and array of `stack` into the
/// stack itself, so that each container is dropped empty.
fn dismantle(mut stack: Vec<Value>) {
    while let Some(v) = stack.pop() {
        match v {
            Value::Array(mut items) => stack.extend(items.drain(..).filter(has_children)),
            Value::Table(mut t) => {
                stack.extend(mem::take(&mut t.entries).into_iter().map(|(_, v)| v).filter(has_children))
            }
            _ => {}
        }
    }
}

/// A table drops its children itself: the first `DEPTH_LIMIT` levels
/// below it by plain recursion (which costs no more than the compiler's
/// own drop), whatever lies deeper through `dismantle`. `Value` itself
/// cannot have a `Drop` (matching on a `Value` by value, as client code
/// does, would no longer compile), so an array that holds arrays, outside
/// any table, is still dropped level by level; everything under a table is
/// not.
impl Drop for Table {
    fn drop(&mut self) {
        if self.entries.iter().any(|(_, v)| has_children(v)) {
            let mut deeper = Vec::new();
            for (_, v) in mem::take(&mut self.entries) {
                drop_near(v, 1, &mut deeper);
            }
            dismantle(deeper);
        }
    }
}

/// Drops `v`, standing `depth` levels below the table being dropped,
/// keeping what lies `DEPTH_LIMIT` levels down or more for `dismantle`.
fn drop_near(v: Value, depth: usize, deeper: &mut Vec<Value>) {
    match v {
        Value::Array(_) | Value::Table(_) if depth >= DEPTH_LIMIT && has_children(&v) => deeper.push(v),
        Value::Array(items) => {
            for item in items {
                drop_near(item, depth + 1, deeper);
            }
        }
        Value::Table(mut t) => {
            for (_, item) in mem::take(&mut t.entries) {
                drop_near(item, depth + 1, deeper);
            }
        }
        _ => {}
    }
}

/// Drops a value the crate owns without recursion, arrays of arrays too.
pub(crate) fn drop_value(v: Value) {
    if has_children(&v) {
        dismantle(vec![v]);
    }
}

/// A table or array being copied: what is left of the original, and the
/// copies made so far.
enum Copying<'v> {
    Array { from: std::slice::Iter<'v, Value>, into: Vec<Value> },
    Table { from: &'v Table, into: Vec<(Key, Value)> },
}

/// What copying one value gives: the copy of a leaf, or a container to fill.
enum Step<'v> {
    Done(Value),
    Open(Copying<'v>),
}

fn start(v: &Value) -> Step<'_> {
    match v {
        Value::Array(items) => Step::Open(Copying::Array { from: items.iter(), into: Vec::with_capacity(items.len()) }),
        Value::Table(t) => Step::Open(Copying::Table { from: t, into: Vec::with_capacity(t.len()) }),
        Value::String(s) => Step::Done(Value::String(s.clone())),
        Value::Integer(i) => Step::Done(Value::Integer(*i)),
        Value::Float(f) => Step::Done(Value::Float(*f)),
        Value::Boolean(b) => Step::Done(Value::Boolean(*b)),
        Value::Datetime(dt) => Step::Done(Value::Datetime(*dt)),
    }
}

impl<'v> Copying<'v> {
    fn next_child(&mut self) -> Option<&'v Value> {
        match self {
            Copying::Array { from, .. } => from.next(),
            Copying::Table { from, into } => from.entries.get(into.len()).map(|(_, v)| v),
        }
    }

    /// Adds the copy of the child `next_child` gave last.
    fn push(&mut self, copy: Value) {
        match self {
            Copying::Array { into, .. } => into.push(copy),
            Copying::Table { from, into } => {
                let key = from.entries[into.len()].0.clone();
                into.push((key, copy));
            }
        }
    }

    fn finish(self) -> Value {
        match self {
            Copying::Array { into, .. } => Value::Array(into),
            Copying::Table { from, into } => Value::Table(Table { entries: into, index: from.index.clone() }),
        }
    }
}

/// Copies a whole value depth-first, keeping the containers being filled on
/// a stack.
fn copy(first: Copying) -> Value {
    let mut stack = vec![first];
    loop {
        let top = stack.last_mut().expect("the stack holds the value being copied");
        let Some(child) = top.next_child() else {
            let done = stack.pop().expect("the stack holds the value being copied").finish();
            match stack.last_mut() {
                Some(parent) => parent.push(done),
                None => return done,
            }
            continue;
        };
        match start(child) {
            Step::Done(leaf) => top.push(leaf),
            Step::Open(container) => stack.push(container),
        }
    }
}

impl Clone for Value {
    fn clone(&self) -> Value {
        match start(self) {
            Step::Done(leaf) => leaf,
            Step::Open(container) => copy(container),
        }
    }
}

impl Clone for Table {
    fn clone(&self) -> Table {
        match copy(Copying::Table { from: self, into: Vec::with_capacity(self.len()) }) {
            Value::Table(t) => t,
            _ => unreachable!("a table copies to a table"),
        }
    }
}

/// Equality of the pairs on `stack` and everything under them. Tables are
/// equal with the same keys and equal values in any order; floats compare
/// as `f64`, so NaN differs from itself.
fn all_equal<'v>(mut stack: Vec<(&'v Value, &'v Value)>) -> bool {
    while let Some(pair) = stack.pop() {
        match pair {
            (Value::String(a), Value::String(b)) if a == b => {}
            (Value::Integer(a), Value::Integer(b)) if a == b => {}
            (Value::Float(a), Value::Float(b)) if a == b => {}
            (Value::Boolean(a), Value::Boolean(b)) if a == b => {}
            (Value::Datetime(a), Value::Datetime(b)) if a == b => {}
            (Value::Array(a), Value::Array(b)) if a.len() == b.len() => stack.extend(a.iter().zip(b)),
            (Value::Table(a), Value::Table(b)) if a.len() == b.len() => {
                if !push_table_pairs(&mut stack, a, b) {
                    return false;
                }
            }
            _ => return false,
        }
    }
    true
}

/// Pushes the pairs of values under the same key; false when `b` lacks a
/// key of `a`.
fn push_table_pairs<'v>(stack: &mut Vec<(&'v Value, &'v Value)>, a: &'v Table, b: &'v Table) -> bool {
    for (key, v) in a.iter() {
        match b.get(key) {
            Some(w) => stack.push((v, w)),
            None => return false,
        }
    }
    true
}

impl PartialEq for Value {
    fn eq(&self, other: &Value) -> bool {
        all_equal(vec![(self, other)])
    }
}

impl PartialEq for Table {
    fn eq(&self, other: &Table) -> bool {
        let mut stack = Vec::new();
        self.len() == other.len() && push_table_pairs(&mut stack, self, other) && all_equal(stack)
    }
}

/// `Debug` in the form a derived `Debug` writes, down to `DEPTH_LIMIT`; a
/// table or array deeper than that is shown as a marker.
struct Shown<'v> {
    value: &'v Value,
    depth: usize,
}

struct ShownItems<'v> {
    items: &'v [Value],
    depth: usize,
}

struct ShownEntries<'v> {
    table: &'v Table,
    depth: usize,
}

const TOO_DEEP_TO_SHOW: &str = "<nested deeper than 128 levels>";
const _: () = assert!(DEPTH_LIMIT == 128, "the marker names the limit");

impl fmt::Debug for Shown<'_> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        let depth = self.depth;
        match self.value {
            Value::Array(_) | Value::Table(_) if depth >= DEPTH_LIMIT => f.write_str(TOO_DEEP_TO_SHOW),
            Value::String(s) => f.debug_tuple("String").field(s).finish(),
            Value::Integer(i) => f.debug_tuple("Integer").field(i).finish(),
            Value::Float(x) => f.debug_tuple("Float").field(x).finish(),
            Value::Boolean(b) => f.debug_tuple("Boolean").field(b).finish(),
            Value::Datetime(dt) => f.debug_tuple("Datetime").field(dt).finish(),
            Value::Array(items) => f.debug_tuple("Array").field(&ShownItems { items, depth }).finish(),
            Value::Table(table) => f.debug_tuple("Table").field(&ShownEntries { table, depth }).finish(),
        }
    }
}

impl fmt::Debug for ShownItems<'_> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.debug_list().entries(self.items.iter().map(|value| Shown { value, depth: self.depth + 1 })).finish()
    }
}

impl fmt::Debug for ShownEntries<'_> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        let entries = self.table.iter().map(|(k, value)| (k, Shown { value, depth: self.depth + 1 }));
        f.debug_map().entries(entries).finish()
    }
}

impl fmt::Debug for Value {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        Shown { value: self, depth: 0 }.fmt(f)
    }
}

impl fmt::Debug for Table {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        ShownEntries { table: self, depth: 0 }.fmt(f)
    }
}

/// The error that writing `v` through the data model meets first: a table
/// or array standing `DEPTH_LIMIT` levels or more below `v`, with the keys
/// and indexes leading to it. Stops at the limit, so it recurses at most
/// that deep.
pub(crate) fn nesting_error(v: &Value) -> Option<Error> {
    deeper_than_limit(v, 0)
}

pub(crate) fn table_nesting_error(t: &Table) -> Option<Error> {
    entries_deeper_than_limit(t, 1)
}

fn deeper_than_limit(v: &Value, depth: usize) -> Option<Error> {
    match v {
        Value::Array(_) | Value::Table(_) if depth >= DEPTH_LIMIT => {
            Some(Error::write(format!("nesting deeper than {DEPTH_LIMIT} levels")))
        }
        Value::Array(items) => {
            items.iter().enumerate().find_map(|(i, item)| deeper_than_limit(item, depth + 1).map(|e| e.in_index(i)))
        }
        Value::Table(t) => entries_deeper_than_limit(t, depth + 1),
        _ => None,
    }
}

fn entries_deeper_than_limit(t: &Table, depth: usize) -> Option<Error> {
    t.iter().find_map(|(key, v)| deeper_than_limit(v, depth).map(|e| e.in_key(key)))
}
