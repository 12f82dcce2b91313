//! Atomics as deserializable values: a new atomic holding the value read.
//! Each exists where the target has atomics of its width.

use super::{Deserialize, Deserializer};

macro_rules! atomic {
    ($($width:literal => $($ty:ident($inner:ty))*;)*) => {$($(
        #[cfg(target_has_atomic = $width)]
        impl<'de> Deserialize<'de> for core::sync::atomic::$ty {
            fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Self, D::Error> {
                <$inner>::deserialize(d).map(Self::new)
            }
        }
    )*)*};
}

atomic! {
    "8" => AtomicBool(bool) AtomicI8(i8) AtomicU8(u8);
    "16" => AtomicI16(i16) AtomicU16(u16);
    "32" => AtomicI32(i32) AtomicU32(u32);
    "64" => AtomicI64(i64) AtomicU64(u64);
    "ptr" => AtomicIsize(isize) AtomicUsize(usize);
}
