//! Compiles this crate against a runtime built without `std`, once without an
//! allocator and once with `alloc`, and runs the runtime's own tests of what
//! differs without an allocator. Inside the workspace's own test run the
//! runtime's features are the union of what every member asks for (`std`), so
//! these run as separate cargo invocations that select one package each, in a
//! target directory of their own.

use std::path::{Path, PathBuf};
use std::process::Command;

fn target_dir() -> PathBuf {
    let package = Path::new(env!("CARGO_MANIFEST_DIR"));
    let workspace_target = match std::env::var_os("CARGO_TARGET_DIR") {
        Some(dir) => PathBuf::from(dir),
        None => package.join("../../target"),
    };
    workspace_target.join("no_std")
}

/// Runs cargo with `args` on the workspace; the compiler's and the tests'
/// output when it fails.
fn cargo(args: &[&str]) -> Result<(), String> {
    let cargo = std::env::var_os("CARGO").unwrap_or_else(|| "cargo".into());
    let output = Command::new(cargo)
        .args(args)
        .args(["--offline", "--quiet", "--no-default-features"])
        .arg("--manifest-path")
        .arg(Path::new(env!("CARGO_MANIFEST_DIR")).join("Cargo.toml"))
        .arg("--target-dir")
        .arg(target_dir())
        .env_remove("CARGO_TARGET_DIR")
        .output()
        .map_err(|e| format!("cannot run cargo: {e}"))?;
    if output.status.success() {
        Ok(())
    } else {
        let stdout = String::from_utf8_lossy(&output.stdout);
        let stderr = String::from_utf8_lossy(&output.stderr);
        Err(format!("{stdout}{stderr}"))
    }
}

#[test]
fn builds_without_std_with_and_without_alloc() {
    // One test, so the runs share the target directory one after the other
    // instead of waiting on each other's lock.
    let runs: [&[&str]; 3] = [
        &["check", "--lib", "-p", "tarvo_no_std"],
        &[
            "check",
            "--lib",
            "-p",
            "tarvo_no_std",
            "--features",
            "alloc",
        ],
        &["test", "--lib", "-p", "tarvo_base"],
    ];
    for args in runs {
        if let Err(output) = cargo(args) {
            panic!("`cargo {}` without std failed:\n{output}", args.join(" "));
        }
    }
}
