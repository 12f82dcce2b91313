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
///
/// Usually derived; by hand, `serialize` makes the one call of the
/// serializer that describes the value:
///
/// ```
/// # extern crate tarvo_base as tarvo;
/// use tarvo::ser::SerializeStruct;
/// use tarvo::{Serialize, Serializer};
///
/// struct Point {
///     x: i32,
///     y: i32,
/// }
///
/// impl Serialize for Point {
///     fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
///         let mut state = serializer.serialize_struct("Point", 2)?;
///         state.serialize_field("x", &self.x)?;
///         state.serialize_field("y", &self.y)?;
///         state.end()
///     }
/// }
///
/// fn writable<T: Serialize>(_: &T) {}
/// writable(&Point { x: 1, y: 2 });
/// ```
///
/// With the JSON format, `tarvo_json::to_string(&Point { x: 1, y: 2 })` is
/// `{"x":1,"y":2}`. The [`Serializer`] example runs a value through a format.
pub trait Serialize {
    /// Describes `self` to `serializer`, returning what the format produces.
    fn serialize<S>(&self, serializer: S) -> Result<S::Ok, S::Error>
    where
        S: Serializer;
}

/// A data format that can write every kind of value of the data model.
///
/// Each `serialize_*` method takes the serializer by value and writes one
/// value; the compound kinds return a state (the associated types) that
/// takes the elements, entries or fields and is closed by `end`.
///
/// ```
/// # extern crate tarvo_base as tarvo;
/// use tarvo::ser::{Impossible, Serialize, Serializer};
///
/// /// Counts the bytes of the string a value serializes as; refuses all else.
/// struct StrLen;
///
/// #[derive(Debug)]
/// struct Refused(String);
/// impl std::fmt::Display for Refused {
///     fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
///         f.write_str(&self.0)
///     }
/// }
/// impl std::error::Error for Refused {}
/// impl tarvo::ser::Error for Refused {
///     fn custom<T: std::fmt::Display>(msg: T) -> Self {
///         Refused(msg.to_string())
///     }
/// }
///
/// macro_rules! refuse {
///     ($($method:ident($($arg:ty),*) -> $ok:ty;)*) => {$(
///         fn $method(self, $(_: $arg),*) -> Result<$ok, Refused> {
///             Err(Refused("not a string".into()))
///         }
///     )*};
/// }
///
/// impl Serializer for StrLen {
///     type Ok = usize;
///     type Error = Refused;
///     type SerializeSeq = Impossible<usize, Refused>;
///     type SerializeTuple = Impossible<usize, Refused>;
///     type SerializeTupleStruct = Impossible<usize, Refused>;
///     type SerializeTupleVariant = Impossible<usize, Refused>;
///     type SerializeMap = Impossible<usize, Refused>;
///     type SerializeStruct = Impossible<usize, Refused>;
///     type SerializeStructVariant = Impossible<usize, Refused>;
///
///     fn serialize_str(self, v: &str) -> Result<usize, Refused> {
///         Ok(v.len())
///     }
///     refuse! {
///         serialize_bool(bool) -> usize; serialize_char(char) -> usize;
///         serialize_i8(i8) -> usize; serialize_i16(i16) -> usize;
///         serialize_i32(i32) -> usize; serialize_i64(i64) -> usize;
///         serialize_u8(u8) -> usize; serialize_u16(u16) -> usize;
///         serialize_u32(u32) -> usize; serialize_u64(u64) -> usize;
///         serialize_f32(f32) -> usize; serialize_f64(f64) -> usize;
///         serialize_bytes(&[u8]) -> usize; serialize_none() -> usize; serialize_unit() -> usize;
///         serialize_unit_struct(&'static str) -> usize;
///         serialize_unit_variant(&'static str, u32, &'static str) -> usize;
///         serialize_seq(Option<usize>) -> Self::SerializeSeq;
///         serialize_tuple(usize) -> Self::SerializeTuple;
///         serialize_tuple_struct(&'static str, usize) -> Self::SerializeTupleStruct;
///         serialize_tuple_variant(&'static str, u32, &'static str, usize) -> Self::SerializeTupleVariant;
///         serialize_map(Option<usize>) -> Self::SerializeMap;
///         serialize_struct(&'static str, usize) -> Self::SerializeStruct;
///         serialize_struct_variant(&'static str, u32, &'static str, usize) -> Self::SerializeStructVariant;
///     }
///     fn serialize_some<T: ?Sized + Serialize>(self, value: &T) -> Result<usize, Refused> {
///         value.serialize(self)
///     }
///     fn serialize_newtype_struct<T: ?Sized + Serialize>(self, _: &'static str, value: &T) -> Result<usize, Refused> {
///         value.serialize(self)
///     }
///     fn serialize_newtype_variant<T: ?Sized + Serialize>(
///         self, _: &'static str, _: u32, _: &'static str, _: &T,
///     ) -> Result<usize, Refused> {
///         Err(Refused("not a string".into()))
///     }
/// }
///
/// assert_eq!("héllo".serialize(StrLen).unwrap(), 6);
/// assert_eq!(Some(String::from("ab")).serialize(StrLen).unwrap(), 2);
/// assert_eq!(5u8.serialize(StrLen).unwrap_err().to_string(), "not a string");
/// ```
pub trait Serializer: Sized {
    /// What a successful serialization produces (often `()`).
    type Ok;
    /// The error of every method of the serializer and of its states.
    type Error: Error;

