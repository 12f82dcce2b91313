//! Standard-library types as deserializable values.

use core::cell::{Cell, RefCell};
use core::cmp::Reverse;
use core::fmt;
use core::marker::PhantomData;
use core::net::{IpAddr, Ipv4Addr, Ipv6Addr, SocketAddr, SocketAddrV4, SocketAddrV6};
use core::num::{
    NonZeroI128, NonZeroI16, NonZeroI32, NonZeroI64, NonZeroI8, NonZeroIsize, NonZeroU128,
    NonZeroU16, NonZeroU32, NonZeroU64, NonZeroU8, NonZeroUsize, Saturating, Wrapping,
};
use core::str::FromStr;
use core::time::Duration;

#[cfg(feature = "alloc")]
use alloc::{
    borrow::{Cow, ToOwned},
    boxed::Box,
    collections::{BTreeMap, BTreeSet, BinaryHeap, LinkedList, VecDeque},
    ffi::CString,
    rc::Rc,
    string::String,
    sync::Arc,
    vec::Vec,
};
#[cfg(feature = "alloc")]
use core::ffi::CStr;

#[cfg(feature = "std")]
use std::{
    collections::{HashMap, HashSet},
    ffi::{OsStr, OsString},
    hash::{BuildHasher, Hash},
    path::{Path, PathBuf},
    sync::{Mutex, RwLock},
    time::{SystemTime, UNIX_EPOCH},
};

use super::{
    Deserialize, Deserializer, EnumAccess, Error, Expected, MapAccess, SeqAccess, Unexpected,
    VariantAccess, Visitor,
};

/// Upper bound for capacities taken from a size hint, so that a hostile
/// length does not allocate before any element was read: at most 4096
/// elements, and at most 1 MiB of them, so that large elements (arrays,
/// big structs) are not reserved by the thousand.
#[cfg(feature = "alloc")]
pub(crate) fn cautious<T>(hint: Option<usize>) -> usize {
    const MAX_BYTES: usize = 1 << 20;
    let per_element = core::mem::size_of::<T>().max(1);
    hint.unwrap_or(0).min(4096).min(MAX_BYTES / per_element)
}

// Booleans, unit.

struct BoolVisitor;

impl Visitor<'_> for BoolVisitor {
    type Value = bool;
    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("a boolean")
    }
    fn visit_bool<E: Error>(self, v: bool) -> Result<bool, E> {
        Ok(v)
    }
}

impl<'de> Deserialize<'de> for bool {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<bool, D::Error> {
        d.deserialize_bool(BoolVisitor)
    }
}

struct UnitVisitor;

impl Visitor<'_> for UnitVisitor {
    type Value = ();
    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("unit")
    }
    fn visit_unit<E: Error>(self) -> Result<(), E> {
        Ok(())
    }
}

impl<'de> Deserialize<'de> for () {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<(), D::Error> {
        d.deserialize_unit(UnitVisitor)
    }
}

impl<'de, T: ?Sized> Deserialize<'de> for PhantomData<T> {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<PhantomData<T>, D::Error> {
        d.deserialize_unit_struct("PhantomData", UnitVisitor)?;
        Ok(PhantomData)
    }
}

// Integers: every integer visit is accepted when the value fits the target
// type, so formats may hand over whatever width they store.

macro_rules! int_impl {
    ($($ty:ident => $method:ident,)*) => {$(
        impl<'de> Deserialize<'de> for $ty {
            fn deserialize<D: Deserializer<'de>>(d: D) -> Result<$ty, D::Error> {
                struct IntVisitor;
                impl Visitor<'_> for IntVisitor {
                    type Value = $ty;
                    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                        f.write_str(stringify!($ty))
                    }
                    fn visit_i64<E: Error>(self, v: i64) -> Result<$ty, E> {
                        $ty::try_from(v).map_err(|_| E::invalid_value(Unexpected::Signed(v), &self))
                    }
                    fn visit_u64<E: Error>(self, v: u64) -> Result<$ty, E> {
                        $ty::try_from(v).map_err(|_| E::invalid_value(Unexpected::Unsigned(v), &self))
                    }
                    fn visit_i128<E: Error>(self, v: i128) -> Result<$ty, E> {
                        $ty::try_from(v).map_err(|_| {
                            E::invalid_value(Unexpected::Other("128-bit integer"), &self)
                        })
                    }
                    fn visit_u128<E: Error>(self, v: u128) -> Result<$ty, E> {
                        $ty::try_from(v).map_err(|_| {
                            E::invalid_value(Unexpected::Other("128-bit integer"), &self)
                        })
                    }
                }
                d.$method(IntVisitor)
            }
        }
    )*};
}

int_impl! {
    i8 => deserialize_i8,
    i16 => deserialize_i16,
    i32 => deserialize_i32,
    i64 => deserialize_i64,
    i128 => deserialize_i128,
    isize => deserialize_i64,
    u8 => deserialize_u8,
    u16 => deserialize_u16,
    u32 => deserialize_u32,
    u64 => deserialize_u64,
    u128 => deserialize_u128,
    usize => deserialize_u64,
}

