/// doc
struct P(#[tarvo(flatten, default = "d")] r#type, (), !, impl A + 'b);