//! The buffered value: one case per kind of data the model knows, so that
//! any input can be kept and replayed later.
//!
//! A buffered element takes 16 bytes on 64-bit targets: a number beside
//! its case; borrowed text and bytes as their start with a 32-bit length
//! beside the case; owned text and bytes, sequences and maps as their
//! vector's start, 32-bit length and 24-bit capacity; what is larger or
//! rare (128-bit integers, packed numbers, a vector or text past those
//! widths) behind one box. The cases are private: code reads them through
//! `view` (by reference) and `into_parts` (by value), and builds them with
//! the functions named after each case.

use alloc::borrow::ToOwned;
use alloc::boxed::Box;
use alloc::string::String;
use alloc::vec::Vec;
use core::fmt;
use core::marker::PhantomData;
use core::mem::ManuallyDrop;
use core::ptr::NonNull;

use super::numbers::Numbers;
use crate::de::{
    Deserialize, Deserializer, EnumAccess, Error, MapAccess, SeqAccess, Unexpected, Visitor,
};

/// A value read from any input and kept for a later deserialization.
/// Borrowed text and bytes (`Str`, `Bytes`) stay apart from owned ones
/// (`String`, `ByteBuf`), so replaying keeps what could be borrowed.
/// Struct and enum names are not kept: a struct is buffered as a map.
pub struct Content<'de> {
    /// Dropped by `Content`'s `Drop`, in one pass over the case.
    repr: ManuallyDrop<Repr<'de>>,
}

