//! A fault inside the C++ core must reach rustc as a panic of the derive carrying the core's
//! message — never as an abort of the compiler. The core is built with its test-only
//! fault-injection hook in a target directory of its own.

use std::path::PathBuf;
use std::process::Command;

#[test]
fn a_fault_of_the_core_is_a_panic_with_its_message() {
    let here = PathBuf::from(env!("CARGO_MANIFEST_DIR"));
    let target = std::env::var_os("CARGO_TARGET_DIR")
        .map(PathBuf::from)
        .unwrap_or_else(|| here.join("../target"))
        .join("fault-injection");
    let cargo = std::env::var("CARGO").unwrap_or_else(|_| "cargo".to_string());
    let output = Command::new(cargo)
        .args(["build", "--offline", "--quiet", "--manifest-path"])
        .arg(here.join("fault/Cargo.toml"))
        .env("CARGO_TARGET_DIR", &target)
        .env("CXXFLAGS", "-DTARVO_FAULT_INJECTION")
        .output()
        .expect("run cargo");
    let stderr = String::from_utf8_lossy(&output.stderr);
    assert!(!output.status.success(), "the faulty derive compiled:\n{stderr}");
    assert!(stderr.contains("proc-macro derive panicked"), "no panic reported:\n{stderr}");
    assert!(stderr.contains("injected fault: the core threw on purpose"), "the core's message is lost:\n{stderr}");
    assert!(!stderr.contains("SIGABRT") && !stderr.contains("core dumped"), "the compiler aborted:\n{stderr}");
}
