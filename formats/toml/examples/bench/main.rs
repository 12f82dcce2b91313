//! Parse and write throughput of tarvo_toml against the C++ library toml++
//! on the same documents, in one run:
//!
//! ```sh
//! bash formats/toml/examples/bench/setup-tomlpp.sh   # toml++ with apt-get, when missing
//! cargo run --release --offline -p tarvo_toml --example toml_bench [SECONDS_PER_STEP]
//! ```
//!
//! Every figure is the median of the runs of one step that fit in the time
//! per step (at least five). The peer is compiled from `tomlpp_bench.cpp`
//! with `c++ -O2` and run on each file right after this crate's steps on
//! it; without it the bench prints its own figures only.

mod docs;

use std::path::{Path, PathBuf};
use std::process::Command;
use std::time::{Duration, Instant};
use std::{env, fs};

use tarvo::de::DeserializeOwned;
use tarvo::Serialize;
use tarvo_toml::Value;

fn median<R>(budget: Duration, mut run: impl FnMut() -> R) -> Duration {
    let mut times = Vec::new();
    let deadline = Instant::now() + budget;
    while times.len() < 5 || (Instant::now() < deadline && times.len() < 100_000) {
        let start = Instant::now();
        std::hint::black_box(run());
        times.push(start.elapsed());
    }
    times.sort();
    times[times.len() / 2]
}

struct Ours {
    parse_value: Duration,
    parse_typed: Duration,
    write_value: (Duration, usize),
    write_typed: (Duration, usize),
}

fn measure<T: DeserializeOwned + Serialize + PartialEq + std::fmt::Debug>(
    name: &str,
    text: &str,
    budget: Duration,
) -> Ours {
    // What is timed must also be right: the document reads into both forms
    // and each writes back to text that reads back equal.
    let value: Value = tarvo_toml::from_str(text).unwrap_or_else(|e| panic!("{name}: {e}"));
    let typed: T = tarvo_toml::from_str(text).unwrap_or_else(|e| panic!("{name}: {e}"));
    let value_text = tarvo_toml::to_string(&value).unwrap();
    let typed_text = tarvo_toml::to_string(&typed).unwrap();
    assert_eq!(tarvo_toml::from_str::<Value>(&value_text).unwrap(), value, "{name}: Value round trip");
    assert_eq!(tarvo_toml::from_str::<T>(&typed_text).unwrap(), typed, "{name}: typed round trip");
    Ours {
        parse_value: median(budget, || tarvo_toml::from_str::<Value>(text).unwrap()),
        parse_typed: median(budget, || tarvo_toml::from_str::<T>(text).unwrap()),
        write_value: (median(budget, || tarvo_toml::to_string(&value).unwrap()), value_text.len()),
        write_typed: (median(budget, || tarvo_toml::to_string(&typed).unwrap()), typed_text.len()),
    }
}

struct Peer {
    parse: Duration,
    write: (Duration, usize),
}

/// Compiles the toml++ program; `None`, with the reason printed, when it
/// cannot be built.
fn build_peer(dir: &Path) -> Option<PathBuf> {
    let source = Path::new(env!("CARGO_MANIFEST_DIR")).join("examples/bench/tomlpp_bench.cpp");
    let binary = dir.join("tomlpp_bench");
    let flags = Command::new("pkg-config")
        .args(["--cflags", "--libs", "tomlplusplus"])
        .output()
        .ok()
        .filter(|o| o.status.success());
    let Some(flags) = flags else {
        println!("toml++ not found (pkg-config tomlplusplus): run formats/toml/examples/bench/setup-tomlpp.sh");
        return None;
    };
    let flags = String::from_utf8_lossy(&flags.stdout).into_owned();
    let cxx = env::var("CXX").unwrap_or_else(|_| "c++".into());
    let built = Command::new(&cxx)
        .args(["-O2", "-std=c++17"])
        .arg(&source)
        .arg("-o")
        .arg(&binary)
        .args(flags.split_whitespace())
        .status();
    if !built.is_ok_and(|s| s.success()) {
        println!("could not build {} with {cxx}", source.display());
        return None;
    }
    Some(binary)
}

