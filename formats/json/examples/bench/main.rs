//! Parse and stringify throughput on the three benchmark documents, into
//! `Value` and into typed structs (derived, and the hand-written reference
//! models beside them), with the peak heap memory of each step; then parse
//! throughput of an enum-heavy document generated here, the same events in
//! each enum representation.
//!
//! cargo run --release --offline -p tarvo_json --example bench [-- SECONDS [DOCUMENT]]
//!
//! With a DOCUMENT (`canada`, `citm_catalog`, `twitter`, `events`) only that
//! one runs.
//!
//! Throughput is bytes of JSON text per second: the document's size for a
//! parse, the (compact) output's size for a stringify, over the best time of
//! one call among the calls run in the time given per step (1 s by
//! default). `slice MB/s` is the parse of the same text through
//! `from_slice`, which has to check its UTF-8. Peak memory is the highest number of heap bytes live during
//! one parse or stringify beyond what was live before it, counted by the
//! allocator below; the process's VmHWM is printed at the end.

mod events;
mod models;

use std::alloc::{GlobalAlloc, Layout, System};
use std::sync::atomic::{AtomicBool, AtomicIsize, Ordering};
use std::time::{Duration, Instant};

use tarvo::de::DeserializeOwned;
use tarvo::ser::Serialize;
use tarvo_json::Value;

/// Counts live heap bytes and their high-water mark while `COUNTING` is
/// on (only around the runs that measure memory, so that the timed runs pay
/// nothing for it). Only this benchmark binary installs it.
struct Counting;

static COUNTING: AtomicBool = AtomicBool::new(false);
static LIVE: AtomicIsize = AtomicIsize::new(0);
static PEAK: AtomicIsize = AtomicIsize::new(0);

unsafe impl GlobalAlloc for Counting {
    unsafe fn alloc(&self, layout: Layout) -> *mut u8 {
        let p = unsafe { System.alloc(layout) };
        if !p.is_null() && COUNTING.load(Ordering::Relaxed) {
            let size = layout.size() as isize;
            let live = LIVE.fetch_add(size, Ordering::Relaxed) + size;
            PEAK.fetch_max(live, Ordering::Relaxed);
        }
        p
    }
    unsafe fn dealloc(&self, p: *mut u8, layout: Layout) {
        unsafe { System.dealloc(p, layout) };
        if COUNTING.load(Ordering::Relaxed) {
            LIVE.fetch_sub(layout.size() as isize, Ordering::Relaxed);
        }
    }
    unsafe fn realloc(&self, p: *mut u8, layout: Layout, new_size: usize) -> *mut u8 {
        let q = unsafe { System.realloc(p, layout, new_size) };
        if !q.is_null() && COUNTING.load(Ordering::Relaxed) {
            let grow = new_size as isize - layout.size() as isize;
            let live = LIVE.fetch_add(grow, Ordering::Relaxed) + grow;
            PEAK.fetch_max(live, Ordering::Relaxed);
        }
        q
    }
}

#[global_allocator]
static ALLOC: Counting = Counting;

/// Runs `f` once while measuring the heap bytes it had live at most, beyond
/// what was live before.
/// Counting starts from zero; a block allocated before and freed inside
/// takes `LIVE` below zero, which is why it is signed.
fn peak_of<T>(f: impl FnOnce() -> T) -> (T, usize) {
    LIVE.store(0, Ordering::Relaxed);
    PEAK.store(0, Ordering::Relaxed);
    COUNTING.store(true, Ordering::Relaxed);
    let out = f();
    COUNTING.store(false, Ordering::Relaxed);
    (out, PEAK.load(Ordering::Relaxed).max(0) as usize)
}

/// Best time of one call of `f`, over as many calls as fit in `budget`.
fn best_time<T>(budget: Duration, mut f: impl FnMut() -> T) -> Duration {
    let start = Instant::now();
    let mut best = Duration::MAX;
    let mut runs = 0;
    while runs < 3 || start.elapsed() < budget {
        let t = Instant::now();
        std::hint::black_box(f());
        best = best.min(t.elapsed());
        runs += 1;
    }
    best
}

struct Row {
    doc: &'static str,
    model: &'static str,
    parse_mbs: f64,
    /// The same parse through `from_slice`, which checks UTF-8 itself.
    slice_mbs: f64,
    stringify_mbs: f64,
    parse_peak: usize,
    stringify_peak: usize,
}

fn mbs(bytes: usize, t: Duration) -> f64 {
    bytes as f64 / t.as_secs_f64() / 1e6
}

