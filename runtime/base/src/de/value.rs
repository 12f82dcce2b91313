//! Deserializers over one value a caller already holds: a number, a text,
//! a byte string, unit, an iterator of elements or entries, or the access
//! object of a sequence, map or enum. Formats and helpers use them to read
//! a map key as an identifier, a string as a unit variant, a value of their
//! own as any `Deserialize` type, and so on.

use core::fmt;
use core::marker::PhantomData;

#[cfg(feature = "alloc")]
use alloc::{borrow::Cow, string::String};

use super::{
    DeserializeSeed, Deserializer, EnumAccess, Error as DeError, Unexpected, VariantAccess, Visitor,
};
use crate::ser;

mod access;

pub use self::access::{
    EnumAccessDeserializer, MapAccessDeserializer, MapDeserializer, SeqAccessDeserializer,
    SeqDeserializer,
};

/// A plain error with a message, for callers that need a concrete error type.
/// Without `alloc` it cannot keep the message and says only that an error
/// happened.
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Error {
    #[cfg(feature = "alloc")]
    message: alloc::boxed::Box<str>,
}

impl Error {
    #[cfg(feature = "alloc")]
    fn new<T: fmt::Display>(msg: T) -> Self {
        Error {
            message: alloc::string::ToString::to_string(&msg).into_boxed_str(),
        }
    }

    #[cfg(not(feature = "alloc"))]
    fn new<T: fmt::Display>(msg: T) -> Self {
        let _ = msg;
        Error {}
    }
}

impl DeError for Error {
    fn custom<T: fmt::Display>(msg: T) -> Self {
        Error::new(msg)
    }
}

impl ser::Error for Error {
    fn custom<T: fmt::Display>(msg: T) -> Self {
        Error::new(msg)
    }
}

impl fmt::Display for Error {
    #[cfg(feature = "alloc")]
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str(&self.message)
    }

    #[cfg(not(feature = "alloc"))]
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("deserialization error (its message needs the `alloc` feature)")
    }
}

impl super::StdError for Error {}

/// Turns a value into a deserializer that yields it.
///
/// ```
/// # extern crate tarvo_base as tarvo;
/// use tarvo::de::value::{Error, IntoDeserializer};
/// use tarvo::Deserialize;
///
/// let n = u64::deserialize(IntoDeserializer::<Error>::into_deserializer(7u8)).unwrap();
/// assert_eq!(n, 7);
/// ```
pub trait IntoDeserializer<'de, E: DeError = Error> {
    /// The deserializer that yields the value.
    type Deserializer: Deserializer<'de, Error = E>;
    /// Wraps `self` in its deserializer.
    fn into_deserializer(self) -> Self::Deserializer;
}

/// Every deserializer of this module is also its own `IntoDeserializer`, so
/// that a function taking `impl IntoDeserializer` accepts one directly.
macro_rules! into_self {
    ($([$($gen:tt)*] $ty:ty;)*) => {$(
        impl<$($gen)*> IntoDeserializer<'de, E> for $ty {
            type Deserializer = Self;
            fn into_deserializer(self) -> Self {
                self
            }
        }
    )*};
}

macro_rules! forward_all_but_any {
    () => {
        crate::forward_to_deserialize_any! {
            bool i8 i16 i32 i64 i128 u8 u16 u32 u64 u128 f32 f64 char str string
            bytes byte_buf option unit unit_struct newtype_struct seq tuple
            tuple_struct map struct identifier ignored_any
        }
    };
}

