// `transparent` and the conversion attributes.
use tarvo::{Deserialize, Serialize};

#[derive(Serialize)]
#[tarvo(transparent, from = "u8", try_from = "u8", into = "u8")]
struct Conversions {
    a: u8,
}
//~^^^^ 1-+3:2 #[tarvo(transparent)] is not allowed with #[tarvo(from = "...")]
//~^^^^^ 1-+3:2 #[tarvo(transparent)] is not allowed with #[tarvo(try_from = "...")]
//~^^^^^^ 1-+3:2 #[tarvo(transparent)] is not allowed with #[tarvo(into = "...")]
//~^^^^^^^ 1-+3:2 #[tarvo(from = "...")] and #[tarvo(try_from = "...")] conflict with each other

#[derive(Serialize)]
#[tarvo(transparent)]
enum OnEnum {
    A,
}
//~^^^^ 1-+3:2 #[tarvo(transparent)] is not allowed on an enum

#[derive(Serialize)]
#[tarvo(transparent)]
struct OnUnit;
//~^^ 1-+1:15 #[tarvo(transparent)] is not allowed on a unit struct

#[derive(Serialize)]
#[tarvo(transparent)]
struct TwoFields {
    a: u8,
    b: u8,
}
//~^^^^^ 1-+4:2 #[tarvo(transparent)] requires struct to have at most one transparent field

#[derive(Serialize)]
#[tarvo(transparent)]
struct AllSkipped {
    #[tarvo(skip)]
    a: u8,
}
//~^^^^^ 1-+4:2 #[tarvo(transparent)] requires at least one field that is not skipped

#[derive(Deserialize)]
#[tarvo(transparent)]
struct NothingToRead {
    #[tarvo(default)]
    a: u8,
    #[tarvo(skip_deserializing)]
    b: u8,
}
//~^^^^^^^ 1-+6:2 #[tarvo(transparent)] requires at least one field that is neither skipped nor has a default

#[derive(Serialize)]
#[tarvo(from = "u8", try_from = "u8")]
struct FromAndTryFrom(u8);
//~^^ 1-+1:27 #[tarvo(from = "...")] and #[tarvo(try_from = "...")] conflict with each other

fn main() {}
