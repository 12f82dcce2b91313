//! Standard-library types as serializable values.

use core::cell::{Cell, RefCell};
use core::cmp::Reverse;
use core::ffi::CStr;
use core::marker::PhantomData;
use core::net::{IpAddr, Ipv4Addr, Ipv6Addr, SocketAddr, SocketAddrV4, SocketAddrV6};
use core::num::{
    NonZeroI128, NonZeroI16, NonZeroI32, NonZeroI64, NonZeroI8, NonZeroIsize, NonZeroU128,
    NonZeroU16, NonZeroU32, NonZeroU64, NonZeroU8, NonZeroUsize, Saturating, Wrapping,
};
use core::ops::{Bound, Range, RangeFrom, RangeInclusive, RangeTo};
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

#[cfg(feature = "std")]
use std::{
    collections::{HashMap, HashSet},
    ffi::{OsStr, OsString},
    path::{Path, PathBuf},
    sync::{Mutex, RwLock},
    time::{SystemTime, UNIX_EPOCH},
};

use super::{Error, Serialize, SerializeStruct, SerializeTuple, Serializer};

macro_rules! primitive {
    ($($ty:ty => $method:ident,)*) => {$(
        impl Serialize for $ty {
            #[inline]
            fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
                serializer.$method(*self)
            }
        }
    )*};
}

primitive! {
    bool => serialize_bool,
    i8 => serialize_i8,
    i16 => serialize_i16,
    i32 => serialize_i32,
    i64 => serialize_i64,
    i128 => serialize_i128,
    u8 => serialize_u8,
    u16 => serialize_u16,
    u32 => serialize_u32,
    u64 => serialize_u64,
    u128 => serialize_u128,
    f32 => serialize_f32,
    f64 => serialize_f64,
    char => serialize_char,
}

// Pointer-sized integers are written as 64-bit ones, so data moves between
// platforms of different widths.
impl Serialize for isize {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_i64(*self as i64)
    }
}

impl Serialize for usize {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_u64(*self as u64)
    }
}

impl Serialize for str {
    #[inline]
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_str(self)
    }
}

#[cfg(feature = "alloc")]
impl Serialize for String {
    #[inline]
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_str(self)
    }
}

/// Formatted text, as `format_args!` makes it: written as a string.
impl Serialize for core::fmt::Arguments<'_> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.collect_str(self)
    }
}

impl Serialize for () {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_unit()
    }
}

impl<T: ?Sized> Serialize for PhantomData<T> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_unit_struct("PhantomData")
    }
}

impl<T: Serialize> Serialize for Option<T> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        match self {
            Some(value) => serializer.serialize_some(value),
            None => serializer.serialize_none(),
        }
    }
}

impl<T: Serialize, E: Serialize> Serialize for Result<T, E> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        match self {
            Ok(value) => serializer.serialize_newtype_variant("Result", 0, "Ok", value),
            Err(value) => serializer.serialize_newtype_variant("Result", 1, "Err", value),
        }
    }
}

/// Pointers and wrappers that are written as the value they hold.
macro_rules! deref_impl {
    ($($(#[$attr:meta])* [$($gen:tt)*] $ty:ty;)*) => {$(
        $(#[$attr])*
        impl<$($gen)*> Serialize for $ty {
            #[inline]
            fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
                (**self).serialize(serializer)
            }
        }
    )*};
}

deref_impl! {
    ['a, T: ?Sized + Serialize] &'a T;
    ['a, T: ?Sized + Serialize] &'a mut T;
    #[cfg(feature = "alloc")]
    [T: ?Sized + Serialize] Box<T>;
    #[cfg(feature = "alloc")]
    [T: ?Sized + Serialize] Rc<T>;
    #[cfg(feature = "alloc")]
    [T: ?Sized + Serialize] Arc<T>;
    #[cfg(feature = "alloc")]
    ['a, T: ?Sized + Serialize + ToOwned] Cow<'a, T>;
}

impl<T: Serialize> Serialize for Wrapping<T> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        self.0.serialize(serializer)
    }
}

impl<T: Serialize> Serialize for Saturating<T> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        self.0.serialize(serializer)
    }
}

impl<T: Serialize> Serialize for Reverse<T> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        self.0.serialize(serializer)
    }
}

impl<T: Serialize + Copy> Serialize for Cell<T> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        self.get().serialize(serializer)
    }
}

impl<T: ?Sized + Serialize> Serialize for RefCell<T> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        match self.try_borrow() {
            Ok(value) => value.serialize(serializer),
            Err(_) => Err(S::Error::custom("already mutably borrowed")),
        }
    }
}

#[cfg(feature = "std")]
impl<T: ?Sized + Serialize> Serialize for Mutex<T> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        match self.lock() {
            Ok(value) => value.serialize(serializer),
            Err(_) => Err(S::Error::custom("lock poison error while serializing")),
        }
    }
}

#[cfg(feature = "std")]
impl<T: ?Sized + Serialize> Serialize for RwLock<T> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        match self.read() {
            Ok(value) => value.serialize(serializer),
            Err(_) => Err(S::Error::custom("lock poison error while serializing")),
        }
    }
}