macro_rules! float_impl {
    ($($ty:ident => $method:ident,)*) => {$(
        impl<'de> Deserialize<'de> for $ty {
            fn deserialize<D: Deserializer<'de>>(d: D) -> Result<$ty, D::Error> {
                struct FloatVisitor;
                impl Visitor<'_> for FloatVisitor {
                    type Value = $ty;
                    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                        f.write_str(stringify!($ty))
                    }
                    fn visit_f32<E: Error>(self, v: f32) -> Result<$ty, E> {
                        Ok(v as $ty)
                    }
                    /// A finite number past the range of the type is an
                    /// error, as it is for integers: `as` would make it an
                    /// infinity, which formats write back as something else.
                    fn visit_f64<E: Error>(self, v: f64) -> Result<$ty, E> {
                        let x = v as $ty;
                        if x.is_infinite() && v.is_finite() {
                            return Err(E::invalid_value(Unexpected::Float(v), &self));
                        }
                        Ok(x)
                    }
                    fn visit_i64<E: Error>(self, v: i64) -> Result<$ty, E> {
                        Ok(v as $ty)
                    }
                    fn visit_u64<E: Error>(self, v: u64) -> Result<$ty, E> {
                        Ok(v as $ty)
                    }
                }
                d.$method(FloatVisitor)
            }
        }
    )*};
}

float_impl! {
    f32 => deserialize_f32,
    f64 => deserialize_f64,
}

macro_rules! nonzero_impl {
    ($($ty:ident($inner:ident, $text:literal),)*) => {$(
        impl<'de> Deserialize<'de> for $ty {
            fn deserialize<D: Deserializer<'de>>(d: D) -> Result<$ty, D::Error> {
                let value = $inner::deserialize(d)?;
                $ty::new(value).ok_or_else(|| {
                    D::Error::invalid_value(Unexpected::Unsigned(0), &$text)
                })
            }
        }
    )*};
}

nonzero_impl! {
    NonZeroI8(i8, "a nonzero i8"),
    NonZeroI16(i16, "a nonzero i16"),
    NonZeroI32(i32, "a nonzero i32"),
    NonZeroI64(i64, "a nonzero i64"),
    NonZeroI128(i128, "a nonzero i128"),
    NonZeroIsize(isize, "a nonzero isize"),
    NonZeroU8(u8, "a nonzero u8"),
    NonZeroU16(u16, "a nonzero u16"),
    NonZeroU32(u32, "a nonzero u32"),
    NonZeroU64(u64, "a nonzero u64"),
    NonZeroU128(u128, "a nonzero u128"),
    NonZeroUsize(usize, "a nonzero usize"),
}

// Characters and text.

struct CharVisitor;

impl Visitor<'_> for CharVisitor {
    type Value = char;
    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("a character")
    }
    fn visit_char<E: Error>(self, v: char) -> Result<char, E> {
        Ok(v)
    }
    fn visit_str<E: Error>(self, v: &str) -> Result<char, E> {
        let mut chars = v.chars();
        match (chars.next(), chars.next()) {
            (Some(c), None) => Ok(c),
            _ => Err(E::invalid_value(Unexpected::Str(v), &self)),
        }
    }
}

impl<'de> Deserialize<'de> for char {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<char, D::Error> {
        d.deserialize_char(CharVisitor)
    }
}

#[cfg(feature = "alloc")]
struct StringVisitor;

#[cfg(feature = "alloc")]
impl Visitor<'_> for StringVisitor {
    type Value = String;
    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("a string")
    }
    fn visit_str<E: Error>(self, v: &str) -> Result<String, E> {
        Ok(v.to_owned())
    }
    fn visit_string<E: Error>(self, v: String) -> Result<String, E> {
        Ok(v)
    }
    fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<String, E> {
        match core::str::from_utf8(v) {
            Ok(s) => Ok(s.to_owned()),
            Err(_) => Err(E::invalid_value(Unexpected::Bytes(v), &self)),
        }
    }
    fn visit_byte_buf<E: Error>(self, v: Vec<u8>) -> Result<String, E> {
        String::from_utf8(v).map_err(|e| E::invalid_value(Unexpected::Bytes(e.as_bytes()), &self))
    }
}

#[cfg(feature = "alloc")]
impl<'de> Deserialize<'de> for String {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<String, D::Error> {
        d.deserialize_string(StringVisitor)
    }

    /// Keeps the place's allocation: lent or borrowed text is copied into
    /// it; a `String` the format hands over replaces it.
    fn deserialize_in_place<D: Deserializer<'de>>(d: D, place: &mut String) -> Result<(), D::Error> {
        d.deserialize_string(StringInPlaceVisitor(place))
    }
}

#[cfg(feature = "alloc")]
struct StringInPlaceVisitor<'a>(&'a mut String);

