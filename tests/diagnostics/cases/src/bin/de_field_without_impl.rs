// A field whose type does not implement Deserialize is reported at the field and nowhere
// else: at its type where the body names it, at its name where the runtime infers it.
use tarvo::Deserialize;

struct NoImpl;

#[derive(Deserialize)]
struct Named {
    ok: u8,
    missing: NoImpl,
    //~^ 14-20 the trait bound `NoImpl: Deserialize<'_>` is not satisfied
    //~^^ 14-20 the trait bound `NoImpl: Deserialize<'_>` is not satisfied
    //~^^^ 5-12 the trait bound `NoImpl: Deserialize<'_>` is not satisfied
}

#[derive(Deserialize)]
struct Tuple(u8, NoImpl);
//~^ 18-24 the trait bound `NoImpl: Deserialize<'_>` is not satisfied

#[derive(Deserialize)]
struct Newtype(NoImpl);
//~^ 16-22 the trait bound `NoImpl: Deserialize<'_>` is not satisfied
//~^^ 16-22 the trait bound `NoImpl: Deserialize<'_>` is not satisfied

// The same in variants of every representation; an adjacently tagged newtype also asks its
// field type for the value of an absent content.
#[derive(Deserialize)]
enum External {
    Newtype(NoImpl),
    //~^ 13-19 the trait bound `NoImpl: Deserialize<'_>` is not satisfied
    Tuple(u8, NoImpl),
    //~^ 15-21 the trait bound `NoImpl: Deserialize<'_>` is not satisfied
    Struct { ok: u8, missing: NoImpl },
    //~^ 31-37 the trait bound `NoImpl: Deserialize<'_>` is not satisfied
    //~^^ 31-37 the trait bound `NoImpl: Deserialize<'_>` is not satisfied
    //~^^^ 22-29 the trait bound `NoImpl: Deserialize<'_>` is not satisfied
}

#[derive(Deserialize)]
#[tarvo(tag = "t")]
enum Internal {
    Newtype(NoImpl),
    //~^ 13-19 the trait bound `NoImpl: Deserialize<'_>` is not satisfied
    Struct { missing: NoImpl },
    //~^ 23-29 the trait bound `NoImpl: Deserialize<'_>` is not satisfied
    //~^^ 23-29 the trait bound `NoImpl: Deserialize<'_>` is not satisfied
    //~^^^ 14-21 the trait bound `NoImpl: Deserialize<'_>` is not satisfied
}

#[derive(Deserialize)]
#[tarvo(tag = "t", content = "c")]
enum Adjacent {
    Newtype(NoImpl),
    //~^ 13-19 the trait bound `NoImpl: Deserialize<'_>` is not satisfied
    //~^^ 13-19 the trait bound `NoImpl: Deserialize<'_>` is not satisfied
}

#[derive(Deserialize)]
#[tarvo(untagged)]
enum Untagged {
    Newtype(NoImpl),
    //~^ 13-19 the trait bound `NoImpl: Deserialize<'_>` is not satisfied
}

fn main() {}