fn measure<T: DeserializeOwned + Serialize>(
    doc: &'static str,
    model: &'static str,
    text: &str,
    budget: Duration,
    check: impl Fn(&T) -> bool,
) -> Row {
    let (parsed, parse_peak) = peak_of(|| tarvo_json::from_str::<T>(text).expect("document parses"));
    assert!(check(&parsed), "{doc}: {model} did not come back the same through text");
    let (written, stringify_peak) = peak_of(|| tarvo_json::to_string(&parsed).unwrap());
    let parse = best_time(budget, || tarvo_json::from_str::<T>(text).unwrap());
    let slice = best_time(budget, || tarvo_json::from_slice::<T>(text.as_bytes()).unwrap());
    let stringify = best_time(budget, || tarvo_json::to_string(&parsed).unwrap());
    Row {
        doc,
        model,
        parse_mbs: mbs(text.len(), parse),
        slice_mbs: mbs(text.len(), slice),
        stringify_mbs: mbs(written.len(), stringify),
        parse_peak,
        stringify_peak,
    }
}

/// The typed value must read back equal from the text it writes, and that
/// text must be the same document as the original when `exact` (canada's
/// integer coordinates come back as floats, `-57` as `-57.0`).
fn comes_back<T: Serialize + DeserializeOwned + PartialEq>(original: &Value, exact: bool) -> impl Fn(&T) -> bool + '_ {
    move |typed| {
        let text = tarvo_json::to_string(typed).unwrap();
        tarvo_json::from_str::<T>(&text).unwrap() == *typed
            && (!exact || tarvo_json::from_str::<Value>(&text).unwrap() == *original)
    }
}

/// Events in the enum-heavy document.
const EVENTS: u64 = 100_000;

struct EventRow {
    representation: &'static str,
    size: usize,
    parse: Duration,
    parse_peak: usize,
    value: usize,
}

/// Parses the document of `values` as the array it is written as: its time, its peak heap,
/// and the heap the parsed value holds (live once the parse returned).
fn measure_events<T: DeserializeOwned + Serialize + PartialEq>(
    representation: &'static str,
    values: Vec<T>,
    budget: Duration,
) -> EventRow {
    let text = tarvo_json::to_string(&values).unwrap();
    let ((parsed, value), parse_peak) = peak_of(|| {
        let parsed = tarvo_json::from_str::<Vec<T>>(&text).expect("the events parse");
        let value = LIVE.load(Ordering::Relaxed).max(0) as usize;
        (parsed, value)
    });
    assert!(parsed == values, "{representation}: the events did not come back the same through text");
    let parse = best_time(budget, || tarvo_json::from_str::<Vec<T>>(&text).unwrap());
    EventRow { representation, size: text.len(), parse, parse_peak, value }
}

fn run_events(budget: Duration) {
    let rows = [
        measure_events("external", events::External::generate(EVENTS), budget),
        measure_events("internal", events::Internal::generate(EVENTS), budget),
        measure_events("adjacent", events::Adjacent::generate(EVENTS), budget),
        measure_events("untagged", events::Untagged::generate(EVENTS), budget),
    ];
    println!(
        "\n{:<16} {:>8} {:>11} {:>9} {:>12} {:>11} {:>11} {:>13}",
        "events", "size", "parse MB/s", "ns/event", "vs external", "parse peak", "value heap", "beyond value"
    );
    let external = rows[0].parse.as_secs_f64();
    for r in &rows {
        // What a parse needs beyond the value it returns: buffers, and the slack of growing.
        let beyond = r.parse_peak.saturating_sub(r.value);
        println!(
            "{:<16} {:>5.2} MB {:>11.0} {:>9.0} {:>11.2}x {:>8.1} MB {:>8.1} MB {:>10.1} KB",
            r.representation,
            r.size as f64 / 1e6,
            mbs(r.size, r.parse),
            r.parse.as_secs_f64() * 1e9 / EVENTS as f64,
            r.parse.as_secs_f64() / external,
            r.parse_peak as f64 / 1e6,
            r.value as f64 / 1e6,
            beyond as f64 / 1e3
        );
        assert!(beyond <= r.value, "{}: parsing held more than one copy of the value beyond it", r.representation);
    }

    // One large event read alone: its whole content is buffered at once.
    let big = events::Internal::Message { from: 1, to: (0..EVENTS).collect(), text: "x".repeat(1 << 20) };
    let text = tarvo_json::to_string(&big).unwrap();
    let ((parsed, value), peak) = peak_of(|| {
        let parsed = tarvo_json::from_str::<events::Internal>(&text).expect("the event parses");
        (parsed, LIVE.load(Ordering::Relaxed).max(0) as usize)
    });
    assert!(parsed == big, "the large event did not come back the same through text");
    println!(
        "one internally tagged event of {} ids and 1 MiB of text ({:.2} MB of JSON): \
         parse peak {:.2} MB, value heap {:.2} MB, beyond value {:.2} MB",
        EVENTS,
        text.len() as f64 / 1e6,
        peak as f64 / 1e6,
        value as f64 / 1e6,
        peak.saturating_sub(value) as f64 / 1e6
    );
}

