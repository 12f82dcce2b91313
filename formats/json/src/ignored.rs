//! Reading a document and learning which of its keys no field took: a
//! misspelt `listen_prot` in a configuration file is skipped silently by
//! a type that allows unknown fields, and these functions say so.
//!
//! Derived code skips the value of a key that matches no field by asking
//! for it as ignored (`deserialize_ignored_any`). While noting, the reader
//! records where each such value begins, a number per skipped value and
//! nothing else; once the document has been read, one more pass over the
//! text turns those places into paths. A flattened catch-all map takes its
//! keys as buffered content instead, so they are not reported.

use tarvo::Deserialize;

use crate::de::{Deserializer, SliceRead, StrRead};
use crate::error::Result;
use crate::path::{Path, Segment};
use crate::read::Read;

/// Where values skipped as unknown began, while noting them.
#[derive(Default)]
pub(crate) struct IgnoredOffsets {
    offsets: Option<Vec<usize>>,
}

impl IgnoredOffsets {
    #[inline]
    pub(crate) fn is_noting(&self) -> bool {
        self.offsets.is_some()
    }

    pub(crate) fn note(&mut self, offset: usize) {
        if let Some(offsets) = &mut self.offsets {
            offsets.push(offset);
        }
    }

    fn start(&mut self) {
        self.offsets = Some(Vec::new());
    }

    fn take(&mut self) -> Vec<usize> {
        self.offsets.take().unwrap_or_default()
    }
}

/// Reads one value from `s` as [`from_str`](crate::from_str) does, and
/// lists the paths of the keys that no field took, in document order.
///
/// ```
/// use tarvo::Deserialize;
///
/// #[derive(Deserialize, Debug)]
/// struct Nested { depth: u8 }
/// #[derive(Deserialize, Debug)]
/// struct Config {
///     #[tarvo(default)]
///     listen_port: u16,
///     nested: Nested,
/// }
///
/// let (config, ignored) = tarvo_json::from_str_with_ignored::<Config>(
///     r#"{"listen_prot": 1, "nested": {"typo": 2, "depth": 3}}"#,
/// ).unwrap();
/// assert_eq!((config.listen_port, config.nested.depth), (0, 3));
/// let ignored: Vec<String> = ignored.iter().map(ToString::to_string).collect();
/// assert_eq!(ignored, ["listen_prot", "nested.typo"]);
/// ```
///
/// A key is reported when the type skipped its value unread. Keys that a
/// flattened catch-all map takes are not, and neither are keys inside
/// content that the runtime buffered first (an internally tagged or
/// untagged enum, a flattened field: the buffer, not the reader, hands
/// those out), nor keys left over once the flattened fields of a struct
/// have taken theirs.
pub fn from_str_with_ignored<'a, T: Deserialize<'a>>(s: &'a str) -> Result<(T, Vec<Path>)> {
    let mut de = Deserializer::new(StrRead::new(s));
    read_noting(&mut de, s.as_bytes())
}

/// [`from_str_with_ignored`] for UTF-8 bytes.
pub fn from_slice_with_ignored<'a, T: Deserialize<'a>>(bytes: &'a [u8]) -> Result<(T, Vec<Path>)> {
    let mut de = Deserializer::new(SliceRead::new(bytes));
    read_noting(&mut de, bytes)
}

fn read_noting<'a, R: Read<'a>, T: Deserialize<'a>>(
    de: &mut Deserializer<R>,
    input: &[u8],
) -> Result<(T, Vec<Path>)> {
    de.ignored.start();
    let value = de.read_to_end()?;
    let offsets = de.ignored.take();
    Ok((value, paths_of_entries(input, &offsets)))
}

/// One array or object around the place the walk is at.
enum Frame {
    /// The index of the current element.
    Array(usize),
    /// Where the current key's opening quote is.
    Object(usize),
}