/// Declares a deserializer holding one plain value, and makes it the
/// value's `IntoDeserializer`.
macro_rules! holder {
    ($(#[$doc:meta])* $ty:ty => $name:ident) => {
        $(#[$doc])*
        pub struct $name<E> {
            value: $ty,
            marker: PhantomData<E>,
        }

        impl<E> $name<E> {
            /// A deserializer that yields `value`.
            pub fn new(value: $ty) -> Self {
                $name { value, marker: PhantomData }
            }
        }

        impl<E> Clone for $name<E> {
            fn clone(&self) -> Self {
                *self
            }
        }
        impl<E> Copy for $name<E> {}

        impl<'de, E: DeError> IntoDeserializer<'de, E> for $ty {
            type Deserializer = $name<E>;
            fn into_deserializer(self) -> $name<E> {
                $name::new(self)
            }
        }

        into_self! {
            ['de, E: DeError] $name<E>;
        }
    };
}

/// Deserializers of plain values that hand the value to one visit method,
/// whatever is asked for; `as` widens it first.
macro_rules! primitive_deserializer {
    ($($ty:ty => $name:ident . $visit:ident $(as $wide:ty)?,)*) => {$(
        holder! {
            #[doc = concat!(
                "A deserializer holding one `", stringify!($ty), "`",
                $(", visited as `", stringify!($wide), "`",)? "."
            )]
            $ty => $name
        }

        impl<'de, E: DeError> Deserializer<'de> for $name<E> {
            type Error = E;
            fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
                visitor.$visit(self.value $(as $wide)?)
            }
            fn deserialize_enum<V: Visitor<'de>>(
                self,
                _name: &'static str,
                _variants: &'static [&'static str],
                visitor: V,
            ) -> Result<V::Value, E> {
                visitor.$visit(self.value $(as $wide)?)
            }
            forward_all_but_any!();
        }
    )*};
}

primitive_deserializer! {
    bool => BoolDeserializer.visit_bool,
    i8 => I8Deserializer.visit_i8,
    i16 => I16Deserializer.visit_i16,
    i32 => I32Deserializer.visit_i32,
    i64 => I64Deserializer.visit_i64,
    i128 => I128Deserializer.visit_i128,
    u8 => U8Deserializer.visit_u8,
    u16 => U16Deserializer.visit_u16,
    u64 => U64Deserializer.visit_u64,
    u128 => U128Deserializer.visit_u128,
    f32 => F32Deserializer.visit_f32,
    f64 => F64Deserializer.visit_f64,
    char => CharDeserializer.visit_char,
    // Pointer-sized integers, handed over as 64-bit ones as they are written.
    isize => IsizeDeserializer.visit_i64 as i64,
    usize => UsizeDeserializer.visit_u64 as u64,
}

into_self! {
    ['de, E: DeError] UnitDeserializer<E>;
    ['de, 'a, E: DeError] StrDeserializer<'a, E>;
    ['de, E: DeError] BorrowedStrDeserializer<'de, E>;
    ['de, 'a, E: DeError] BytesDeserializer<'a, E>;
    ['de, E: DeError] BorrowedBytesDeserializer<'de, E>;
}

#[cfg(feature = "alloc")]
into_self! {
    ['de, E: DeError] StringDeserializer<E>;
    ['de, 'a, E: DeError] CowStrDeserializer<'a, E>;
}

holder! {
    /// A deserializer holding one `u32`; as an enum it names the variant of
    /// that index, as a unit variant.
    u32 => U32Deserializer
}

impl<'de, E: DeError> Deserializer<'de> for U32Deserializer<E> {
    type Error = E;
    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_u32(self.value)
    }
    fn deserialize_enum<V: Visitor<'de>>(
        self,
        _name: &'static str,
        _variants: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, E> {
        visitor.visit_enum(self)
    }
    forward_all_but_any!();
}

impl<'de, E: DeError> EnumAccess<'de> for U32Deserializer<E> {
    type Error = E;
    type Variant = UnitOnly<E>;
    fn variant_seed<T: DeserializeSeed<'de>>(self, seed: T) -> Result<(T::Value, UnitOnly<E>), E> {
        seed.deserialize(self).map(|v| (v, UnitOnly(PhantomData)))
    }
}

/// A deserializer yielding unit.
pub struct UnitDeserializer<E> {
    marker: PhantomData<E>,
}

impl<E> UnitDeserializer<E> {
    /// A deserializer that yields `()`.
    pub fn new() -> Self {
        UnitDeserializer {
            marker: PhantomData,
        }
    }
}

impl<E> Default for UnitDeserializer<E> {
    fn default() -> Self {
        Self::new()
    }
}

impl<'de, E: DeError> Deserializer<'de> for UnitDeserializer<E> {
    type Error = E;
    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_unit()
    }
    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_none()
    }
    crate::forward_to_deserialize_any! {
        bool i8 i16 i32 i64 i128 u8 u16 u32 u64 u128 f32 f64 char str string
        bytes byte_buf unit unit_struct newtype_struct seq tuple
        tuple_struct map struct enum identifier ignored_any
    }
}