/// How a `Content` is stored. Private to this file: a `Lent` and the
/// length beside it are made together from one slice (`Lent::of` in
/// `Content::Str` and `Content::Bytes`), and a vector's parts together from
/// one vector (`parts_of`); nothing else can pair them. `Content`'s `Drop`
/// frees the vectors kept as parts.
enum Repr<'de> {
    Bool(bool),
    U8(u8),
    U16(u16),
    U32(u32),
    U64(u64),
    U128(Box<u128>),
    I8(i8),
    I16(i16),
    I32(i32),
    I64(i64),
    I128(Box<i128>),
    F32(f32),
    F64(f64),
    Char(char),
    /// Owned text as its bytes' vector's parts (made from a `String`).
    String(Cap, u32, Start<u8>),
    LongString(Box<String>),
    /// Borrowed text of at most `u32::MAX` bytes: its length and start.
    Str(u32, Lent<'de>),
    /// Borrowed text longer than that.
    LongStr(Box<&'de str>),
    ByteBuf(Cap, u32, Start<u8>),
    LongByteBuf(Box<Vec<u8>>),
    Bytes(u32, Lent<'de>),
    LongBytes(Box<&'de [u8]>),
    None,
    Some(Box<Content<'de>>),
    Unit,
    Newtype(Box<Content<'de>>),
    /// A sequence as its vector's parts: capacity, length, start.
    Seq(Cap, u32, Start<Content<'de>>),
    /// A sequence whose vector's length or capacity is past those widths.
    LongSeq(Box<Vec<Content<'de>>>),
    /// A sequence of numbers of one kind, packed.
    Numbers(Box<Numbers>),
    Map(Cap, u32, Start<(Content<'de>, Content<'de>)>),
    LongMap(Box<Vec<(Content<'de>, Content<'de>)>>),
}

/// A vector's capacity in 24 bits: three bytes, which fit between a
/// case's tag and the 32-bit length after it.
#[derive(Clone, Copy)]
struct Cap([u8; 3]);

impl Cap {
    #[inline(always)]
    fn new(capacity: usize) -> Option<Cap> {
        match u32::try_from(capacity) {
            Ok(capacity) if capacity < 1 << 24 => {
                let [a, b, c, _] = capacity.to_le_bytes();
                Some(Cap([a, b, c]))
            }
            _ => None,
        }
    }

    #[inline(always)]
    fn get(self) -> usize {
        let [a, b, c] = self.0;
        usize::from(a) | usize::from(b) << 8 | usize::from(c) << 16
    }
}

/// The start of a vector whose length and capacity are kept beside it.
struct Start<T>(NonNull<T>);

impl<T> Clone for Start<T> {
    fn clone(&self) -> Self {
        *self
    }
}

impl<T> Copy for Start<T> {}

// SAFETY: a `Start<T>` stands for the `Vec<T>` whose parts it is one of,
// which is `Send` when `T` is; it gives no other access to the elements.
unsafe impl<T: Send> Send for Start<T> {}
// SAFETY: as above, for `Sync`.
unsafe impl<T: Sync> Sync for Start<T> {}

/// The parts of `v` (capacity, length, start), which then owns nothing: the
/// `Content` they go into does. `v` itself when its length or capacity does
/// not fit.
#[inline(always)]
fn parts_of<T>(v: Vec<T>) -> Result<(Cap, u32, Start<T>), Vec<T>> {
    match (Cap::new(v.capacity()), u32::try_from(v.len())) {
        (Some(cap), Ok(len)) => {
            let mut v = ManuallyDrop::new(v);
            // A vector's pointer is never null, even when it has allocated nothing.
            let start = NonNull::new(v.as_mut_ptr()).map(Start);
            match start {
                Some(start) => Ok((cap, len, start)),
                None => Err(ManuallyDrop::into_inner(v)),
            }
        }
        _ => Err(v),
    }
}

/// The elements of the vector whose parts these are.
///
/// SAFETY (of the callers): `len` and `start` were made together by
/// `parts_of` and the vector is still owned by the `Content` they are in.
#[inline(always)]
unsafe fn elements<'a, T>(len: u32, start: Start<T>) -> &'a [T] {
    // SAFETY: the first `len` elements from `start` are the vector's,
    // initialized and alive while the `Content` that owns them is.
    unsafe { core::slice::from_raw_parts(start.0.as_ptr(), len as usize) }
}

/// The vector whose parts these are, which owns its elements again.
///
/// SAFETY (of the callers): the parts were made together by `parts_of` and
/// are taken out of their `Content` so that nothing else frees them.
#[inline(always)]
unsafe fn vector<T>(cap: Cap, len: u32, start: Start<T>) -> Vec<T> {
    // SAFETY: pointer, length and capacity are those of one `Vec<T>`
    // (`parts_of`), which nothing else owns.
    unsafe { Vec::from_raw_parts(start.0.as_ptr(), len as usize, cap.get()) }
}

/// The start of a `&'de [u8]` whose length is kept beside it.
#[derive(Clone, Copy)]
struct Lent<'de> {
    start: NonNull<u8>,
    life: PhantomData<&'de [u8]>,
}

// SAFETY: a `Lent` stands for a shared `&'de [u8]`, which may be sent and
// shared between threads; it gives no other access to the bytes.
unsafe impl Send for Lent<'_> {}
// SAFETY: as above.
unsafe impl Sync for Lent<'_> {}

impl<'de> Lent<'de> {
    /// The slice of `len` bytes from this start.
    ///
    /// SAFETY (of the callers): `len` is the length of the slice this
    /// `Lent` was made from, as `Content::lend` pairs them.
    #[inline(always)]
    unsafe fn slice(self, len: u32) -> &'de [u8] {
        // SAFETY: `start` and `len` are those of one `&'de [u8]` (see above),
        // whose bytes live and stay unchanged for `'de`.
        unsafe { core::slice::from_raw_parts(self.start.as_ptr(), len as usize) }
    }
}

/// A buffered value read by reference: each case with what it holds.
#[derive(Clone, Copy, Debug, PartialEq)]
pub(crate) enum View<'a, 'de> {
    Bool(bool),
    U8(u8),
    U16(u16),
    U32(u32),
    U64(u64),
    U128(u128),
    I8(i8),
    I16(i16),
    I32(i32),
    I64(i64),
    I128(i128),
    F32(f32),
    F64(f64),
    Char(char),
    String(&'a str),
    Str(&'de str),
    ByteBuf(&'a [u8]),
    Bytes(&'de [u8]),
    None,
    Some(&'a Content<'de>),
    Unit,
    Newtype(&'a Content<'de>),
    Seq(&'a [Content<'de>]),
    Numbers(&'a Numbers),
    Map(&'a [(Content<'de>, Content<'de>)]),
}

/// A buffered value taken apart by value: each case with what it owns.
pub(crate) enum Parts<'de> {
    Bool(bool),
    U8(u8),
    U16(u16),
    U32(u32),
    U64(u64),
    U128(u128),
    I8(i8),
    I16(i16),
    I32(i32),
    I64(i64),
    I128(i128),
    F32(f32),
    F64(f64),
    Char(char),
    String(String),
    Str(&'de str),
    ByteBuf(Vec<u8>),
    Bytes(&'de [u8]),
    None,
    Some(Box<Content<'de>>),
    Unit,
    Newtype(Box<Content<'de>>),
    Seq(Vec<Content<'de>>),
    Numbers(Box<Numbers>),
    Map(Vec<(Content<'de>, Content<'de>)>),
}

/// The containers of buffered values, taken apart by value.
pub(crate) enum Container<'de> {
    Seq(Vec<Content<'de>>),
    Map(Vec<(Content<'de>, Content<'de>)>),
    Numbers(Box<Numbers>),
}

/// The functions that build each case carry the case's name, as the cases
/// of an enum would, so that `Content::Str(text)` reads as it did when they
/// were one.
#[allow(non_snake_case, non_upper_case_globals)]
impl<'de> Content<'de> {
    pub const None: Content<'de> = Content::wrap(Repr::None);
    pub const Unit: Content<'de> = Content::wrap(Repr::Unit);

    #[inline(always)]
    pub fn Bool(v: bool) -> Self {
        Content::wrap(Repr::Bool(v))
    }
    #[inline(always)]
    pub fn U8(v: u8) -> Self {
        Content::wrap(Repr::U8(v))
    }
    #[inline(always)]
    pub fn U16(v: u16) -> Self {
        Content::wrap(Repr::U16(v))
    }
    #[inline(always)]
    pub fn U32(v: u32) -> Self {
        Content::wrap(Repr::U32(v))
    }
    #[inline(always)]
    pub fn U64(v: u64) -> Self {
        Content::wrap(Repr::U64(v))
    }
    #[inline]
    pub fn U128(v: u128) -> Self {
        Content::wrap(Repr::U128(Box::new(v)))
    }
    #[inline(always)]
    pub fn I8(v: i8) -> Self {
        Content::wrap(Repr::I8(v))
    }
    #[inline(always)]
    pub fn I16(v: i16) -> Self {
        Content::wrap(Repr::I16(v))
    }
    #[inline(always)]
    pub fn I32(v: i32) -> Self {
        Content::wrap(Repr::I32(v))
    }
    #[inline(always)]
    pub fn I64(v: i64) -> Self {
        Content::wrap(Repr::I64(v))
    }
    #[inline]
    pub fn I128(v: i128) -> Self {
        Content::wrap(Repr::I128(Box::new(v)))
    }
    #[inline(always)]
    pub fn F32(v: f32) -> Self {
        Content::wrap(Repr::F32(v))
    }
    #[inline(always)]
    pub fn F64(v: f64) -> Self {
        Content::wrap(Repr::F64(v))
    }
    #[inline(always)]
    pub fn Char(v: char) -> Self {
        Content::wrap(Repr::Char(v))
    }
    #[inline]
    pub fn String(v: String) -> Self {
        match parts_of(v.into_bytes()) {
            Ok((cap, len, start)) => Content::wrap(Repr::String(cap, len, start)),
            // SAFETY: the bytes are those of the `String` just taken apart.
            Err(v) => Content::wrap(Repr::LongString(Box::new(unsafe { String::from_utf8_unchecked(v) }))),
        }
    }
    #[inline(always)]
    pub fn Str(v: &'de str) -> Self {
        match u32::try_from(v.len()) {
            Ok(len) => Content::wrap(Repr::Str(len, Lent::of(v.as_bytes()))),
            Err(_) => Content::wrap(Repr::LongStr(Box::new(v))),
        }
    }
    #[inline]
    pub fn ByteBuf(v: Vec<u8>) -> Self {
        match parts_of(v) {
            Ok((cap, len, start)) => Content::wrap(Repr::ByteBuf(cap, len, start)),
            Err(v) => Content::wrap(Repr::LongByteBuf(Box::new(v))),
        }
    }
    #[inline(always)]
    pub fn Bytes(v: &'de [u8]) -> Self {
        match u32::try_from(v.len()) {
            Ok(len) => Content::wrap(Repr::Bytes(len, Lent::of(v))),
            Err(_) => Content::wrap(Repr::LongBytes(Box::new(v))),
        }
    }
    #[inline]
    pub fn Some(v: Box<Content<'de>>) -> Self {
        Content::wrap(Repr::Some(v))
    }
    #[inline]
    pub fn Newtype(v: Box<Content<'de>>) -> Self {
        Content::wrap(Repr::Newtype(v))
    }
    #[inline]
    pub fn Seq(v: Vec<Content<'de>>) -> Self {
        match parts_of(v) {
            Ok((cap, len, start)) => Content::wrap(Repr::Seq(cap, len, start)),
            Err(v) => Content::wrap(Repr::LongSeq(Box::new(v))),
        }
    }
    #[inline]
    pub fn Numbers(v: Numbers) -> Self {
        Content::wrap(Repr::Numbers(Box::new(v)))
    }
    #[inline]
    pub fn Map(v: Vec<(Content<'de>, Content<'de>)>) -> Self {
        match parts_of(v) {
            Ok((cap, len, start)) => Content::wrap(Repr::Map(cap, len, start)),
            Err(v) => Content::wrap(Repr::LongMap(Box::new(v))),
        }
    }
}

impl<'de> Lent<'de> {
    #[inline(always)]
    fn of(bytes: &'de [u8]) -> Self {
        Lent { start: NonNull::from(bytes).cast(), life: PhantomData }
    }
}

impl<'de> Content<'de> {
    /// This value's case, with what it holds, by reference.
    #[inline(always)]
    pub(crate) fn view(&self) -> View<'_, 'de> {
        match *self.repr {
            Repr::Bool(v) => View::Bool(v),
            Repr::U8(v) => View::U8(v),
            Repr::U16(v) => View::U16(v),
            Repr::U32(v) => View::U32(v),
            Repr::U64(v) => View::U64(v),
            Repr::U128(ref v) => View::U128(**v),
            Repr::I8(v) => View::I8(v),
            Repr::I16(v) => View::I16(v),
            Repr::I32(v) => View::I32(v),
            Repr::I64(v) => View::I64(v),
            Repr::I128(ref v) => View::I128(**v),
            Repr::F32(v) => View::F32(v),
            Repr::F64(v) => View::F64(v),
            Repr::Char(v) => View::Char(v),
            // SAFETY: the parts are this value's own vector's, which holds the
            // bytes of a `String` (`Content::String`), so UTF-8.
            Repr::String(_, len, start) => View::String(unsafe { core::str::from_utf8_unchecked(elements(len, start)) }),
            Repr::LongString(ref v) => View::String(v),
            // SAFETY: `Str` is made only from a `&'de str` (in `Content::Str`),
            // whose length is `len`: the bytes are that text, so UTF-8.
            Repr::Str(len, start) => View::Str(unsafe { core::str::from_utf8_unchecked(start.slice(len)) }),
            Repr::LongStr(ref v) => View::Str(v),
            // SAFETY: the parts are this value's own vector's.
            Repr::ByteBuf(_, len, start) => View::ByteBuf(unsafe { elements(len, start) }),
            Repr::LongByteBuf(ref v) => View::ByteBuf(v),
            // SAFETY: `Bytes` is made only from a `&'de [u8]` of length `len`.
            Repr::Bytes(len, start) => View::Bytes(unsafe { start.slice(len) }),
            Repr::LongBytes(ref v) => View::Bytes(v),
            Repr::None => View::None,
            Repr::Some(ref v) => View::Some(v),
            Repr::Unit => View::Unit,
            Repr::Newtype(ref v) => View::Newtype(v),
            // SAFETY: the parts are this value's own vector's.
            Repr::Seq(_, len, start) => View::Seq(unsafe { elements(len, start) }),
            Repr::LongSeq(ref v) => View::Seq(v),
            Repr::Numbers(ref v) => View::Numbers(v),
            // SAFETY: as above.
            Repr::Map(_, len, start) => View::Map(unsafe { elements(len, start) }),
            Repr::LongMap(ref v) => View::Map(v),
        }
    }

    /// This value taken apart, each case with what it owns.
    #[inline(always)]
    pub(crate) fn into_parts(self) -> Parts<'de> {
        match self.into_repr() {
            Repr::Bool(v) => Parts::Bool(v),
            Repr::U8(v) => Parts::U8(v),
            Repr::U16(v) => Parts::U16(v),
            Repr::U32(v) => Parts::U32(v),
            Repr::U64(v) => Parts::U64(v),
            Repr::U128(v) => Parts::U128(*v),
            Repr::I8(v) => Parts::I8(v),
            Repr::I16(v) => Parts::I16(v),
            Repr::I32(v) => Parts::I32(v),
            Repr::I64(v) => Parts::I64(v),
            Repr::I128(v) => Parts::I128(*v),
            Repr::F32(v) => Parts::F32(v),
            Repr::F64(v) => Parts::F64(v),
            Repr::Char(v) => Parts::Char(v),
            // SAFETY: the parts are taken out of this value (`into_repr`); the
            // bytes are a `String`'s (`Content::String`).
            Repr::String(cap, len, start) => Parts::String(unsafe { String::from_utf8_unchecked(vector(cap, len, start)) }),
            Repr::LongString(v) => Parts::String(*v),
            // SAFETY: as in `view`.
            Repr::Str(len, start) => Parts::Str(unsafe { core::str::from_utf8_unchecked(start.slice(len)) }),
            Repr::LongStr(v) => Parts::Str(*v),
            // SAFETY: the parts are taken out of this value (`into_repr`).
            Repr::ByteBuf(cap, len, start) => Parts::ByteBuf(unsafe { vector(cap, len, start) }),
            Repr::LongByteBuf(v) => Parts::ByteBuf(*v),
            // SAFETY: as in `view`.
            Repr::Bytes(len, start) => Parts::Bytes(unsafe { start.slice(len) }),
            Repr::LongBytes(v) => Parts::Bytes(*v),
            Repr::None => Parts::None,
            Repr::Some(v) => Parts::Some(v),
            Repr::Unit => Parts::Unit,
            Repr::Newtype(v) => Parts::Newtype(v),
            // SAFETY: the parts are taken out of this value (`into_repr`).
            Repr::Seq(cap, len, start) => Parts::Seq(unsafe { vector(cap, len, start) }),
            Repr::LongSeq(v) => Parts::Seq(*v),
            Repr::Numbers(v) => Parts::Numbers(v),
            // SAFETY: as above.
            Repr::Map(cap, len, start) => Parts::Map(unsafe { vector(cap, len, start) }),
            Repr::LongMap(v) => Parts::Map(*v),
        }
    }

    /// What this value holds, which the caller then owns: a vector kept as
    /// parts in it is to be made a vector again (`vector`) or put back into
    /// a `Content`, or it leaks.
    #[inline(always)]
    fn into_repr(self) -> Repr<'de> {
        let mut this = ManuallyDrop::new(self);
        // SAFETY: `this` is not dropped, so what it holds has one owner,
        // the value returned.
        unsafe { ManuallyDrop::take(&mut this.repr) }
    }

    #[inline(always)]
    const fn wrap(repr: Repr<'de>) -> Self {
        Content { repr: ManuallyDrop::new(repr) }
    }

    /// The elements, entries or packed numbers of a sequence or map, or
    /// this value when it is neither.
    #[inline]
    pub(crate) fn into_container(self) -> Result<Container<'de>, Content<'de>> {
        match self.into_repr() {
            // SAFETY: the parts are taken out of this value (`into_repr`).
            Repr::Seq(cap, len, start) => Ok(Container::Seq(unsafe { vector(cap, len, start) })),
            Repr::LongSeq(v) => Ok(Container::Seq(*v)),
            // SAFETY: as above.
            Repr::Map(cap, len, start) => Ok(Container::Map(unsafe { vector(cap, len, start) })),
            Repr::LongMap(v) => Ok(Container::Map(*v)),
            Repr::Numbers(v) => Ok(Container::Numbers(v)),
            repr => Err(Content::wrap(repr)),
        }
    }

    /// The value inside `Some`, or this value when it is not that case.
    #[inline]
    pub(crate) fn into_some(self) -> Result<Content<'de>, Content<'de>> {
        match self.into_repr() {
            Repr::Some(v) => Ok(*v),
            repr => Err(Content::wrap(repr)),
        }
    }

    /// The value inside `Newtype`, or this value when it is not that case.
    #[inline]
    pub(crate) fn into_newtype(self) -> Result<Content<'de>, Content<'de>> {
        match self.into_repr() {
            Repr::Newtype(v) => Ok(*v),
            repr => Err(Content::wrap(repr)),
        }
    }

    /// The text of a string (or of UTF-8 bytes), used to match map keys
    /// against field names.
    pub fn as_str(&self) -> Option<&str> {
        match self.view() {
            View::Str(s) => Some(s),
            View::String(s) => Some(s),
            View::Bytes(b) => core::str::from_utf8(b).ok(),
            View::ByteBuf(b) => core::str::from_utf8(b).ok(),
            _ => None,
        }
    }

    pub(crate) fn unexpected(&self) -> Unexpected<'_> {
        self.view().unexpected()
    }
}

impl<'a> View<'a, '_> {
    pub(crate) fn unexpected(self) -> Unexpected<'a> {
        match self {
            View::Bool(b) => Unexpected::Bool(b),
            View::U8(n) => Unexpected::Unsigned(n.into()),
            View::U16(n) => Unexpected::Unsigned(n.into()),
            View::U32(n) => Unexpected::Unsigned(n.into()),
            View::U64(n) => Unexpected::Unsigned(n),
            View::U128(_) | View::I128(_) => Unexpected::Other("128-bit integer"),
            View::I8(n) => Unexpected::Signed(i64::from(n)),
            View::I16(n) => Unexpected::Signed(i64::from(n)),
            View::I32(n) => Unexpected::Signed(i64::from(n)),
            View::I64(n) => Unexpected::Signed(n),
            View::F32(f) => Unexpected::Float(f64::from(f)),
            View::F64(f) => Unexpected::Float(f),
            View::Char(c) => Unexpected::Char(c),
            View::String(s) => Unexpected::Str(s),
            View::Str(s) => Unexpected::Str(s),
            View::ByteBuf(b) => Unexpected::Bytes(b),
            View::Bytes(b) => Unexpected::Bytes(b),
            View::None | View::Some(_) => Unexpected::Option,
            View::Unit => Unexpected::Unit,
            View::Newtype(_) => Unexpected::NewtypeStruct,
            View::Seq(_) | View::Numbers(_) => Unexpected::Seq,
            View::Map(_) => Unexpected::Map,
        }
    }
}

impl Drop for Content<'_> {
    /// One match frees what the case holds: the drop of every element of
    /// a buffer goes through here.
    fn drop(&mut self) {
        // SAFETY: the value goes, and its case is taken apart only here
        // and in `into_repr`, which keeps the value from being dropped.
        match unsafe { ManuallyDrop::take(&mut self.repr) } {
            // SAFETY: the parts are this value's own vector's, freed here once.
            Repr::Seq(cap, len, start) => drop(unsafe { vector(cap, len, start) }),
            // SAFETY: as above.
            Repr::Map(cap, len, start) => drop(unsafe { vector(cap, len, start) }),
            Repr::LongSeq(v) => drop(v),
            Repr::LongMap(v) => drop(v),
            Repr::Numbers(v) => drop(v),
            Repr::Some(v) | Repr::Newtype(v) => drop(v),
            // SAFETY: as above.
            Repr::String(cap, len, start) | Repr::ByteBuf(cap, len, start) => {
                drop(unsafe { vector(cap, len, start) })
            }
            Repr::LongString(v) => drop(v),
            Repr::LongByteBuf(v) => drop(v),
            Repr::LongStr(v) => drop(v),
            Repr::LongBytes(v) => drop(v),
            Repr::U128(v) => drop(v),
            Repr::I128(v) => drop(v),
            Repr::Bool(_)
            | Repr::U8(_)
            | Repr::U16(_)
            | Repr::U32(_)
            | Repr::U64(_)
            | Repr::I8(_)
            | Repr::I16(_)
            | Repr::I32(_)
            | Repr::I64(_)
            | Repr::F32(_)
            | Repr::F64(_)
            | Repr::Char(_)
            | Repr::Str(..)
            | Repr::Bytes(..)
            | Repr::None
            | Repr::Unit => {}
        }
    }
}

impl Clone for Content<'_> {
    fn clone(&self) -> Self {
        match self.view() {
            View::Bool(v) => Content::Bool(v),
            View::U8(v) => Content::U8(v),
            View::U16(v) => Content::U16(v),
            View::U32(v) => Content::U32(v),
            View::U64(v) => Content::U64(v),
            View::U128(v) => Content::U128(v),
            View::I8(v) => Content::I8(v),
            View::I16(v) => Content::I16(v),
            View::I32(v) => Content::I32(v),
            View::I64(v) => Content::I64(v),
            View::I128(v) => Content::I128(v),
            View::F32(v) => Content::F32(v),
            View::F64(v) => Content::F64(v),
            View::Char(v) => Content::Char(v),
            View::String(v) => Content::String(v.to_owned()),
            View::Str(v) => Content::Str(v),
            View::ByteBuf(v) => Content::ByteBuf(v.to_vec()),
            View::Bytes(v) => Content::Bytes(v),
            View::None => Content::None,
            View::Some(v) => Content::Some(Box::new(v.clone())),
            View::Unit => Content::Unit,
            View::Newtype(v) => Content::Newtype(Box::new(v.clone())),
            View::Seq(v) => Content::Seq(v.to_vec()),
            View::Numbers(v) => Content::Numbers(v.clone()),
            View::Map(v) => Content::Map(v.to_vec()),
        }
    }
}

/// Values are equal when their cases and what they hold are.
impl PartialEq for Content<'_> {
    fn eq(&self, other: &Self) -> bool {
        self.view() == other.view()
    }
}

/// Written as the case with what it holds: `Str("s")`, `Seq([U8(1)])`.
impl fmt::Debug for Content<'_> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        self.view().fmt(f)
    }
}

impl<'de> Deserialize<'de> for Content<'de> {
    fn deserialize<D: Deserializer<'de>>(deserializer: D) -> Result<Self, D::Error> {
        deserializer.deserialize_any(ContentVisitor)
    }
}

/// Records whatever it is given as `Content`.
pub(crate) struct ContentVisitor;

impl<'de> Visitor<'de> for ContentVisitor {
    type Value = Content<'de>;

    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("any value")
    }
    fn visit_bool<E: Error>(self, v: bool) -> Result<Content<'de>, E> {
        Ok(Content::Bool(v))
    }
    fn visit_i8<E: Error>(self, v: i8) -> Result<Content<'de>, E> {
        Ok(Content::I8(v))
    }
    fn visit_i16<E: Error>(self, v: i16) -> Result<Content<'de>, E> {
        Ok(Content::I16(v))
    }
    fn visit_i32<E: Error>(self, v: i32) -> Result<Content<'de>, E> {
        Ok(Content::I32(v))
    }
    fn visit_i64<E: Error>(self, v: i64) -> Result<Content<'de>, E> {
        Ok(Content::I64(v))
    }
    fn visit_i128<E: Error>(self, v: i128) -> Result<Content<'de>, E> {
        Ok(Content::I128(v))
    }
    fn visit_u8<E: Error>(self, v: u8) -> Result<Content<'de>, E> {
        Ok(Content::U8(v))
    }
    fn visit_u16<E: Error>(self, v: u16) -> Result<Content<'de>, E> {
        Ok(Content::U16(v))
    }
    fn visit_u32<E: Error>(self, v: u32) -> Result<Content<'de>, E> {
        Ok(Content::U32(v))
    }
    fn visit_u64<E: Error>(self, v: u64) -> Result<Content<'de>, E> {
        Ok(Content::U64(v))
    }
    fn visit_u128<E: Error>(self, v: u128) -> Result<Content<'de>, E> {
        Ok(Content::U128(v))
    }
    fn visit_f32<E: Error>(self, v: f32) -> Result<Content<'de>, E> {
        Ok(Content::F32(v))
    }
    fn visit_f64<E: Error>(self, v: f64) -> Result<Content<'de>, E> {
        Ok(Content::F64(v))
    }
    fn visit_char<E: Error>(self, v: char) -> Result<Content<'de>, E> {
        Ok(Content::Char(v))
    }
    fn visit_str<E: Error>(self, v: &str) -> Result<Content<'de>, E> {
        Ok(Content::String(v.to_owned()))
    }
    fn visit_borrowed_str<E: Error>(self, v: &'de str) -> Result<Content<'de>, E> {
        Ok(Content::Str(v))
    }
    fn visit_string<E: Error>(self, v: String) -> Result<Content<'de>, E> {
        Ok(Content::String(v))
    }
    fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<Content<'de>, E> {
        Ok(Content::ByteBuf(v.to_vec()))
    }
    fn visit_borrowed_bytes<E: Error>(self, v: &'de [u8]) -> Result<Content<'de>, E> {
        Ok(Content::Bytes(v))
    }
    fn visit_byte_buf<E: Error>(self, v: Vec<u8>) -> Result<Content<'de>, E> {
        Ok(Content::ByteBuf(v))
    }
    fn visit_none<E: Error>(self) -> Result<Content<'de>, E> {
        Ok(Content::None)
    }
    fn visit_some<D: Deserializer<'de>>(self, d: D) -> Result<Content<'de>, D::Error> {
        Content::deserialize(d).map(|v| Content::Some(Box::new(v)))
    }
    fn visit_unit<E: Error>(self) -> Result<Content<'de>, E> {
        Ok(Content::Unit)
    }
    fn visit_newtype_struct<D: Deserializer<'de>>(self, d: D) -> Result<Content<'de>, D::Error> {
        Content::deserialize(d).map(|v| Content::Newtype(Box::new(v)))
    }
    /// Numbers of one kind are packed until an element of another kind
    /// comes, which unpacks them.
    fn visit_seq<A: SeqAccess<'de>>(self, mut seq: A) -> Result<Content<'de>, A::Error> {
        let first = match seq.next_element::<Content<'de>>()? {
            Some(first) => first,
            None => return Ok(Content::Seq(Vec::new())),
        };
        let mut numbers = Numbers::starting_with(&first);
        let mut items = Vec::new();
        if numbers.is_none() {
            items.reserve(seq.size_hint().unwrap_or(3).min(4096) + 1);
            items.push(first);
        }
        while let Some(item) = seq.next_element::<Content<'de>>()? {
            if let Some(packed) = &mut numbers {
                if packed.push(&item) {
                    continue;
                }
                items = packed.unpack();
                numbers = None;
            }
            items.push(item);
        }
        Ok(match numbers {
            Some(numbers) => Content::Numbers(numbers),
            None => Content::Seq(items),
        })
    }
    fn visit_map<A: MapAccess<'de>>(self, mut map: A) -> Result<Content<'de>, A::Error> {
        // Without a hint, room for a few entries: growing from nothing costs more.
        let mut entries = Vec::with_capacity(map.size_hint().unwrap_or(4).min(4096));
        while let Some(entry) = map.next_entry()? {
            entries.push(entry);
        }
        Ok(Content::Map(entries))
    }
    fn visit_enum<A: EnumAccess<'de>>(self, _data: A) -> Result<Content<'de>, A::Error> {
        Err(A::Error::custom(
            "untagged and internally tagged enums do not support enum input",
        ))
    }
}
