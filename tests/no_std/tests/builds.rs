//! Compiles this crate against a runtime built without `std`, once without an
//! allocator and once with `alloc`. Inside the workspace's own test run the
//! runtime's features are the union of what every member asks for (`std`), so
//! the two builds run as separate cargo invocations that select only this
//! package, in a target directory of their own.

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

/// `cargo check` of this package with exactly `features`; the compiler's
/// output when it fails.
fn check(features: &[&str]) -> Result<(), String> {
    let cargo = std::env::var_os("CARGO").unwrap_or_else(|| "cargo".into());
    let mut command = Command::new(cargo);
    command
        .args([
            "check",
            "--offline",
            "--quiet",
            "--lib",
            "--no-default-features",
        ])
        .arg("--manifest-path")
        .arg(Path::new(env!("CARGO_MANIFEST_DIR")).join("Cargo.toml"))
        .arg("--target-dir")
        .arg(target_dir())
        .env_remove("CARGO_TARGET_DIR");
    if !features.is_empty() {
        command.arg("--features").arg(features.join(","));
    }
    let output = command
        .output()
        .map_err(|e| format!("cannot run cargo: {e}"))?;
    if output.status.success() {
        Ok(())
    } else {
        Err(String::from_utf8_lossy(&output.stderr).into_owned())
    }
}

#[test]
fn builds_without_std_with_and_without_alloc() {
    // One test, so the two builds share the target directory one after the
    // other instead of waiting on each other's lock.
    for features in [&[][..], &["alloc"][..]] {
        if let Err(output) = check(features) {
            panic!("the no_std crate fails to build with features {features:?}:\n{output}");
        }
    }
}
