// Container attributes are read before the data is looked at.
use tarvo::Serialize;

#[derive(Serialize)]
#[tarvo(bogus)]
//~^ 9-14 unknown tarvo container attribute `bogus`
#[tarvo(transparent, transparent)]
//~^ 22-33 duplicate tarvo attribute `transparent`
union U {
    a: u8,
}
//~^7 1-+6:2 Tarvo does not support derive for unions

fn main() {}
