//! Where in a document a value stands: `items[1].id`,
//! `dependencies.left-pad.version`.
//!
//! An error's path is put together while the error travels back up through
//! the arrays and objects it was found in, one step per level, so that
//! reading a document that succeeds never pays for it.

use std::fmt;

use crate::error::Error;
use crate::read::Read;

/// One step from a value into one of its parts.
#[derive(Clone, Debug, PartialEq, Eq, Hash)]
pub enum Segment {
    /// An element of an array, counted from 0.
    Index(usize),
    /// The value of an object's entry, named by its key as the document
    /// spells it (escapes decoded).
    Key(String),
}

/// The steps from the top of a document down to one value; empty for the
/// document itself.
///
/// `Display` writes keys joined by `.` and indexes in brackets:
/// `items[1].id`. A key that is empty or holds `.`, `[`, `]`, `"`, `\` or a
/// control character would read ambiguously there, so it is written as a
/// quoted JSON string in brackets: `hosts["10.0.0.1"].port`.
#[derive(Clone, Default, PartialEq, Eq, Hash)]
pub struct Path {
    /// Innermost step first: an error adds the steps in that order on its
    /// way out, and pushing keeps that linear in the depth.
    reversed: Vec<Segment>,
}

impl Path {
    /// The path of the document itself.
    pub fn root() -> Path {
        Path::default()
    }

    /// The steps from the top down.
    pub fn segments(&self) -> impl DoubleEndedIterator<Item = &Segment> + ExactSizeIterator {
        self.reversed.iter().rev()
    }

    /// The number of steps; 0 for the document itself.
    pub fn len(&self) -> usize {
        self.reversed.len()
    }

    /// Whether this is the path of the document itself.
    pub fn is_empty(&self) -> bool {
        self.reversed.is_empty()
    }

    /// Builds a path from its steps, outermost first.
    pub(crate) fn from_outermost(mut segments: Vec<Segment>) -> Path {
        segments.reverse();
        Path { reversed: segments }
    }

    /// Adds the step of the level that encloses everything so far.
    pub(crate) fn push_outer(&mut self, segment: Segment) {
        self.reversed.push(segment);
    }
}

impl fmt::Display for Path {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        for (i, segment) in self.segments().enumerate() {
            match segment {
                Segment::Index(n) => write!(f, "[{n}]")?,
                Segment::Key(key) if needs_quotes(key) => {
                    f.write_str("[")?;
                    write_quoted(f, key)?;
                    f.write_str("]")?;
                }
                Segment::Key(key) => {
                    if i > 0 {
                        f.write_str(".")?;
                    }
                    f.write_str(key)?;
                }
            }
        }
        Ok(())
    }
}

impl fmt::Debug for Path {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "Path({:?})", self.to_string())
    }
}

fn needs_quotes(key: &str) -> bool {
    key.is_empty() || key.chars().any(|c| matches!(c, '.' | '[' | ']' | '"' | '\\') || c.is_control())
}

fn write_quoted(f: &mut fmt::Formatter<'_>, key: &str) -> fmt::Result {
    f.write_str("\"")?;
    for c in key.chars() {
        match c {
            '"' => f.write_str("\\\"")?,
            '\\' => f.write_str("\\\\")?,
            '\n' => f.write_str("\\n")?,
            '\r' => f.write_str("\\r")?,
            '\t' => f.write_str("\\t")?,
            c if c.is_control() => write!(f, "\\u{:04x}", c as u32)?,
            c => write!(f, "{c}")?,
        }
    }
    f.write_str("\"")
}

/// The current keys of the objects being read from a stream, whose bytes
/// are gone once read, so that an error in a value can still name its key.
/// A stream decodes each key into the deserializer's scratch buffer; the
/// object swaps that buffer with its own slot here, so keeping a key moves
/// no bytes, and the slots of each depth are reused by the next object
/// there. A reader that keeps its input reads keys again instead and never
/// uses this.
#[derive(Default)]
pub(crate) struct StreamKeys {
    slots: Vec<Vec<u8>>,
    depth: usize,
}

impl StreamKeys {
    /// Opens the slot of an object that begins; returns its level.
    pub(crate) fn open(&mut self) -> usize {
        let level = self.depth;
        if self.slots.len() == level {
            self.slots.push(Vec::new());
        }
        self.depth += 1;
        level
    }

    /// Keeps the key just decoded into `scratch` as the current key of the
    /// object at `level`; `scratch` gets the slot's old buffer to decode
    /// into next.
    pub(crate) fn keep(&mut self, level: usize, scratch: &mut Vec<u8>) {
        if let Some(slot) = self.slots.get_mut(level) {
            std::mem::swap(slot, scratch);
        }
    }

    /// Closes the object at `level` once it is read.
    pub(crate) fn close(&mut self, level: usize) {
        self.depth = level;
    }

    fn get(&self, level: usize) -> Option<String> {
        self.slots.get(level).map(|key| String::from_utf8_lossy(key).into_owned())
    }
}

/// Adds the step of an object entry to an error leaving its value. `key` is
/// where the key began in the input; a stream finds it in `keys` at `level`.
#[cold]
#[inline(never)]
pub(crate) fn leaving_entry<'de, R: Read<'de>>(e: Error, read: &R, keys: &StreamKeys, level: usize, key: usize) -> Error {
    let text = if R::KEEPS_INPUT { read.recall_key(key) } else { keys.get(level) };
    e.within(Segment::Key(text.unwrap_or_default()))
}

#[cfg(test)]
mod tests {
    use super::*;

    fn key(k: &str) -> Segment {
        Segment::Key(k.to_string())
    }

    #[test]
    fn display() {
        let cases: &[(&[Segment], &str)] = &[
            (&[], ""),
            (&[Segment::Index(3)], "[3]"),
            (&[key("items"), Segment::Index(1), key("id")], "items[1].id"),
            (&[key("dependencies"), key("left-pad"), key("version")], "dependencies.left-pad.version"),
            (&[key("a b"), key("é")], "a b.é"),
            (&[key("hosts"), key("10.0.0.1"), key("port")], "hosts[\"10.0.0.1\"].port"),
            (&[key(""), key("x")], "[\"\"].x"),
            (&[key("a[0]")], "[\"a[0]\"]"),
            (&[key("q\"\\\n\u{1}")], "[\"q\\\"\\\\\\n\\u0001\"]"),
            (&[Segment::Index(0), Segment::Index(2)], "[0][2]"),
        ];
        for (segments, want) in cases {
            let path = Path::from_outermost(segments.to_vec());
            assert_eq!(path.to_string(), *want, "{segments:?}");
            assert_eq!(path.segments().cloned().collect::<Vec<_>>(), *segments);
        }
    }

    #[test]
    fn pushing_outer_steps_prepends() {
        let mut path = Path::root();
        path.push_outer(key("id"));
        path.push_outer(Segment::Index(1));
        path.push_outer(key("items"));
        assert_eq!(path, Path::from_outermost(vec![key("items"), Segment::Index(1), key("id")]));
        assert_eq!(path.to_string(), "items[1].id");
    }
}
