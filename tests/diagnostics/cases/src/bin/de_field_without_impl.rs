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

fn main() {}
