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