fn vm_hwm_kib() -> Option<u64> {
    let status = std::fs::read_to_string("/proc/self/status").ok()?;
    let line = status.lines().find(|l| l.starts_with("VmHWM:"))?;
    line.split_whitespace().nth(1)?.parse().ok()
}

fn main() {
    let seconds: f64 = std::env::args().nth(1).map_or(1.0, |s| s.parse().expect("seconds per step"));
    let budget = Duration::from_secs_f64(seconds);
    let only = std::env::args().nth(2);
    let dir = concat!(env!("CARGO_MANIFEST_DIR"), "/../../../shared/data/json-bench");
    let read = |name: &str| {
        std::fs::read_to_string(format!("{dir}/{name}")).unwrap_or_else(|e| panic!("cannot read {dir}/{name}: {e}"))
    };
    if only.as_deref() == Some("events") {
        run_events(budget);
        println!("process VmHWM {} kB", vm_hwm_kib().map_or("unknown".into(), |k| k.to_string()));
        return;
    }
    let canada = read("canada.json");
    let citm = read("citm_catalog.json");
    let twitter = read("twitter.json");

    let mut rows = Vec::new();
    for (doc, text) in [("canada", &canada), ("citm_catalog", &citm), ("twitter", &twitter)] {
        if only.as_deref().is_some_and(|o| o != doc) {
            continue;
        }
        let original: Value = tarvo_json::from_str(text).unwrap();
        rows.push(measure::<Value>(doc, "Value", text, budget, |v| {
            tarvo_json::from_str::<Value>(&tarvo_json::to_string(v).unwrap()).unwrap() == *v
        }));
        let (derived, hand) = match doc {
            "canada" => (
                measure::<models::Canada>(doc, "derived", text, budget, comes_back(&original, false)),
                measure::<models::hand::Canada>(doc, "hand", text, budget, comes_back(&original, false)),
            ),
            "citm_catalog" => (
                measure::<models::CitmCatalog>(doc, "derived", text, budget, comes_back(&original, true)),
                measure::<models::hand::CitmCatalog>(doc, "hand", text, budget, comes_back(&original, true)),
            ),
            _ => (
                measure::<models::Twitter>(doc, "derived", text, budget, comes_back(&original, true)),
                measure::<models::hand::Twitter>(doc, "hand", text, budget, comes_back(&original, true)),
            ),
        };
        rows.push(derived);
        rows.push(hand);
    }

    println!(
        "{:<13} {:<7} {:>11} {:>11} {:>15} {:>13} {:>17}",
        "document", "model", "parse MB/s", "slice MB/s", "stringify MB/s", "parse peak", "stringify peak"
    );
    for r in &rows {
        println!(
            "{:<13} {:<7} {:>11.0} {:>11.0} {:>15.0} {:>10.1} MB {:>14.1} MB",
            r.doc,
            r.model,
            r.parse_mbs,
            r.slice_mbs,
            r.stringify_mbs,
            r.parse_peak as f64 / 1e6,
            r.stringify_peak as f64 / 1e6
        );
    }
    // The derived models against the hand-written ones, parse and stringify, from this run.
    for pair in rows.chunks(3) {
        if let [_, derived, hand] = pair {
            println!(
                "{:<13} derived/hand: parse {:.2}x, stringify {:.2}x",
                derived.doc,
                derived.parse_mbs / hand.parse_mbs,
                derived.stringify_mbs / hand.stringify_mbs
            );
        }
    }
    if only.is_none() {
        run_events(budget);
    }
    println!(
        "sizes: canada {:.2} MB, citm_catalog {:.2} MB, twitter {:.2} MB; process VmHWM {} kB",
        canada.len() as f64 / 1e6,
        citm.len() as f64 / 1e6,
        twitter.len() as f64 / 1e6,
        vm_hwm_kib().map_or("unknown".into(), |k| k.to_string())
    );
}
