//! Reading: the document is parsed whole into its tree (TOML tables may be
//! written in any order, so nothing can be handed out before the end), then
//! the tree is handed to the visitor of the requested type, node by node.
//! Every error leaving a node is placed at that node and told the key that
//! led to it, so that data errors say where and for which key.

use std::borrow::Cow;

use tarvo::de::value::IntoDeserializer;
use tarvo::de::{self, DeserializeSeed, EnumAccess, MapAccess, SeqAccess, VariantAccess, Visitor};
use tarvo::{Deserialize, Deserializer as _};

use crate::datetime;
use crate::error::{Error, Result};
use crate::parse::parse;
use crate::tree::{Entry, Item, Node};

/// Reads one `T` from a TOML document.
pub fn from_str<'de, T: Deserialize<'de>>(s: &'de str) -> Result<T> {
    T::deserialize(Deserializer::new(s))
}

/// Reads one `T` from a TOML document in bytes, which must be UTF-8.
pub fn from_slice<'de, T: Deserialize<'de>>(bytes: &'de [u8]) -> Result<T> {
    match std::str::from_utf8(bytes) {
        Ok(s) => from_str(s),
        Err(e) => {
            // Locate the fault in the valid prefix: the quoted line ends there.
            let valid = std::str::from_utf8(&bytes[..e.valid_up_to()]).unwrap_or_default();
            Err(Error::syntax("invalid UTF-8", e.valid_up_to()).locate(valid))
        }
    }
}

/// A TOML document to read one value from.
pub struct Deserializer<'de> {
    input: &'de str,
}

impl<'de> Deserializer<'de> {
    pub fn new(input: &'de str) -> Deserializer<'de> {
        Deserializer { input }
    }
}

macro_rules! whole_document {
    ($($method:ident($($arg:ident: $ty:ty),*);)*) => {$(
        fn $method<V: Visitor<'de>>(self, $($arg: $ty,)* visitor: V) -> Result<V::Value> {
            let input = self.input;
            let root = parse(input).map_err(|e| e.locate(input))?;
            NodeDe::new(root).$method($($arg,)* visitor).map_err(|e| e.locate(input))
        }
    )*};
}

