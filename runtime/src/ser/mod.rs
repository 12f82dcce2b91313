//! The serializing half of the data model.
//!
//! A type implements [`Serialize`] by describing itself as one of the kinds
//! of value a [`Serializer`] knows; compound kinds hand back a state object
//! that takes the elements, entries or fields one call at a time and is
//! closed by `end`.

use core::fmt::Display;

mod impls;
mod impossible;

pub use self::impossible::Impossible;

/// The standard error trait, which every serializer error implements
/// (`impl ser::StdError for MyError {}`); it is `core::error::Error`, the same
/// trait as `std::error::Error`, so it is there without `std` too.
pub use core::error::Error as StdError;

/// The error a serializer reports; every serializer error type implements it.
pub trait Error: Sized + StdError {
    /// An error with a free-form message, used by `Serialize` impls that
    /// find their value cannot be written.
    fn custom<T: Display>(msg: T) -> Self;
}

/// A value that can be written into any [`Serializer`].
pub trait Serialize {
    fn serialize<S>(&self, serializer: S) -> Result<S::Ok, S::Error>
    where
        S: Serializer;
}

/// A data format that can write every kind of value of the data model.
pub trait Serializer: Sized {
    /// What a successful serialization produces (often `()`).
    type Ok;
    type Error: Error;

    type SerializeSeq: SerializeSeq<Ok = Self::Ok, Error = Self::Error>;
    type SerializeTuple: SerializeTuple<Ok = Self::Ok, Error = Self::Error>;
    type SerializeTupleStruct: SerializeTupleStruct<Ok = Self::Ok, Error = Self::Error>;
    type SerializeTupleVariant: SerializeTupleVariant<Ok = Self::Ok, Error = Self::Error>;
    type SerializeMap: SerializeMap<Ok = Self::Ok, Error = Self::Error>;
    type SerializeStruct: SerializeStruct<Ok = Self::Ok, Error = Self::Error>;
    type SerializeStructVariant: SerializeStructVariant<Ok = Self::Ok, Error = Self::Error>;

    fn serialize_bool(self, v: bool) -> Result<Self::Ok, Self::Error>;
    fn serialize_i8(self, v: i8) -> Result<Self::Ok, Self::Error>;
    fn serialize_i16(self, v: i16) -> Result<Self::Ok, Self::Error>;
    fn serialize_i32(self, v: i32) -> Result<Self::Ok, Self::Error>;
    fn serialize_i64(self, v: i64) -> Result<Self::Ok, Self::Error>;

    /// Formats without 128-bit integers keep this default, which fails.
    fn serialize_i128(self, v: i128) -> Result<Self::Ok, Self::Error> {
        let _ = v;
        Err(Error::custom("i128 is not supported"))
    }

    fn serialize_u8(self, v: u8) -> Result<Self::Ok, Self::Error>;
    fn serialize_u16(self, v: u16) -> Result<Self::Ok, Self::Error>;
    fn serialize_u32(self, v: u32) -> Result<Self::Ok, Self::Error>;
    fn serialize_u64(self, v: u64) -> Result<Self::Ok, Self::Error>;

    /// Formats without 128-bit integers keep this default, which fails.
    fn serialize_u128(self, v: u128) -> Result<Self::Ok, Self::Error> {
        let _ = v;
        Err(Error::custom("u128 is not supported"))
    }

