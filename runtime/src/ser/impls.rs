//! Standard-library types as serializable values.