/// The paths of the object values that begin at `offsets` (ascending) in
/// `input`, which has been read as JSON without error. A value that is an
/// array element or the document itself names no key and is left out.
fn paths_of_entries(input: &[u8], offsets: &[usize]) -> Vec<Path> {
    let mut paths = Vec::new();
    if offsets.is_empty() {
        return paths;
    }
    let mut wanted = offsets.iter().copied().peekable();
    let mut read = SliceRead::new(input);
    let mut scratch = Vec::new();
    let mut stack: Vec<Frame> = Vec::new();
    // The walk trusts the grammar the document was read with; anything
    // unexpected only ends it early.
    'value: while let Ok(Some(b)) = read.skip_whitespace() {
        let at = read.byte_offset();
        while wanted.next_if(|&w| w < at).is_some() {}
        if wanted.next_if_eq(&at).is_some() {
            if let Some(Frame::Object(_)) = stack.last() {
                paths.push(path_of(&read, &stack));
            }
            if wanted.peek().is_none() {
                break;
            }
        }
        match b {
            b'{' => {
                read.discard();
                match read.skip_whitespace() {
                    Ok(Some(b'}')) => read.discard(),
                    _ => match key(&mut read, &mut scratch) {
                        Some(key_at) => {
                            stack.push(Frame::Object(key_at));
                            continue 'value;
                        }
                        None => break,
                    },
                }
            }
            b'[' => {
                read.discard();
                match read.skip_whitespace() {
                    Ok(Some(b']')) => read.discard(),
                    _ => {
                        stack.push(Frame::Array(0));
                        continue 'value;
                    }
                }
            }
            b'"' => {
                read.discard();
                if read.ignore_str(&mut scratch).is_err() {
                    break;
                }
            }
            b'-' | b'0'..=b'9' => {
                if read.scan_number(&mut scratch).is_err() {
                    break;
                }
            }
            _ => {
                // `true`, `false`, `null`
                while let Ok(Some(b'a'..=b'z')) = read.peek() {
                    read.discard();
                }
            }
        }
        // A value has ended: go on after it in the arrays and objects
        // around it.
        loop {
            let Some(frame) = stack.last_mut() else { break 'value };
            match read.skip_whitespace() {
                Ok(Some(b',')) => {
                    read.discard();
                    match frame {
                        Frame::Array(index) => *index += 1,
                        Frame::Object(key_at) => match key(&mut read, &mut scratch) {
                            Some(at) => *key_at = at,
                            None => break 'value,
                        },
                    }
                    continue 'value;
                }
                Ok(Some(b']' | b'}')) => {
                    read.discard();
                    stack.pop();
                }
                _ => break 'value,
            }
        }
    }
    paths
}

/// Reads `"key" :` and returns where the key's quote was.
fn key(read: &mut SliceRead<'_>, scratch: &mut Vec<u8>) -> Option<usize> {
    if read.skip_whitespace().ok()? != Some(b'"') {
        return None;
    }
    let at = read.byte_offset();
    read.discard();
    read.ignore_str(scratch).ok()?;
    if read.skip_whitespace().ok()? != Some(b':') {
        return None;
    }
    read.discard();
    Some(at)
}

fn path_of(read: &SliceRead<'_>, stack: &[Frame]) -> Path {
    let segments = stack
        .iter()
        .map(|frame| match *frame {
            Frame::Array(index) => Segment::Index(index),
            Frame::Object(key_at) => Segment::Key(read.recall_key(key_at).unwrap_or_default()),
        })
        .collect();
    Path::from_outermost(segments)
}

#[cfg(test)]
mod tests {
    use super::*;

    /// The walk alone: offsets of values in a document, and the paths it
    /// gives them (array elements and the document itself give none).
    #[test]
    fn walk_names_object_values_at_offsets() {
        let doc = r#" {"a": 1, "b": [10, {"c\"d": null, "e": {}}], "f": [[], [true]], "g": "x"} "#;
        let at = |needle: &str| doc.find(needle).expect("needle in document");
        let cases: &[(&[usize], &[&str])] = &[
            (&[], &[]),
            (&[at("1,")], &["a"]),
            (&[at("10")], &[]),
            (&[at("null")], &["b[1][\"c\\\"d\"]"]),
            (&[at("{}")], &["b[1].e"]),
            (&[at("true")], &[]),
            (&[at("\"x\"")], &["g"]),
            (&[at("1,"), at("null"), at("[[]"), at("\"x\"")], &["a", "b[1][\"c\\\"d\"]", "f", "g"]),
            (&[at("{\"a\"")], &[]),
        ];
        for (offsets, want) in cases {
            let got: Vec<String> = paths_of_entries(doc.as_bytes(), offsets).iter().map(ToString::to_string).collect();
            assert_eq!(got, *want, "offsets {offsets:?}");
        }
    }
}