    fn serialize_f32(self, v: f32) -> Result<Self::Ok, Self::Error>;
    fn serialize_f64(self, v: f64) -> Result<Self::Ok, Self::Error>;
    fn serialize_char(self, v: char) -> Result<Self::Ok, Self::Error>;
    fn serialize_str(self, v: &str) -> Result<Self::Ok, Self::Error>;
    fn serialize_bytes(self, v: &[u8]) -> Result<Self::Ok, Self::Error>;
    fn serialize_none(self) -> Result<Self::Ok, Self::Error>;
    fn serialize_some<T>(self, value: &T) -> Result<Self::Ok, Self::Error>
    where
        T: ?Sized + Serialize;
    fn serialize_unit(self) -> Result<Self::Ok, Self::Error>;
    fn serialize_unit_struct(self, name: &'static str) -> Result<Self::Ok, Self::Error>;
    fn serialize_unit_variant(
        self,
        name: &'static str,
        variant_index: u32,
        variant: &'static str,
    ) -> Result<Self::Ok, Self::Error>;
    fn serialize_newtype_struct<T>(
        self,
        name: &'static str,
        value: &T,
    ) -> Result<Self::Ok, Self::Error>
    where
        T: ?Sized + Serialize;
    fn serialize_newtype_variant<T>(
        self,
        name: &'static str,
        variant_index: u32,
        variant: &'static str,
        value: &T,
    ) -> Result<Self::Ok, Self::Error>
    where
        T: ?Sized + Serialize;
    fn serialize_seq(self, len: Option<usize>) -> Result<Self::SerializeSeq, Self::Error>;
    fn serialize_tuple(self, len: usize) -> Result<Self::SerializeTuple, Self::Error>;
    fn serialize_tuple_struct(
        self,
        name: &'static str,
        len: usize,
    ) -> Result<Self::SerializeTupleStruct, Self::Error>;
    fn serialize_tuple_variant(
        self,
        name: &'static str,
        variant_index: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<Self::SerializeTupleVariant, Self::Error>;
    fn serialize_map(self, len: Option<usize>) -> Result<Self::SerializeMap, Self::Error>;
    fn serialize_struct(
        self,
        name: &'static str,
        len: usize,
    ) -> Result<Self::SerializeStruct, Self::Error>;
    fn serialize_struct_variant(
        self,
        name: &'static str,
        variant_index: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<Self::SerializeStructVariant, Self::Error>;

    /// Writes every item of an iterator as one sequence; the length is
    /// given when the iterator knows it exactly.
    fn collect_seq<I>(self, iter: I) -> Result<Self::Ok, Self::Error>
    where
        I: IntoIterator,
        I::Item: Serialize,
    {
        let iter = iter.into_iter();
        let mut seq = self.serialize_seq(exact_len(&iter))?;
        for item in iter {
            seq.serialize_element(&item)?;
        }
        seq.end()
    }

    /// Writes every pair of an iterator as one map.
    fn collect_map<K, V, I>(self, iter: I) -> Result<Self::Ok, Self::Error>
    where
        K: Serialize,
        V: Serialize,
        I: IntoIterator<Item = (K, V)>,
    {
        let iter = iter.into_iter();
        let mut map = self.serialize_map(exact_len(&iter))?;
        for (key, value) in iter {
            map.serialize_entry(&key, &value)?;
        }
        map.end()
    }

    /// Writes the `Display` text of a value as a string.
    #[cfg(feature = "alloc")]
    fn collect_str<T>(self, value: &T) -> Result<Self::Ok, Self::Error>
    where
        T: ?Sized + Display,
    {
        self.serialize_str(&alloc::string::ToString::to_string(value))
    }

    /// Writes the `Display` text of a value as a string. Without `alloc`
    /// there is nowhere to build the text, so every format writes it itself.
    #[cfg(not(feature = "alloc"))]
    fn collect_str<T>(self, value: &T) -> Result<Self::Ok, Self::Error>
    where
        T: ?Sized + Display;

    /// Whether the format is meant to be read by people; types with both a
    /// textual and a compact form (addresses, times) choose by it.
    fn is_human_readable(&self) -> bool {
        true
    }
}

fn exact_len<I: Iterator>(iter: &I) -> Option<usize> {
    match iter.size_hint() {
        (lo, Some(hi)) if lo == hi => Some(lo),
        _ => None,
    }
}

/// Declares the state traits whose values arrive one at a time, closed by
/// `end`.
macro_rules! element_state_traits {
    ($($(#[$doc:meta])* $trait_:ident::$method:ident;)*) => {$(
        $(#[$doc])*
        pub trait $trait_ {
            type Ok;
            type Error: Error;
            fn $method<T>(&mut self, value: &T) -> Result<(), Self::Error>
            where
                T: ?Sized + Serialize;
            fn end(self) -> Result<Self::Ok, Self::Error>;
        }
    )*};
}

element_state_traits! {
    /// State of a sequence being written.
    SerializeSeq::serialize_element;
    /// State of a tuple being written.
    SerializeTuple::serialize_element;
    /// State of a tuple struct being written.
    SerializeTupleStruct::serialize_field;
    /// State of a tuple variant being written.
    SerializeTupleVariant::serialize_field;
}

/// State of a map being written: either key and value separately, or
/// whole entries.
pub trait SerializeMap {
    type Ok;
    type Error: Error;
    fn serialize_key<T>(&mut self, key: &T) -> Result<(), Self::Error>
    where
        T: ?Sized + Serialize;
    fn serialize_value<T>(&mut self, value: &T) -> Result<(), Self::Error>
    where
        T: ?Sized + Serialize;
    fn serialize_entry<K, V>(&mut self, key: &K, value: &V) -> Result<(), Self::Error>
    where
        K: ?Sized + Serialize,
        V: ?Sized + Serialize,
    {
        self.serialize_key(key)?;
        self.serialize_value(value)
    }
    fn end(self) -> Result<Self::Ok, Self::Error>;
}

/// Declares the state traits of named fields, closed by `end`.
macro_rules! field_state_traits {
    ($($(#[$doc:meta])* $trait_:ident { $(#[$skip_doc:meta])* })*) => {$(
        $(#[$doc])*
        pub trait $trait_ {
            type Ok;
            type Error: Error;
            fn serialize_field<T>(&mut self, key: &'static str, value: &T) -> Result<(), Self::Error>
            where
                T: ?Sized + Serialize;
            $(#[$skip_doc])*
            fn skip_field(&mut self, key: &'static str) -> Result<(), Self::Error> {
                let _ = key;
                Ok(())
            }
            fn end(self) -> Result<Self::Ok, Self::Error>;
        }
    )*};
}

field_state_traits! {
    /// State of a struct being written.
    SerializeStruct {
        /// Tells the format that a field was left out (by `skip_serializing_if`);
        /// formats that do not care keep this default, which does nothing.
    }
    /// State of a struct variant being written.
    SerializeStructVariant {
        /// See [`SerializeStruct::skip_field`].
    }
}