#[cfg(feature = "alloc")]
impl Visitor<'_> for StringInPlaceVisitor<'_> {
    type Value = ();
    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("a string")
    }
    fn visit_str<E: Error>(self, v: &str) -> Result<(), E> {
        self.0.clear();
        self.0.push_str(v);
        Ok(())
    }
    fn visit_string<E: Error>(self, v: String) -> Result<(), E> {
        *self.0 = v;
        Ok(())
    }
    fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<(), E> {
        match core::str::from_utf8(v) {
            Ok(s) => self.visit_str(s),
            Err(_) => Err(E::invalid_value(Unexpected::Bytes(v), &self)),
        }
    }
    fn visit_byte_buf<E: Error>(self, v: Vec<u8>) -> Result<(), E> {
        match String::from_utf8(v) {
            Ok(s) => self.visit_string(s),
            Err(e) => Err(E::invalid_value(Unexpected::Bytes(e.as_bytes()), &self)),
        }
    }
}

#[cfg(feature = "alloc")]
impl<'de> Deserialize<'de> for Box<str> {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Box<str>, D::Error> {
        String::deserialize(d).map(String::into_boxed_str)
    }
}

struct BorrowedStrVisitor;

impl<'de> Visitor<'de> for BorrowedStrVisitor {
    type Value = &'de str;
    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("a borrowed string")
    }
    fn visit_borrowed_str<E: Error>(self, v: &'de str) -> Result<&'de str, E> {
        Ok(v)
    }
    fn visit_borrowed_bytes<E: Error>(self, v: &'de [u8]) -> Result<&'de str, E> {
        core::str::from_utf8(v).map_err(|_| E::invalid_value(Unexpected::Bytes(v), &self))
    }
}

/// Borrows the text from the input; input that cannot lend it (text the
/// format had to unescape or copy) is an error.
impl<'de: 'a, 'a> Deserialize<'de> for &'a str {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<&'a str, D::Error> {
        d.deserialize_str(BorrowedStrVisitor)
    }
}

struct BorrowedBytesVisitor;

impl<'de> Visitor<'de> for BorrowedBytesVisitor {
    type Value = &'de [u8];
    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("a borrowed byte array")
    }
    fn visit_borrowed_bytes<E: Error>(self, v: &'de [u8]) -> Result<&'de [u8], E> {
        Ok(v)
    }
    fn visit_borrowed_str<E: Error>(self, v: &'de str) -> Result<&'de [u8], E> {
        Ok(v.as_bytes())
    }
}

/// Borrows the bytes from the input, like `&str`.
impl<'de: 'a, 'a> Deserialize<'de> for &'a [u8] {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<&'a [u8], D::Error> {
        d.deserialize_bytes(BorrowedBytesVisitor)
    }
}

#[cfg(feature = "std")]
struct PathVisitor;

#[cfg(feature = "std")]
impl<'de> Visitor<'de> for PathVisitor {
    type Value = &'de Path;
    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("a borrowed path")
    }
    fn visit_borrowed_str<E: Error>(self, v: &'de str) -> Result<&'de Path, E> {
        Ok(Path::new(v))
    }
    fn visit_borrowed_bytes<E: Error>(self, v: &'de [u8]) -> Result<&'de Path, E> {
        core::str::from_utf8(v)
            .map(Path::new)
            .map_err(|_| E::invalid_value(Unexpected::Bytes(v), &self))
    }
}

#[cfg(feature = "std")]
impl<'de: 'a, 'a> Deserialize<'de> for &'a Path {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<&'a Path, D::Error> {
        d.deserialize_str(PathVisitor)
    }
}

#[cfg(feature = "std")]
struct PathBufVisitor;

#[cfg(feature = "std")]
impl Visitor<'_> for PathBufVisitor {
    type Value = PathBuf;
    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("path string")
    }
    fn visit_str<E: Error>(self, v: &str) -> Result<PathBuf, E> {
        Ok(PathBuf::from(v))
    }
    fn visit_string<E: Error>(self, v: String) -> Result<PathBuf, E> {
        Ok(PathBuf::from(v))
    }
    fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<PathBuf, E> {
        core::str::from_utf8(v)
            .map(PathBuf::from)
            .map_err(|_| E::invalid_value(Unexpected::Bytes(v), &self))
    }
}

#[cfg(feature = "std")]
impl<'de> Deserialize<'de> for PathBuf {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<PathBuf, D::Error> {
        d.deserialize_string(PathBufVisitor)
    }
}

#[cfg(feature = "std")]
impl<'de> Deserialize<'de> for Box<Path> {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Box<Path>, D::Error> {
        PathBuf::deserialize(d).map(PathBuf::into_boxed_path)
    }
}

#[cfg(feature = "std")]
impl<'de> Deserialize<'de> for OsString {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<OsString, D::Error> {
        String::deserialize(d).map(OsString::from)
    }
}

#[cfg(feature = "std")]
impl<'de> Deserialize<'de> for Box<OsStr> {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Box<OsStr>, D::Error> {
        OsString::deserialize(d).map(OsString::into_boxed_os_str)
    }
}

// C strings: bytes (or text) without a nul byte; the terminating nul is
// added when the value is built.

#[cfg(feature = "alloc")]
struct CStringVisitor;

