//! `Value`: any JSON document held in memory.

use std::fmt;
use std::hash::{Hash, Hasher};

pub use crate::map::Map;

mod de;
mod index;
pub(crate) mod raw;
pub(crate) mod ser;
pub(crate) mod walk;

pub use self::de::from_value;
pub use self::index::Index;
pub use self::raw::{to_raw_value, RawValue};
pub use self::ser::to_value;

/// Any JSON value.
///
/// ```
/// use tarvo_json::{json, Value};
///
/// let mut doc: Value = tarvo_json::from_str(r#"{"name": "ada", "langs": ["en"]}"#).unwrap();
/// assert_eq!(doc["name"].as_str(), Some("ada"));
/// assert!(doc["missing"].is_null());
/// doc["langs"].as_array_mut().unwrap().push(json!("fi"));
/// assert_eq!(doc.to_string(), r#"{"name":"ada","langs":["en","fi"]}"#);
/// ```
///
/// Cloning, comparing, formatting and dropping work at any depth: they keep
/// the levels still to visit on the heap instead of recursing, so a value
/// built in code a hundred thousand levels deep does not overflow the
/// stack. (Dropping relies on the `Drop` of [`Map`]; an array that holds
/// only arrays, level after level, is still dropped by recursion.)
/// Serializing through a generic serializer recurses; the serializers of
/// this crate stop with `recursion limit exceeded` before the stack runs
/// out, while `Display` writes any depth.
#[derive(Default)]
pub enum Value {
    #[default]
    /// `null`.
    Null,
    /// `true` or `false`.
    Bool(bool),
    /// A number.
    Number(Number),
    /// A string.
    String(String),
    /// An array.
    Array(Vec<Value>),
    /// An object, its entries in the order they were read or inserted.
    Object(Map),
}

/// A JSON number, kept as the integer or float it was read as.
///
/// Numbers are `Eq` and `Hash`: a float is never NaN (JSON has none), and
/// `0.0` and `-0.0`, which are equal, hash alike.
#[derive(Clone, Copy, PartialEq)]
pub struct Number {
    n: N,
}

impl Eq for Number {}

/// By representation: `1` and `1.0` are different numbers.
impl Hash for Number {
    fn hash<H: Hasher>(&self, state: &mut H) {
        match self.n {
            N::PosInt(n) => (0u8, n).hash(state),
            N::NegInt(n) => (1u8, n).hash(state),
            // `-0.0 == 0.0`, so both hash as `0.0`.
            N::Float(x) => (2u8, if x == 0.0 { 0 } else { x.to_bits() }).hash(state),
        }
    }
}

#[derive(Clone, Copy, PartialEq)]
enum N {
    /// Every non-negative integer.
    PosInt(u64),
    /// Only negative integers.
    NegInt(i64),
    /// Always finite.
    Float(f64),
}

impl Number {
    /// A float as a number; `None` for NaN and infinities, which JSON cannot
    /// hold.
    pub fn from_f64(x: f64) -> Option<Number> {
        x.is_finite().then_some(Number { n: N::Float(x) })
    }

    /// Whether the number is a non-negative integer.
    pub fn is_u64(&self) -> bool {
        matches!(self.n, N::PosInt(_))
    }

    /// Whether the number is an integer that fits an `i64`.
    pub fn is_i64(&self) -> bool {
        match self.n {
            N::PosInt(n) => n <= i64::MAX as u64,
            N::NegInt(_) => true,
            N::Float(_) => false,
        }
    }

    /// Whether the number was read or made as a float.
    pub fn is_f64(&self) -> bool {
        matches!(self.n, N::Float(_))
    }

    /// The number as a `u64`, if it is a non-negative integer.
    pub fn as_u64(&self) -> Option<u64> {
        match self.n {
            N::PosInt(n) => Some(n),
            _ => None,
        }
    }

    /// The number as an `i64`, if it is an integer that fits.
    pub fn as_i64(&self) -> Option<i64> {
        match self.n {
            N::PosInt(n) => i64::try_from(n).ok(),
            N::NegInt(n) => Some(n),
            N::Float(_) => None,
        }
    }

