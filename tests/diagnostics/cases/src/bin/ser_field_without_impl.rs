// A field whose type does not implement Serialize is reported at the field: its name, or the
// type of an unnamed field.
use tarvo::Serialize;

struct NoImpl;

#[derive(Serialize)]
struct Named {
    ok: u8,
    missing: NoImpl,
    //~^ 5-12 the trait bound `NoImpl: Serialize` is not satisfied
}

#[derive(Serialize)]
struct Tuple(u8, NoImpl);
//~^ 18-24 the trait bound `NoImpl: Serialize` is not satisfied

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
