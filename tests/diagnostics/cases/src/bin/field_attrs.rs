// Field keywords and borrowing.
use std::borrow::Cow;
use tarvo::Serialize;

#[derive(Serialize)]
struct Fields<'a> {
    #[tarvo(borrow)]
    no_lifetime: u32,
    //~^^ 5-+1:21 field `no_lifetime` has no lifetimes to borrow
    #[tarvo(borrow = "'b")]
    wrong: &'a str,
    //~^^ 5-+1:19 field `wrong` does not have lifetime 'b
    #[tarvo(borrow = "'a")]
    lifetimeless: u8,
    //~^^ 5-+1:21 field `lifetimeless` has no lifetimes to borrow
    #[tarvo(borrow, deserialize_with = "f")]
    cow: Cow<'a, str>,
    #[tarvo(with = "m", serialize_with = "g")]
    //~^ 25-39 duplicate tarvo attribute `serialize_with`
    with: u8,
    #[tarvo(rename(deserialize = "a", deserialize = "b"), rename(serialize = "s"), rename = "t")]
    //~^ 84-90 duplicate tarvo attribute `rename`
    renamed: u8,
    #[tarvo(other)]
    //~^ 13-18 unknown tarvo field attribute `other`
    #[tarvo(default, default = "f")]
    //~^ 22-29 duplicate tarvo attribute `default`
    defaulted: u8,
}

#[derive(Serialize)]
struct Tuple(#[tarvo(borrow)] u8);
//~^ 14-33 field `0` has no lifetimes to borrow

fn main() {}
