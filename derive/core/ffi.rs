//! C ABI of the core.
