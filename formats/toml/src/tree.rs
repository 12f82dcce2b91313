//! The document as the parser builds it: values with the byte offset they
//! start at (for error messages), strings lent from the input where they
//! have no escapes, and for each table how it was defined, which decides
//! what later headers and dotted keys may still add to it.

use std::borrow::Cow;

use crate::datetime::Datetime;
use crate::index::{KeyIndex, Keyed};

pub(crate) struct Node<'a> {
    pub item: Item<'a>,
    /// Byte offset of the value (of a table's header or first key).
    pub at: usize,
}

pub(crate) enum Item<'a> {
    Str(Cow<'a, str>),
    Int(i64),
    Float(f64),
    Bool(bool),
    Datetime(Datetime),
    Array(Vec<Node<'a>>, ArrayKind),
    Table(Box<Tab<'a>>),
}

#[derive(Clone, Copy, PartialEq, Eq)]
pub(crate) enum ArrayKind {
    /// Written as a value: closed once read.
    Static,
    /// Built by `[[header]]` sections: later headers append to it.
    OfTables,
}

#[derive(Clone, Copy, PartialEq, Eq)]
pub(crate) enum TabKind {
    /// Created as the parent of a header's table; a header may still
    /// define it once.
    Implicit,
    /// Defined by its own header (or the root).
    Header,
    /// Created by dotted keys; more dotted keys of the same table may add
    /// to it, headers only define tables inside it.
    Dotted,
    /// An inline table: closed once read.
    Inline,
}

pub(crate) struct Tab<'a> {
    pub entries: Vec<Entry<'a>>,
    pub index: KeyIndex,
    pub kind: TabKind,
}

pub(crate) struct Entry<'a> {
    pub key: Cow<'a, str>,
    pub key_at: usize,
    pub node: Node<'a>,
}

impl Keyed for Entry<'_> {
    fn key(&self) -> &str {
        &self.key
    }
}

impl<'a> Tab<'a> {
    pub fn new(kind: TabKind) -> Tab<'a> {
        Tab { entries: Vec::new(), index: KeyIndex::default(), kind }
    }

    pub fn find(&self, key: &str) -> Option<usize> {
        self.index.find(&self.entries, key)
    }

    /// Adds an entry the caller checked is not there yet; returns its
    /// position.
    pub fn push(&mut self, key: Cow<'a, str>, key_at: usize, node: Node<'a>) -> usize {
        self.entries.push(Entry { key, key_at, node });
        self.index.pushed(&self.entries);
        self.entries.len() - 1
    }
}

impl Item<'_> {
    /// The name of the kind of value, for error messages.
    pub fn kind_name(&self) -> &'static str {
        match self {
            Item::Str(_) => "string",
            Item::Int(_) => "integer",
            Item::Float(_) => "float",
            Item::Bool(_) => "boolean",
            Item::Datetime(_) => "date-time",
            Item::Array(..) => "array",
            Item::Table(_) => "table",
        }
    }
}
