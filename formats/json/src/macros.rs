//! `json!`: a `Value` written as JSON-like Rust tokens.

/// Builds a [`Value`](crate::Value) from JSON-like tokens:
///
/// ```
/// use tarvo_json::json;
/// let id = 7;
/// let v = json!({ "id": id, "tags": ["a", "b"], "parent": null, "ratio": -0.5 });
/// assert_eq!(v["tags"][1], "b");
/// assert_eq!(v.to_string(), r#"{"id":7,"tags":["a","b"],"parent":null,"ratio":-0.5}"#);
/// ```
///
/// Object keys are string literals or any expression that converts into
/// `String` (`name`, `parts[0]`, `(prefix.to_owned() + "id")`); values are
/// `null`, `true`, `false`, nested arrays and objects, or any Rust
/// expression of a `Serialize` type. A trailing comma is allowed in arrays
/// and objects.
///
/// ```
/// use tarvo_json::json;
/// let keys = ["first", "second"];
/// let code = 200;
/// let v = json!({
///     keys[0]: [1, {"ok": code == 200, "list": [null, true,],},],
///     keys[1]: code,
/// });
/// assert_eq!(v.to_string(), r#"{"first":[1,{"ok":true,"list":[null,true]}],"second":200}"#);
/// ```
#[macro_export]
macro_rules! json {
    ($($t:tt)+) => {
        $crate::__json_value!($($t)+)
    };
}

#[doc(hidden)]
#[macro_export]
macro_rules! __json_value {
    (null) => {
        $crate::Value::Null
    };
    (true) => {
        $crate::Value::Bool(true)
    };
    (false) => {
        $crate::Value::Bool(false)
    };
    ([]) => {
        $crate::Value::Array(::std::vec::Vec::new())
    };
    ([ $($t:tt)+ ]) => {
        $crate::Value::Array($crate::__json_array!([] [] $($t)+))
    };
    ({}) => {
        $crate::Value::Object($crate::Map::new())
    };
    ({ $($t:tt)+ }) => {
        $crate::Value::Object({
            let mut object = $crate::Map::new();
            $crate::__json_object!(object () $($t)+);
            object
        })
    };
    ($e:expr) => {{
        #[allow(unused_imports)]
        use $crate::__private::{CopyValue as _, SerializeValue as _};
        (&$e).__json_value()
    }};
}

/// What `json!` does with an interpolated expression, chosen by method
/// lookup on `&expr`: a `Value` or `Map` is cloned (which walks any depth
/// and costs one copy), anything else goes through `to_value` (which would
/// recurse once per level of a deep `Value`, and copy it through the data
/// model). The expression is borrowed either way, so it stays usable.
#[doc(hidden)]
pub mod __private {
    use crate::{Map, Value};

    pub trait CopyValue {
        fn __json_value(&self) -> Value;
    }

    impl CopyValue for Value {
        fn __json_value(&self) -> Value {
            self.clone()
        }
    }

    impl CopyValue for Map {
        fn __json_value(&self) -> Value {
            Value::Object(self.clone())
        }
    }

    pub trait SerializeValue {
        fn __json_value(&self) -> Value;
    }

    impl<T: ?Sized + tarvo::Serialize> SerializeValue for &T {
        fn __json_value(&self) -> Value {
            crate::to_value(*self).expect("json!: the value cannot be represented")
        }
    }
}

// Arrays: collect the tokens of one element until a comma, then convert it.
#[doc(hidden)]
#[macro_export]
macro_rules! __json_array {
    ([$($done:expr,)*] []) => {
        ::std::vec![$($done,)*]
    };
    ([$($done:expr,)*] [$($cur:tt)+]) => {
        ::std::vec![$($done,)* $crate::__json_value!($($cur)+)]
    };
    ([$($done:expr,)*] [$($cur:tt)+] , $($rest:tt)*) => {
        $crate::__json_array!([$($done,)* $crate::__json_value!($($cur)+),] [] $($rest)*)
    };
    ([$($done:expr,)*] [$($cur:tt)*] $next:tt $($rest:tt)*) => {
        $crate::__json_array!([$($done,)*] [$($cur)* $next] $($rest)*)
    };
}

// Objects: the key's tokens up to a colon, then the value's tokens up to a
// comma. (`::` is one token, so paths in keys do not end them.)
#[doc(hidden)]
#[macro_export]
macro_rules! __json_object {
    ($object:ident ()) => {};
    // A key of one token, the usual case, without collecting.
    ($object:ident () $key:tt : $($rest:tt)+) => {
        $crate::__json_object!($object ($key) [] $($rest)+)
    };
    ($object:ident () $($rest:tt)+) => {
        $crate::__json_object!($object [] $($rest)+)
    };
    ($object:ident [$($key:tt)+] : $($rest:tt)+) => {
        $crate::__json_object!($object ($($key)+) [] $($rest)+)
    };
    ($object:ident [$($key:tt)*] $next:tt $($rest:tt)*) => {
        $crate::__json_object!($object [$($key)* $next] $($rest)*)
    };
    ($object:ident ($($key:tt)+) [$($cur:tt)+]) => {
        $object.insert(::std::string::String::from($($key)+), $crate::__json_value!($($cur)+));
    };
    ($object:ident ($($key:tt)+) [$($cur:tt)+] , $($rest:tt)*) => {
        $object.insert(::std::string::String::from($($key)+), $crate::__json_value!($($cur)+));
        $crate::__json_object!($object () $($rest)*);
    };
    ($object:ident ($($key:tt)+) [$($cur:tt)*] $next:tt $($rest:tt)*) => {
        $crate::__json_object!($object ($($key)+) [$($cur)* $next] $($rest)*)
    };
}
