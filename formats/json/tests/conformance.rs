//! The JSON parsing test suite: every `y_` file must parse, every `n_` file
//! must be rejected, and `i_` files may go either way but must not crash.
//! Each accepted document must also survive Value -> text -> Value.

use std::fs;
use std::path::{Path, PathBuf};

use tarvo::de::IgnoredAny;
use tarvo_json::Value;

fn data_dir() -> PathBuf {
    let dir = Path::new(concat!(env!("CARGO_MANIFEST_DIR"), "/../../../shared/data"));
    assert!(
        dir.is_dir(),
        "test data not found at {}: the shared/ folder must sit beside the repository checkout",
        dir.display()
    );
    dir.to_path_buf()
}

fn suite_files() -> Vec<(String, Vec<u8>)> {
    let dir = data_dir().join("json-test-suite/test_parsing");
    let mut files: Vec<(String, Vec<u8>)> = fs::read_dir(&dir)
        .unwrap_or_else(|e| panic!("cannot read {}: {e}", dir.display()))
        .map(|entry| {
            let path = entry.unwrap().path();
            let name = path.file_name().unwrap().to_string_lossy().into_owned();
            (name, fs::read(&path).unwrap())
        })
        .collect();
    files.sort();
    assert!(files.len() > 300, "expected the whole suite, found {} files", files.len());
    files
}

#[test]
fn parsing_suite() {
    let mut failures = Vec::new();
    let (mut y, mut n, mut i) = (0, 0, 0);
    for (name, bytes) in suite_files() {
        let as_value = tarvo_json::from_slice::<Value>(&bytes);
        // The skipping path has its own checks; it must agree with parsing.
        let skipped = tarvo_json::from_slice::<IgnoredAny>(&bytes);
        if as_value.is_ok() != skipped.is_ok() {
            failures.push(format!("{name}: Value says {:?}, IgnoredAny says {:?}", as_value.as_ref().err(), skipped.err()));
        }
        // A reader sees the same bytes in pieces and must decide the same.
        let streamed = tarvo_json::from_reader::<_, Value>(bytes.as_slice());
        if as_value.is_ok() != streamed.is_ok() {
            failures.push(format!("{name}: slice says {:?}, reader says {:?}", as_value.as_ref().err(), streamed.err()));
        }
        match (&name[..2], &as_value) {
            ("y_", Ok(v)) => {
                y += 1;
                let text = tarvo_json::to_string(v).unwrap();
                let back: Value = tarvo_json::from_str(&text).unwrap_or_else(|e| panic!("{name}: {text}: {e}"));
                if &back != v {
                    failures.push(format!("{name}: round trip changed {v:?} into {back:?}"));
                }
            }
            ("y_", Err(e)) => failures.push(format!("{name}: rejected: {e}")),
            ("n_", Ok(v)) => failures.push(format!("{name}: accepted as {v:?}")),
            ("n_", Err(_)) => n += 1,
            ("i_", _) => i += 1,
            _ => failures.push(format!("{name}: unexpected file name")),
        }
    }
    assert!(failures.is_empty(), "{}", failures.join("\n"));
    println!("accepted {y} y_ files, rejected {n} n_ files, {i} i_ files without a crash");
}

/// Prints what each implementation-defined file does (the list in the
/// README comes from here): `cargo test -p tarvo_json --test conformance
/// -- --nocapture implementation_defined`.
#[test]
fn implementation_defined() {
    for (name, bytes) in suite_files().into_iter().filter(|(n, _)| n.starts_with("i_")) {
        match tarvo_json::from_slice::<Value>(&bytes) {
            Ok(v) => println!("{name}: accepted as {v}"),
            Err(e) => println!("{name}: rejected: {e}"),
        }
    }
}

#[test]
fn bench_documents_round_trip_through_value() {
    let dir = data_dir().join("json-bench");
    for name in ["canada.json", "citm_catalog.json", "twitter.json"] {
        let text = fs::read_to_string(dir.join(name)).unwrap();
        let value: Value = tarvo_json::from_str(&text).unwrap_or_else(|e| panic!("{name}: {e}"));
        for written in [tarvo_json::to_string(&value).unwrap(), tarvo_json::to_string_pretty(&value).unwrap()] {
            let back: Value = tarvo_json::from_str(&written).unwrap_or_else(|e| panic!("{name}: {e}"));
            assert!(back == value, "{name} changed on the way through text");
        }
    }
}

