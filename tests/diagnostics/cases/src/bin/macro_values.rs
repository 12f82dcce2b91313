// Values that arrive through `macro_rules!` variables are looked through.
use tarvo::Serialize;

macro_rules! through {
    ($name:expr, $tag:expr, $ty:expr) => {
        #[derive(Serialize)]
        #[tarvo(rename = $name, rename = "again")]
        //~^ 33-39 duplicate tarvo attribute `rename`
        #[tarvo(tag = $tag)]
        //~^ 23-27 expected tarvo tag attribute to be a string: `tag = "..."`
        #[tarvo(from = $ty)]
        enum Through {
            A,
        }
    };
}

through!("outer", 5, "Vec<");
//~^ 22-28 failed to parse type: from = "Vec<"

fn main() {}
