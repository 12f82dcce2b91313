// Combinations of `untagged`, `tag` and `content`, and of the identifier kinds.
use tarvo::Serialize;

#[derive(Serialize)]
#[tarvo(untagged, tag = "t")]
//~^ 9-17 enum cannot be both untagged and internally tagged
//~^^ 19-22 enum cannot be both untagged and internally tagged
enum UntaggedAndTag {
    A,
}

#[derive(Serialize)]
#[tarvo(content = "c")]
//~^ 9-16 #[tarvo(tag = "...", content = "...")] must be used together
enum ContentAlone {
    A,
}

#[derive(Serialize)]
#[tarvo(content = "c", untagged)]
//~^ 24-32 untagged enum cannot have #[tarvo(content = "...")]
//~^^ 9-16 untagged enum cannot have #[tarvo(content = "...")]
enum UntaggedContent {
    A,
}

#[derive(Serialize)]
#[tarvo(tag = "t", content = "c", untagged)]
//~^ 35-43 untagged enum cannot have #[tarvo(tag = "...", content = "...")]
//~^^ 9-12 untagged enum cannot have #[tarvo(tag = "...", content = "...")]
//~^^^ 20-27 untagged enum cannot have #[tarvo(tag = "...", content = "...")]
enum AllThree {
    A,
}

#[derive(Serialize)]
#[tarvo(tag = "t")]
enum TupleVariants {
    A(u8),
    B(u8, u8),
    //~^ 5-14 #[tarvo(tag = "...")] cannot be used with tuple variants
    C(String, u8),
}

// decide_tag reports before decide_identifier, both after the attribute walk.
#[derive(Serialize)]
#[tarvo(field_identifier, variant_identifier, untagged, tag = "t")]
#[tarvo(expecting = 1)]
//~^ 21-22 expected tarvo expecting attribute to be a string: `expecting = "..."`
//~^^^ 47-55 enum cannot be both untagged and internally tagged
//~^^^^ 57-60 enum cannot be both untagged and internally tagged
//~^^^^^ 9-25 #[tarvo(field_identifier)] and #[tarvo(variant_identifier)] cannot both be set
//~^^^^^^ 27-45 #[tarvo(field_identifier)] and #[tarvo(variant_identifier)] cannot both be set
enum Both {
    A,
}

fn main() {}
