// Container keywords in the places where they cannot be used.
use tarvo::Serialize;

#[derive(Serialize)]
#[tarvo(rename_all_fields = "snake_case")]
//~^ 9-41 #[tarvo(rename_all_fields)] can only be used on enums
#[tarvo(untagged)]
//~^ 9-17 #[tarvo(untagged)] can only be used on enums
#[tarvo(content = "c")]
//~^ 9-22 #[tarvo(content = "...")] can only be used on enums
#[tarvo(tag = "t")]
//~^ 9-18 #[tarvo(tag = "...")] can only be used on enums and structs with named fields
struct Tuple(u8, u8);

#[derive(Serialize)]
#[tarvo(default)]
//~^ 9-16 #[tarvo(default)] can only be used on structs
#[tarvo(default = "make")]
//~^ 9-25 #[tarvo(default = "...")] can only be used on structs
enum Defaults {
    A,
}

#[derive(Serialize)]
#[tarvo(default = "make")]
//~^ 9-25 #[tarvo(default = "...")] can only be used on structs that have fields
struct UnitWithPath;

#[derive(Serialize)]
#[tarvo(field_identifier)]
struct NotAnEnum {
//~^ 1-7 #[tarvo(field_identifier)] can only be used on an enum
    a: u8,
}

#[derive(Serialize)]
#[tarvo(variant_identifier)]
struct NotAnEnumEither {
//~^ 1-7 #[tarvo(variant_identifier)] can only be used on an enum
    a: u8,
}

fn main() {}
