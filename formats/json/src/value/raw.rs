//! `RawValue`: a piece of JSON text kept exactly as it was written.

use std::fmt;

use tarvo::de::{self, Deserialize, Deserializer, Visitor};
use tarvo::ser::{Serialize, Serializer};

use super::Value;
use crate::error::Result;

/// The newtype name through which a raw value passes the data model. The
/// serializers and deserializers of this crate recognize it and move the
/// text through unchanged; any other format sees a newtype holding the
/// text (when writing) or is asked for any value (when reading).
pub(crate) const TOKEN: &str = "$tarvo_json::private::RawValue";

/// A JSON value kept as its text, exactly as the input wrote it: no
/// parsing into a [`Value`], no change of whitespace or number formatting.
/// Writing it puts the same text into the output.
///
/// `&RawValue` borrows the text from the document being read (from
/// [`from_str`](crate::from_str) and [`from_slice`](crate::from_slice));
/// `Box<RawValue>` owns a copy and can be read from any input. JSON-RPC
/// layers use it to pass parameters on without knowing their type:
///
/// ```
/// use tarvo_json::value::RawValue;
/// use tarvo_json::{from_str, json, to_string, Value};
///
/// let params: Box<RawValue> = from_str(r#"  {"b": 1.50,  "a": [ ] } "#).unwrap();
/// assert_eq!(params.get(), r#"{"b": 1.50,  "a": [ ] }"#);
/// assert_eq!(to_string(&vec![&params]).unwrap(), r#"[{"b": 1.50,  "a": [ ] }]"#);
///
/// let lent: &RawValue = from_str("[1, 2]").unwrap();
/// assert_eq!(lent.get(), "[1, 2]");
/// let parsed: Value = from_str(lent.get()).unwrap();
/// assert_eq!(parsed, json!([1, 2]));
/// ```
#[repr(transparent)]
pub struct RawValue {
    json: str,
}

impl RawValue {
    fn from_borrowed(json: &str) -> &RawValue {
        // SAFETY: `RawValue` is `repr(transparent)` over `str`, so both
        // references have the same layout and length metadata, and the
        // lifetime carries over unchanged.
        unsafe { &*(json as *const str as *const RawValue) }
    }

    fn from_owned(json: Box<str>) -> Box<RawValue> {
        // SAFETY: as in `from_borrowed`; the allocation keeps its layout,
        // so the box frees it as the `str` it was allocated as.
        unsafe { Box::from_raw(Box::into_raw(json) as *mut RawValue) }
    }

    fn into_owned(raw: Box<RawValue>) -> Box<str> {
        // SAFETY: the inverse of `from_owned`, with the same layout.
        unsafe { Box::from_raw(Box::into_raw(raw) as *mut str) }
    }

    /// The JSON text.
    pub fn get(&self) -> &str {
        &self.json
    }

    /// Takes `json` as a raw value after checking that it is one JSON
    /// value (JSON whitespace around it is dropped).
    ///
    /// ```
    /// use tarvo_json::value::RawValue;
    ///
    /// assert_eq!(RawValue::from_string(" [1, 2]\n".to_owned()).unwrap().get(), "[1, 2]");
    /// assert!(RawValue::from_string("[1, 2".to_owned()).is_err());
    /// assert!(RawValue::from_string("1 2".to_owned()).is_err());
    /// ```
    pub fn from_string(json: String) -> Result<Box<RawValue>> {
        crate::from_str::<de::IgnoredAny>(&json)?;
        let trimmed = json.trim_matches(|c| matches!(c, ' ' | '\n' | '\t' | '\r'));
        let text = if trimmed.len() == json.len() { json.into_boxed_str() } else { trimmed.into() };
        Ok(RawValue::from_owned(text))
    }
}