#[cfg(feature = "alloc")]
impl<'de> Visitor<'de> for CStringVisitor {
    type Value = CString;
    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("a byte string without nul bytes")
    }
    fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<CString, E> {
        self.visit_byte_buf(v.to_vec())
    }
    fn visit_byte_buf<E: Error>(self, v: Vec<u8>) -> Result<CString, E> {
        CString::new(v).map_err(|e| E::invalid_value(Unexpected::Bytes(&e.into_vec()), &self))
    }
    fn visit_str<E: Error>(self, v: &str) -> Result<CString, E> {
        self.visit_bytes(v.as_bytes())
    }
    fn visit_string<E: Error>(self, v: String) -> Result<CString, E> {
        self.visit_byte_buf(v.into_bytes())
    }
    /// Formats without a byte type (JSON) write byte strings as sequences
    /// of numbers.
    fn visit_seq<A: SeqAccess<'de>>(self, mut seq: A) -> Result<CString, A::Error> {
        let mut bytes = Vec::with_capacity(cautious::<u8>(seq.size_hint()));
        while let Some(byte) = seq.next_element::<u8>()? {
            bytes.push(byte);
        }
        self.visit_byte_buf(bytes)
    }
}

#[cfg(feature = "alloc")]
impl<'de> Deserialize<'de> for CString {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<CString, D::Error> {
        d.deserialize_byte_buf(CStringVisitor)
    }
}

#[cfg(feature = "alloc")]
impl<'de> Deserialize<'de> for Box<CStr> {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Box<CStr>, D::Error> {
        CString::deserialize(d).map(CString::into_boxed_c_str)
    }
}

// Option, Result and wrappers.

struct OptionVisitor<T>(PhantomData<T>);

impl<'de, T: Deserialize<'de>> Visitor<'de> for OptionVisitor<T> {
    type Value = Option<T>;
    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("option")
    }
    fn visit_none<E: Error>(self) -> Result<Option<T>, E> {
        Ok(None)
    }
    fn visit_unit<E: Error>(self) -> Result<Option<T>, E> {
        Ok(None)
    }
    fn visit_some<D: Deserializer<'de>>(self, d: D) -> Result<Option<T>, D::Error> {
        T::deserialize(d).map(Some)
    }
    fn __private_visit_untagged_option<D>(self, d: D) -> Result<Option<T>, ()>
    where
        D: Deserializer<'de>,
    {
        Ok(T::deserialize(d).ok())
    }
}

impl<'de, T: Deserialize<'de>> Deserialize<'de> for Option<T> {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Option<T>, D::Error> {
        d.deserialize_option(OptionVisitor(PhantomData))
    }
}

enum ResultField {
    Ok,
    Err,
}

impl<'de> Deserialize<'de> for ResultField {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<ResultField, D::Error> {
        struct FieldVisitor;
        impl Visitor<'_> for FieldVisitor {
            type Value = ResultField;
            fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                f.write_str("`Ok` or `Err`")
            }
            fn visit_u64<E: Error>(self, v: u64) -> Result<ResultField, E> {
                match v {
                    0 => Ok(ResultField::Ok),
                    1 => Ok(ResultField::Err),
                    _ => Err(E::invalid_value(Unexpected::Unsigned(v), &self)),
                }
            }
            fn visit_str<E: Error>(self, v: &str) -> Result<ResultField, E> {
                match v {
                    "Ok" => Ok(ResultField::Ok),
                    "Err" => Ok(ResultField::Err),
                    _ => Err(E::unknown_variant(v, RESULT_VARIANTS)),
                }
            }
            fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<ResultField, E> {
                match v {
                    b"Ok" => Ok(ResultField::Ok),
                    b"Err" => Ok(ResultField::Err),
                    _ => Err(E::unknown_variant(
                        &crate::__private::from_utf8_lossy(v),
                        RESULT_VARIANTS,
                    )),
                }
            }
        }
        d.deserialize_identifier(FieldVisitor)
    }
}

const RESULT_VARIANTS: &[&str] = &["Ok", "Err"];

impl<'de, T: Deserialize<'de>, E: Deserialize<'de>> Deserialize<'de> for Result<T, E> {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Result<T, E>, D::Error> {
        struct ResultVisitor<T, E>(PhantomData<Result<T, E>>);
        impl<'de, T: Deserialize<'de>, E: Deserialize<'de>> Visitor<'de> for ResultVisitor<T, E> {
            type Value = Result<T, E>;
            fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                f.write_str("enum Result")
            }
            fn visit_enum<A: EnumAccess<'de>>(self, data: A) -> Result<Self::Value, A::Error> {
                match data.variant()? {
                    (ResultField::Ok, v) => v.newtype_variant().map(Ok),
                    (ResultField::Err, v) => v.newtype_variant().map(Err),
                }
            }
        }
        d.deserialize_enum("Result", RESULT_VARIANTS, ResultVisitor(PhantomData))
    }
}

/// Wrappers rebuilt around the value they hold.
macro_rules! wrap_impl {
    ($($(#[$attr:meta])* $ty:ident<T> => $make:expr,)*) => {$(
        $(#[$attr])*
        impl<'de, T: Deserialize<'de>> Deserialize<'de> for $ty<T> {
            fn deserialize<D: Deserializer<'de>>(d: D) -> Result<$ty<T>, D::Error> {
                T::deserialize(d).map($make)
            }
        }
    )*};
}

