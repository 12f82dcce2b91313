//! Flattened fields: the entries of a map that no field of the struct named
//! are kept, and each flattened field reads from them in turn.
//!
//! A field read in struct form (a struct without flattened fields of its
//! own) takes the entries its fields name, so later fields no longer see
//! them. A field read in map form (a map, an untagged or internally tagged
//! enum, any self-describing value) sees every entry still there and takes
//! none; the entries it reads count as known for `deny_unknown_fields`. A
//! struct with flattened fields of its own reads in map form, then hands
//! back what became of each entry: those its own fields read are taken, as
//! in struct form, and those none of its fields claimed stay unknown to the
//! struct around it.

use alloc::vec::Vec;
use core::cell::{Cell, RefCell};
use core::marker::PhantomData;

use super::content::Content;
use super::depth::{Nest, StackLimit};
use super::replay::ContentRefDeserializer;
use crate::de::{
    DeserializeSeed, Deserializer, EnumAccess, Error, MapAccess, VariantAccess, Visitor,
};

/// What the flattened fields did with one entry so far.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
enum State {
    /// No flattened field read it: an unknown field, unless one does.
    Unread,
    /// A field read in map form saw it; later fields still see it.
    Read,
    /// A field read in struct form claimed it; later fields do not see it.
    Taken,
}

struct FlatEntry<'de> {
    key: Content<'de>,
    value: Content<'de>,
    state: Cell<State>,
}

/// The entries of a map that no field of the struct named, in input order,
/// for its flattened fields.
#[derive(Default)]
pub struct FlatEntries<'de> {
    entries: Vec<FlatEntry<'de>>,
}

impl<'de> FlatEntries<'de> {
    pub fn new() -> Self {
        FlatEntries { entries: Vec::new() }
    }

    pub fn push(&mut self, key: Content<'de>, value: Content<'de>) {
        self.entries.push(FlatEntry { key, value, state: Cell::new(State::Unread) });
    }

    /// Under `deny_unknown_fields`: the first entry that no flattened field
    /// read is an unknown field.
    pub fn deny_unknown<E: Error>(&self) -> Result<(), E> {
        match self.entries.iter().find(|entry| entry.state.get() == State::Unread) {
            None => Ok(()),
            Some(entry) => match entry.key.as_str() {
                Some(key) => Err(E::custom(format_args!("unknown field `{}`", key))),
                None => Err(E::custom(format_args!("unexpected map key"))),
            },
        }
    }

    /// Tells the map being read which of its entries none of this struct's
    /// flattened fields read, when that map is itself a flattened field's.
    pub fn hand_back<'m, M: MapAccess<'de>>(&self, map: &'m mut M) {
        map.__private_unclaimed(self);
    }

    /// The keys of the entries that no flattened field read, in input
    /// order, for a format that reports ignored keys.
    pub fn unread_keys(&self) -> impl Iterator<Item = &Content<'de>> {
        self.entries.iter().filter(|entry| entry.state.get() == State::Unread).map(|entry| &entry.key)
    }

    fn present(&self) -> impl Iterator<Item = &FlatEntry<'de>> {
        self.entries.iter().filter(|entry| entry.state.get() != State::Taken)
    }

    fn states(&self) -> Vec<State> {
        self.entries.iter().map(|entry| entry.state.get()).collect()
    }

    fn restore(&self, states: &[State]) {
        for (entry, state) in self.entries.iter().zip(states) {
            entry.state.set(*state);
        }
    }
}

/// The outcome of a flattened `Option`'s attempt: the error of its value
/// when some of the value's entries were present, so that it is reported
/// rather than read as `None`.
struct Probe<E> {
    failed: Cell<bool>,
    error: RefCell<Option<E>>,
}

/// The deserializer a flattened field reads from.
pub struct FlatMapDeserializer<'a, 'de: 'a, E> {
    entries: &'a FlatEntries<'de>,
    nest: Nest,
    probe: Option<&'a Probe<E>>,
    err: PhantomData<E>,
}