/// Runs the toml++ program on one file.
fn run_peer(binary: &Path, file: &Path, seconds: f64) -> Peer {
    let out = Command::new(binary).arg(seconds.to_string()).arg(file).output().expect("run the toml++ bench");
    assert!(out.status.success(), "toml++ bench failed: {}", String::from_utf8_lossy(&out.stderr));
    let text = String::from_utf8(out.stdout).unwrap();
    let f: Vec<&str> = text.split_whitespace().collect();
    let ns = |s: &str| Duration::from_nanos(s.parse::<f64>().unwrap() as u64);
    Peer { parse: ns(f[1]), write: (ns(f[2]), f[3].parse().unwrap()) }
}

fn mb_per_s(bytes: usize, time: Duration) -> f64 {
    bytes as f64 / 1e6 / time.as_secs_f64()
}

fn main() {
    let seconds: f64 = env::args().nth(1).map_or(1.0, |s| s.parse().expect("seconds per step"));
    let budget = Duration::from_secs_f64(seconds);
    let dir = env::temp_dir().join(format!("tarvo_toml_bench_{}", std::process::id()));
    fs::create_dir_all(&dir).unwrap();

    let documents =
        [("config", docs::config(2500)), ("cargo_lock", docs::cargo_lock(5000)), ("cargo_toml", docs::cargo_toml())];
    let files: Vec<PathBuf> = documents
        .iter()
        .map(|(name, text)| {
            let path = dir.join(format!("{name}.toml"));
            fs::write(&path, text).unwrap();
            path
        })
        .collect();

    let peer_binary = build_peer(&dir);
    // Each document is timed by both in turn, so that a change in the
    // machine's speed during the run touches both sides of a ratio alike.
    let mut ours = Vec::new();
    let mut peer = Vec::new();
    for ((name, text), file) in documents.iter().zip(&files) {
        ours.push(match *name {
            "config" => measure::<docs::Config>(name, text, budget),
            "cargo_lock" => measure::<docs::Lock>(name, text, budget),
            _ => measure::<docs::Manifest>(name, text, budget),
        });
        peer.push(peer_binary.as_ref().map(|binary| run_peer(binary, file, seconds)));
    }
    let _ = fs::remove_dir_all(&dir);

    println!("median of the runs that fit in {seconds} s per step; ratios: toml++ time / tarvo_toml time (above 1: tarvo_toml faster)");
    println!(
        "{:<11} {:>9} | {:>16} {:>16} {:>10} | {:>16} {:>16} {:>10}",
        "document", "size", "parse Value", "parse derived", "toml++", "write Value", "write derived", "toml++"
    );
    for (i, ((name, text), o)) in documents.iter().zip(&ours).enumerate() {
        let p = peer[i].as_ref();
        let ratio = |theirs: Option<Duration>, mine: Duration| {
            theirs.map_or(String::from("-"), |t| format!("{:.2}x", t.as_secs_f64() / mine.as_secs_f64()))
        };
        let cell = |bytes: usize, time: Duration, theirs: Option<Duration>| {
            format!("{:>6.1} MB/s {:>6}", mb_per_s(bytes, time), ratio(theirs, time))
        };
        let peer_parse = p.map_or(String::from("-"), |p| format!("{:.1} MB/s", mb_per_s(text.len(), p.parse)));
        let peer_write = p.map_or(String::from("-"), |p| format!("{:.1} MB/s", mb_per_s(p.write.1, p.write.0)));
        println!(
            "{:<11} {:>6} KB | {:>16} {:>16} {:>10} | {:>16} {:>16} {:>10}",
            name,
            text.len() / 1000,
            cell(text.len(), o.parse_value, p.map(|p| p.parse)),
            cell(text.len(), o.parse_typed, p.map(|p| p.parse)),
            peer_parse,
            cell(o.write_value.1, o.write_value.0, p.map(|p| p.write.0)),
            cell(o.write_typed.1, o.write_typed.0, p.map(|p| p.write.0)),
            peer_write,
        );
    }
}
