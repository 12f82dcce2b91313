// A 2015 crate gets the same messages, at the same places, as later editions: the error
// invocations must not resolve `::core` by the user's edition. Also with `compile_error`
// and `core` shadowed where the item stands.
#[macro_use]
extern crate tarvo;

#[derive(Serialize)]
pub struct Renamed {
    #[tarvo(rename = 1)]
    //~^ 22-23 expected tarvo rename attribute to be a string: `rename = "..."`
    pub x: u8,
}

#[derive(Deserialize)]
pub union Union {
    pub x: u8,
}
//~^^^ 1-+2:2 Tarvo does not support derive for unions

pub mod shadowed {
    #[allow(unused_macros)]
    macro_rules! compile_error {
        ($($tokens:tt)*) => {};
    }
    #[allow(dead_code)]
    mod core {}

    #[derive(Deserialize)]
    #[tarvo(deny_unknown_fields, deny_unknown_fields)]
    //~^ 34-53 duplicate tarvo attribute `deny_unknown_fields`
    pub struct Shadowed {
        pub y: u8,
    }
}

fn main() {}