/// Writes `value` as compact JSON and keeps the text as a raw value.
///
/// ```
/// use tarvo_json::value::to_raw_value;
///
/// let raw = to_raw_value(&vec![(1, "a")]).unwrap();
/// assert_eq!(raw.get(), r#"[[1,"a"]]"#);
/// ```
pub fn to_raw_value<T: ?Sized + Serialize>(value: &T) -> Result<Box<RawValue>> {
    crate::to_string(value).map(|text| RawValue::from_owned(text.into_boxed_str()))
}

/// The text that a raw value hands a serializer under [`TOKEN`].
pub(crate) fn text_of<T: ?Sized + Serialize>(value: &T) -> Result<String> {
    value.serialize(super::ser::KeySerializer)
}

impl Clone for Box<RawValue> {
    fn clone(&self) -> Self {
        (**self).to_owned()
    }
}

impl ToOwned for RawValue {
    type Owned = Box<RawValue>;
    fn to_owned(&self) -> Box<RawValue> {
        RawValue::from_owned(self.json.into())
    }
}

/// `null`, for fields that may be missing.
impl Default for Box<RawValue> {
    fn default() -> Self {
        RawValue::from_borrowed("null").to_owned()
    }
}

impl From<Box<RawValue>> for Box<str> {
    fn from(raw: Box<RawValue>) -> Box<str> {
        RawValue::into_owned(raw)
    }
}

impl fmt::Debug for RawValue {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_tuple("RawValue").field(&format_args!("{}", &self.json)).finish()
    }
}

/// The JSON text.
impl fmt::Display for RawValue {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str(&self.json)
    }
}

impl Serialize for RawValue {
    fn serialize<S: Serializer>(&self, serializer: S) -> std::result::Result<S::Ok, S::Error> {
        serializer.serialize_newtype_struct(TOKEN, &self.json)
    }
}

impl<'de: 'a, 'a> Deserialize<'de> for &'a RawValue {
    fn deserialize<D: Deserializer<'de>>(d: D) -> std::result::Result<&'a RawValue, D::Error> {
        struct BorrowedVisitor;
        impl<'de> Visitor<'de> for BorrowedVisitor {
            type Value = &'de RawValue;
            fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                f.write_str("JSON text that can be borrowed from the input")
            }
            fn visit_borrowed_str<E: de::Error>(self, v: &'de str) -> std::result::Result<&'de RawValue, E> {
                Ok(RawValue::from_borrowed(v))
            }
        }
        d.deserialize_newtype_struct(TOKEN, BorrowedVisitor)
    }
}

impl<'de> Deserialize<'de> for Box<RawValue> {
    fn deserialize<D: Deserializer<'de>>(d: D) -> std::result::Result<Box<RawValue>, D::Error> {
        struct OwnedVisitor;
        impl<'de> Visitor<'de> for OwnedVisitor {
            type Value = Box<RawValue>;
            fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                f.write_str("any JSON value")
            }
            fn visit_str<E: de::Error>(self, v: &str) -> std::result::Result<Box<RawValue>, E> {
                Ok(RawValue::from_owned(v.into()))
            }
            fn visit_string<E: de::Error>(self, v: String) -> std::result::Result<Box<RawValue>, E> {
                Ok(RawValue::from_owned(v.into_boxed_str()))
            }
            /// A format that does not know raw values: the value is read
            /// and written as compact text.
            fn visit_newtype_struct<D: Deserializer<'de>>(self, d: D) -> std::result::Result<Box<RawValue>, D::Error> {
                let value = Value::deserialize(d)?;
                Ok(RawValue::from_owned(value.to_string().into_boxed_str()))
            }
        }
        d.deserialize_newtype_struct(TOKEN, OwnedVisitor)
    }
}

/// Reads the raw text back as a `Value`, for serializers that build one.
pub(crate) fn parse(text: &str) -> Result<Value> {
    let mut de = crate::Deserializer::from_str(text);
    // The text was checked when the raw value was made, possibly with the
    // limit lifted; the stack budget still bounds it.
    de.disable_recursion_limit();
    let value = Value::deserialize(&mut de)?;
    de.end()?;
    Ok(value)
}