impl<'a, 'de, E: Error> FlatMapDeserializer<'a, 'de, E> {
    /// A flattened field of a struct being read from `map`, within the
    /// depth budget of that reading.
    pub fn new<M: MapAccess<'de>>(entries: &'a FlatEntries<'de>, map: &M) -> Self {
        Self::within(entries, map.__private_stack_limit())
    }

    pub fn within(entries: &'a FlatEntries<'de>, limit: Option<StackLimit>) -> Self {
        FlatMapDeserializer { entries, nest: Nest::within(limit), probe: None, err: PhantomData }
    }

    /// The next level down. Under a flattened `Option`, the error at the
    /// depth limit is the value's own, so the `Option` reports it.
    fn deeper(self) -> Result<Self, E> {
        match self.nest.deeper() {
            Ok(nest) => Ok(FlatMapDeserializer { nest, ..self }),
            Err(error) => self.settle(true, Err(error)),
        }
    }

    /// Passes `result` on; under a flattened `Option`, a failure becomes
    /// `None` when none of the value's entries was `present`, and is kept
    /// for the `Option` to report otherwise.
    fn settle<T>(&self, present: bool, result: Result<T, E>) -> Result<T, E> {
        match (result, self.probe) {
            (Err(error), Some(probe)) => {
                probe.failed.set(true);
                if present {
                    *probe.error.borrow_mut() = Some(error);
                    Err(E::custom("flattened value failed"))
                } else {
                    Err(error)
                }
            }
            (result, _) => result,
        }
    }

    fn map_form<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        let this = self.deeper()?;
        let present = this.entries.present().next().is_some();
        let access = FlatMapAccess { entries: this.entries, next: 0, fields: None, nest: this.nest, read: Vec::new(), err: PhantomData };
        let result = visitor.visit_map(access);
        this.settle(present, result)
    }
}

fn flat_error<E: Error>(what: &str) -> E {
    E::custom(format_args!("can only flatten structs and maps (got {})", what))
}

macro_rules! flat_unsupported {
    ($($method:ident => $what:literal,)*) => {$(
        fn $method<V: Visitor<'de>>(self, _visitor: V) -> Result<V::Value, E> {
            self.settle(false, Err(flat_error($what)))
        }
    )*};
}

impl<'a, 'de, E: Error> Deserializer<'de> for FlatMapDeserializer<'a, 'de, E> {
    type Error = E;

    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        self.map_form(visitor)
    }

    fn deserialize_map<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        self.map_form(visitor)
    }

    fn deserialize_struct<V: Visitor<'de>>(
        self,
        _name: &'static str,
        fields: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, E> {
        let this = self.deeper()?;
        let present = this.entries.present().any(|entry| names_one_of(&entry.key, fields));
        let access = FlatMapAccess { entries: this.entries, next: 0, fields: Some(fields), nest: this.nest, read: Vec::new(), err: PhantomData };
        let result = visitor.visit_map(access);
        this.settle(present, result)
    }

    /// `None` when none of the value's entries is present; the value's
    /// error when some are and it fails. The entries a `None` took are
    /// given back.
    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        let this = self.deeper()?;
        if this.entries.present().next().is_none() {
            return visitor.visit_none();
        }
        let before = this.entries.states();
        let probe = Probe { failed: Cell::new(false), error: RefCell::new(None) };
        let inner = FlatMapDeserializer { entries: this.entries, nest: this.nest, probe: Some(&probe), err: PhantomData };
        let result = visitor.__private_visit_untagged_option(inner);
        if probe.failed.get() {
            this.entries.restore(&before);
        }
        if let Some(error) = probe.error.into_inner() {
            return this.settle(true, Err(error));
        }
        match result {
            Ok(value) => Ok(value),
            Err(()) => this.settle(false, Err(flat_error("an option"))),
        }
    }

    fn deserialize_newtype_struct<V: Visitor<'de>>(self, _name: &'static str, visitor: V) -> Result<V::Value, E> {
        visitor.visit_newtype_struct(self.deeper()?)
    }

    fn deserialize_unit<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_unit()
    }

    fn deserialize_unit_struct<V: Visitor<'de>>(self, _name: &'static str, visitor: V) -> Result<V::Value, E> {
        visitor.visit_unit()
    }

    fn deserialize_ignored_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_unit()
    }

    /// An externally tagged enum takes the first entry named after one of
    /// its variants.
    fn deserialize_enum<V: Visitor<'de>>(
        self,
        name: &'static str,
        variants: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, E> {
        let this = self.deeper()?;
        let found = this.entries.present().find(|entry| names_one_of(&entry.key, variants));
        let result = match found {
            Some(entry) => {
                entry.state.set(State::Taken);
                visitor.visit_enum(FlatEnum { key: &entry.key, value: &entry.value, nest: this.nest, err: PhantomData })
            }
            None => Err(E::custom(format_args!("no variant of enum {} found in flattened data", name))),
        };
        this.settle(found.is_some(), result)
    }

    fn deserialize_tuple<V: Visitor<'de>>(self, _len: usize, _visitor: V) -> Result<V::Value, E> {
        self.settle(false, Err(flat_error("a tuple")))
    }

    fn deserialize_tuple_struct<V: Visitor<'de>>(
        self,
        _name: &'static str,
        _len: usize,
        _visitor: V,
    ) -> Result<V::Value, E> {
        self.settle(false, Err(flat_error("a tuple struct")))
    }

    flat_unsupported! {
        deserialize_bool => "a boolean",
        deserialize_i8 => "an integer",
        deserialize_i16 => "an integer",
        deserialize_i32 => "an integer",
        deserialize_i64 => "an integer",
        deserialize_i128 => "an integer",
        deserialize_u8 => "an integer",
        deserialize_u16 => "an integer",
        deserialize_u32 => "an integer",
        deserialize_u64 => "an integer",
        deserialize_u128 => "an integer",
        deserialize_f32 => "a float",
        deserialize_f64 => "a float",
        deserialize_char => "a char",
        deserialize_str => "a string",
        deserialize_string => "a string",
        deserialize_bytes => "a byte array",
        deserialize_byte_buf => "a byte array",
        deserialize_seq => "a sequence",
        deserialize_identifier => "an identifier",
    }

    fn is_human_readable(&self) -> bool {
        self.nest.limit().human_readable()
    }

    fn __private_stack_limit(&self) -> Option<StackLimit> {
        Some(self.nest.limit())
    }
}