    /// The number as a float (integers may round).
    pub fn as_f64(&self) -> Option<f64> {
        Some(match self.n {
            N::PosInt(n) => n as f64,
            N::NegInt(n) => n as f64,
            N::Float(x) => x,
        })
    }
}

impl From<u64> for Number {
    fn from(n: u64) -> Number {
        Number { n: N::PosInt(n) }
    }
}

impl From<i64> for Number {
    fn from(n: i64) -> Number {
        if n < 0 {
            Number { n: N::NegInt(n) }
        } else {
            Number { n: N::PosInt(n as u64) }
        }
    }
}

macro_rules! number_from {
    ($($via:ty: $($ty:ty)*;)*) => {
        $($(
            impl From<$ty> for Number {
                fn from(n: $ty) -> Number {
                    Number::from(n as $via)
                }
            }
            impl From<$ty> for Value {
                fn from(n: $ty) -> Value {
                    Value::Number(Number::from(n as $via))
                }
            }
        )*)*
    };
}

number_from! {
    u64: u8 u16 u32 usize;
    i64: i8 i16 i32 isize;
}

impl Number {
    /// Writes the number's JSON text.
    pub(crate) fn write<W: ?Sized + std::io::Write>(&self, w: &mut W) -> std::io::Result<()> {
        match self.n {
            N::PosInt(n) => crate::write::write_u64(w, n),
            N::NegInt(n) => crate::write::write_i64(w, n),
            N::Float(x) => crate::write::write_f64(w, x),
        }
    }
}

impl fmt::Display for Number {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        let mut buf = Vec::new();
        self.write(&mut buf).map_err(|_| fmt::Error)?;
        f.write_str(std::str::from_utf8(&buf).map_err(|_| fmt::Error)?)
    }
}

impl fmt::Debug for Number {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "Number({self})")
    }
}

/// `is_*` methods, one per kind.
macro_rules! kind_tests {
    ($($method:ident => $kind:pat,)*) => {$(
        #[doc = concat!("Whether the value is `", stringify!($kind), "`.")]
        pub fn $method(&self) -> bool {
            matches!(self, $kind)
        }
    )*};
}

impl Value {
    kind_tests! {
        is_null => Value::Null,
        is_boolean => Value::Bool(_),
        is_number => Value::Number(_),
        is_string => Value::String(_),
        is_array => Value::Array(_),
        is_object => Value::Object(_),
    }

    /// Whether the value is an integer that fits `u64`.
    pub fn is_u64(&self) -> bool {
        self.as_number().is_some_and(Number::is_u64)
    }

    /// Whether the value is an integer that fits `i64`.
    pub fn is_i64(&self) -> bool {
        self.as_number().is_some_and(Number::is_i64)
    }

    /// Whether the value is a number read or built as a float.
    pub fn is_f64(&self) -> bool {
        self.as_number().is_some_and(Number::is_f64)
    }

    /// `Some(())` for `null`.
    pub fn as_null(&self) -> Option<()> {
        self.is_null().then_some(())
    }

    /// The boolean, if this is one.
    pub fn as_bool(&self) -> Option<bool> {
        match self {
            Value::Bool(b) => Some(*b),
            _ => None,
        }
    }

    /// The number, if this is one.
    pub fn as_number(&self) -> Option<&Number> {
        match self {
            Value::Number(n) => Some(n),
            _ => None,
        }
    }

    /// The number as a `u64`, if this is a non-negative integer.
    pub fn as_u64(&self) -> Option<u64> {
        self.as_number().and_then(Number::as_u64)
    }

    /// The number as an `i64`, if this is an integer that fits.
    pub fn as_i64(&self) -> Option<i64> {
        self.as_number().and_then(Number::as_i64)
    }

    /// The number as an `f64` (integers converted), if this is a number.
    pub fn as_f64(&self) -> Option<f64> {
        self.as_number().and_then(Number::as_f64)
    }

    /// The string, if this is one.
    pub fn as_str(&self) -> Option<&str> {
        match self {
            Value::String(s) => Some(s),
            _ => None,
        }
    }