/// Small deterministic generator for the mutation test.
struct XorShift(u64);

impl XorShift {
    fn next(&mut self) -> u64 {
        self.0 ^= self.0 << 13;
        self.0 ^= self.0 >> 7;
        self.0 ^= self.0 << 17;
        self.0
    }
    fn below(&mut self, n: usize) -> usize {
        (self.next() % n as u64) as usize
    }
}

/// A reader that hands over one byte per call.
struct OneByte<'a>(&'a [u8]);

impl std::io::Read for OneByte<'_> {
    fn read(&mut self, buf: &mut [u8]) -> std::io::Result<usize> {
        match self.0.split_first() {
            Some((&b, rest)) if !buf.is_empty() => {
                buf[0] = b;
                self.0 = rest;
                Ok(1)
            }
            _ => Ok(0),
        }
    }
}

/// Damaged documents (bytes replaced, inserted, removed, cut off) must never
/// crash, and the slice reader, the stream reader and the skipping path must
/// agree on each: same verdict, and the same message and position (except
/// for invalid UTF-8, which the stream reader notices at the string's end).
#[test]
fn damaged_documents_agree_across_readers() {
    let mut seeds: Vec<Vec<u8>> = suite_files().into_iter().filter(|(n, _)| n.starts_with("y_")).map(|(_, b)| b).collect();
    // Real text with non-ASCII, escapes and pretty layout: one status.
    let twitter: Value = tarvo_json::from_slice(&fs::read(data_dir().join("json-bench/twitter.json")).unwrap()).unwrap();
    seeds.push(tarvo_json::to_vec_pretty(&twitter["statuses"][0]).unwrap());
    let odd_bytes = b"\"\\[]{}:,-+.eE0123456789 \n\tnultrfa\x00\x1f\x7f\xc3\xa9\xff\xed\xa0\x80u";
    let mut rng = XorShift(0x9e37_79b9_7f4a_7c15);
    let mut failures = Vec::new();
    for round in 0..20_000 {
        let mut doc = seeds[rng.below(seeds.len())].clone();
        for _ in 0..1 + rng.below(3) {
            let at = rng.below(doc.len() + 1);
            let byte = odd_bytes[rng.below(odd_bytes.len())];
            match rng.below(4) {
                0 if at < doc.len() => doc[at] = byte,
                1 => doc.insert(at, byte),
                2 if at < doc.len() => {
                    doc.remove(at);
                }
                _ => doc.truncate(at),
            }
        }
        let slice = tarvo_json::from_slice::<Value>(&doc);
        let stream = tarvo_json::from_reader::<_, Value>(OneByte(&doc));
        let skipped = tarvo_json::from_slice::<IgnoredAny>(&doc);
        let verdicts = (slice.is_ok(), stream.is_ok(), skipped.is_ok());
        if verdicts.0 != verdicts.1 || verdicts.0 != verdicts.2 {
            failures.push(format!("round {round}: {:?}: verdicts {verdicts:?}", String::from_utf8_lossy(&doc)));
            continue;
        }
        match (&slice, &stream) {
            (Ok(a), Ok(b)) => {
                let text = tarvo_json::to_string(a).unwrap();
                if a != b || tarvo_json::from_str::<Value>(&text).ok().as_ref() != Some(a) {
                    failures.push(format!("round {round}: {:?}: values differ", String::from_utf8_lossy(&doc)));
                }
            }
            (Err(a), Err(b)) => {
                let (a, b) = (a.to_string(), b.to_string());
                if a != b && !a.starts_with("invalid UTF-8") {
                    failures.push(format!("round {round}: {:?}: slice {a} / reader {b}", String::from_utf8_lossy(&doc)));
                }
            }
            _ => unreachable!(),
        }
    }
    assert!(failures.is_empty(), "{} disagreements, first ones:\n{}", failures.len(), failures[..failures.len().min(15)].join("\n"));
}
