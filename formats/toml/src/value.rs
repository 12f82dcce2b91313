//! `Value` and `Table`: TOML documents of any shape in memory.

use std::borrow::Cow;
use std::fmt;
use std::ops;
use std::str::FromStr;

use tarvo::de::{self, DeserializeOwned, MapAccess, SeqAccess, Visitor};
use tarvo::ser::SerializeMap;
use tarvo::{Deserialize, Deserializer, Serialize, Serializer};

use crate::datetime::{self, Datetime};
use crate::de::NodeDe;
use crate::error::{Error, Result};
use crate::index::{KeyIndex, Keyed};
use crate::tree::{ArrayKind, Item, Node, Tab, TabKind};
use crate::DEPTH_LIMIT;

/// Any TOML value. A document is a `Table`.
///
/// `Clone`, `==` and drop keep their own stack rather than recursing, and
/// `Debug` stops at `DEPTH_LIMIT`, so a value built in code deeper than any
/// document may be is safe to handle (an array of arrays outside any table
/// is the one exception: its drop still goes level by level).
pub enum Value {
    String(String),
    Integer(i64),
    Float(f64),
    Boolean(bool),
    Datetime(Datetime),
    Array(Vec<Value>),
    Table(Table),
}

/// A TOML table: keys in the order they were inserted (a document read
/// keeps its order), found in constant time. Two tables are equal when they
/// hold the same keys with equal values, in any order.
#[derive(Default)]
pub struct Table {
    /// Keys written by the serializer are mostly field names, lent for the
    /// program's whole run rather than copied.
    pub(crate) entries: Vec<(Key, Value)>,
    pub(crate) index: KeyIndex,
}

pub(crate) type Key = Cow<'static, str>;

impl Keyed for (Key, Value) {
    fn key(&self) -> &str {
        &self.0
    }
}

impl Table {
    pub fn new() -> Table {
        Table::default()
    }

    /// An empty table with room for `capacity` entries.
    pub fn with_capacity(capacity: usize) -> Table {
        Table { entries: Vec::with_capacity(capacity), index: KeyIndex::default() }
    }

    pub fn len(&self) -> usize {
        self.entries.len()
    }

    pub fn is_empty(&self) -> bool {
        self.entries.is_empty()
    }

    pub fn get(&self, key: &str) -> Option<&Value> {
        self.index.find(&self.entries, key).map(|i| &self.entries[i].1)
    }

    pub fn get_mut(&mut self, key: &str) -> Option<&mut Value> {
        self.index.find(&self.entries, key).map(|i| &mut self.entries[i].1)
    }

    pub fn contains_key(&self, key: &str) -> bool {
        self.index.find(&self.entries, key).is_some()
    }

    /// Sets `key` to `value`; a key already there keeps its place and
    /// returns its old value.
    pub fn insert(&mut self, key: impl Into<String>, value: Value) -> Option<Value> {
        let key = key.into();
        match self.index.find(&self.entries, &key) {
            Some(i) => Some(std::mem::replace(&mut self.entries[i].1, value)),
            None => {
                self.entries.push((Cow::Owned(key), value));
                self.index.pushed(&self.entries);
                None
            }
        }
    }

    /// Adds a key that is not there yet; gives the key back if it is.
    pub(crate) fn insert_new(&mut self, key: Key, value: Value) -> Result<(), Key> {
        if self.index.find(&self.entries, &key).is_some() {
            return Err(key);
        }
        self.entries.push((key, value));
        self.index.pushed(&self.entries);
        Ok(())
    }

    /// Removes `key`, keeping the order of the others (linear in the size
    /// of the table).
    pub fn remove(&mut self, key: &str) -> Option<Value> {
        let i = self.index.find(&self.entries, key)?;
        let (_, value) = self.entries.remove(i);
        self.index.reset(&self.entries);
        Some(value)
    }

    pub fn iter(&self) -> impl ExactSizeIterator<Item = (&str, &Value)> {
        self.entries.iter().map(|(k, v)| (&**k, v))
    }

    pub fn iter_mut(&mut self) -> impl ExactSizeIterator<Item = (&str, &mut Value)> {
        self.entries.iter_mut().map(|(k, v)| (&**k, v))
    }

    pub fn keys(&self) -> impl ExactSizeIterator<Item = &str> {
        self.entries.iter().map(|(k, _)| &**k)
    }

    pub fn values(&self) -> impl ExactSizeIterator<Item = &Value> {
        self.entries.iter().map(|(_, v)| v)
    }
}