impl<'de, E: DeError> IntoDeserializer<'de, E> for () {
    type Deserializer = UnitDeserializer<E>;
    fn into_deserializer(self) -> UnitDeserializer<E> {
        UnitDeserializer::new()
    }
}

/// The variant access of an enum given only by its identifier: it holds a
/// unit variant and nothing else.
pub struct UnitOnly<E>(PhantomData<E>);

impl<'de, E: DeError> VariantAccess<'de> for UnitOnly<E> {
    type Error = E;
    fn unit_variant(self) -> Result<(), E> {
        Ok(())
    }
    fn newtype_variant_seed<T: DeserializeSeed<'de>>(self, _seed: T) -> Result<T::Value, E> {
        Err(E::invalid_type(Unexpected::UnitVariant, &"newtype variant"))
    }
    fn tuple_variant<V: Visitor<'de>>(self, _len: usize, _visitor: V) -> Result<V::Value, E> {
        Err(E::invalid_type(Unexpected::UnitVariant, &"tuple variant"))
    }
    fn struct_variant<V: Visitor<'de>>(
        self,
        _fields: &'static [&'static str],
        _visitor: V,
    ) -> Result<V::Value, E> {
        Err(E::invalid_type(Unexpected::UnitVariant, &"struct variant"))
    }
}

/// Declares a text or bytes deserializer; the impls below give each its
/// visit method. As an enum, each names a unit variant.
macro_rules! text_deserializer {
    ($(#[$doc:meta])* $name:ident<$($lt:lifetime),*> ($ty:ty)) => {
        $(#[$doc])*
        pub struct $name<$($lt,)* E> {
            value: $ty,
            marker: PhantomData<E>,
        }

        impl<$($lt,)* E> $name<$($lt,)* E> {
            /// A deserializer that yields `value`.
            pub fn new(value: $ty) -> Self {
                $name { value, marker: PhantomData }
            }
        }
    };
}

text_deserializer! {
    /// Text that is only lent for the call: the visitor sees `visit_str`.
    StrDeserializer<'a>(&'a str)
}
text_deserializer! {
    /// Text that lives as long as the input: the visitor sees `visit_borrowed_str`.
    BorrowedStrDeserializer<'de>(&'de str)
}
#[cfg(feature = "alloc")]
text_deserializer! {
    /// Owned text: the visitor sees `visit_string`.
    StringDeserializer<>(String)
}
#[cfg(feature = "alloc")]
text_deserializer! {
    /// Text that is either borrowed for the call or owned: the visitor sees
    /// `visit_str` or `visit_string`.
    CowStrDeserializer<'a>(Cow<'a, str>)
}
text_deserializer! {
    /// Bytes that are only lent for the call: the visitor sees `visit_bytes`.
    BytesDeserializer<'a>(&'a [u8])
}
text_deserializer! {
    /// Bytes that live as long as the input: the visitor sees `visit_borrowed_bytes`.
    BorrowedBytesDeserializer<'de>(&'de [u8])
}

impl<E> Clone for StrDeserializer<'_, E> {
    fn clone(&self) -> Self {
        *self
    }
}
impl<E> Copy for StrDeserializer<'_, E> {}
impl<E> Clone for BorrowedStrDeserializer<'_, E> {
    fn clone(&self) -> Self {
        *self
    }
}
impl<E> Copy for BorrowedStrDeserializer<'_, E> {}
#[cfg(feature = "alloc")]
impl<E> Clone for StringDeserializer<E> {
    fn clone(&self) -> Self {
        StringDeserializer::new(self.value.clone())
    }
}

