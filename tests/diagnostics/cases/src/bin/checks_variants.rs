// Custom functions on variants together with skipping, and tag names that collide.
use tarvo::Serialize;

#[derive(Serialize)]
enum Skips {
    #[tarvo(serialize_with = "f", skip_serializing)]
    A,
    //~^^ 5-+1:6 variant `A` cannot have both #[tarvo(serialize_with)] and #[tarvo(skip_serializing)]
    #[tarvo(serialize_with = "f")]
    B(#[tarvo(skip_serializing)] u8, #[tarvo(skip_serializing_if = "g")] u8),
    //~^^ 5-+1:77 variant `B` cannot have both #[tarvo(serialize_with)] and a field #0 marked with #[tarvo(skip_serializing)]
    //~^^^ 5-+1:77 variant `B` cannot have both #[tarvo(serialize_with)] and a field #1 marked with #[tarvo(skip_serializing_if)]
    #[tarvo(deserialize_with = "f", skip_deserializing)]
    C,
    //~^^ 5-+1:6 variant `C` cannot have both #[tarvo(deserialize_with)] and #[tarvo(skip_deserializing)]
    #[tarvo(deserialize_with = "f")]
    D { #[tarvo(skip_deserializing)] x: u8 },
    //~^^ 5-+1:45 variant `D` cannot have both #[tarvo(deserialize_with)] and a field `x` marked with #[tarvo(skip_deserializing)]
}

#[derive(Serialize)]
#[tarvo(tag = "type")]
enum RawFieldName {
    A { r#type: u8 },
}
//~^^^^ 1-+3:2 variant field name `type` conflicts with internal tag

#[derive(Serialize)]
#[tarvo(tag = "type")]
enum AliasedFieldName {
    A {
        #[tarvo(rename = "kind", alias = "type")]
        x: u8,
    },
}
//~^7 1-+6:2 variant field name `type` conflicts with internal tag

#[derive(Serialize)]
#[tarvo(tag = "t", content = "t")]
enum SameTagAndContent {
    A,
}
//~^^^^ 1-+3:2 enum tags `t` for type and content conflict with each other

fn main() {}
