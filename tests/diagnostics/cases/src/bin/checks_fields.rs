// Checks on fields: defaults in tuple structs, remote generics, getters, flatten.
use tarvo::Serialize;

#[derive(Serialize)]
struct Defaults(u8, #[tarvo(default)] u8, u8, u8);
//~^ 43-45 field must have #[tarvo(default)] because previous field 1 has #[tarvo(default)]
//~^^ 47-49 field must have #[tarvo(default)] because previous field 1 has #[tarvo(default)]

#[derive(Serialize)]
#[tarvo(remote = "Other<T>")]
//~^ 18-28 remove generic parameters from this path
struct Local<T>(T);

#[derive(Serialize)]
enum GetterInEnum {
    A(#[tarvo(getter = "f")] u8),
}
//~^^^ 1-+2:2 #[tarvo(getter = "...")] is not allowed in an enum

#[derive(Serialize)]
struct GetterWithoutRemote {
    #[tarvo(getter = "f")]
    a: u8,
    #[tarvo(getter = "g")]
    b: u8,
}
//~^6 1-+5:2 #[tarvo(getter = "...")] can only be used in structs that have #[tarvo(remote = "...")]

#[derive(Serialize)]
struct FlattenTuple(#[tarvo(flatten)] u8, u8);
//~^ 21-41 #[tarvo(flatten)] cannot be used on tuple structs

#[derive(Serialize)]
struct FlattenNewtype(#[tarvo(flatten)] u8);
//~^ 23-43 #[tarvo(flatten)] cannot be used on newtype structs

#[derive(Serialize)]
enum FlattenVariant {
    T(#[tarvo(flatten)] u8, u8),
    //~^ 7-27 #[tarvo(flatten)] cannot be used on tuple structs
}

fn main() {}
