// Syntax errors inside one attribute end only that attribute; their texts are the walker's
// and the parser's.
use tarvo::Serialize;

#[derive(Serialize)]
#[tarvo]
//~^ 3-8 expected attribute arguments in parentheses: #[tarvo(...)]
#[tarvo = "x"]
//~^ 9-10 expected parentheses: #[tarvo(...)]
#[tarvo(transparent = "x", bogus)]
//~^ 21-22 expected `,`
#[tarvo(5)]
//~^ 9-10 expected identifier
#[tarvo(rename "x")]
//~^ 16-19 expected `=` or parentheses
#[tarvo(rename_all(serialize = "lowercase") x)]
//~^ 45-46 expected `,`
#[tarvo(bound = "T Clone")]
//~^ 17-26 expected `:`
#[tarvo(expecting, deny_unknown_fields, deny_unknown_fields)]
//~^ 18-19 expected `=`
#[tarvo(deny_unknown_fields, deny_unknown_fields)]
//~^ 30-49 duplicate tarvo attribute `deny_unknown_fields`
struct Broken<T> {
    a: T,
}

fn main() {}