wrap_impl! {
    #[cfg(feature = "alloc")]
    Box<T> => Box::new,
    Cell<T> => Cell::new,
    RefCell<T> => RefCell::new,
    #[cfg(feature = "std")]
    Mutex<T> => Mutex::new,
    #[cfg(feature = "std")]
    RwLock<T> => RwLock::new,
    Wrapping<T> => Wrapping,
    Saturating<T> => Saturating,
    Reverse<T> => Reverse,
}

/// `Rc` and `Arc` read what a `Box` of the same contents reads, so unsized
/// contents work too (`Rc<str>`, `Arc<[T]>`, `Arc<Path>`), and move it into
/// a fresh allocation of their own: sharing is not preserved.
macro_rules! shared_impl {
    ($($ty:ident,)*) => {$(
        #[cfg(feature = "alloc")]
        impl<'de, T: ?Sized> Deserialize<'de> for $ty<T>
        where
            Box<T>: Deserialize<'de>,
        {
            fn deserialize<D: Deserializer<'de>>(d: D) -> Result<$ty<T>, D::Error> {
                Box::<T>::deserialize(d).map($ty::from)
            }
        }
    )*};
}

shared_impl! {
    Rc,
    Arc,
}

#[cfg(feature = "alloc")]
impl<'de, T: Deserialize<'de>> Deserialize<'de> for Box<[T]> {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Box<[T]>, D::Error> {
        Vec::<T>::deserialize(d).map(Vec::into_boxed_slice)
    }
}

/// Always owned: a borrowing `Cow` field goes through the derive's
/// `borrow` attribute instead.
#[cfg(feature = "alloc")]
impl<'de, 'a, T> Deserialize<'de> for Cow<'a, T>
where
    T: ?Sized + ToOwned,
    T::Owned: Deserialize<'de>,
{
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Cow<'a, T>, D::Error> {
        T::Owned::deserialize(d).map(Cow::Owned)
    }
}

// Sequences.

macro_rules! seq_impl {
    ($($(#[$attr:meta])* $ty:ident<T $(, $h:ident)*> where [$($bound:tt)*], $expecting:literal,
        $new:expr, $insert:ident;)*) => {$(
        $(#[$attr])*
        impl<'de, T $(, $h)*> Deserialize<'de> for $ty<T $(, $h)*>
        where
            T: Deserialize<'de> + $($bound)*
        {
            fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Self, D::Error> {
                struct SeqVisitor<T $(, $h)*>(PhantomData<$ty<T $(, $h)*>>);
                impl<'de, T $(, $h)*> Visitor<'de> for SeqVisitor<T $(, $h)*>
                where
                    T: Deserialize<'de> + $($bound)*
                {
                    type Value = $ty<T $(, $h)*>;
                    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                        f.write_str($expecting)
                    }
                    fn visit_seq<A: SeqAccess<'de>>(self, mut seq: A) -> Result<Self::Value, A::Error> {
                        #[allow(clippy::redundant_closure_call)]
                        let mut values: $ty<T $(, $h)*> = ($new)(cautious::<T>(seq.size_hint()));
                        while let Some(value) = seq.next_element()? {
                            values.$insert(value);
                        }
                        Ok(values)
                    }
                }
                d.deserialize_seq(SeqVisitor(PhantomData))
            }
        }
    )*};
}

seq_impl! {
    #[cfg(feature = "alloc")]
    Vec<T> where [], "a sequence", Vec::with_capacity, push;
    #[cfg(feature = "alloc")]
    VecDeque<T> where [], "a sequence", VecDeque::with_capacity, push_back;
    #[cfg(feature = "alloc")]
    LinkedList<T> where [], "a sequence", |_| LinkedList::new(), push_back;
    #[cfg(feature = "alloc")]
    BinaryHeap<T> where [Ord], "a sequence", BinaryHeap::with_capacity, push;
    #[cfg(feature = "alloc")]
    BTreeSet<T> where [Ord], "a sequence", |_| BTreeSet::new(), insert;
    #[cfg(feature = "std")]
    HashSet<T, H> where [Eq + Hash, H: BuildHasher + Default], "a sequence",
        |n| HashSet::with_capacity_and_hasher(n, H::default()), insert;
}

struct ArrayVisitor<T, const N: usize>(PhantomData<T>);

impl<'de, T: Deserialize<'de>, const N: usize> Visitor<'de> for ArrayVisitor<T, N> {
    type Value = [T; N];
    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        if N == 0 {
            f.write_str("an empty array")
        } else {
            write!(f, "an array of length {}", N)
        }
    }
    #[cfg(feature = "alloc")]
    fn visit_seq<A: SeqAccess<'de>>(self, mut seq: A) -> Result<[T; N], A::Error> {
        let mut values = Vec::with_capacity(N);
        for i in 0..N {
            match seq.next_element()? {
                Some(value) => values.push(value),
                None => return Err(A::Error::invalid_length(i, &self)),
            }
        }
        match values.try_into() {
            Ok(array) => Ok(array),
            Err(_) => unreachable!("exactly N elements were collected"),
        }
    }
    /// Without an allocator the elements are collected in place.
    #[cfg(not(feature = "alloc"))]
    fn visit_seq<A: SeqAccess<'de>>(self, mut seq: A) -> Result<[T; N], A::Error> {
        elements_in_place(&mut seq, &self)
    }
}

