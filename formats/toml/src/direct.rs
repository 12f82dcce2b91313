//! Writing a `Value` or `Table` as it stands. `to_string` of any other type
//! first builds a `Value` through the data model; for these two that would
//! only copy every string and table, so `to_string` recognises them and
//! lays them out directly. The text, and the errors, are those the data
//! model gives: the only error it can meet in a `Value` is nesting past
//! `DEPTH_LIMIT`, which is checked first, in the same order.

use std::any::TypeId;
use std::marker::PhantomData;

use crate::error::{Error, Result};
use crate::value::{Table, Value};
use crate::walk::{nesting_error, table_nesting_error};

/// A value that is written as it stands.
pub(crate) enum Direct<'v> {
    Value(&'v Value),
    Table(&'v Table),
}

/// `value` as a `Value` or `Table` when its type is one of them.
pub(crate) fn as_direct<T: ?Sized>(value: &T) -> Option<Direct<'_>> {
    let id = type_id_of::<T>();
    let address = (value as *const T).cast::<u8>();
    if id == TypeId::of::<Value>() {
        // SAFETY: `T` is `Value` (an id stands for one type; lifetimes are
        // not part of it, and `Value` has none), so this is the same
        // reference.
        Some(Direct::Value(unsafe { &*address.cast::<Value>() }))
    } else if id == TypeId::of::<Table>() {
        // SAFETY: as above, `T` is `Table`.
        Some(Direct::Table(unsafe { &*address.cast::<Table>() }))
    } else {
        None
    }
}

/// The type id of any `T`, also one that borrows. `TypeId::of` asks for
/// `'static` only so that a downcast cannot lengthen a borrow; the id
/// itself is the same for every lifetime, and it is used here only to
/// recognise two types that hold no borrows.
fn type_id_of<T: ?Sized>() -> TypeId {
    trait Probe {
        fn id(&self) -> TypeId
        where
            Self: 'static;
    }
    impl<T: ?Sized> Probe for PhantomData<T> {
        fn id(&self) -> TypeId
        where
            Self: 'static,
        {
            TypeId::of::<T>()
        }
    }
    let probe: &dyn Probe = &PhantomData::<T>;
    // SAFETY: only the lifetime bound of the trait object changes; `id`
    // reads nothing through it (a `PhantomData` holds nothing) and returns
    // a constant of the type.
    let probe: &(dyn Probe + 'static) = unsafe { std::mem::transmute(probe) };
    probe.id()
}

impl Direct<'_> {
    /// The document `to_string` (or, with `pretty`, `to_string_pretty`)
    /// writes.
    pub(crate) fn document(&self, pretty: bool) -> Result<String> {
        match *self {
            Direct::Table(t) => table_document(t, pretty),
            Direct::Value(Value::Table(t)) => table_document(t, pretty),
            Direct::Value(other) => match nesting_error(other) {
                Some(e) => Err(e),
                None => Err(crate::ser::not_a_table(other)),
            },
        }
    }
}

pub(crate) fn table_document(t: &Table, pretty: bool) -> Result<String> {
    match table_nesting_error(t) {
        Some(e) => Err(e),
        None => crate::write::document(t, pretty),
    }
}

/// A value other than a table, as it stands after `key = `.
pub(crate) fn inline(v: &Value) -> Result<String, Error> {
    match nesting_error(v) {
        Some(e) => Err(e),
        None => crate::write::inline_value(v),
    }
}

#[cfg(test)]
mod tests {
    use super::*;

    /// Only the two types themselves are taken; a reference to one, a type
    /// that borrows, or an unsized one go through the data model.
    #[test]
    fn only_value_and_table_are_written_directly() {
        let table = Table::new();
        let value = Value::Table(Table::new());
        assert!(matches!(as_direct(&value), Some(Direct::Value(v)) if std::ptr::eq(v, &value)));
        assert!(matches!(as_direct(&table), Some(Direct::Table(t)) if std::ptr::eq(t, &table)));
        let borrowed: (&str, &Value) = ("k", &value);
        assert!(as_direct(&&value).is_none());
        assert!(as_direct(&borrowed).is_none());
        assert!(as_direct("text").is_none());
        assert!(as_direct(&[value.clone()][..]).is_none());
        assert!(as_direct(&vec![value]).is_none());
    }
}