    /// The elements, if this is an array.
    pub fn as_array(&self) -> Option<&Vec<Value>> {
        match self {
            Value::Array(a) => Some(a),
            _ => None,
        }
    }

    /// The elements, mutable, if this is an array.
    pub fn as_array_mut(&mut self) -> Option<&mut Vec<Value>> {
        match self {
            Value::Array(a) => Some(a),
            _ => None,
        }
    }

    /// The entries, if this is an object.
    pub fn as_object(&self) -> Option<&Map> {
        match self {
            Value::Object(m) => Some(m),
            _ => None,
        }
    }

    /// The entries, mutable, if this is an object.
    pub fn as_object_mut(&mut self) -> Option<&mut Map> {
        match self {
            Value::Object(m) => Some(m),
            _ => None,
        }
    }

    /// The element at a position of an array or the entry of a key of an
    /// object; `None` for anything else.
    pub fn get<I: Index>(&self, index: I) -> Option<&Value> {
        index.index_into(self)
    }

    /// As [`get`](Value::get), mutable.
    pub fn get_mut<I: Index>(&mut self, index: I) -> Option<&mut Value> {
        index.index_into_mut(self)
    }

    /// Moves the value out, leaving `Null`.
    pub fn take(&mut self) -> Value {
        std::mem::take(self)
    }

    /// Sorts the keys of every object in the value, at any depth (see
    /// [`Map::sort_keys`]).
    pub fn sort_all_objects(&mut self) {
        let mut pending = vec![self];
        while let Some(v) = pending.pop() {
            match v {
                Value::Array(a) => pending.extend(a.iter_mut()),
                Value::Object(m) => {
                    m.sort_keys();
                    pending.extend(m.values_mut());
                }
                _ => {}
            }
        }
    }
}

impl From<bool> for Value {
    fn from(b: bool) -> Value {
        Value::Bool(b)
    }
}

impl From<u64> for Value {
    fn from(n: u64) -> Value {
        Value::Number(n.into())
    }
}

impl From<i64> for Value {
    fn from(n: i64) -> Value {
        Value::Number(n.into())
    }
}

/// NaN and infinities become `Null`, as they do when written.
impl From<f64> for Value {
    fn from(x: f64) -> Value {
        Number::from_f64(x).map_or(Value::Null, Value::Number)
    }
}

impl From<f32> for Value {
    fn from(x: f32) -> Value {
        Value::from(x as f64)
    }
}

impl From<Number> for Value {
    fn from(n: Number) -> Value {
        Value::Number(n)
    }
}

impl From<String> for Value {
    fn from(s: String) -> Value {
        Value::String(s)
    }
}

impl From<&str> for Value {
    fn from(s: &str) -> Value {
        Value::String(s.to_owned())
    }
}

impl From<std::borrow::Cow<'_, str>> for Value {
    fn from(s: std::borrow::Cow<'_, str>) -> Value {
        Value::String(s.into_owned())
    }
}

impl From<()> for Value {
    fn from((): ()) -> Value {
        Value::Null
    }
}

impl From<Map> for Value {
    fn from(m: Map) -> Value {
        Value::Object(m)
    }
}

impl<T: Into<Value>> From<Vec<T>> for Value {
    fn from(v: Vec<T>) -> Value {
        Value::Array(v.into_iter().map(Into::into).collect())
    }
}

impl<T: Clone + Into<Value>> From<&[T]> for Value {
    fn from(v: &[T]) -> Value {
        Value::Array(v.iter().cloned().map(Into::into).collect())
    }
}

impl<T: Into<Value>, const N: usize> From<[T; N]> for Value {
    fn from(v: [T; N]) -> Value {
        Value::Array(v.into_iter().map(Into::into).collect())
    }
}

/// An array of the items.
///
/// ```
/// use tarvo_json::{json, Value};
///
/// let squares: Value = (1..4u64).map(|n| n * n).collect();
/// assert_eq!(squares, json!([1, 4, 9]));
/// ```
impl<T: Into<Value>> FromIterator<T> for Value {
    fn from_iter<I: IntoIterator<Item = T>>(iter: I) -> Value {
        Value::Array(iter.into_iter().map(Into::into).collect())
    }
}

