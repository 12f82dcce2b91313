//! Compiles the C++ core (src/**/*.cpp) into a static library with the system C++ compiler.
//!
//! `$CXX` names the compiler (default `c++`), `$CXXFLAGS` adds flags. Compiler processes run in
//! parallel up to cargo's job count. Objects whose source and headers did not change since the
//! last build are kept, so editing one file recompiles one file.

use std::env;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Child, Command};
use std::time::SystemTime;

fn main() {
    let manifest_dir = PathBuf::from(env::var("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let src_dir = manifest_dir.join("src");
    let out_dir = PathBuf::from(env::var("OUT_DIR").expect("OUT_DIR"));
    let obj_dir = out_dir.join("obj");
    fs::create_dir_all(&obj_dir).expect("create the object directory");

    println!("cargo:rerun-if-changed=src");
    for var in ["CXX", "CXXFLAGS", "AR", "TARVO_CXX_STDLIB"] {
        println!("cargo:rerun-if-env-changed={var}");
    }

    let mut sources = Vec::new();
    collect_sources(&src_dir, &mut sources);
    sources.sort();

    let cxx = env::var("CXX").unwrap_or_else(|_| "c++".to_string());
    let extra_flags: Vec<String> = env::var("CXXFLAGS")
        .map(|f| f.split_whitespace().map(str::to_string).collect())
        .unwrap_or_default();
    let jobs: usize = env::var("NUM_JOBS").ok().and_then(|j| j.parse().ok()).unwrap_or(1).max(1);

    let mut objects = Vec::new();
    let mut pending = Vec::new();
    for source in &sources {
        let relative = source.strip_prefix(&src_dir).expect("source under src");
        let stem = relative.to_string_lossy().replace(['/', '\\'], "__");
        let object = obj_dir.join(format!("{stem}.o"));
        let depfile = obj_dir.join(format!("{stem}.d"));
        if !is_up_to_date(&object, &depfile) {
            pending.push((source.clone(), object.clone(), depfile));
        }
        objects.push(object);
    }

    compile_all(&cxx, &extra_flags, &src_dir, pending, jobs);
    archive(&out_dir, &objects);

    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static=tarvo_core_cpp");
    let stdlib = env::var("TARVO_CXX_STDLIB").unwrap_or_else(|_| default_stdlib(&cxx));
    if !stdlib.is_empty() {
        println!("cargo:rustc-link-lib=dylib={stdlib}");
    }
}

fn collect_sources(dir: &Path, out: &mut Vec<PathBuf>) {
    let entries = fs::read_dir(dir).unwrap_or_else(|e| panic!("read {}: {e}", dir.display()));
    for entry in entries {
        let path = entry.expect("directory entry").path();
        if path.is_dir() {
            collect_sources(&path, out);
        } else if path.extension().is_some_and(|e| e == "cpp") {
            out.push(path);
        }
    }
}

fn modified(path: &Path) -> Option<SystemTime> {
    fs::metadata(path).and_then(|m| m.modified()).ok()
}

/// An object is current when it is newer than its source and every header the compiler
/// listed for it in the depfile.
fn is_up_to_date(object: &Path, depfile: &Path) -> bool {
    let Some(built) = modified(object) else { return false };
    let Ok(deps) = fs::read_to_string(depfile) else { return false };
    let Some((_, inputs)) = deps.split_once(':') else { return false };
    inputs
        .split_whitespace()
        .filter(|word| *word != "\\")
        .all(|input| modified(Path::new(input)).is_some_and(|m| m <= built))
}

fn compile_all(
    cxx: &str,
    extra_flags: &[String],
    include: &Path,
    pending: Vec<(PathBuf, PathBuf, PathBuf)>,
    jobs: usize,
) {
    let mut running: Vec<(PathBuf, Child)> = Vec::new();
    let mut failed = Vec::new();
    for (source, object, depfile) in pending {
        while running.len() >= jobs {
            wait_first(&mut running, &mut failed);
        }
        let child = Command::new(cxx)
            .args(["-std=c++20", "-O2", "-fPIC", "-fvisibility=hidden", "-MMD"])
            .arg("-MF")
            .arg(&depfile)
            .arg("-I")
            .arg(include)
            .args(extra_flags)
            .arg("-c")
            .arg(&source)
            .arg("-o")
            .arg(&object)
            .spawn()
            .unwrap_or_else(|e| panic!("cannot run the C++ compiler `{cxx}`: {e}"));
        running.push((source, child));
    }
    while !running.is_empty() {
        wait_first(&mut running, &mut failed);
    }
    if !failed.is_empty() {
        panic!("the C++ compiler failed on: {}", failed.join(", "));
    }
}

fn wait_first(running: &mut Vec<(PathBuf, Child)>, failed: &mut Vec<String>) {
    let (source, mut child) = running.remove(0);
    let status = child.wait().expect("wait for the C++ compiler");
    if !status.success() {
        failed.push(source.display().to_string());
    }
}

fn archive(out_dir: &Path, objects: &[PathBuf]) {
    let library = out_dir.join("libtarvo_core_cpp.a");
    let _ = fs::remove_file(&library);
    let ar = env::var("AR").unwrap_or_else(|_| "ar".to_string());
    let status = Command::new(&ar)
        .arg("crs")
        .arg(&library)
        .args(objects)
        .status()
        .unwrap_or_else(|e| panic!("cannot run `{ar}`: {e}"));
    assert!(status.success(), "`{ar}` failed to archive the C++ core");
}

fn default_stdlib(cxx: &str) -> String {
    let target = env::var("TARGET").unwrap_or_default();
    if target.contains("apple") || target.contains("freebsd") || cxx.contains("libc++") {
        "c++".to_string()
    } else if target.contains("msvc") {
        String::new()
    } else {
        "stdc++".to_string()
    }
}