    /// The state returned by [`serialize_seq`](Serializer::serialize_seq).
    type SerializeSeq: SerializeSeq<Ok = Self::Ok, Error = Self::Error>;
    /// The state returned by [`serialize_tuple`](Serializer::serialize_tuple).
    type SerializeTuple: SerializeTuple<Ok = Self::Ok, Error = Self::Error>;
    /// The state returned by [`serialize_tuple_struct`](Serializer::serialize_tuple_struct).
    type SerializeTupleStruct: SerializeTupleStruct<Ok = Self::Ok, Error = Self::Error>;
    /// The state returned by [`serialize_tuple_variant`](Serializer::serialize_tuple_variant).
    type SerializeTupleVariant: SerializeTupleVariant<Ok = Self::Ok, Error = Self::Error>;
    /// The state returned by [`serialize_map`](Serializer::serialize_map).
    type SerializeMap: SerializeMap<Ok = Self::Ok, Error = Self::Error>;
    /// The state returned by [`serialize_struct`](Serializer::serialize_struct).
    type SerializeStruct: SerializeStruct<Ok = Self::Ok, Error = Self::Error>;
    /// The state returned by [`serialize_struct_variant`](Serializer::serialize_struct_variant).
    type SerializeStructVariant: SerializeStructVariant<Ok = Self::Ok, Error = Self::Error>;

    /// Writes a `bool`.
    fn serialize_bool(self, v: bool) -> Result<Self::Ok, Self::Error>;
    /// Writes an `i8`.
    fn serialize_i8(self, v: i8) -> Result<Self::Ok, Self::Error>;
    /// Writes an `i16`.
    fn serialize_i16(self, v: i16) -> Result<Self::Ok, Self::Error>;
    /// Writes an `i32`.
    fn serialize_i32(self, v: i32) -> Result<Self::Ok, Self::Error>;
    /// Writes an `i64`.
    fn serialize_i64(self, v: i64) -> Result<Self::Ok, Self::Error>;

    /// Formats without 128-bit integers keep this default, which fails.
    fn serialize_i128(self, v: i128) -> Result<Self::Ok, Self::Error> {
        let _ = v;
        Err(Error::custom("i128 is not supported"))
    }

    /// Writes a `u8`.
    fn serialize_u8(self, v: u8) -> Result<Self::Ok, Self::Error>;
    /// Writes a `u16`.
    fn serialize_u16(self, v: u16) -> Result<Self::Ok, Self::Error>;
    /// Writes a `u32`.
    fn serialize_u32(self, v: u32) -> Result<Self::Ok, Self::Error>;
    /// Writes a `u64`.
    fn serialize_u64(self, v: u64) -> Result<Self::Ok, Self::Error>;

    /// Formats without 128-bit integers keep this default, which fails.
    fn serialize_u128(self, v: u128) -> Result<Self::Ok, Self::Error> {
        let _ = v;
        Err(Error::custom("u128 is not supported"))
    }

