//! Time and memory of reading through the buffered-content layer, for the
//! inputs that used to explode: nested untagged enums that fail late, and
//! large values buffered by untagged enums.
//!
//! `buffer_figures ux|expr DEPTH` prints the median time of reading the
//! nested input; `buffer_figures wrap|direct|buffered` reads one large
//! input once, for `/usr/bin/time -v` to give its peak memory;
//! `buffer_figures events REPR` reads 20,000 events of five shapes in one
//! enum representation ten times, a fixed amount of work for `perf stat`.

use std::time::Instant;

use tarvo::Deserialize;

#[derive(Deserialize, Debug)]
#[tarvo(untagged)]
#[allow(dead_code)]
enum UX {
    A(Box<UX>, u8),
    B(Box<UX>, u16),
    Leaf(bool),
}

#[derive(Deserialize, Debug)]
#[tarvo(untagged)]
#[allow(dead_code)]
enum Expr {
    Bin { l: Box<Expr>, r: Box<Expr> },
    Neg { l: Box<Expr>, neg: bool },
    Lit(f64),
}

#[derive(Deserialize, Debug)]
#[tarvo(untagged)]
#[allow(dead_code)]
enum UW {
    Wrap { w: Box<UW> },
    Leaf(Vec<u8>),
}

#[derive(Deserialize, Debug)]
#[tarvo(untagged)]
#[allow(dead_code)]
enum OneLevel {
    Leaf(Vec<u8>),
}

#[derive(tarvo::Serialize, Deserialize, Debug)]
#[allow(dead_code)]
struct User {
    id: u64,
    name: String,
}

/// The shapes of the JSON bench's events, once per representation.
macro_rules! events {
    ($($(#[$attr:meta])* $name:ident;)*) => {$(
        #[derive(tarvo::Serialize, Deserialize, Debug)]
        $(#[$attr])*
        #[allow(dead_code)]
        enum $name {
            Heartbeat,
            Login(User),
            Click { x: i32, y: i32, button: u8 },
            Message { from: u64, to: Vec<u64>, text: String },
            Metrics(std::collections::BTreeMap<String, f64>),
        }

        impl $name {
            fn generate(i: u64) -> $name {
                let r = i.wrapping_mul(6364136223846793005).wrapping_add(1442695040888963407) >> 33;
                match i % 10 {
                    0 => $name::Heartbeat,
                    1 | 2 => $name::Login(User { id: r, name: format!("user{}", r % 1000) }),
                    3..=5 => $name::Click { x: (r % 1920) as i32, y: (r % 1080) as i32 - 40, button: (r % 3) as u8 },
                    6 | 7 => $name::Message { from: r, to: (0..r % 5).map(|k| r + k).collect(), text: format!("message {}", r % 97) },
                    _ => $name::Metrics((0..3).map(|k| (format!("m{}", (r + k) % 7), (r % 4096) as f64 / 8.0)).collect()),
                }
            }
        }
    )*};
}

events! {
    External;
    #[tarvo(tag = "type")]
    Internal;
    #[tarvo(tag = "type", content = "data")]
    Adjacent;
    #[tarvo(untagged)]
    Untagged;
}

fn read_events<T: tarvo::Serialize + for<'de> Deserialize<'de>>(generate: fn(u64) -> T) -> usize {
    let events: Vec<T> = (0..20_000).map(generate).collect();
    let text = tarvo_json::to_string(&events).unwrap();
    (0..10).map(|_| tarvo_json::from_str::<Vec<T>>(&text).unwrap().len()).sum()
}

fn nested(open: &str, leaf: &str, close: &str, depth: usize) -> String {
    let mut text = open.repeat(depth);
    text.push_str(leaf);
    text.push_str(&close.repeat(depth));
    text
}

fn digits(count: usize) -> String {
    let mut text = String::with_capacity(count * 2 + 2);
    text.push('[');
    for i in 0..count {
        if i > 0 {
            text.push(',');
        }
        text.push(char::from(b'0' + (i % 10) as u8));
    }
    text.push(']');
    text
}

fn median_time<T>(input: &str, read: impl Fn(&str) -> T) -> (f64, T) {
    let mut times = Vec::new();
    let mut last = None;
    for _ in 0..5 {
        let start = Instant::now();
        let value = read(input);
        times.push(start.elapsed().as_secs_f64());
        last = Some(value);
    }
    times.sort_by(f64::total_cmp);
    (times[2], last.unwrap())
}

fn main() {
    let args: Vec<String> = std::env::args().collect();
    let depth: usize = args.get(2).and_then(|d| d.parse().ok()).unwrap_or(16);
    match args.get(1).map(String::as_str) {
        Some("ux") => {
            let input = nested("[", "true", ",-1]", depth);
            let (secs, result) = median_time(&input, |s| tarvo_json::from_str::<UX>(s).is_ok());
            println!("ux depth {depth}: {:.3} ms, ok={result}", secs * 1e3);
        }
        Some("expr") => {
            let input = nested("{\"l\":", "1", "}", depth);
            let (secs, result) = median_time(&input, |s| tarvo_json::from_str::<Expr>(s).is_ok());
            println!("expr depth {depth}: {:.3} ms, ok={result}", secs * 1e3);
        }
        Some("wrap") => {
            let input = nested("{\"w\":", &digits(1_000_000), "}", 127);
            let ok = tarvo_json::from_str::<UW>(&input).is_ok();
            println!("wrap: {} bytes, ok={ok}", input.len());
        }
        Some("direct") => {
            let input = digits(25_000_000);
            let ok = tarvo_json::from_str::<Vec<u8>>(&input).is_ok();
            println!("direct: {} bytes, ok={ok}", input.len());
        }
        Some("buffered") => {
            let input = digits(25_000_000);
            let ok = tarvo_json::from_str::<OneLevel>(&input).is_ok();
            println!("buffered: {} bytes, ok={ok}", input.len());
        }
        Some("events") => {
            let read = match args.get(2).map(String::as_str) {
                Some("external") => read_events(External::generate),
                Some("internal") => read_events(Internal::generate),
                Some("adjacent") => read_events(Adjacent::generate),
                _ => read_events(Untagged::generate),
            };
            println!("events read: {read}");
        }
        _ => eprintln!("usage: buffer_figures ux|expr DEPTH | wrap | direct | buffered | events REPR"),
    }
}
