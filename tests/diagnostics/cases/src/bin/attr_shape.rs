// The shape of `#[tarvo(...)]`: empty lists, trailing commas, duplicates, unknown keywords,
// and a syntax error that ends only its own attribute.
use tarvo::Serialize;

#[derive(Serialize)]
#[tarvo()]
#[tarvo(deny_unknown_fields, deny_unknown_fields,)]
//~^ 30-49 duplicate tarvo attribute `deny_unknown_fields`
struct Shapes {
    // `skip, skip` after the unknown keyword is never read: no duplicate for it.
    #[tarvo(renam = "x", skip, skip)]
    //~^ 13-18 unknown tarvo field attribute `renam`
    #[tarvo(skip, skip_serializing,)]
    //~^ 19-35 duplicate tarvo attribute `skip_serializing`
    a: u8,
    #[tarvo(a :: b)]
    //~^ 13-19 unknown tarvo field attribute `a::b`
    b: u8,
}

#[derive(Serialize)]
#[tarvo(rename = "x", bogus, transparent, transparent)]
//~^ 23-28 unknown tarvo container attribute `bogus`
enum Unknown {
    #[tarvo(default)]
    //~^ 13-20 unknown tarvo variant attribute `default`
    A,
    #[tarvo(flatten)]
    //~^ 13-20 unknown tarvo variant attribute `flatten`
    B,
}

fn main() {}
