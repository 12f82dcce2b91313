// How values are read: strings, suffixes, split forms, and strings that must parse.
use tarvo::Serialize;

#[derive(Serialize)]
#[tarvo(tag = 5)]
//~^ 15-16 expected tarvo tag attribute to be a string: `tag = "..."`
#[tarvo(rename(serialize = 5))]
//~^ 28-29 expected tarvo rename attribute to be a string: `serialize = "..."`
#[tarvo(rename(ser = "a"))]
//~^ 16-19 malformed rename attribute, expected `rename(serialize = ..., deserialize = ...)`
#[tarvo(rename(serialize = "a", serialize = "b"))]
//~^ 33-42 duplicate tarvo attribute `rename`
#[tarvo(expecting = "x"sfx)]
//~^ 21-27 unexpected suffix `sfx` on string literal
#[tarvo(remote = "1x")]
//~^ 18-22 failed to parse path: "1x"
#[tarvo(from = "Vec<")]
//~^ 16-22 failed to parse type: from = "Vec<"
#[tarvo(into = "a\"b")]
//~^ 16-22 failed to parse type: into = "a\"b"
enum Values {
    A,
}

#[derive(Serialize)]
struct Lifetimes<'a> {
    #[tarvo(borrow = "'a + 'a")]
    //~^ 22-31 duplicate borrowed lifetime `'a`
    a: &'a str,
    #[tarvo(borrow = "")]
    //~^ 22-24 at least one lifetime must be borrowed
    b: &'a str,
    #[tarvo(borrow = "a")]
    //~^ 22-25 failed to parse borrowed lifetimes: "a"
    c: &'a str,
    #[tarvo(serialize_with = "1x")]
    //~^ 30-34 failed to parse path: "1x"
    d: u8,
}

fn main() {}