/// Whether two keys are the same, text compared as text whether it is
/// borrowed or owned.
fn same_key(a: &Content<'_>, b: &Content<'_>) -> bool {
    match (a.as_str(), b.as_str()) {
        (Some(a), Some(b)) => a == b,
        _ => a == b,
    }
}

fn names_one_of(key: &Content<'_>, names: &[&str]) -> bool {
    key.as_str().is_some_and(|key| names.contains(&key))
}

/// The entries still present, one by one; with `fields`, only those whose
/// key names one of the fields, which it takes.
struct FlatMapAccess<'a, 'de: 'a, E> {
    entries: &'a FlatEntries<'de>,
    next: usize,
    fields: Option<&'static [&'static str]>,
    nest: Nest,
    /// The entries this access handed out in map form, in order, with the
    /// state each had before.
    read: Vec<(usize, State)>,
    err: PhantomData<E>,
}

impl<'a, 'de, E: Error> MapAccess<'de> for FlatMapAccess<'a, 'de, E> {
    type Error = E;

    fn next_key_seed<K: DeserializeSeed<'de>>(&mut self, seed: K) -> Result<Option<K::Value>, E> {
        while let Some(entry) = self.entries.entries.get(self.next) {
            self.next += 1;
            let wanted = match self.fields {
                _ if entry.state.get() == State::Taken => false,
                None => true,
                Some(fields) => names_one_of(&entry.key, fields),
            };
            if wanted {
                if self.fields.is_some() {
                    entry.state.set(State::Taken);
                }
                return seed.deserialize(ContentRefDeserializer::at(&entry.key, self.nest, true, None)).map(Some);
            }
        }
        Ok(None)
    }

    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value, E> {
        let index = match self.next.checked_sub(1) {
            Some(index) => index,
            None => return Err(E::custom("value is missing")),
        };
        let entry = &self.entries.entries[index];
        if self.fields.is_none() {
            self.read.push((index, entry.state.get()));
            if entry.state.get() == State::Unread {
                entry.state.set(State::Read);
            }
        }
        seed.deserialize(ContentRefDeserializer::at(&entry.value, self.nest, false, None))
    }

    fn __private_stack_limit(&self) -> Option<StackLimit> {
        Some(self.nest.limit())
    }

    /// What the reading struct did with each entry handed out: one that
    /// none of its fields named went on to its own flattened fields (the
    /// `child` entries, pushed in the order this access handed them out, so
    /// one walk pairs them) and keeps what they did with it, back to its
    /// earlier state when none read it; one that a field named is taken,
    /// as a struct in struct form takes it.
    fn __private_unclaimed(&mut self, child: &FlatEntries<'de>) {
        let mut kept = child.entries.iter().peekable();
        for &(index, before) in &self.read {
            let entry = &self.entries.entries[index];
            let after = match kept.next_if(|kept| same_key(&kept.key, &entry.key)) {
                Some(kept) => match kept.state.get() {
                    State::Unread => before,
                    state => state,
                },
                None => State::Taken,
            };
            entry.state.set(after);
        }
    }
}

