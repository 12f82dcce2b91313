//! Untagged enums: the input is buffered once and each variant is tried on
//! the buffer in turn.
//!
//! An untagged enum nested in a buffered value reads the buffer it is
//! handed by reference instead of buffering its part again, and the
//! attempts known to fail on one buffered node are remembered for the
//! whole replay: a type such as
//! `enum E { A(Box<E>, u8), B(Box<E>, u16), Leaf(bool) }` would otherwise
//! re-read every inner node once per enclosing attempt, in time exponential
//! in the nesting.

use alloc::collections::BTreeMap;
use core::cell::{Cell, RefCell};
use core::fmt;

use super::content::{Content, View};
use super::replay::{ContentRefDeserializer, NO_VIEW};
use crate::de::{Deserialize, Deserializer, Error, Visitor};

/// The failures of untagged attempts on the nodes of one buffer: for a node
/// (and the view of it, as a tagged value's content leaves its tag out) and
/// an enum type, how many of the enum's leading attempts fail there.
pub struct Memo {
    /// The address of the node the buffer starts at.
    root: Cell<usize>,
    failed: RefCell<BTreeMap<(usize, usize, usize), usize>>,
    /// The node (and view) on which the tagged variants of an enum with an
    /// untagged tail are being tried, and whether a tag read there named one
    /// of them: the error of such a variant is the enum's own.
    watched: Cell<Option<(usize, usize)>>,
    tag_named: Cell<bool>,
}