impl IntoIterator for Table {
    type Item = (String, Value);
    type IntoIter = std::iter::Map<std::vec::IntoIter<(Key, Value)>, fn((Key, Value)) -> (String, Value)>;
    fn into_iter(mut self) -> Self::IntoIter {
        std::mem::take(&mut self.entries).into_iter().map(|(k, v)| (k.into_owned(), v))
    }
}

impl<K: Into<String>> FromIterator<(K, Value)> for Table {
    fn from_iter<I: IntoIterator<Item = (K, Value)>>(iter: I) -> Table {
        let mut table = Table::new();
        for (k, v) in iter {
            table.insert(k, v);
        }
        table
    }
}

impl ops::Index<&str> for Table {
    type Output = Value;
    fn index(&self, key: &str) -> &Value {
        self.get(key).unwrap_or_else(|| panic!("no key `{key}` in the table"))
    }
}

impl Value {
    /// The value under a key of a table or at an index of an array.
    pub fn get<I: ValueIndex>(&self, index: I) -> Option<&Value> {
        index.index_into(self)
    }

    pub fn get_mut<I: ValueIndex>(&mut self, index: I) -> Option<&mut Value> {
        index.index_into_mut(self)
    }

    pub fn as_str(&self) -> Option<&str> {
        match self {
            Value::String(s) => Some(s),
            _ => None,
        }
    }

    pub fn as_integer(&self) -> Option<i64> {
        match *self {
            Value::Integer(i) => Some(i),
            _ => None,
        }
    }

    pub fn as_float(&self) -> Option<f64> {
        match *self {
            Value::Float(f) => Some(f),
            _ => None,
        }
    }

    pub fn as_bool(&self) -> Option<bool> {
        match *self {
            Value::Boolean(b) => Some(b),
            _ => None,
        }
    }

    pub fn as_datetime(&self) -> Option<&Datetime> {
        match self {
            Value::Datetime(dt) => Some(dt),
            _ => None,
        }
    }

    pub fn as_array(&self) -> Option<&Vec<Value>> {
        match self {
            Value::Array(a) => Some(a),
            _ => None,
        }
    }

    pub fn as_array_mut(&mut self) -> Option<&mut Vec<Value>> {
        match self {
            Value::Array(a) => Some(a),
            _ => None,
        }
    }

    pub fn as_table(&self) -> Option<&Table> {
        match self {
            Value::Table(t) => Some(t),
            _ => None,
        }
    }

    pub fn as_table_mut(&mut self) -> Option<&mut Table> {
        match self {
            Value::Table(t) => Some(t),
            _ => None,
        }
    }

    pub fn is_str(&self) -> bool {
        self.as_str().is_some()
    }

    pub fn is_integer(&self) -> bool {
        self.as_integer().is_some()
    }

    pub fn is_float(&self) -> bool {
        self.as_float().is_some()
    }

    pub fn is_bool(&self) -> bool {
        self.as_bool().is_some()
    }

    pub fn is_datetime(&self) -> bool {
        self.as_datetime().is_some()
    }

    pub fn is_array(&self) -> bool {
        self.as_array().is_some()
    }

    pub fn is_table(&self) -> bool {
        self.as_table().is_some()
    }

    /// The name of the kind of value: `string`, `integer`, `float`,
    /// `boolean`, `date-time`, `array` or `table`.
    pub fn type_str(&self) -> &'static str {
        match self {
            Value::String(_) => "string",
            Value::Integer(_) => "integer",
            Value::Float(_) => "float",
            Value::Boolean(_) => "boolean",
            Value::Datetime(_) => "date-time",
            Value::Array(_) => "array",
            Value::Table(_) => "table",
        }
    }
}

/// What a `Value` can be indexed with: `&str` keys of tables, `usize`
/// indexes of arrays.
pub trait ValueIndex {
    fn index_into<'v>(&self, value: &'v Value) -> Option<&'v Value>;
    fn index_into_mut<'v>(&self, value: &'v mut Value) -> Option<&'v mut Value>;
}

impl ValueIndex for usize {
    fn index_into<'v>(&self, value: &'v Value) -> Option<&'v Value> {
        value.as_array()?.get(*self)
    }
    fn index_into_mut<'v>(&self, value: &'v mut Value) -> Option<&'v mut Value> {
        value.as_array_mut()?.get_mut(*self)
    }
}

