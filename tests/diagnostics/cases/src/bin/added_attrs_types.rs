// Literal defaults and validation functions are type-checked by rustc at the tokens the user
// wrote: the literal, the expression, the function path.
use tarvo::Deserialize;

fn wrong_signature(_: u8) -> Result<(), String> {
    Ok(())
}

// Each reported twice: the value is used where a sequence ends early and where a map lacks
// the field.
#[derive(Deserialize)]
struct Literal {
    #[tarvo(default = 1.5)]
    //~^ 23-26 `match` arms have incompatible types
    //~^^ 23-26 `match` arms have incompatible types
    a: u8,
}

#[derive(Deserialize)]
struct Expression {
    #[tarvo(default = (String::new()))]
    //~^ 24-37 `match` arms have incompatible types
    //~^^ 24-37 `match` arms have incompatible types
    b: u8,
}

#[derive(Deserialize)]
#[tarvo(default = (Literal { a: 1 }), validate = "wrong_signature")]
//~^ 50-67 mismatched types
//~^^ 20-36 mismatched types
//~^^^ 20-36 mismatched types
struct Container {
    a: u8,
}

fn main() {}