impl Memo {
    pub(crate) fn for_buffer(root: &Content<'_>) -> Memo {
        Memo {
            root: Cell::new(root as *const Content<'_> as usize),
            failed: RefCell::new(BTreeMap::new()),
            watched: Cell::new(None),
            tag_named: Cell::new(false),
        }
    }

    /// A tag read on `node` named a variant.
    pub(crate) fn note_tag(&self, node: (usize, usize)) {
        if self.watched.get() == Some(node) {
            self.tag_named.set(true);
        }
    }

    /// Runs `attempt` watching for a tag read on `node`, and says whether one
    /// named a variant. Watches of enums nested in the attempt are their own.
    fn watch<T>(&self, node: (usize, usize), attempt: impl FnOnce() -> T) -> (T, bool) {
        let outer = (self.watched.replace(Some(node)), self.tag_named.replace(false));
        let result = attempt();
        let named = self.tag_named.get();
        self.watched.set(outer.0);
        self.tag_named.set(outer.1);
        (result, named)
    }

    fn known_failures(&self, key: (usize, usize, usize)) -> usize {
        self.failed.borrow().get(&key).copied().unwrap_or(0)
    }

    fn record(&self, key: (usize, usize, usize), failures: usize) {
        if failures > 0 {
            self.failed.borrow_mut().insert(key, failures);
        }
    }
}

/// How many attempts' errors the message of a failed enum lists, and how
/// many characters of each: a large enum's message stays short, and a nested
/// enum's message (with reasons of its own) is cut like any other reason.
const MAX_REASONS: usize = 8;
const MAX_REASON_CHARS: usize = 120;

/// The attempts of one untagged enum on one node, in declaration order,
/// with the errors of the first ones that failed.
pub struct Attempts<'m, 'de, E> {
    known_failures: usize,
    next: usize,
    succeeded: Option<usize>,
    reasons: [Option<(&'static str, Reason<E>)>; MAX_REASONS],
    memo: &'m Memo,
    node: (usize, usize),
    /// The tagged variants were tried first and the tag named one of them,
    /// which failed.
    tagged_failed: bool,
    /// The node the attempts read, for the errors made only when the enum
    /// fails.
    buffered: ContentRefDeserializer<'m, 'de, E>,
}

/// Why one attempt failed.
enum Reason<E> {
    Error(E),
    /// The attempt failed on this node before and was not run again.
    Known,
    /// A unit variant (named by its enum and itself) found no unit: its
    /// error is made when the enum's message is.
    NotUnit(&'static str, &'static str),
}

impl<'m, 'de, E: Error> Attempts<'m, 'de, E> {
    fn new(known_failures: usize, memo: &'m Memo, buffered: ContentRefDeserializer<'m, 'de, E>) -> Self {
        let node = (buffered.content() as *const Content<'de> as usize, buffered.view());
        Attempts {
            known_failures,
            next: 0,
            succeeded: None,
            reasons: core::array::from_fn(|_| None),
            memo,
            node,
            tagged_failed: false,
            buffered,
        }
    }

    /// Runs the tagged variants of an enum with an untagged tail, the first
    /// attempt. When its tag names one of them and that variant fails, its
    /// error is the enum's, should no untagged variant take the input.
    #[inline]
    pub fn attempt_tagged<T, F>(&mut self, attempt: F) -> Option<T>
    where
        F: FnOnce() -> Result<T, E>,
    {
        let (memo, node) = (self.memo, self.node);
        let mut named = false;
        let result = self.attempt("tagged", || {
            let (result, tag_named) = memo.watch(node, attempt);
            named = tag_named;
            result
        });
        self.tagged_failed = result.is_none() && named;
        result
    }

    /// Runs the next attempt, the variant `name`, unless it is known to fail
    /// on this node. Its error is kept for the enum's message, which is
    /// written only if every attempt fails.
    #[inline]
    pub fn attempt<T, F>(&mut self, name: &'static str, attempt: F) -> Option<T>
    where
        F: FnOnce() -> Result<T, E>,
    {
        let index = self.next;
        self.next += 1;
        let reason = if index < self.known_failures {
            Reason::Known
        } else {
            match attempt() {
                Ok(value) => {
                    self.succeeded = Some(index);
                    return Some(value);
                }
                Err(error) => Reason::Error(error),
            }
        };
        if let Some(slot) = self.reasons.get_mut(index) {
            *slot = Some((name, reason));
        }
        None
    }

    /// Runs the next attempt, the unit variant `name` (`variant_name` of
    /// `type_name`), which takes unit and `None`: whether the node is one.
    /// Its error, the one `UntaggedUnitVisitor` gives, is made only if the
    /// enum fails.
    #[inline]
    pub fn attempt_unit(&mut self, name: &'static str, type_name: &'static str, variant_name: &'static str) -> bool {
        let index = self.next;
        self.next += 1;
        let reason = if index < self.known_failures {
            Reason::Known
        } else if matches!(self.buffered.content().view(), View::Unit | View::None) {
            self.succeeded = Some(index);
            return true;
        } else {
            Reason::NotUnit(type_name, variant_name)
        };
        if let Some(slot) = self.reasons.get_mut(index) {
            *slot = Some((name, reason));
        }
        false
    }

    /// The error of the enum when no attempt succeeded: the error of the
    /// tagged variant its tag named, or else `message`, then why each
    /// variant failed.
    pub fn fail(&mut self, message: &str) -> E {
        let buffered = self.buffered;
        for (_, reason) in self.reasons.iter_mut().flatten() {
            if let Reason::NotUnit(type_name, variant_name) = *reason {
                let visitor = UntaggedUnitVisitor::new(type_name, variant_name);
                *reason = match buffered.deserialize_any(visitor) {
                    Err(error) => Reason::Error(error),
                    // Not reached: the node was neither unit nor none.
                    Ok(()) => Reason::Error(E::invalid_type(
                        buffered.content().unexpected(),
                        &UntaggedUnitVisitor::new(type_name, variant_name),
                    )),
                };
            }
        }
        if self.tagged_failed {
            if let Some((_, Reason::Error(error))) = self.reasons[0].take() {
                return error;
            }
        }
        E::custom(format_args!("{}{}", message, Reasons(self)))
    }

    fn failures(&self) -> usize {
        self.succeeded.unwrap_or(self.next)
    }
}

/// The reasons of failed attempts, as `: A: reason; B: reason`.
struct Reasons<'a, 'm, 'de, E>(&'a Attempts<'m, 'de, E>);

impl<E: Error> fmt::Display for Reasons<'_, '_, '_, E> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        let mut separator = ": ";
        for (name, reason) in self.0.reasons.iter().flatten() {
            f.write_str(separator)?;
            separator = "; ";
            match reason {
                Reason::Error(error) => write!(f, "{}: {}", name, Cut(error))?,
                Reason::Known => write!(f, "{}: failed on this value before", name)?,
                // `fail` turns these into errors first; written as that error reads.
                Reason::NotUnit(type_name, variant_name) => write!(
                    f,
                    "{}: invalid type: {}, expected unit variant {}::{}",
                    name,
                    self.0.buffered.content().unexpected(),
                    type_name,
                    variant_name
                )?,
            }
        }
        let more = self.0.next.saturating_sub(MAX_REASONS);
        if more > 0 {
            write!(f, "; and {} more", more)?;
        }
        Ok(())
    }
}

/// A reason's text, cut after `MAX_REASON_CHARS` characters.
struct Cut<'a, T>(&'a T);

impl<T: fmt::Display> fmt::Display for Cut<'_, T> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        let mut out = Limited { f, left: MAX_REASON_CHARS, cut: false };
        // The error's text is written through a bound on characters, so a long one costs
        // no more than its first characters.
        let _ = fmt::write(&mut out, format_args!("{}", self.0));
        if out.cut {
            out.f.write_str("…")?;
        }
        Ok(())
    }
}

