//! The helpers of derived code for reading plain structs and enums, when
//! the crate is built without an allocator: the buffer of tagged enums and
//! flattened fields (and with it those representations) needs one, these
//! do not. With `alloc` the full module replaces this one and has the same
//! items.

use core::marker::PhantomData;

use crate::de::value::{
    BorrowedBytesDeserializer, BorrowedStrDeserializer, BytesDeserializer, StrDeserializer,
    U64Deserializer,
};
use crate::de::{Deserialize, Deserializer, Error, Visitor};

/// Marks a key that lives as long as the input, so that the catch-all
/// payload of a custom identifier can borrow it.
pub struct Borrowed<'de, T: 'de + ?Sized>(pub &'de T);

/// Turns an identifier key (an index, a name, a byte name) into a
/// deserializer that hands it to the payload of a catch-all variant.
pub trait IdentifierDeserializer<'de, E: Error> {
    type Deserializer: Deserializer<'de, Error = E>;
    fn from(self) -> Self::Deserializer;
}

impl<'de, E: Error> IdentifierDeserializer<'de, E> for u64 {
    type Deserializer = U64Deserializer<E>;
    fn from(self) -> U64Deserializer<E> {
        U64Deserializer::new(self)
    }
}

impl<'de, 'a, E: Error> IdentifierDeserializer<'de, E> for &'a str {
    type Deserializer = StrDeserializer<'a, E>;
    fn from(self) -> StrDeserializer<'a, E> {
        StrDeserializer::new(self)
    }
}

impl<'de, 'a, E: Error> IdentifierDeserializer<'de, E> for &'a [u8] {
    type Deserializer = BytesDeserializer<'a, E>;
    fn from(self) -> BytesDeserializer<'a, E> {
        BytesDeserializer::new(self)
    }
}

impl<'de, E: Error> IdentifierDeserializer<'de, E> for Borrowed<'de, str> {
    type Deserializer = BorrowedStrDeserializer<'de, E>;
    fn from(self) -> BorrowedStrDeserializer<'de, E> {
        BorrowedStrDeserializer::new(self.0)
    }
}

impl<'de, E: Error> IdentifierDeserializer<'de, E> for Borrowed<'de, [u8]> {
    type Deserializer = BorrowedBytesDeserializer<'de, E>;
    fn from(self) -> BorrowedBytesDeserializer<'de, E> {
        BorrowedBytesDeserializer::new(self.0)
    }
}

// ---------------------------------------------------------------------------
// Absent and borrowed fields.

/// The value of a field absent from the input: `None` for an `Option`
/// (and for any type that reads an absent value as its empty case),
/// the missing-field error for everything else.
pub fn missing_field<'de, V, E>(field: &'static str) -> Result<V, E>
where
    V: Deserialize<'de>,
    E: Error,
{
    struct MissingFieldDeserializer<E>(&'static str, PhantomData<E>);

    impl<'de, E: Error> Deserializer<'de> for MissingFieldDeserializer<E> {
        type Error = E;
        fn deserialize_any<V: Visitor<'de>>(self, _visitor: V) -> Result<V::Value, E> {
            Err(E::missing_field(self.0))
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

    V::deserialize(MissingFieldDeserializer(field, PhantomData))
}
