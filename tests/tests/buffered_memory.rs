//! The memory that reading through the buffered-content layer takes, counted
//! by the allocator of this test binary: the input is buffered once however
//! deeply untagged and tagged enums nest, and a large array of numbers is
//! buffered in a few bytes a number.

use std::alloc::{GlobalAlloc, Layout, System};
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::{Mutex, MutexGuard};

use tarvo::Deserialize;

/// Counts the bytes allocated and keeps their peak.
struct Counting;

static LIVE: AtomicUsize = AtomicUsize::new(0);
static PEAK: AtomicUsize = AtomicUsize::new(0);

unsafe impl GlobalAlloc for Counting {
    unsafe fn alloc(&self, layout: Layout) -> *mut u8 {
        let live = LIVE.fetch_add(layout.size(), Ordering::Relaxed) + layout.size();
        PEAK.fetch_max(live, Ordering::Relaxed);
        System.alloc(layout)
    }
    unsafe fn dealloc(&self, ptr: *mut u8, layout: Layout) {
        LIVE.fetch_sub(layout.size(), Ordering::Relaxed);
        System.dealloc(ptr, layout)
    }
}

#[global_allocator]
static ALLOCATOR: Counting = Counting;

/// One test at a time: the counters are the whole process's, so another
/// test allocating its input while one measures would count in its peak.
static MEASURING: Mutex<()> = Mutex::new(());

fn alone() -> MutexGuard<'static, ()> {
    MEASURING.lock().unwrap_or_else(|poisoned| poisoned.into_inner())
}

/// The peak of bytes allocated while `f` runs, above what was live before;
/// `_alone` shows that no other test runs meanwhile.
fn peak_of<T>(_alone: &MutexGuard<'static, ()>, f: impl FnOnce() -> T) -> (usize, T) {
    let before = LIVE.load(Ordering::Relaxed);
    PEAK.store(before, Ordering::Relaxed);
    let value = f();
    (PEAK.load(Ordering::Relaxed) - before, value)
}

#[derive(Deserialize, Debug)]
#[tarvo(untagged)]
#[allow(dead_code)]
enum UW {
    Wrap { w: Box<UW> },
    Leaf(Vec<u8>),
}

#[derive(Deserialize, Debug)]
#[tarvo(tag = "t")]
#[allow(dead_code)]
enum IW {
    Wrap { w: Box<IW> },
    Leaf { l: Vec<u8> },
}

#[derive(Deserialize, Debug)]
#[tarvo(untagged)]
#[allow(dead_code)]
enum Mixed {
    Tagged(IW),
    Other(bool),
}

#[derive(Deserialize, Debug)]
#[tarvo(untagged)]
#[allow(dead_code)]
enum OneLevel {
    Leaf(Vec<u8>),
}

fn digits(count: usize) -> String {
    let list: Vec<String> = (0..count).map(|i| (i % 10).to_string()).collect();
    format!("[{}]", list.join(","))
}

#[test]
fn nested_enums_buffer_their_input_once() {
    let alone = alone();
    let levels = 64;
    let leaf = digits(100_000);
    let untagged = format!("{}{leaf}{}", r#"{"w":"#.repeat(levels), "}".repeat(levels));
    let tagged = format!("{}{{\"t\":\"Leaf\",\"l\":{leaf}}}{}", r#"{"t":"Wrap","w":"#.repeat(levels), "}".repeat(levels));
    type Reading<'a> = (&'a str, Box<dyn Fn() -> bool + 'a>, usize);
    let cases: [Reading; 3] = [
        ("untagged in untagged", Box::new(|| tarvo_json::from_str::<UW>(&untagged).is_ok()), untagged.len()),
        ("internally tagged in internally tagged", Box::new(|| tarvo_json::from_str::<IW>(&tagged).is_ok()), tagged.len()),
        ("internally tagged in untagged", Box::new(|| tarvo_json::from_str::<Mixed>(&tagged).is_ok()), tagged.len()),
    ];
    for (what, read, input) in cases {
        let (peak, ok) = peak_of(&alone, read);
        assert!(ok, "{what}");
        // A copy per level would take `levels` times the buffer.
        assert!(peak < 4 * input, "{what}: {peak} bytes at the peak for {input} bytes of input");
    }
}

#[test]
fn a_buffered_array_of_numbers_takes_a_few_bytes_a_number() {
    let alone = alone();
    let input = digits(1_000_000);
    let (direct, _) = peak_of(&alone, || tarvo_json::from_str::<Vec<u8>>(&input).unwrap());
    let (buffered, _) = peak_of(&alone, || tarvo_json::from_str::<OneLevel>(&input).unwrap());
    assert!(buffered - direct < input.len(), "buffering added {} bytes for {} bytes of input", buffered - direct, input.len());
}