struct Limited<'a, 'b> {
    f: &'a mut fmt::Formatter<'b>,
    left: usize,
    cut: bool,
}

impl fmt::Write for Limited<'_, '_> {
    fn write_str(&mut self, text: &str) -> fmt::Result {
        if self.cut {
            return Err(fmt::Error);
        }
        match text.char_indices().nth(self.left) {
            Some((end, _)) => {
                self.f.write_str(&text[..end])?;
                self.cut = true;
                Err(fmt::Error)
            }
            None => {
                self.left -= text.chars().count();
                self.f.write_str(text)
            }
        }
    }
}

/// Buffers the input (or borrows the buffer it already is) and hands it to
/// `attempts`, which tries the variants of `T` through `Attempts::attempt`.
pub fn deserialize_untagged<'de, T, D, F>(deserializer: D, attempts: F) -> Result<T, D::Error>
where
    D: Deserializer<'de>,
    F: for<'a, 'm> FnOnce(ContentRefDeserializer<'a, 'de, D::Error>, &mut Attempts<'m, 'de, D::Error>) -> Result<T, D::Error>,
{
    deserializer.__private_deserialize_buffered(move |buffered| {
        let local;
        let buffered = match buffered.memo() {
            Some(_) => buffered,
            None => {
                local = Memo::for_buffer(buffered.content());
                buffered.with_memo(&local)
            }
        };
        // An attempt may read the same node as the same enum again (a variant
        // holding the enum itself): each such level takes one of the budget.
        let buffered = buffered.deeper()?;
        let memo = buffered.memo().expect("the replay of an untagged enum has a memo");
        let node = buffered.content() as *const Content<'de> as usize;
        // The whole buffer is read once: only the nodes inside it can come again.
        let root = node == memo.root.get() && buffered.view() == NO_VIEW;
        let key = (node, buffered.view(), core::any::type_name::<T>().as_ptr() as usize);
        let known = if root { 0 } else { memo.known_failures(key) };
        let mut tries = Attempts::new(known, memo, buffered);
        let result = attempts(buffered, &mut tries);
        if !root {
            memo.record(key, tries.failures());
        }
        result
    })
}

/// The default of `Deserializer::__private_deserialize_buffered`: reads the
/// input into a buffer and replays it by reference, within the depth budget
/// of the format when it has one.
pub(crate) fn buffer_and_replay<'de, D, F, T>(deserializer: D, f: F) -> Result<T, D::Error>
where
    D: Deserializer<'de>,
    F: for<'a> FnOnce(ContentRefDeserializer<'a, 'de, D::Error>) -> Result<T, D::Error>,
{
    let limit = Some(super::depth::StackLimit::of(&deserializer));
    let content = Content::deserialize(deserializer)?;
    let memo = Memo::for_buffer(&content);
    f(ContentRefDeserializer::at(&content, super::depth::Nest::within(limit), false, Some(&memo)))
}

/// Declares a visitor of one unit variant, named by its enum and variant
/// for the "expected" part of errors.
macro_rules! unit_variant_visitor {
    ($(#[$doc:meta])* $name:ident) => {
        $(#[$doc])*
        pub struct $name<'a> {
            type_name: &'a str,
            variant_name: &'a str,
        }

        impl<'a> $name<'a> {
            pub fn new(type_name: &'a str, variant_name: &'a str) -> Self {
                $name { type_name, variant_name }
            }

            fn describe(&self, f: &mut fmt::Formatter) -> fmt::Result {
                write!(f, "unit variant {}::{}", self.type_name, self.variant_name)
            }
        }
    };
}
pub(crate) use unit_variant_visitor;

unit_variant_visitor! {
    /// Accepts the unit-like values an untagged unit variant is written as:
    /// unit and `None`.
    UntaggedUnitVisitor
}

impl<'de> Visitor<'de> for UntaggedUnitVisitor<'_> {
    type Value = ();

    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        self.describe(f)
    }
    fn visit_unit<E: Error>(self) -> Result<(), E> {
        Ok(())
    }
    fn visit_none<E: Error>(self) -> Result<(), E> {
        Ok(())
    }
}