/// Reads the `N` elements of an array in place, each slot empty until its
/// element arrives; the first error or a short sequence stops the reading.
pub(super) fn elements_in_place<'de, A, T, const N: usize>(
    seq: &mut A,
    expected: &dyn Expected,
) -> Result<[T; N], A::Error>
where
    A: SeqAccess<'de>,
    T: Deserialize<'de>,
{
    let mut slots: [Option<T>; N] = core::array::from_fn(|_| None);
    for (i, slot) in slots.iter_mut().enumerate() {
        match seq.next_element()? {
            Some(value) => *slot = Some(value),
            None => return Err(A::Error::invalid_length(i, expected)),
        }
    }
    Ok(slots.map(|slot| slot.expect("every slot was filled")))
}

impl<'de, T: Deserialize<'de>, const N: usize> Deserialize<'de> for [T; N] {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<[T; N], D::Error> {
        d.deserialize_tuple(N, ArrayVisitor(PhantomData))
    }
}

macro_rules! tuple_impl {
    ($($len:literal => ($($name:ident $var:ident $idx:literal)+),)*) => {$(
        impl<'de, $($name: Deserialize<'de>),+> Deserialize<'de> for ($($name,)+) {
            fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Self, D::Error> {
                struct TupleVisitor<$($name),+>(PhantomData<($($name,)+)>);
                impl<'de, $($name: Deserialize<'de>),+> Visitor<'de> for TupleVisitor<$($name),+> {
                    type Value = ($($name,)+);
                    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                        f.write_str(concat!("a tuple of size ", $len))
                    }
                    fn visit_seq<A: SeqAccess<'de>>(self, mut seq: A) -> Result<Self::Value, A::Error> {
                        $(
                            let $var = match seq.next_element()? {
                                Some(value) => value,
                                None => return Err(A::Error::invalid_length($idx, &self)),
                            };
                        )+
                        Ok(($($var,)+))
                    }
                }
                d.deserialize_tuple($len, TupleVisitor(PhantomData))
            }
        }
    )*};
}

tuple_impl! {
    1 => (T0 t0 0),
    2 => (T0 t0 0 T1 t1 1),
    3 => (T0 t0 0 T1 t1 1 T2 t2 2),
    4 => (T0 t0 0 T1 t1 1 T2 t2 2 T3 t3 3),
    5 => (T0 t0 0 T1 t1 1 T2 t2 2 T3 t3 3 T4 t4 4),
    6 => (T0 t0 0 T1 t1 1 T2 t2 2 T3 t3 3 T4 t4 4 T5 t5 5),
    7 => (T0 t0 0 T1 t1 1 T2 t2 2 T3 t3 3 T4 t4 4 T5 t5 5 T6 t6 6),
    8 => (T0 t0 0 T1 t1 1 T2 t2 2 T3 t3 3 T4 t4 4 T5 t5 5 T6 t6 6 T7 t7 7),
    9 => (T0 t0 0 T1 t1 1 T2 t2 2 T3 t3 3 T4 t4 4 T5 t5 5 T6 t6 6 T7 t7 7 T8 t8 8),
    10 => (T0 t0 0 T1 t1 1 T2 t2 2 T3 t3 3 T4 t4 4 T5 t5 5 T6 t6 6 T7 t7 7 T8 t8 8 T9 t9 9),
    11 => (T0 t0 0 T1 t1 1 T2 t2 2 T3 t3 3 T4 t4 4 T5 t5 5 T6 t6 6 T7 t7 7 T8 t8 8 T9 t9 9
        T10 t10 10),
    12 => (T0 t0 0 T1 t1 1 T2 t2 2 T3 t3 3 T4 t4 4 T5 t5 5 T6 t6 6 T7 t7 7 T8 t8 8 T9 t9 9
        T10 t10 10 T11 t11 11),
    13 => (T0 t0 0 T1 t1 1 T2 t2 2 T3 t3 3 T4 t4 4 T5 t5 5 T6 t6 6 T7 t7 7 T8 t8 8 T9 t9 9
        T10 t10 10 T11 t11 11 T12 t12 12),
    14 => (T0 t0 0 T1 t1 1 T2 t2 2 T3 t3 3 T4 t4 4 T5 t5 5 T6 t6 6 T7 t7 7 T8 t8 8 T9 t9 9
        T10 t10 10 T11 t11 11 T12 t12 12 T13 t13 13),
    15 => (T0 t0 0 T1 t1 1 T2 t2 2 T3 t3 3 T4 t4 4 T5 t5 5 T6 t6 6 T7 t7 7 T8 t8 8 T9 t9 9
        T10 t10 10 T11 t11 11 T12 t12 12 T13 t13 13 T14 t14 14),
    16 => (T0 t0 0 T1 t1 1 T2 t2 2 T3 t3 3 T4 t4 4 T5 t5 5 T6 t6 6 T7 t7 7 T8 t8 8 T9 t9 9
        T10 t10 10 T11 t11 11 T12 t12 12 T13 t13 13 T14 t14 14 T15 t15 15),
}

// Maps.

