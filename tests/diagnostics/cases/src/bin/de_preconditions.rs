// The two preconditions of the deserialize direction, and items next to them that pass.
use tarvo::Deserialize;

#[derive(Deserialize)]
struct Unsized {
    a: u8,
    b: [u8],
}
//~^^^^ 1-+3:2 cannot deserialize a dynamically sized struct

#[derive(Deserialize)]
#[tarvo(rename = "u")]
struct UnsizedTuple([u8]);
//~^^ 1-+1:27 cannot deserialize a dynamically sized struct

#[derive(Deserialize)]
struct Named<'de> {
    //~^ 14-17 cannot deserialize when there is a lifetime parameter called 'de
    text: &'de str,
}

// Both are reported, in this order.
#[derive(Deserialize)]
struct Both<'a, 'de> {
    //~^ 1-+6:2 cannot deserialize a dynamically sized struct
    //~^^ 17-20 cannot deserialize when there is a lifetime parameter called 'de
    a: &'a str,
    b: &'de str,
    rest: [u8],
}

// The container's own `Default` bound would name the const parameter.
#[derive(Deserialize)]
#[tarvo(default)]
struct ConstDefault<const N: usize> {
    //~^ 21-35 Tarvo does not support const generics yet
    a: [u8; N],
}

// A boxed slice is sized.
#[derive(Deserialize)]
struct Boxed {
    b: Box<[u8]>,
}

// A field borrowing 'static reads from 'static input only, so the impl declares no 'de of
// its own and the parameter is the user's.
#[derive(Deserialize)]
struct StaticBorrow<'de> {
    text: &'static str,
    other: std::marker::PhantomData<&'de ()>,
}

fn main() {}