macro_rules! nonzero {
    ($($ty:ty,)*) => {$(
        impl Serialize for $ty {
            fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
                self.get().serialize(serializer)
            }
        }
    )*};
}

nonzero! {
    NonZeroI8, NonZeroI16, NonZeroI32, NonZeroI64, NonZeroI128, NonZeroIsize,
    NonZeroU8, NonZeroU16, NonZeroU32, NonZeroU64, NonZeroU128, NonZeroUsize,
}

// Sequences.

impl<T: Serialize> Serialize for [T] {
    #[inline]
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.collect_seq(self)
    }
}

macro_rules! seq_impl {
    ($($(#[$attr:meta])* $ty:ident <T $(, $h:ident)*>,)*) => {$(
        $(#[$attr])*
        impl<T $(, $h)*> Serialize for $ty<T $(, $h)*>
        where
            T: Serialize,
        {
            #[inline]
            fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
                serializer.collect_seq(self)
            }
        }
    )*};
}

seq_impl! {
    #[cfg(feature = "alloc")]
    Vec<T>,
    #[cfg(feature = "alloc")]
    VecDeque<T>,
    #[cfg(feature = "alloc")]
    LinkedList<T>,
    #[cfg(feature = "alloc")]
    BinaryHeap<T>,
    #[cfg(feature = "alloc")]
    BTreeSet<T>,
    #[cfg(feature = "std")]
    HashSet<T, H>,
}

/// Arrays have a length fixed by their type, so they are written as tuples.
impl<T: Serialize, const N: usize> Serialize for [T; N] {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        let mut tuple = serializer.serialize_tuple(N)?;
        for element in self {
            tuple.serialize_element(element)?;
        }
        tuple.end()
    }
}

macro_rules! tuple_impl {
    ($($len:literal => ($($name:ident . $idx:tt)+),)*) => {$(
        impl<$($name: Serialize),+> Serialize for ($($name,)+) {
            fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
                let mut tuple = serializer.serialize_tuple($len)?;
                $(tuple.serialize_element(&self.$idx)?;)+
                tuple.end()
            }
        }
    )*};
}

tuple_impl! {
    1 => (T0.0),
    2 => (T0.0 T1.1),
    3 => (T0.0 T1.1 T2.2),
    4 => (T0.0 T1.1 T2.2 T3.3),
    5 => (T0.0 T1.1 T2.2 T3.3 T4.4),
    6 => (T0.0 T1.1 T2.2 T3.3 T4.4 T5.5),
    7 => (T0.0 T1.1 T2.2 T3.3 T4.4 T5.5 T6.6),
    8 => (T0.0 T1.1 T2.2 T3.3 T4.4 T5.5 T6.6 T7.7),
    9 => (T0.0 T1.1 T2.2 T3.3 T4.4 T5.5 T6.6 T7.7 T8.8),
    10 => (T0.0 T1.1 T2.2 T3.3 T4.4 T5.5 T6.6 T7.7 T8.8 T9.9),
    11 => (T0.0 T1.1 T2.2 T3.3 T4.4 T5.5 T6.6 T7.7 T8.8 T9.9 T10.10),
    12 => (T0.0 T1.1 T2.2 T3.3 T4.4 T5.5 T6.6 T7.7 T8.8 T9.9 T10.10 T11.11),
    13 => (T0.0 T1.1 T2.2 T3.3 T4.4 T5.5 T6.6 T7.7 T8.8 T9.9 T10.10 T11.11 T12.12),
    14 => (T0.0 T1.1 T2.2 T3.3 T4.4 T5.5 T6.6 T7.7 T8.8 T9.9 T10.10 T11.11 T12.12 T13.13),
    15 => (T0.0 T1.1 T2.2 T3.3 T4.4 T5.5 T6.6 T7.7 T8.8 T9.9 T10.10 T11.11 T12.12 T13.13 T14.14),
    16 => (T0.0 T1.1 T2.2 T3.3 T4.4 T5.5 T6.6 T7.7 T8.8 T9.9 T10.10 T11.11 T12.12 T13.13 T14.14 T15.15),
}

// Maps.

#[cfg(feature = "alloc")]
impl<K: Serialize, V: Serialize> Serialize for BTreeMap<K, V> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.collect_map(self)
    }
}

#[cfg(feature = "std")]
impl<K: Serialize, V: Serialize, H> Serialize for HashMap<K, V, H> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.collect_map(self)
    }
}

// Time.

impl Serialize for Duration {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        let mut state = serializer.serialize_struct("Duration", 2)?;
        state.serialize_field("secs", &self.as_secs())?;
        state.serialize_field("nanos", &self.subsec_nanos())?;
        state.end()
    }
}

#[cfg(feature = "std")]
impl Serialize for SystemTime {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        let since = self
            .duration_since(UNIX_EPOCH)
            .map_err(|_| S::Error::custom("SystemTime must be later than UNIX_EPOCH"))?;
        let mut state = serializer.serialize_struct("SystemTime", 2)?;
        state.serialize_field("secs_since_epoch", &since.as_secs())?;
        state.serialize_field("nanos_since_epoch", &since.subsec_nanos())?;
        state.end()
    }
}