impl ValueIndex for str {
    fn index_into<'v>(&self, value: &'v Value) -> Option<&'v Value> {
        value.as_table()?.get(self)
    }
    fn index_into_mut<'v>(&self, value: &'v mut Value) -> Option<&'v mut Value> {
        value.as_table_mut()?.get_mut(self)
    }
}

impl ValueIndex for String {
    fn index_into<'v>(&self, value: &'v Value) -> Option<&'v Value> {
        self.as_str().index_into(value)
    }
    fn index_into_mut<'v>(&self, value: &'v mut Value) -> Option<&'v mut Value> {
        self.as_str().index_into_mut(value)
    }
}

impl<T: ValueIndex + ?Sized> ValueIndex for &T {
    fn index_into<'v>(&self, value: &'v Value) -> Option<&'v Value> {
        (**self).index_into(value)
    }
    fn index_into_mut<'v>(&self, value: &'v mut Value) -> Option<&'v mut Value> {
        (**self).index_into_mut(value)
    }
}

/// `value["key"]` and `value[3]`; panics when the key or index is not
/// there (use `get` to ask).
impl<I: ValueIndex + fmt::Debug> ops::Index<I> for Value {
    type Output = Value;
    fn index(&self, index: I) -> &Value {
        let found = index.index_into(self);
        found.unwrap_or_else(|| panic!("no {index:?} in this {}", self.type_str()))
    }
}

impl<I: ValueIndex + fmt::Debug> ops::IndexMut<I> for Value {
    fn index_mut(&mut self, index: I) -> &mut Value {
        let kind = self.type_str();
        match index.index_into_mut(self) {
            Some(v) => v,
            None => panic!("no {index:?} in this {kind}"),
        }
    }
}

macro_rules! from_impls {
    ($($ty:ty => |$v:ident| $make:expr;)*) => {$(
        impl From<$ty> for Value {
            fn from($v: $ty) -> Value {
                $make
            }
        }
    )*};
}

from_impls! {
    String => |v| Value::String(v);
    &str => |v| Value::String(v.to_owned());
    i64 => |v| Value::Integer(v);
    i32 => |v| Value::Integer(v.into());
    u32 => |v| Value::Integer(v.into());
    f64 => |v| Value::Float(v);
    bool => |v| Value::Boolean(v);
    Datetime => |v| Value::Datetime(v);
    Vec<Value> => |v| Value::Array(v);
    Table => |v| Value::Table(v);
}

/// Reads a whole document into a table.
impl FromStr for Value {
    type Err = Error;
    fn from_str(s: &str) -> Result<Value> {
        crate::from_str(s)
    }
}

impl FromStr for Table {
    type Err = Error;
    fn from_str(s: &str) -> Result<Table> {
        crate::from_str(s)
    }
}

/// A table is written as a document (`{:#}`: as by `to_string_pretty`), any
/// other value as it would stand after `=`. `Display` cannot report an
/// error without making `value.to_string()` panic, so a value that cannot
/// be written (nested deeper than `DEPTH_LIMIT`) is shown as
/// `<error: ...>`, which no TOML reader takes; `tarvo_toml::to_string` is
/// the checked way to write a document.
impl fmt::Display for Value {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        let text = match self {
            Value::Table(t) => crate::direct::table_document(t, f.alternate()),
            other => crate::direct::inline(other),
        };
        write_or_show_error(f, text)
    }
}

impl fmt::Display for Table {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write_or_show_error(f, crate::direct::table_document(self, f.alternate()))
    }
}

fn write_or_show_error(f: &mut fmt::Formatter, text: Result<String>) -> fmt::Result {
    match text {
        Ok(text) => f.write_str(&text),
        Err(e) => write!(f, "<error: {e}>"),
    }
}

impl Serialize for Value {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        match self {
            Value::String(s) => serializer.serialize_str(s),
            Value::Integer(i) => serializer.serialize_i64(*i),
            Value::Float(f) => serializer.serialize_f64(*f),
            Value::Boolean(b) => serializer.serialize_bool(*b),
            Value::Datetime(dt) => dt.serialize(serializer),
            Value::Array(items) => serializer.collect_seq(items),
            Value::Table(t) => t.serialize(serializer),
        }
    }
}

impl Serialize for Table {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        let mut map = serializer.serialize_map(Some(self.len()))?;
        for (k, v) in &self.entries {
            map.serialize_entry(&**k, v)?;
        }
        map.end()
    }
}