/// An externally tagged enum from one flattened entry.
struct FlatEnum<'a, 'de: 'a, E> {
    key: &'a Content<'de>,
    value: &'a Content<'de>,
    nest: Nest,
    err: PhantomData<E>,
}

impl<'a, 'de, E: Error> EnumAccess<'de> for FlatEnum<'a, 'de, E> {
    type Error = E;
    type Variant = ContentRefDeserializer<'a, 'de, E>;
    fn variant_seed<V: DeserializeSeed<'de>>(self, seed: V) -> Result<(V::Value, Self::Variant), E> {
        let variant = seed.deserialize(ContentRefDeserializer::at(self.key, self.nest, true, None))?;
        Ok((variant, ContentRefDeserializer::at(self.value, self.nest, false, None)))
    }
}

impl<'a, 'de, E: Error> VariantAccess<'de> for ContentRefDeserializer<'a, 'de, E> {
    type Error = E;
    fn unit_variant(self) -> Result<(), E> {
        <() as crate::de::Deserialize>::deserialize(self)
    }
    fn newtype_variant_seed<T: DeserializeSeed<'de>>(self, seed: T) -> Result<T::Value, E> {
        seed.deserialize(self)
    }
    fn tuple_variant<V: Visitor<'de>>(self, _len: usize, visitor: V) -> Result<V::Value, E> {
        self.deserialize_seq(visitor)
    }
    fn struct_variant<V: Visitor<'de>>(self, _fields: &'static [&'static str], visitor: V) -> Result<V::Value, E> {
        self.deserialize_any(visitor)
    }
}

/// Reads a struct with flattened fields from the map of `deserializer`.
/// The map is given the format's human-readable flag, which a map of a
/// format cannot tell itself, so that the replay of the flattened fields
/// tells their values what the format would.
pub fn deserialize_flattening<'de, D, V>(deserializer: D, visitor: V) -> Result<V::Value, D::Error>
where
    D: Deserializer<'de>,
    V: Visitor<'de>,
{
    let limit = StackLimit::of(&deserializer);
    deserializer.deserialize_map(FormatMapVisitor { visitor, limit })
}

struct FormatMapVisitor<V> {
    visitor: V,
    limit: StackLimit,
}

impl<'de, V: Visitor<'de>> Visitor<'de> for FormatMapVisitor<V> {
    type Value = V::Value;

    fn expecting(&self, f: &mut core::fmt::Formatter) -> core::fmt::Result {
        self.visitor.expecting(f)
    }

    #[inline]
    fn visit_map<A: MapAccess<'de>>(self, map: A) -> Result<V::Value, A::Error> {
        self.visitor.visit_map(FormatMap { map, limit: self.limit })
    }
}

/// A format's map, with the format's depth budget and flag.
struct FormatMap<A> {
    map: A,
    limit: StackLimit,
}

impl<'de, A: MapAccess<'de>> MapAccess<'de> for FormatMap<A> {
    type Error = A::Error;

    #[inline]
    fn next_key_seed<K: DeserializeSeed<'de>>(&mut self, seed: K) -> Result<Option<K::Value>, A::Error> {
        self.map.next_key_seed(seed)
    }
    #[inline]
    fn next_value_seed<T: DeserializeSeed<'de>>(&mut self, seed: T) -> Result<T::Value, A::Error> {
        self.map.next_value_seed(seed)
    }
    fn size_hint(&self) -> Option<usize> {
        self.map.size_hint()
    }
    fn __private_stack_limit(&self) -> Option<StackLimit> {
        let limit = self.map.__private_stack_limit().unwrap_or(self.limit);
        Some(limit.with_human_readable(self.limit.human_readable()))
    }
    fn __private_unclaimed(&mut self, entries: &FlatEntries<'de>) {
        self.map.__private_unclaimed(entries)
    }
}
