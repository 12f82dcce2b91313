// `other` and the identifier kinds.
use tarvo::Serialize;

#[derive(Serialize)]
#[tarvo(variant_identifier)]
enum VariantIdentifier {
    #[tarvo(other)]
    A,
    //~^^ 5-+1:6 #[tarvo(other)] may not be used on a variant identifier
    B(u8),
    //~^ 5-10 #[tarvo(variant_identifier)] may only contain unit variants
}
// The serialize generator's own precondition comes after the checks.
//~^9 1-+7:2 variant identifiers cannot be serialized

#[derive(Serialize)]
#[tarvo(untagged)]
enum Untagged {
    #[tarvo(other)]
    A,
    //~^^ 5-+1:6 #[tarvo(other)] cannot appear on untagged enum
}

#[derive(Serialize)]
enum Other {
    #[tarvo(other)]
    A,
    //~^^ 5-+1:6 #[tarvo(other)] must be on the last variant
    #[tarvo(other)]
    B(u8),
    //~^^ 5-+1:10 #[tarvo(other)] must be on a unit variant
    C,
}

#[derive(Serialize)]
#[tarvo(field_identifier)]
enum FieldIdentifier {
    Other(String),
    //~^ 5-18 `Other` must be the last variant
    T(u8, u8),
    //~^ 5-14 #[tarvo(field_identifier)] may only contain unit variants
    S { x: u8 },
    //~^ 5-16 #[tarvo(field_identifier)] may only contain unit variants
    Last,
}
//~^10 1-+9:2 field identifiers cannot be serialized

fn main() {}