impl<'de> tarvo::Deserializer<'de> for Deserializer<'de> {
    type Error = Error;

    whole_document! {
        deserialize_any();
        deserialize_bool();
        deserialize_i8();
        deserialize_i16();
        deserialize_i32();
        deserialize_i64();
        deserialize_i128();
        deserialize_u8();
        deserialize_u16();
        deserialize_u32();
        deserialize_u64();
        deserialize_u128();
        deserialize_f32();
        deserialize_f64();
        deserialize_char();
        deserialize_str();
        deserialize_string();
        deserialize_bytes();
        deserialize_byte_buf();
        deserialize_option();
        deserialize_unit();
        deserialize_unit_struct(name: &'static str);
        deserialize_newtype_struct(name: &'static str);
        deserialize_seq();
        deserialize_tuple(len: usize);
        deserialize_tuple_struct(name: &'static str, len: usize);
        deserialize_map();
        deserialize_struct(name: &'static str, fields: &'static [&'static str]);
        deserialize_enum(name: &'static str, variants: &'static [&'static str]);
        deserialize_identifier();
        deserialize_ignored_any();
    }
}

/// One node of the tree, handed to a visitor.
pub(crate) struct NodeDe<'de> {
    node: Node<'de>,
}

impl<'de> NodeDe<'de> {
    pub(crate) fn new(node: Node<'de>) -> NodeDe<'de> {
        NodeDe { node }
    }
}

fn unexpected<'a>(item: &'a Item<'_>) -> de::Unexpected<'a> {
    match item {
        Item::Str(s) => de::Unexpected::Str(s),
        Item::Int(i) => de::Unexpected::Signed(*i),
        Item::Float(f) => de::Unexpected::Float(*f),
        Item::Bool(b) => de::Unexpected::Bool(*b),
        Item::Datetime(_) => de::Unexpected::Other("date-time"),
        Item::Array(..) => de::Unexpected::Seq,
        Item::Table(_) => de::Unexpected::Map,
    }
}

impl<'de> NodeDe<'de> {
    fn visit<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value> {
        let at = self.node.at;
        match self.node.item {
            Item::Str(Cow::Borrowed(s)) => visitor.visit_borrowed_str(s),
            Item::Str(Cow::Owned(s)) => visitor.visit_string(s),
            Item::Int(i) => visitor.visit_i64(i),
            Item::Float(f) => visitor.visit_f64(f),
            Item::Bool(b) => visitor.visit_bool(b),
            Item::Datetime(dt) => visitor.visit_map(DatetimeAccess { text: Some(dt.to_string()) }),
            Item::Array(items, _) => {
                let len = items.len();
                let mut seq = SeqDe { items: items.into_iter(), index: 0 };
                let value = visitor.visit_seq(&mut seq)?;
                if seq.items.len() != 0 {
                    return Err(de::Error::invalid_length(len, &"fewer elements in the array"));
                }
                Ok(value)
            }
            Item::Table(table) => visitor.visit_map(MapDe { entries: table.entries.into_iter(), pending: None, at }),
        }
    }
}

/// Places every error leaving a node at that node.
macro_rules! placed {
    ($self:ident, $body:expr) => {{
        let at = $self.node.at;
        let is_table = matches!($self.node.item, Item::Table(_));
        $body.map_err(|e: Error| e.at(at, is_table))
    }};
}

/// Methods that hand the node to the visitor as it is, whatever was asked.
macro_rules! forward_to_visit {
    ($($method:ident($($arg:ty),*);)*) => {$(
        fn $method<V: Visitor<'de>>(self, $(_: $arg,)* visitor: V) -> Result<V::Value> {
            placed!(self, self.visit(visitor))
        }
    )*};
}

impl<'de> tarvo::Deserializer<'de> for NodeDe<'de> {
    type Error = Error;

    forward_to_visit! {
        deserialize_any();
        deserialize_bool();
        deserialize_i8();
        deserialize_i16();
        deserialize_i32();
        deserialize_i64();
        deserialize_i128();
        deserialize_u8();
        deserialize_u16();
        deserialize_u32();
        deserialize_u64();
        deserialize_u128();
        deserialize_f32();
        deserialize_f64();
        deserialize_char();
        deserialize_str();
        deserialize_string();
        deserialize_bytes();
        deserialize_byte_buf();
        deserialize_unit();
        deserialize_unit_struct(&'static str);
        deserialize_seq();
        deserialize_tuple(usize);
        deserialize_tuple_struct(&'static str, usize);
        deserialize_map();
        deserialize_struct(&'static str, &'static [&'static str]);
        deserialize_identifier();
    }

    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value> {
        // A key that is there holds a value; an absent key is the `None`.
        placed!(self, visitor.visit_some(self))
    }

    fn deserialize_newtype_struct<V: Visitor<'de>>(self, name: &'static str, visitor: V) -> Result<V::Value> {
        if name == datetime::NAME {
            return placed!(
                self,
                match &self.node.item {
                    Item::Datetime(dt) => visitor.visit_str(&dt.to_string()),
                    other => Err(de::Error::invalid_type(unexpected(other), &"a TOML date-time")),
                }
            );
        }
        placed!(self, visitor.visit_newtype_struct(self))
    }

    fn deserialize_enum<V: Visitor<'de>>(
        self,
        _name: &'static str,
        _variants: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value> {
        let at = self.node.at;
        placed!(self, match self.node.item {
            Item::Str(name) => visitor.visit_enum(EnumDe { key: name, key_at: at, value: None }),
            Item::Table(table) if table.entries.len() == 1 => {
                let Entry { key, key_at, node } = table.entries.into_iter().next().expect("one entry");
                visitor.visit_enum(EnumDe { key, key_at, value: Some(node) }).map_err(|e| e.at(at, true))
            }
            Item::Table(_) => Err(de::Error::custom(
                "invalid type: table, expected a string for a unit variant or a table with exactly one key for the others",
            )),
            ref other => Err(de::Error::invalid_type(unexpected(other), &visitor)),
        })
    }

    fn deserialize_ignored_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value> {
        visitor.visit_unit()
    }
}

/// Hands an element or entry value to `seed`, placing errors at its node
/// here too: a type that buffers its input (an internally tagged or
/// untagged enum) fails after the node's own reader returned.
fn node_seed<'de, T: DeserializeSeed<'de>>(seed: T, node: Node<'de>) -> Result<T::Value> {
    let (at, is_table) = (node.at, matches!(node.item, Item::Table(_)));
    seed.deserialize(NodeDe::new(node)).map_err(|e| e.at(at, is_table))
}

struct SeqDe<'de> {
    items: std::vec::IntoIter<Node<'de>>,
    index: usize,
}

impl<'de> SeqAccess<'de> for SeqDe<'de> {
    type Error = Error;

    fn next_element_seed<T: DeserializeSeed<'de>>(&mut self, seed: T) -> Result<Option<T::Value>> {
        let Some(node) = self.items.next() else { return Ok(None) };
        let index = self.index;
        self.index += 1;
        node_seed(seed, node).map(Some).map_err(|e| e.in_index(index))
    }

    fn size_hint(&self) -> Option<usize> {
        Some(self.items.len())
    }
}

struct MapDe<'de> {
    entries: std::vec::IntoIter<Entry<'de>>,
    /// The value of the key handed out last, with its key for errors.
    pending: Option<(Cow<'de, str>, Node<'de>)>,
    at: usize,
}

impl<'de> MapAccess<'de> for MapDe<'de> {
    type Error = Error;

    fn next_key_seed<K: DeserializeSeed<'de>>(&mut self, seed: K) -> Result<Option<K::Value>> {
        let Some(Entry { key, key_at, node }) = self.entries.next() else { return Ok(None) };
        let result = seed.deserialize(KeyDe { key: key.clone(), at: key_at, of_table: true });
        self.pending = Some((key, node));
        result.map(Some).map_err(|e| e.at(self.at, true))
    }

    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value> {
        let (key, node) = self.pending.take().expect("tarvo_toml: a map value was asked for before its key");
        node_seed(seed, node).map_err(|e| e.in_key(&key))
    }

    fn size_hint(&self) -> Option<usize> {
        Some(self.entries.len())
    }
}

/// A key, read as a string (field and variant names included).
struct KeyDe<'de> {
    key: Cow<'de, str>,
    at: usize,
    /// A key of a table, not a variant name written as a string value.
    of_table: bool,
}