macro_rules! text_deserializer_impl {
    ($(#[$attr:meta])* [$($gen:tt)*] $name:ty, |$visitor:ident, $value:ident| $visit:expr, $de:lifetime) => {
        $(#[$attr])*
        impl<$($gen)*> Deserializer<$de> for $name {
            type Error = E;
            fn deserialize_any<V: Visitor<$de>>(self, $visitor: V) -> Result<V::Value, E> {
                let $value = self.value;
                $visit
            }
            fn deserialize_enum<V: Visitor<$de>>(
                self,
                _name: &'static str,
                _variants: &'static [&'static str],
                visitor: V,
            ) -> Result<V::Value, E> {
                visitor.visit_enum(self)
            }
            crate::forward_to_deserialize_any! {
                bool i8 i16 i32 i64 i128 u8 u16 u32 u64 u128 f32 f64 char str string
                bytes byte_buf option unit unit_struct newtype_struct seq tuple
                tuple_struct map struct identifier ignored_any
            }
        }

        $(#[$attr])*
        impl<$($gen)*> EnumAccess<$de> for $name {
            type Error = E;
            type Variant = UnitOnly<E>;
            fn variant_seed<T: DeserializeSeed<$de>>(
                self,
                seed: T,
            ) -> Result<(T::Value, UnitOnly<E>), E> {
                seed.deserialize(self).map(|v| (v, UnitOnly(PhantomData)))
            }
        }
    };
}

text_deserializer_impl!(['de, 'a, E: DeError] StrDeserializer<'a, E>, |v, s| v.visit_str(s), 'de);
text_deserializer_impl!(
    ['de, E: DeError] BorrowedStrDeserializer<'de, E>, |v, s| v.visit_borrowed_str(s), 'de
);
text_deserializer_impl!(
    #[cfg(feature = "alloc")]
    ['de, E: DeError] StringDeserializer<E>, |v, s| v.visit_string(s), 'de
);
text_deserializer_impl!(
    #[cfg(feature = "alloc")]
    ['de, 'a, E: DeError] CowStrDeserializer<'a, E>,
    |v, s| match s {
        Cow::Borrowed(s) => v.visit_str(s),
        Cow::Owned(s) => v.visit_string(s),
    },
    'de
);
text_deserializer_impl!(['de, 'a, E: DeError] BytesDeserializer<'a, E>, |v, b| v.visit_bytes(b), 'de);
text_deserializer_impl!(
    ['de, E: DeError] BorrowedBytesDeserializer<'de, E>, |v, b| v.visit_borrowed_bytes(b), 'de
);

impl<'de, 'a, E: DeError> IntoDeserializer<'de, E> for &'a str {
    type Deserializer = StrDeserializer<'a, E>;
    fn into_deserializer(self) -> StrDeserializer<'a, E> {
        StrDeserializer::new(self)
    }
}

#[cfg(feature = "alloc")]
impl<'de, E: DeError> IntoDeserializer<'de, E> for String {
    type Deserializer = StringDeserializer<E>;
    fn into_deserializer(self) -> StringDeserializer<E> {
        StringDeserializer::new(self)
    }
}

impl<'de, 'a, E: DeError> IntoDeserializer<'de, E> for &'a [u8] {
    type Deserializer = BytesDeserializer<'a, E>;
    fn into_deserializer(self) -> BytesDeserializer<'a, E> {
        BytesDeserializer::new(self)
    }
}

#[cfg(feature = "alloc")]
impl<'de, 'a, E: DeError> IntoDeserializer<'de, E> for Cow<'a, str> {
    type Deserializer = CowStrDeserializer<'a, E>;
    fn into_deserializer(self) -> CowStrDeserializer<'a, E> {
        CowStrDeserializer::new(self)
    }
}
