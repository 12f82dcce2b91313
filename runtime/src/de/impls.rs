//! Standard-library types as deserializable values.
