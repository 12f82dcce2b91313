// Container attributes, then each variant's attributes, then the position of untagged
// variants, then the checks in their order.
use tarvo::Serialize;

#[derive(Serialize)]
#[tarvo(tag = "t", content = "t", bogus)]
//~^ 35-40 unknown tarvo container attribute `bogus`
enum Order {
    #[tarvo(untagged)]
    A(u8),
    #[tarvo(renam)]
    //~^ 13-18 unknown tarvo variant attribute `renam`
    B(#[tarvo(flatten)] u8),
    //~^4 5-6 all variants with the #[tarvo(untagged)] attribute must be placed at the end of the enum
    //~^^ 7-27 #[tarvo(flatten)] cannot be used on newtype structs
}
//~^11 1-+10:2 enum tags `t` for type and content conflict with each other

#[derive(Serialize)]
enum UntaggedPosition {
    #[tarvo(untagged)]
    A(u8),
    B(u8),
    #[tarvo(untagged)]
    C(u8),
}
//~^^^^^ 5-6 all variants with the #[tarvo(untagged)] attribute must be placed at the end of the enum

fn main() {}
