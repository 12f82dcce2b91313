// Number and bool names only work as tags of internally and adjacently tagged enums; the
// variant read without a tag exists only there, once.
use tarvo::{Deserialize, Serialize};

#[derive(Serialize)]
enum External {
    #[tarvo(rename = 1)]
    //~^ 22-23 number and bool names can only be used as variant tags of an enum with #[tarvo(tag = "...")]
    A,
    #[tarvo(alias = true)]
    //~^ 21-25 number and bool names can only be used as variant tags of an enum with #[tarvo(tag = "...")]
    B,
}

#[derive(Deserialize)]
#[tarvo(untagged)]
enum Untagged {
    #[tarvo(rename(serialize = "a", deserialize = 2))]
    //~^ 51-52 number and bool names can only be used as variant tags of an enum with #[tarvo(tag = "...")]
    A(u8),
}

#[derive(Deserialize)]
#[tarvo(variant_identifier)]
enum Identifier {
    #[tarvo(rename = 0)]
    //~^ 22-23 number and bool names can only be used as variant tags of an enum with #[tarvo(tag = "...")]
    A,
}

// Field names and rules take strings, as before.
#[derive(Deserialize)]
#[tarvo(rename_all = 1)]
//~^ 22-23 expected tarvo rename_all attribute to be a string: `rename_all = "..."`
struct Fields {
    #[tarvo(rename = 1)]
    //~^ 22-23 expected tarvo rename attribute to be a string: `rename = "..."`
    a: u8,
    #[tarvo(alias = false)]
    //~^ 21-26 expected tarvo alias attribute to be a string: `alias = "..."`
    b: u8,
}

#[derive(Serialize)]
#[tarvo(tag = "v")]
enum OutOfRange {
    #[tarvo(rename = 18446744073709551616)]
    //~^ 22-42 a number tag must fit in 64 bits
    TooBig,
    #[tarvo(rename = -9223372036854775809)]
    //~^ 22-42 a number tag must fit in 64 bits
    TooSmall,
    #[tarvo(rename = -9223372036854775808)]
    Smallest,
    // A float is no tag: the string readers' message stands.
    #[tarvo(rename = 1.5)]
    //~^ 22-25 expected tarvo rename attribute to be a string: `rename = "..."`
    Float,
}

#[derive(Deserialize)]
#[tarvo(tag = "v", content = "c")]
enum SameTag {
    #[tarvo(rename = 1)]
    One,
    #[tarvo(rename = "one", alias = 1)]
    //~^ 37-38 variant tag `1` is used by another variant
    Again,
    #[tarvo(rename = 0x10)]
    Hex,
    #[tarvo(rename = 16)]
    //~^ 22-24 variant tag `16` is used by another variant
    Sixteen,
    // Written as one number, read as another: only the read tags collide.
    #[tarvo(rename(serialize = 1, deserialize = 2))]
    Written,
}

#[derive(Deserialize)]
#[tarvo(tag = "t")]
enum Defaults {
    #[tarvo(default)]
    A,
    #[tarvo(default, skip_deserializing)]
    //~^ 13-20 #[tarvo(default)] can only be used on one variant
    //~^^ 13-20 #[tarvo(default)] cannot be used on a variant that is not deserialized
    B,
    #[tarvo(untagged, default)]
    //~^ 23-30 #[tarvo(default)] can only be used on one variant
    //~^^ 23-30 #[tarvo(default)] cannot be used on an untagged variant
    C(u8),
}

#[derive(Deserialize)]
#[tarvo(tag = "t")]
enum DuplicateDefault {
    #[tarvo(default, default)]
    //~^ 22-29 duplicate tarvo attribute `default`
    A,
}

#[derive(Deserialize)]
#[tarvo(tag = "t", content = "c")]
enum AdjacentDefault {
    #[tarvo(default)]
    //~^ 13-20 unknown tarvo variant attribute `default`
    A,
}

fn main() {}
