// The unit struct's field list prints no tokens, so the message lands at the call site.
use tarvo::Serialize;

#[derive(Serialize)]
//~^ 10-19 #[tarvo(default)] can only be used on structs that have fields
#[tarvo(default)]
struct Unit;

fn main() {}
