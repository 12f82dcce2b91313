// Misuses of literal defaults, alias rules, skip_serializing_none and validate.
use tarvo::{Deserialize, Serialize};

#[derive(Deserialize)]
struct Literals {
    // Neither a literal nor parenthesized: read as a function path, which it is not.
    #[tarvo(default = c)]
    //~^ 23-24 expected tarvo default attribute to be a string: `default = "..."`
    c: u8,
    #[tarvo(default = b"bytes")]
    //~^ 23-31 expected tarvo default attribute to be a string: `default = "..."`
    d: u8,
    #[tarvo(default = 1, default = 2)]
    //~^ 26-33 duplicate tarvo attribute `default`
    e: u8,
}

#[derive(Deserialize)]
#[tarvo(default = (1))]
//~^ 9-22 #[tarvo(default = "...")] can only be used on structs
enum NotAStruct {
    A,
}

#[derive(Deserialize)]
#[tarvo(alias_all = "camel", alias_all_fields = "camelCase")]
//~^ 21-28 unknown rename rule `alias_all = "camel"`, expected one of "lowercase", "UPPERCASE", "PascalCase", "camelCase", "snake_case", "SCREAMING_SNAKE_CASE", "kebab-case", "SCREAMING-KEBAB-CASE"
//~^^ 30-60 #[tarvo(alias_all_fields)] can only be used on enums
struct Aliases {
    a: u8,
}

#[derive(Deserialize)]
#[tarvo(alias_all = 5, alias_all = "camelCase", alias_all = "snake_case")]
//~^ 21-22 expected tarvo alias_all attribute to be a string: `alias_all = "..."`
//~^^ 49-58 duplicate tarvo attribute `alias_all`
enum MoreAliases {
    A,
}

#[derive(Serialize)]
#[tarvo(skip_serializing_none, skip_serializing_none)]
//~^ 32-53 duplicate tarvo attribute `skip_serializing_none`
struct SkipNone {
    a: Option<u8>,
}

#[derive(Deserialize)]
#[tarvo(validate = 5)]
//~^ 20-21 expected tarvo validate attribute to be a string: `validate = "..."`
struct NotAString {
    a: u8,
}

#[derive(Deserialize)]
#[tarvo(validate = "not a path")]
//~^ 20-32 failed to parse path: "not a path"
struct NotAPath {
    a: u8,
}

fn main() {}
