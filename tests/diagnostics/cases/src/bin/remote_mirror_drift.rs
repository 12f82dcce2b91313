// A mirror that disagrees with the type it mirrors does not compile, and the compiler's own
// errors point into the mirror: at a field the remote type lacks, at a field whose type
// differs, at a variant the remote enum lacks.
use tarvo::{Deserialize, Serialize};

mod other {
    pub struct Point {
        pub x: i32,
        pub y: i64,
    }

    pub enum Shape {
        Circle(u32),
        Named { name: String },
    }
}

#[derive(Serialize, Deserialize)]
#[tarvo(remote = "other::Point")]
struct PointDef {
    x: i32,
    y: i32,
    z: u8,
}
// Serialize reads each field once, Deserialize builds the value from a sequence and from a
// map; the compiler reports them interleaved.
//~^^^^^ 5-6 mismatched types
//~^^^^^ 5-6 no field `z` on type `&Point`
//~^^^^^^^ 5-6 mismatched types
//~^^^^^^^ 5-6 struct `Point` has no field named `z`
//~^9 5-6 mismatched types
//~^9 5-6 struct `Point` has no field named `z`

#[derive(Serialize)]
#[tarvo(remote = "other::Shape")]
enum ShapeDef {
    Circle(u64),
    Named { title: String },
    Square,
}
//~^^^ 13-18 variant `Shape::Named` does not have a field named `title`
//~^8 10-19 pattern requires `..` due to inaccessible fields
//~^^^^ 5-11 no variant or associated item named `Square` found for enum `Shape` in the current scope
//~^7 12-15 mismatched types

fn main() {}