// Paths and OS strings: text when they are valid UTF-8, an error otherwise.

#[cfg(feature = "std")]
impl Serialize for Path {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        match self.to_str() {
            Some(text) => serializer.serialize_str(text),
            None => Err(S::Error::custom("path contains invalid UTF-8 characters")),
        }
    }
}

#[cfg(feature = "std")]
impl Serialize for PathBuf {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        self.as_path().serialize(serializer)
    }
}

#[cfg(feature = "std")]
impl Serialize for OsStr {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        match self.to_str() {
            Some(text) => serializer.serialize_str(text),
            None => Err(S::Error::custom(
                "OS string contains invalid UTF-8 characters",
            )),
        }
    }
}

#[cfg(feature = "std")]
impl Serialize for OsString {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        self.as_os_str().serialize(serializer)
    }
}

// C strings: their bytes, without the terminating nul.

impl Serialize for CStr {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_bytes(self.to_bytes())
    }
}

#[cfg(feature = "alloc")]
impl Serialize for CString {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_bytes(self.to_bytes())
    }
}

// Ranges: structs of their ends, and `Bound` as an enum.

impl<Idx: Serialize> Serialize for Range<Idx> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        let mut state = serializer.serialize_struct("Range", 2)?;
        state.serialize_field("start", &self.start)?;
        state.serialize_field("end", &self.end)?;
        state.end()
    }
}

impl<Idx: Serialize> Serialize for RangeInclusive<Idx> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        let mut state = serializer.serialize_struct("RangeInclusive", 2)?;
        state.serialize_field("start", self.start())?;
        state.serialize_field("end", self.end())?;
        state.end()
    }
}

impl<Idx: Serialize> Serialize for RangeFrom<Idx> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        let mut state = serializer.serialize_struct("RangeFrom", 1)?;
        state.serialize_field("start", &self.start)?;
        state.end()
    }
}

impl<Idx: Serialize> Serialize for RangeTo<Idx> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        let mut state = serializer.serialize_struct("RangeTo", 1)?;
        state.serialize_field("end", &self.end)?;
        state.end()
    }
}

impl<T: Serialize> Serialize for Bound<T> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        match self {
            Bound::Unbounded => serializer.serialize_unit_variant("Bound", 0, "Unbounded"),
            Bound::Included(value) => {
                serializer.serialize_newtype_variant("Bound", 1, "Included", value)
            }
            Bound::Excluded(value) => {
                serializer.serialize_newtype_variant("Bound", 2, "Excluded", value)
            }
        }
    }
}

// Atomics: the value they hold when they are written. Nothing orders the
// load against other threads' stores, as for any value read while another
// thread may change it. Each exists where the target has atomics of its width.

macro_rules! atomic {
    ($($width:literal => $($ty:ident)*;)*) => {$($(
        #[cfg(target_has_atomic = $width)]
        impl Serialize for core::sync::atomic::$ty {
            fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
                self.load(core::sync::atomic::Ordering::Relaxed).serialize(serializer)
            }
        }
    )*)*};
}

atomic! {
    "8" => AtomicBool AtomicI8 AtomicU8;
    "16" => AtomicI16 AtomicU16;
    "32" => AtomicI32 AtomicU32;
    "64" => AtomicI64 AtomicU64;
    "ptr" => AtomicIsize AtomicUsize;
}

// Network addresses: their usual text in human-readable formats; in compact
// formats the octets as a tuple, and the address kinds as enums.

impl Serialize for Ipv4Addr {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        if serializer.is_human_readable() {
            serializer.collect_str(self)
        } else {
            self.octets().serialize(serializer)
        }
    }
}

impl Serialize for Ipv6Addr {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        if serializer.is_human_readable() {
            serializer.collect_str(self)
        } else {
            self.octets().serialize(serializer)
        }
    }
}

impl Serialize for IpAddr {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        if serializer.is_human_readable() {
            return serializer.collect_str(self);
        }
        match self {
            IpAddr::V4(a) => serializer.serialize_newtype_variant("IpAddr", 0, "V4", a),
            IpAddr::V6(a) => serializer.serialize_newtype_variant("IpAddr", 1, "V6", a),
        }
    }
}

impl Serialize for SocketAddrV4 {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        if serializer.is_human_readable() {
            serializer.collect_str(self)
        } else {
            (self.ip(), self.port()).serialize(serializer)
        }
    }
}

impl Serialize for SocketAddrV6 {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        if serializer.is_human_readable() {
            serializer.collect_str(self)
        } else {
            (self.ip(), self.port()).serialize(serializer)
        }
    }
}

impl Serialize for SocketAddr {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        if serializer.is_human_readable() {
            return serializer.collect_str(self);
        }
        match self {
            SocketAddr::V4(a) => serializer.serialize_newtype_variant("SocketAddr", 0, "V4", a),
            SocketAddr::V6(a) => serializer.serialize_newtype_variant("SocketAddr", 1, "V6", a),
        }
    }
}