/// An object of the pairs; a repeated key keeps its first place and takes
/// the last value.
///
/// ```
/// use tarvo_json::{json, Value};
///
/// let object: Value = [("b", 1), ("a", 2)].into_iter().collect();
/// assert_eq!(object.to_string(), r#"{"b":1,"a":2}"#);
/// ```
impl<K: Into<String>, V: Into<Value>> FromIterator<(K, V)> for Value {
    fn from_iter<I: IntoIterator<Item = (K, V)>>(iter: I) -> Value {
        Value::Object(iter.into_iter().map(|(k, v)| (k.into(), v.into())).collect())
    }
}

/// Parses JSON text, as [`from_str`](crate::from_str) does.
///
/// ```
/// use tarvo_json::{json, Value};
///
/// let v: Value = r#"{"a": [1]}"#.parse().unwrap();
/// assert_eq!(v, json!({"a": [1]}));
/// ```
impl std::str::FromStr for Value {
    type Err = crate::Error;
    fn from_str(s: &str) -> Result<Value, crate::Error> {
        crate::from_str(s)
    }
}

impl<T: Into<Value>> From<Option<T>> for Value {
    fn from(v: Option<T>) -> Value {
        v.map_or(Value::Null, Into::into)
    }
}

impl Clone for Value {
    fn clone(&self) -> Value {
        walk::clone(self)
    }
}

/// Arrays are equal element by element; objects when they hold the same
/// keys with equal values, in any order; `1` and `1.0` are different
/// numbers.
impl PartialEq for Value {
    fn eq(&self, other: &Value) -> bool {
        walk::equal(self, other)
    }
}

impl Eq for Value {}

/// Agrees with `==`: an object's entries count in any order.
impl Hash for Value {
    fn hash<H: Hasher>(&self, state: &mut H) {
        state.write_u64(walk::digest(self));
    }
}

/// The derived form (`Object({"a": Array([Null])})`), showing 128 levels
/// of arrays and objects; deeper ones are written `[...]` and `{...}`.
impl fmt::Debug for Value {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        fmt::Debug::fmt(&walk::DebugAt { value: self, depth: 0 }, f)
    }
}

impl PartialEq<str> for Value {
    fn eq(&self, other: &str) -> bool {
        self.as_str() == Some(other)
    }
}

impl PartialEq<&str> for Value {
    fn eq(&self, other: &&str) -> bool {
        self.as_str() == Some(*other)
    }
}

impl PartialEq<bool> for Value {
    fn eq(&self, other: &bool) -> bool {
        self.as_bool() == Some(*other)
    }
}

impl PartialEq<u64> for Value {
    fn eq(&self, other: &u64) -> bool {
        self.as_u64() == Some(*other)
    }
}

impl PartialEq<i64> for Value {
    fn eq(&self, other: &i64) -> bool {
        self.as_i64() == Some(*other)
    }
}

impl PartialEq<f64> for Value {
    fn eq(&self, other: &f64) -> bool {
        matches!(self, Value::Number(Number { n: N::Float(x) }) if x == other)
    }
}

/// Compact JSON; `{:#}` gives the pretty layout. Any depth is written.
impl fmt::Display for Value {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        // Adapts the formatter to `io::Write` so that the text goes
        // straight into it.
        struct Adapter<'a, 'b> {
            f: &'a mut fmt::Formatter<'b>,
        }
        impl std::io::Write for Adapter<'_, '_> {
            fn write(&mut self, buf: &[u8]) -> std::io::Result<usize> {
                // The serializer only ever writes whole UTF-8 sequences.
                let s = std::str::from_utf8(buf).map_err(std::io::Error::other)?;
                self.f.write_str(s).map_err(std::io::Error::other)?;
                Ok(buf.len())
            }
            fn flush(&mut self) -> std::io::Result<()> {
                Ok(())
            }
        }
        let pretty = f.alternate();
        let mut w = Adapter { f };
        let r = if pretty {
            walk::write(&mut w, &mut crate::PrettyFormatter::new(), self)
        } else {
            walk::write(&mut w, &mut crate::CompactFormatter, self)
        };
        r.map_err(|_| fmt::Error)
    }
}

