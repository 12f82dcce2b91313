// A field whose type does not implement Serialize. In variants the error is at the field:
// the argument of the field's call is the binding, spanned at the field. In structs the
// argument `&self.field` starts with `self`, which must keep the derive's span to resolve
// inside declarative macros, so the compiler puts the error at the derive (and names the
// field's call in a note).
use tarvo::Serialize;

struct NoImpl;

#[derive(Serialize)]
//~^ 10-19 the trait bound `NoImpl: Serialize` is not satisfied
struct Named {
    ok: u8,
    missing: NoImpl,
}

#[derive(Serialize)]
//~^ 10-19 the trait bound `NoImpl: Serialize` is not satisfied
struct Tuple(u8, NoImpl);

#[derive(Serialize)]
enum Variants {
    Newtype(NoImpl),
    //~^ 13-19 the trait bound `NoImpl: Serialize` is not satisfied
    Tuple(u8, NoImpl),
    //~^ 15-21 the trait bound `NoImpl: Serialize` is not satisfied
    Struct { ok: u8, missing: NoImpl },
    //~^ 22-29 the trait bound `NoImpl: Serialize` is not satisfied
}

#[derive(Serialize)]
#[tarvo(tag = "t", content = "c")]
enum Adjacent {
    Newtype(NoImpl),
    //~^ 13-19 the trait bound `NoImpl: Serialize` is not satisfied
}

fn main() {}
