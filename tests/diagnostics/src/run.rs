//! One cargo run over every case, and the comparison with the annotations.

use std::collections::BTreeMap;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;

use crate::annotation::{parse_annotations, Diagnostic};
use crate::json::Json;

pub struct Layout {
    /// The cases crate: `Cargo.toml` and `src/bin/*.rs`.
    pub cases_dir: PathBuf,
    /// Where the cases are built; kept between runs so that only the cases recompile.
    pub target_dir: PathBuf,
}

impl Layout {
    /// The cases beside this package, built inside the workspace's target directory.
    pub fn beside_this_package() -> Layout {
        let package_dir = Path::new(env!("CARGO_MANIFEST_DIR"));
        let workspace_dir = package_dir.join("../..");
        let workspace_target = match std::env::var_os("CARGO_TARGET_DIR") {
            Some(dir) => workspace_dir.join(dir),
            None => workspace_dir.join("target"),
        };
        Layout { cases_dir: package_dir.join("cases"), target_dir: workspace_target.join("diagnostics") }
    }
}

/// What the compiler said about one case.
#[derive(Default)]
struct Outcome {
    errors: Vec<Diagnostic>,
    /// Errors whose primary span lies in another file, or that have none.
    elsewhere: Vec<String>,
}

/// Runs every case and returns one text per problem found (empty when all match).
pub fn check_all(layout: &Layout) -> Result<Vec<String>, String> {
    let cases = read_cases(&layout.cases_dir.join("src/bin"))?;
    if cases.is_empty() {
        return Err(format!("no cases in {}", layout.cases_dir.display()));
    }
    let (outcomes, stray, stderr) = compile(layout)?;
    let mut problems: Vec<String> = stray;
    for (name, expected) in &cases {
        let outcome = outcomes.get(name.as_str());
        problems.extend(compare(name, expected, outcome));
    }
    if !problems.is_empty() && outcomes.is_empty() {
        problems.push(format!("cargo reported nothing about the cases; its stderr:\n{stderr}"));
    }
    Ok(problems)
}

fn read_cases(bin_dir: &Path) -> Result<BTreeMap<String, Vec<Diagnostic>>, String> {
    let entries = fs::read_dir(bin_dir).map_err(|e| format!("{}: {e}", bin_dir.display()))?;
    let mut cases = BTreeMap::new();
    for entry in entries {
        let path = entry.map_err(|e| e.to_string())?.path();
        if path.extension().and_then(|e| e.to_str()) != Some("rs") {
            continue;
        }
        let name = path.file_stem().and_then(|s| s.to_str()).ok_or("case file name is not text")?.to_string();
        let source = fs::read_to_string(&path).map_err(|e| format!("{}: {e}", path.display()))?;
        let expected = parse_annotations(&source).map_err(|e| format!("{name}.rs: {e}"))?;
        cases.insert(name, expected);
    }
    Ok(cases)
}

type Compiled = (BTreeMap<String, Outcome>, Vec<String>, String);

fn compile(layout: &Layout) -> Result<Compiled, String> {
    let cargo = std::env::var_os("CARGO").unwrap_or_else(|| "cargo".into());
    let output = Command::new(cargo)
        .arg("check")
        .arg("--offline")
        .arg("--keep-going")
        .arg("--bins")
        .arg("--message-format=json")
        .arg("--manifest-path")
        .arg(layout.cases_dir.join("Cargo.toml"))
        .arg("--target-dir")
        .arg(&layout.target_dir)
        .env_remove("CARGO_TARGET_DIR")
        .output()
        .map_err(|e| format!("cannot run cargo: {e}"))?;
    let stdout = String::from_utf8_lossy(&output.stdout);
    let stderr = String::from_utf8_lossy(&output.stderr).into_owned();

    let mut outcomes: BTreeMap<String, Outcome> = BTreeMap::new();
    let mut stray = Vec::new();
    for line in stdout.lines().filter(|l| l.starts_with('{')) {
        let json = Json::parse(line).map_err(|e| format!("cargo printed bad JSON ({e}): {line}"))?;
        if json.get("reason").and_then(Json::as_str) != Some("compiler-message") {
            continue;
        }
        let Some(message) = json.get("message") else { continue };
        if message.get("level").and_then(Json::as_str) != Some("error") {
            continue;
        }
        let text = message.get("message").and_then(Json::as_str).unwrap_or_default().to_string();
        if text.starts_with("aborting due to") {
            continue;
        }
        let target = json.get("target").and_then(|t| t.get("name")).and_then(Json::as_str).unwrap_or_default();
        let is_case = json
            .get("target")
            .and_then(|t| t.get("kind"))
            .map(|kinds| kinds.as_array().iter().any(|k| k.as_str() == Some("bin")))
            .unwrap_or(false);
        if !is_case {
            stray.push(format!("error outside the cases, in `{target}`: {text}"));
            continue;
        }
        let outcome = outcomes.entry(target.to_string()).or_default();
        match primary_span(message, &format!("src/bin/{target}.rs")) {
            Ok(diagnostic) => outcome.errors.push(Diagnostic { message: text, ..diagnostic }),
            Err(place) => outcome.elsewhere.push(format!("{place}: {text}")),
        }
    }
    Ok((outcomes, stray, stderr))
}

/// The span the compiler underlines first, when it lies in the case's own file.
fn primary_span(message: &Json, case_file: &str) -> Result<Diagnostic, String> {
    let spans = message.get("spans").map(Json::as_array).unwrap_or_default();
    let span = spans
        .iter()
        .find(|s| s.get("is_primary").and_then(Json::as_bool) == Some(true))
        .ok_or("no primary span")?;
    let file = span.get("file_name").and_then(Json::as_str).unwrap_or_default();
    let number = |key: &str| span.get(key).and_then(Json::as_u64).unwrap_or(0) as usize;
    if file != case_file {
        return Err(format!("span in {file} at {}:{}", number("line_start"), number("column_start")));
    }
    Ok(Diagnostic {
        line_start: number("line_start"),
        column_start: number("column_start"),
        line_end: number("line_end"),
        column_end: number("column_end"),
        message: String::new(),
    })
}

fn compare(name: &str, expected: &[Diagnostic], outcome: Option<&Outcome>) -> Option<String> {
    let empty = Outcome::default();
    let outcome = outcome.unwrap_or(&empty);
    if !expected.is_empty() && outcome.errors == expected && outcome.elsewhere.is_empty() {
        return None;
    }
    let mut report = if expected.is_empty() {
        format!("{name}.rs: a case must annotate at least one error\n  expected:\n")
    } else {
        format!("{name}.rs: the errors differ\n  expected, in this order:\n")
    };
    for d in expected {
        report += &format!("    {d}\n");
    }
    report += "  got:\n";
    for d in &outcome.errors {
        report += &format!("    {d}\n");
    }
    for e in &outcome.elsewhere {
        report += &format!("    {e}\n");
    }
    if outcome.errors.is_empty() && outcome.elsewhere.is_empty() {
        report += "    (no error)\n";
    }
    Some(report)
}