impl<'de> Deserialize<'de> for Value {
    fn deserialize<D: Deserializer<'de>>(deserializer: D) -> Result<Value, D::Error> {
        deserializer.deserialize_any(ValueVisitor)
    }
}

impl<'de> Deserialize<'de> for Table {
    fn deserialize<D: Deserializer<'de>>(deserializer: D) -> Result<Table, D::Error> {
        match Value::deserialize(deserializer)? {
            Value::Table(t) => Ok(t),
            other => Err(de::Error::custom(format_args!("invalid type: {}, expected a table", other.type_str()))),
        }
    }
}

struct ValueVisitor;

impl<'de> Visitor<'de> for ValueVisitor {
    type Value = Value;

    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("any TOML value")
    }

    fn visit_bool<E: de::Error>(self, v: bool) -> Result<Value, E> {
        Ok(Value::Boolean(v))
    }

    fn visit_i64<E: de::Error>(self, v: i64) -> Result<Value, E> {
        Ok(Value::Integer(v))
    }

    fn visit_u64<E: de::Error>(self, v: u64) -> Result<Value, E> {
        i64::try_from(v)
            .map(Value::Integer)
            .map_err(|_| E::custom(format_args!("integer `{v}` is out of range of a TOML integer")))
    }

    fn visit_f64<E: de::Error>(self, v: f64) -> Result<Value, E> {
        Ok(Value::Float(v))
    }

    fn visit_str<E: de::Error>(self, v: &str) -> Result<Value, E> {
        Ok(Value::String(v.to_owned()))
    }

    fn visit_string<E: de::Error>(self, v: String) -> Result<Value, E> {
        Ok(Value::String(v))
    }

    fn visit_seq<A: SeqAccess<'de>>(self, mut seq: A) -> Result<Value, A::Error> {
        let mut items = Vec::with_capacity(seq.size_hint().unwrap_or(0).min(4096));
        while let Some(v) = seq.next_element()? {
            items.push(v);
        }
        Ok(Value::Array(items))
    }

    fn visit_map<A: MapAccess<'de>>(self, mut map: A) -> Result<Value, A::Error> {
        let mut table = Table::new();
        table.entries.reserve(map.size_hint().unwrap_or(0).min(4096));
        while let Some(key) = map.next_key::<Cow<'de, str>>()? {
            if table.is_empty() && key == datetime::KEY {
                let text: Cow<'de, str> = map.next_value()?;
                return text.parse().map(Value::Datetime).map_err(de::Error::custom);
            }
            let value = map.next_value()?;
            table.insert(key.into_owned(), value);
        }
        Ok(Value::Table(table))
    }
}

/// Reads any `T` out of a `Value`, as if from the document it stands for.
/// A value nested deeper than `DEPTH_LIMIT` is refused, as in a document.
pub fn from_value<T: DeserializeOwned>(value: Value) -> Result<T> {
    // Checked before taking the value apart, so that a deep one is dropped
    // whole, without recursion.
    if crate::walk::nesting_error(&value).is_some() {
        crate::walk::drop_value(value);
        return Err(de::Error::custom(format_args!("nesting deeper than {DEPTH_LIMIT} levels")));
    }
    T::deserialize(NodeDe::new(into_node(value, 0)?))
}

/// The value as a tree node, so that it is read by the same code as a
/// document. Nodes have no position.
fn into_node(value: Value, depth: usize) -> Result<Node<'static>> {
    let item = match value {
        Value::String(s) => Item::Str(Cow::Owned(s)),
        Value::Integer(i) => Item::Int(i),
        Value::Float(f) => Item::Float(f),
        Value::Boolean(b) => Item::Bool(b),
        Value::Datetime(dt) => Item::Datetime(dt),
        Value::Array(_) | Value::Table(_) if depth >= DEPTH_LIMIT => {
            return Err(de::Error::custom(format_args!("nesting deeper than {DEPTH_LIMIT} levels")));
        }
        Value::Array(items) => {
            let nodes = items.into_iter().map(|v| into_node(v, depth + 1)).collect::<Result<_>>()?;
            Item::Array(nodes, ArrayKind::Static)
        }
        Value::Table(mut t) => {
            let mut tab = Tab::new(TabKind::Inline);
            for (k, v) in std::mem::take(&mut t.entries) {
                tab.push(Cow::Owned(k.into_owned()), 0, into_node(v, depth + 1)?);
            }
            Item::Table(Box::new(tab))
        }
    };
    Ok(Node { item, at: 0 })
}