macro_rules! map_impl {
    ($($(#[$attr:meta])* $ty:ident<K, V $(, $h:ident)*> where [$($bound:tt)*], $new:expr;)*) => {$(
        $(#[$attr])*
        impl<'de, K, V $(, $h)*> Deserialize<'de> for $ty<K, V $(, $h)*>
        where
            K: Deserialize<'de> + $($bound)*
            V: Deserialize<'de>,
        {
            fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Self, D::Error> {
                struct MapVisitor<K, V $(, $h)*>(PhantomData<$ty<K, V $(, $h)*>>);
                impl<'de, K, V $(, $h)*> Visitor<'de> for MapVisitor<K, V $(, $h)*>
                where
                    K: Deserialize<'de> + $($bound)*
                    V: Deserialize<'de>,
                {
                    type Value = $ty<K, V $(, $h)*>;
                    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                        f.write_str("a map")
                    }
                    fn visit_map<A: MapAccess<'de>>(self, mut map: A) -> Result<Self::Value, A::Error> {
                        #[allow(clippy::redundant_closure_call)]
                        let mut values: $ty<K, V $(, $h)*> = ($new)(cautious::<(K, V)>(map.size_hint()));
                        while let Some((key, value)) = map.next_entry()? {
                            values.insert(key, value);
                        }
                        Ok(values)
                    }
                }
                d.deserialize_map(MapVisitor(PhantomData))
            }
        }
    )*};
}

map_impl! {
    #[cfg(feature = "alloc")]
    BTreeMap<K, V> where [Ord,], |_| BTreeMap::new();
    #[cfg(feature = "std")]
    HashMap<K, V, H> where [Eq + Hash, H: BuildHasher + Default,],
        |n| HashMap::with_capacity_and_hasher(n, H::default());
}

// Time: a struct of seconds and nanoseconds, read from a map or a sequence.

/// Reads the two counters of a time value, by name from a map or by
/// position from a sequence; `names` gives the field names.
struct SecsNanosVisitor {
    what: &'static str,
    names: &'static [&'static str; 2],
}

impl<'de> Visitor<'de> for SecsNanosVisitor {
    type Value = (u64, u32);
    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "struct {}", self.what)
    }
    fn visit_seq<A: SeqAccess<'de>>(self, mut seq: A) -> Result<(u64, u32), A::Error> {
        let secs = match seq.next_element()? {
            Some(v) => v,
            None => return Err(A::Error::invalid_length(0, &self)),
        };
        let nanos = match seq.next_element()? {
            Some(v) => v,
            None => return Err(A::Error::invalid_length(1, &self)),
        };
        Ok((secs, nanos))
    }
    fn visit_map<A: MapAccess<'de>>(self, mut map: A) -> Result<(u64, u32), A::Error> {
        let mut secs: Option<u64> = None;
        let mut nanos: Option<u32> = None;
        while let Some(index) = map.next_key_seed(super::field_index::FieldIndex(self.names))? {
            if index == 0 {
                if secs.is_some() {
                    return Err(A::Error::duplicate_field(self.names[0]));
                }
                secs = Some(map.next_value()?);
            } else {
                if nanos.is_some() {
                    return Err(A::Error::duplicate_field(self.names[1]));
                }
                nanos = Some(map.next_value()?);
            }
        }
        let secs = secs.ok_or_else(|| A::Error::missing_field(self.names[0]))?;
        let nanos = nanos.ok_or_else(|| A::Error::missing_field(self.names[1]))?;
        Ok((secs, nanos))
    }
}

/// Builds a duration, rejecting nanosecond counts whose carry overflows
/// the seconds.
fn duration_from<E: Error>(secs: u64, nanos: u32) -> Result<Duration, E> {
    let carry = u64::from(nanos / 1_000_000_000);
    match secs.checked_add(carry) {
        Some(_) => Ok(Duration::new(secs, nanos)),
        None => Err(E::custom("overflow deserializing Duration")),
    }
}

const DURATION_FIELDS: &[&str; 2] = &["secs", "nanos"];
#[cfg(feature = "std")]
const SYSTEM_TIME_FIELDS: &[&str; 2] = &["secs_since_epoch", "nanos_since_epoch"];

impl<'de> Deserialize<'de> for Duration {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Duration, D::Error> {
        let visitor = SecsNanosVisitor {
            what: "Duration",
            names: DURATION_FIELDS,
        };
        let (secs, nanos) = d.deserialize_struct("Duration", DURATION_FIELDS, visitor)?;
        duration_from(secs, nanos)
    }
}

#[cfg(feature = "std")]
impl<'de> Deserialize<'de> for SystemTime {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<SystemTime, D::Error> {
        let visitor = SecsNanosVisitor {
            what: "SystemTime",
            names: SYSTEM_TIME_FIELDS,
        };
        let (secs, nanos) = d.deserialize_struct("SystemTime", SYSTEM_TIME_FIELDS, visitor)?;
        let since = duration_from::<D::Error>(secs, nanos)?;
        UNIX_EPOCH
            .checked_add(since)
            .ok_or_else(|| D::Error::custom("overflow deserializing SystemTime"))
    }
}

