//! Indexing a [`Value`] by array position or object key, and by JSON
//! Pointer.

use std::borrow::Cow;

use super::Value;

mod private {
    pub trait Sealed {}
    impl Sealed for usize {}
    impl Sealed for str {}
    impl Sealed for String {}
    impl<T: ?Sized + Sealed> Sealed for &T {}
}

/// What a [`Value`] can be indexed by: `usize` for arrays, strings for
/// objects.
pub trait Index: private::Sealed {
    #[doc(hidden)]
    fn index_into<'v>(&self, v: &'v Value) -> Option<&'v Value>;
    #[doc(hidden)]
    fn index_into_mut<'v>(&self, v: &'v mut Value) -> Option<&'v mut Value>;
    /// For `value[i] = ...`: an object gets the key inserted; `Null` turns
    /// into an object first.
    #[doc(hidden)]
    fn index_or_insert<'v>(&self, v: &'v mut Value) -> &'v mut Value;
}

impl Index for usize {
    fn index_into<'v>(&self, v: &'v Value) -> Option<&'v Value> {
        v.as_array().and_then(|a| a.get(*self))
    }
    fn index_into_mut<'v>(&self, v: &'v mut Value) -> Option<&'v mut Value> {
        v.as_array_mut().and_then(|a| a.get_mut(*self))
    }
    fn index_or_insert<'v>(&self, v: &'v mut Value) -> &'v mut Value {
        match v {
            Value::Array(a) => {
                let len = a.len();
                a.get_mut(*self).unwrap_or_else(|| panic!("index {} out of range for an array of length {}", self, len))
            }
            other => panic!("cannot index {} with a position", kind(other)),
        }
    }
}

impl Index for str {
    fn index_into<'v>(&self, v: &'v Value) -> Option<&'v Value> {
        v.as_object().and_then(|m| m.get(self))
    }
    fn index_into_mut<'v>(&self, v: &'v mut Value) -> Option<&'v mut Value> {
        v.as_object_mut().and_then(|m| m.get_mut(self))
    }
    fn index_or_insert<'v>(&self, v: &'v mut Value) -> &'v mut Value {
        if v.is_null() {
            *v = Value::Object(crate::Map::new());
        }
        match v {
            Value::Object(m) => m.entry_or_null(self),
            other => panic!("cannot index {} with a key", kind(other)),
        }
    }
}

impl Index for String {
    fn index_into<'v>(&self, v: &'v Value) -> Option<&'v Value> {
        self.as_str().index_into(v)
    }
    fn index_into_mut<'v>(&self, v: &'v mut Value) -> Option<&'v mut Value> {
        self.as_str().index_into_mut(v)
    }
    fn index_or_insert<'v>(&self, v: &'v mut Value) -> &'v mut Value {
        self.as_str().index_or_insert(v)
    }
}

impl<T: ?Sized + Index> Index for &T {
    fn index_into<'v>(&self, v: &'v Value) -> Option<&'v Value> {
        (**self).index_into(v)
    }
    fn index_into_mut<'v>(&self, v: &'v mut Value) -> Option<&'v mut Value> {
        (**self).index_into_mut(v)
    }
    fn index_or_insert<'v>(&self, v: &'v mut Value) -> &'v mut Value {
        (**self).index_or_insert(v)
    }
}

fn kind(v: &Value) -> &'static str {
    match v {
        Value::Null => "null",
        Value::Bool(_) => "a boolean",
        Value::Number(_) => "a number",
        Value::String(_) => "a string",
        Value::Array(_) => "an array",
        Value::Object(_) => "an object",
    }
}

static NULL: Value = Value::Null;

/// `value["key"]` and `value[3]` give `Null` when there is nothing there,
/// so lookups can be chained: `v["a"]["b"][0]`.
impl<I: Index> std::ops::Index<I> for Value {
    type Output = Value;
    fn index(&self, index: I) -> &Value {
        index.index_into(self).unwrap_or(&NULL)
    }
}

/// Assigning through a missing key inserts it; a position must exist.
impl<I: Index> std::ops::IndexMut<I> for Value {
    fn index_mut(&mut self, index: I) -> &mut Value {
        index.index_or_insert(self)
    }
}

/// One reference token of a JSON Pointer with `~1` and `~0` decoded; `None`
/// for a `~` followed by anything else.
fn pointer_token(token: &str) -> Option<Cow<'_, str>> {
    if !token.contains('~') {
        return Some(Cow::Borrowed(token));
    }
    let mut decoded = String::with_capacity(token.len());
    let mut chars = token.chars();
    while let Some(c) = chars.next() {
        match c {
            '~' => match chars.next() {
                Some('0') => decoded.push('~'),
                Some('1') => decoded.push('/'),
                _ => return None,
            },
            c => decoded.push(c),
        }
    }
    Some(Cow::Owned(decoded))
}

/// An array position as a pointer writes it: decimal digits without
/// leading zeros.
fn pointer_position(token: &str) -> Option<usize> {
    let digits = !token.is_empty() && token.bytes().all(|b| b.is_ascii_digit());
    if !digits || (token.len() > 1 && token.starts_with('0')) {
        return None;
    }
    token.parse().ok()
}

/// Walks `$value` along `$pointer`, one reference token at a time, looking
/// each up with `$get` (`get` or `get_mut`).
macro_rules! follow_pointer {
    ($value:expr, $pointer:expr, $get:ident) => {{
        if $pointer.is_empty() {
            return Some($value);
        }
        $pointer.strip_prefix('/')?.split('/').try_fold($value, |at, token| {
            let key = pointer_token(token)?;
            match at {
                Value::Object(m) => m.$get(key.as_ref()),
                Value::Array(a) => a.$get(pointer_position(&key)?),
                _ => None,
            }
        })
    }};
}

impl Value {
    /// The value a JSON Pointer (RFC 6901) names: `""` is the whole value,
    /// `"/a/0"` the first element of the array under key `a`; `~1` in a
    /// key stands for `/` and `~0` for `~`. `None` when nothing is there or
    /// the pointer is malformed.
    ///
    /// ```
    /// use tarvo_json::json;
    ///
    /// let v = json!({"a/b": [10, {"~c": true}]});
    /// assert_eq!(v.pointer("/a~1b/1/~0c"), Some(&json!(true)));
    /// assert_eq!(v.pointer(""), Some(&v));
    /// assert_eq!(v.pointer("/a~1b/01"), None);
    /// assert_eq!(v.pointer("a~1b"), None);
    /// ```
    pub fn pointer(&self, pointer: &str) -> Option<&Value> {
        follow_pointer!(self, pointer, get)
    }

    /// The value a JSON Pointer names, to change it in place; see
    /// [`pointer`](Value::pointer).
    ///
    /// ```
    /// use tarvo_json::json;
    ///
    /// let mut v = json!({"a": [1, 2]});
    /// *v.pointer_mut("/a/1").unwrap() = json!("two");
    /// assert_eq!(v, json!({"a": [1, "two"]}));
    /// ```
    pub fn pointer_mut(&mut self, pointer: &str) -> Option<&mut Value> {
        follow_pointer!(self, pointer, get_mut)
    }
}
