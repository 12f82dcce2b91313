//! How deep each recursive path gets within the default stack budget of
//! 1 MiB, and so what one level costs in stack, for arrays and for objects:
//!
//!     cargo run --offline -p tarvo_json --example depth
//!     cargo run --offline -p tarvo_json --example depth --release
//!
//! Each figure is the deepest value that still succeeds, found by bisection.
//!
//! The one path left to recursion, dropping a chain of arrays alone, ends
//! in a stack overflow when too deep; `-- drop N` drops an `N`-level chain
//! on a thread of 2 MiB (the default for spawned threads) to see where:
//!
//!     cargo run --offline -p tarvo_json --example depth -- drop 10000

use tarvo::Deserialize;
use tarvo_json::{Deserializer, Map, Value};

const BUDGET: usize = 1 << 20;

/// `levels` nested arrays, or objects with one key, around `0`.
fn nested(levels: usize, objects: bool) -> Value {
    let mut v = Value::from(0u8);
    for _ in 0..levels {
        v = if objects {
            let mut m = Map::new();
            m.insert("a".to_owned(), v);
            Value::Object(m)
        } else {
            Value::Array(vec![v])
        };
    }
    v
}

fn read_unlimited(text: &str) -> bool {
    let mut de = Deserializer::from_str(text);
    de.disable_recursion_limit();
    Value::deserialize(&mut de).is_ok()
}

/// The largest depth in `1..=high` for which `works` holds.
fn deepest(high: usize, works: impl Fn(usize) -> bool) -> usize {
    let (mut low, mut high) = (0, high);
    while low < high {
        let mid = (low + high).div_ceil(2);
        if works(mid) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    low
}

fn main() {
    let args: Vec<String> = std::env::args().skip(1).collect();
    if let [mode, levels] = &args[..] {
        let levels: usize = levels.parse().expect("a number of levels");
        assert_eq!(mode, "drop", "usage: depth [drop LEVELS]");
        let chain = nested(levels, false);
        std::thread::Builder::new().stack_size(2 << 20).spawn(move || drop(chain)).unwrap().join().unwrap();
        println!("dropped {levels} levels of arrays on a 2 MiB thread");
        return;
    }
    let paths: [(&str, fn(&Value) -> bool); 4] = [
        ("read, limit disabled", |v| read_unlimited(&v.to_string())),
        ("to_string", |v| tarvo_json::to_string(v).is_ok()),
        ("to_value", |v| tarvo_json::to_value(v).is_ok()),
        ("from_value", |v| tarvo_json::from_value::<Value>(v.clone()).is_ok()),
    ];
    println!("{:<22} {:>7} {:>12} {:>8} {:>12}", "path", "arrays", "bytes/level", "objects", "bytes/level");
    for (name, works) in paths {
        // A chain of arrays alone deeper than about 10,000 levels can
        // overflow the stack when it is dropped (see `drop` above), so the
        // search stops there; no path gets that far within the budget.
        let arrays = deepest(10_000, |n| works(&nested(n, false)));
        let objects = deepest(10_000, |n| works(&nested(n, true)));
        println!("{name:<22} {arrays:>7} {:>12} {objects:>8} {:>12}", BUDGET / arrays.max(1), BUDGET / objects.max(1));
    }
}