// Network addresses: parsed from text in human-readable formats, read in
// their compact shape (octet tuples, enums) otherwise.

struct ParseVisitor<T>(&'static str, PhantomData<T>);

impl<T: FromStr> Visitor<'_> for ParseVisitor<T> {
    type Value = T;
    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str(self.0)
    }
    fn visit_str<E: Error>(self, v: &str) -> Result<T, E> {
        v.parse()
            .map_err(|_| E::invalid_value(Unexpected::Str(v), &self))
    }
}

fn parse_text<'de, D, T>(d: D, expecting: &'static str) -> Result<T, D::Error>
where
    D: Deserializer<'de>,
    T: FromStr,
{
    d.deserialize_str(ParseVisitor(expecting, PhantomData))
}

impl<'de> Deserialize<'de> for Ipv4Addr {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Ipv4Addr, D::Error> {
        if d.is_human_readable() {
            parse_text(d, "IPv4 address")
        } else {
            <[u8; 4]>::deserialize(d).map(Ipv4Addr::from)
        }
    }
}

impl<'de> Deserialize<'de> for Ipv6Addr {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Ipv6Addr, D::Error> {
        if d.is_human_readable() {
            parse_text(d, "IPv6 address")
        } else {
            <[u8; 16]>::deserialize(d).map(Ipv6Addr::from)
        }
    }
}

impl<'de> Deserialize<'de> for SocketAddrV4 {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<SocketAddrV4, D::Error> {
        if d.is_human_readable() {
            parse_text(d, "IPv4 socket address")
        } else {
            <(Ipv4Addr, u16)>::deserialize(d).map(|(ip, port)| SocketAddrV4::new(ip, port))
        }
    }
}

impl<'de> Deserialize<'de> for SocketAddrV6 {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<SocketAddrV6, D::Error> {
        if d.is_human_readable() {
            parse_text(d, "IPv6 socket address")
        } else {
            <(Ipv6Addr, u16)>::deserialize(d).map(|(ip, port)| SocketAddrV6::new(ip, port, 0, 0))
        }
    }
}

/// The `V4`/`V6` variant identifier of the compact address enums.
enum AddrKind {
    V4,
    V6,
}

const ADDR_VARIANTS: &[&str] = &["V4", "V6"];

impl<'de> Deserialize<'de> for AddrKind {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<AddrKind, D::Error> {
        struct KindVisitor;
        impl Visitor<'_> for KindVisitor {
            type Value = AddrKind;
            fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                f.write_str("`V4` or `V6`")
            }
            fn visit_u64<E: Error>(self, v: u64) -> Result<AddrKind, E> {
                match v {
                    0 => Ok(AddrKind::V4),
                    1 => Ok(AddrKind::V6),
                    _ => Err(E::invalid_value(Unexpected::Unsigned(v), &self)),
                }
            }
            fn visit_str<E: Error>(self, v: &str) -> Result<AddrKind, E> {
                match v {
                    "V4" => Ok(AddrKind::V4),
                    "V6" => Ok(AddrKind::V6),
                    _ => Err(E::unknown_variant(v, ADDR_VARIANTS)),
                }
            }
        }
        d.deserialize_identifier(KindVisitor)
    }
}

/// Reads the compact form of `IpAddr` or `SocketAddr`: an enum whose two
/// newtype variants hold the V4 and V6 forms.
struct AddrEnumVisitor<A4, A6, T> {
    name: &'static str,
    build: fn(Result<A4, A6>) -> T,
}

impl<'de, A4, A6, T> Visitor<'de> for AddrEnumVisitor<A4, A6, T>
where
    A4: Deserialize<'de>,
    A6: Deserialize<'de>,
{
    type Value = T;
    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "enum {}", self.name)
    }
    fn visit_enum<A: EnumAccess<'de>>(self, data: A) -> Result<T, A::Error> {
        match data.variant()? {
            (AddrKind::V4, v) => v.newtype_variant().map(|a| (self.build)(Ok(a))),
            (AddrKind::V6, v) => v.newtype_variant().map(|a| (self.build)(Err(a))),
        }
    }
}

impl<'de> Deserialize<'de> for IpAddr {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<IpAddr, D::Error> {
        if d.is_human_readable() {
            return parse_text(d, "IP address");
        }
        let visitor = AddrEnumVisitor::<Ipv4Addr, Ipv6Addr, IpAddr> {
            name: "IpAddr",
            build: |a| match a {
                Ok(v4) => IpAddr::V4(v4),
                Err(v6) => IpAddr::V6(v6),
            },
        };
        d.deserialize_enum("IpAddr", ADDR_VARIANTS, visitor)
    }
}

impl<'de> Deserialize<'de> for SocketAddr {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<SocketAddr, D::Error> {
        if d.is_human_readable() {
            return parse_text(d, "socket address");
        }
        let visitor = AddrEnumVisitor::<SocketAddrV4, SocketAddrV6, SocketAddr> {
            name: "SocketAddr",
            build: |a| match a {
                Ok(v4) => SocketAddr::V4(v4),
                Err(v6) => SocketAddr::V6(v6),
            },
        };
        d.deserialize_enum("SocketAddr", ADDR_VARIANTS, visitor)
    }
}