    /// Writes an `f32`.
    fn serialize_f32(self, v: f32) -> Result<Self::Ok, Self::Error>;
    /// Writes an `f64`.
    fn serialize_f64(self, v: f64) -> Result<Self::Ok, Self::Error>;
    /// Writes a `char`.
    fn serialize_char(self, v: char) -> Result<Self::Ok, Self::Error>;
    /// Writes a string.
    fn serialize_str(self, v: &str) -> Result<Self::Ok, Self::Error>;
    /// Writes a byte string (formats without one may write a sequence of numbers).
    fn serialize_bytes(self, v: &[u8]) -> Result<Self::Ok, Self::Error>;
    /// Writes the absent value of an `Option`.
    fn serialize_none(self) -> Result<Self::Ok, Self::Error>;
    /// Writes the present value of an `Option`, which is `value`.
    fn serialize_some<T>(self, value: &T) -> Result<Self::Ok, Self::Error>
    where
        T: ?Sized + Serialize;
    /// Writes `()`: a value without content.
    fn serialize_unit(self) -> Result<Self::Ok, Self::Error>;
    /// Writes a unit struct such as `struct Marker;`, with its name.
    fn serialize_unit_struct(self, name: &'static str) -> Result<Self::Ok, Self::Error>;
    /// Writes a unit variant `name::variant`, the `variant_index`-th variant (from 0) of the enum.
    fn serialize_unit_variant(
        self,
        name: &'static str,
        variant_index: u32,
        variant: &'static str,
    ) -> Result<Self::Ok, Self::Error>;
    /// Writes a newtype struct such as `struct Meters(f64)`: its name and its one value; most formats write the value alone.
    fn serialize_newtype_struct<T>(
        self,
        name: &'static str,
        value: &T,
    ) -> Result<Self::Ok, Self::Error>
    where
        T: ?Sized + Serialize;
    /// Writes a newtype variant such as `E::N(value)`.
    fn serialize_newtype_variant<T>(
        self,
        name: &'static str,
        variant_index: u32,
        variant: &'static str,
        value: &T,
    ) -> Result<Self::Ok, Self::Error>
    where
        T: ?Sized + Serialize;
    /// Starts a sequence of `len` elements (`None` when the length is not known in advance); the elements go to the returned state.
    fn serialize_seq(self, len: Option<usize>) -> Result<Self::SerializeSeq, Self::Error>;
    /// Starts a tuple of exactly `len` elements, such as `(u8, char)` or `[T; N]`.
    fn serialize_tuple(self, len: usize) -> Result<Self::SerializeTuple, Self::Error>;
    /// Starts a tuple struct such as `struct Rgb(u8, u8, u8)` of `len` fields.
    fn serialize_tuple_struct(
        self,
        name: &'static str,
        len: usize,
    ) -> Result<Self::SerializeTupleStruct, Self::Error>;
    /// Starts a tuple variant such as `E::T(1, 2)` of `len` fields.
    fn serialize_tuple_variant(
        self,
        name: &'static str,
        variant_index: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<Self::SerializeTupleVariant, Self::Error>;
    /// Starts a map of `len` entries (`None` when not known in advance).
    fn serialize_map(self, len: Option<usize>) -> Result<Self::SerializeMap, Self::Error>;
    /// Starts a struct with named fields; `len` is the number of fields that will be written.
    fn serialize_struct(
        self,
        name: &'static str,
        len: usize,
    ) -> Result<Self::SerializeStruct, Self::Error>;
    /// Starts a struct variant such as `E::S { x: 1 }` of `len` fields.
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
            /// What the finished value produces: the serializer's `Ok`.
            type Ok;
            /// The serializer's error.
            type Error: Error;
            /// Writes the next element.
            fn $method<T>(&mut self, value: &T) -> Result<(), Self::Error>
            where
                T: ?Sized + Serialize;
            /// Closes the value after its last element.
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
    /// What the finished map produces: the serializer's `Ok`.
    type Ok;
    /// The serializer's error.
    type Error: Error;
    /// Writes the key of the next entry; [`serialize_value`](SerializeMap::serialize_value) must follow.
    fn serialize_key<T>(&mut self, key: &T) -> Result<(), Self::Error>
    where
        T: ?Sized + Serialize;
    /// Writes the value of the entry whose key was just written.
    fn serialize_value<T>(&mut self, value: &T) -> Result<(), Self::Error>
    where
        T: ?Sized + Serialize;
    /// Writes a whole entry; formats that need key and value together override it.
    fn serialize_entry<K, V>(&mut self, key: &K, value: &V) -> Result<(), Self::Error>
    where
        K: ?Sized + Serialize,
        V: ?Sized + Serialize,
    {
        self.serialize_key(key)?;
        self.serialize_value(value)
    }
    /// Closes the map after its last entry.
    fn end(self) -> Result<Self::Ok, Self::Error>;
}

/// Declares the state traits of named fields, closed by `end`.
macro_rules! field_state_traits {
    ($($(#[$doc:meta])* $trait_:ident { $(#[$skip_doc:meta])* })*) => {$(
        $(#[$doc])*
        pub trait $trait_ {
            /// What the finished value produces: the serializer's `Ok`.
            type Ok;
            /// The serializer's error.
            type Error: Error;
            /// Writes the field named `key` with its value.
            fn serialize_field<T>(&mut self, key: &'static str, value: &T) -> Result<(), Self::Error>
            where
                T: ?Sized + Serialize;
            $(#[$skip_doc])*
            fn skip_field(&mut self, key: &'static str) -> Result<(), Self::Error> {
                let _ = key;
                Ok(())
            }
            /// Closes the value after its last field.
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
