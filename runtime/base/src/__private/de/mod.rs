//! Deserializing helpers of derived code. Internally tagged, untagged and
//! adjacently tagged enums read the input into a buffer first (`Content`)
//! and replay it for the variant; flattened fields read from the buffered
//! entries that the struct's own fields did not name. The replay takes part
//! in the depth budget of the reading it continues, whatever the format.

mod adjacently_tagged;
mod content;
mod depth;
mod fields;
mod flatten;
mod identifier;
mod internally_tagged;
mod missing;
mod numbers;
mod replay;
mod untagged;

pub use adjacently_tagged::{
    AdjacentlyTaggedEnumVariantSeed, TagContentOtherField, TagContentOtherFieldVisitor,
    TagOrContentField, TagOrContentFieldVisitor,
};
pub use content::Content;
pub use depth::StackLimit;
pub use fields::{borrow_cow_bytes, borrow_cow_str};
pub use flatten::{deserialize_flattening, FlatEntries, FlatMapDeserializer};
pub use identifier::{Borrowed, IdentifierDeserializer};
pub use missing::missing_field;
pub use numbers::{Numbers, Unsigned};
pub use internally_tagged::{deserialize_internally_tagged, InternallyTaggedUnitVisitor, TaggedContentVisitor};
pub use replay::{BufferedOrStreamed, ContentDeserializer, ContentRefDeserializer};
pub use untagged::{deserialize_untagged, Attempts, Memo, UntaggedUnitVisitor};

pub(crate) use untagged::buffer_and_replay;

use crate::de::{Deserializer, MapAccess};

/// The depth budget of the reading `deserializer` belongs to, when its
/// format measures one: a replay that continues it shares the budget.
pub fn stack_limit<'de, D: Deserializer<'de>>(deserializer: &D) -> Option<StackLimit> {
    deserializer.__private_stack_limit()
}

/// As `stack_limit`, for the reading of a map.
pub fn map_stack_limit<'de, M: MapAccess<'de>>(map: &M) -> Option<StackLimit> {
    map.__private_stack_limit()
}
