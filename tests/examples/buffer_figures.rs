//! Time and memory of reading through the buffered-content layer, for the
//! inputs that used to explode: nested untagged enums that fail late, and
//! large values buffered by untagged enums.
//!
//! `buffer_figures ux|expr DEPTH` prints the median time of reading the
//! nested input; `buffer_figures wrap|direct|buffered` reads one large
//! input once, for `/usr/bin/time -v` to give its peak memory.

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
        _ => eprintln!("usage: buffer_figures ux|expr DEPTH | wrap | direct | buffered"),
    }
}