impl<'de> tarvo::Deserializer<'de> for KeyDe<'de> {
    type Error = Error;

    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value> {
        let (at, of_table) = (self.at, self.of_table);
        match self.key {
            Cow::Borrowed(s) => visitor.visit_borrowed_str(s),
            Cow::Owned(s) => visitor.visit_string(s),
        }
        // A key that does not fit (an unknown field) is a fault of the
        // table that holds it.
        .map_err(|e: Error| e.at(at, of_table))
    }

    fn deserialize_enum<V: Visitor<'de>>(
        self,
        _name: &'static str,
        _variants: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value> {
        let at = self.at;
        visitor.visit_enum(EnumDe { key: self.key, key_at: at, value: None })
    }

    fn deserialize_newtype_struct<V: Visitor<'de>>(self, _name: &'static str, visitor: V) -> Result<V::Value> {
        visitor.visit_newtype_struct(self)
    }

    tarvo::forward_to_deserialize_any! {
        bool i8 i16 i32 i64 i128 u8 u16 u32 u64 u128 f32 f64 char str string
        bytes byte_buf option unit unit_struct seq tuple
        tuple_struct map struct identifier ignored_any
    }
}

/// An enum: a variant name from a string (unit variants) or from the one
/// key of a table, with the key's value as the content.
struct EnumDe<'de> {
    key: Cow<'de, str>,
    key_at: usize,
    value: Option<Node<'de>>,
}

impl<'de> EnumAccess<'de> for EnumDe<'de> {
    type Error = Error;
    type Variant = VariantDe<'de>;

    fn variant_seed<V: DeserializeSeed<'de>>(self, seed: V) -> Result<(V::Value, VariantDe<'de>)> {
        let name = self.key.clone();
        let of_table = self.value.is_some();
        let variant = seed.deserialize(KeyDe { key: self.key, at: self.key_at, of_table })?;
        Ok((variant, VariantDe { name, value: self.value }))
    }
}

struct VariantDe<'de> {
    name: Cow<'de, str>,
    value: Option<Node<'de>>,
}

impl<'de> VariantDe<'de> {
    fn content(self, what: &str) -> Result<(Cow<'de, str>, Node<'de>)> {
        match self.value {
            Some(node) => Ok((self.name, node)),
            None => Err(de::Error::custom(format_args!(
                "invalid type: string, expected a table holding the {what} variant `{}`",
                self.name
            ))),
        }
    }
}

impl<'de> VariantAccess<'de> for VariantDe<'de> {
    type Error = Error;

    fn unit_variant(self) -> Result<()> {
        match self.value {
            None => Ok(()),
            Some(Node { item: Item::Table(t), .. }) if t.entries.is_empty() => Ok(()),
            Some(node) => {
                let at = node.at;
                Err(Error::custom_at(
                    format!(
                        "invalid type: {}, expected unit variant `{}` (written as a string)",
                        node.item.kind_name(),
                        self.name
                    ),
                    at,
                ))
            }
        }
    }

    fn newtype_variant_seed<T: DeserializeSeed<'de>>(self, seed: T) -> Result<T::Value> {
        let (name, node) = self.content("newtype")?;
        seed.deserialize(NodeDe::new(node)).map_err(|e| e.in_key(&name))
    }

    fn tuple_variant<V: Visitor<'de>>(self, _len: usize, visitor: V) -> Result<V::Value> {
        let (name, node) = self.content("tuple")?;
        NodeDe::new(node).deserialize_seq(visitor).map_err(|e| e.in_key(&name))
    }

    fn struct_variant<V: Visitor<'de>>(self, _fields: &'static [&'static str], visitor: V) -> Result<V::Value> {
        let (name, node) = self.content("struct")?;
        NodeDe::new(node).deserialize_map(visitor).map_err(|e| e.in_key(&name))
    }
}

/// A date-time handed to `deserialize_any`: one entry under the reserved
/// key, holding its text.
struct DatetimeAccess {
    text: Option<String>,
}

impl<'de> MapAccess<'de> for DatetimeAccess {
    type Error = Error;

    fn next_key_seed<K: DeserializeSeed<'de>>(&mut self, seed: K) -> Result<Option<K::Value>> {
        if self.text.is_none() {
            return Ok(None);
        }
        seed.deserialize(IntoDeserializer::<Error>::into_deserializer(datetime::KEY)).map(Some)
    }

    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value> {
        let text = self.text.take().expect("tarvo_toml: a date-time value was asked for twice");
        seed.deserialize(IntoDeserializer::<Error>::into_deserializer(text))
    }
}
