// Variant keywords: borrow only on newtype variants, duplicates, and rules of the walk.
use tarvo::Serialize;

#[derive(Serialize)]
enum Borrowing<'a> {
    #[tarvo(borrow)]
    Fine(&'a str),
    #[tarvo(borrow)]
    Two(&'a str, u8),
    //~^^ 5-+1:21 #[tarvo(borrow)] may only be used on newtype variants
    #[tarvo(borrow)]
    Named { x: &'a str },
    //~^^ 5-+1:25 #[tarvo(borrow)] may only be used on newtype variants
    #[tarvo(borrow = "'b")]
    Missing(&'a str),
    //~^ 13-20 field `0` does not have lifetime 'b
    #[tarvo(skip, skip_deserializing)]
    //~^ 19-37 duplicate tarvo attribute `skip_deserializing`
    Skipped,
    #[tarvo(with = "m", serialize_with = "f")]
    //~^ 25-39 duplicate tarvo attribute `serialize_with`
    With,
    #[tarvo(alias = "x", alias = "y", rename(deserialize = "a", deserialize = "b"))]
    #[tarvo(rename_all = "camel")]
    //~^ 26-33 unknown rename rule `rename_all = "camel"`, expected one of "lowercase", "UPPERCASE", "PascalCase", "camelCase", "snake_case", "SCREAMING_SNAKE_CASE", "kebab-case", "SCREAMING-KEBAB-CASE"
    Renamed,
    #[tarvo(other, other)]
    //~^ 20-25 duplicate tarvo attribute `other`
    Last,
}

#[derive(Serialize)]
enum BorrowedTwice<'a> {
    #[tarvo(borrow)]
    V(#[tarvo(borrow)] &'a str),
    //~^ 15-21 duplicate tarvo attribute `borrow`
}

fn main() {}
