//! The expand tool as a user runs it.

use std::io::Write;
use std::process::{Command, Output, Stdio};

fn run(args: &[&str], stdin: &str) -> Output {
    let mut child = Command::new(env!("CARGO_BIN_EXE_tarvo-expand"))
        .args(args)
        .stdin(Stdio::piped())
        .stdout(Stdio::piped())
        .stderr(Stdio::piped())
        .spawn()
        .expect("start tarvo-expand");
    child.stdin.take().unwrap().write_all(stdin.as_bytes()).unwrap();
    child.wait_with_output().unwrap()
}

fn squeezed(text: &[u8]) -> String {
    String::from_utf8_lossy(text).chars().filter(|c| !c.is_whitespace()).collect()
}

#[test]
fn prints_the_impl_of_the_derives_the_item_names() {
    let out = run(&["-"], "#[derive(Debug, tarvo::Serialize)]\nstruct Unit;\n");
    assert!(out.status.success(), "{}", String::from_utf8_lossy(&out.stderr));
    let code = squeezed(&out.stdout);
    assert!(code.starts_with("#[doc(hidden)]"), "{code}");
    assert!(code.contains("externcratetarvoas_tarvo;"), "{code}");
    assert!(code.contains("#[automatically_derived]impl_tarvo::SerializeforUnit{"), "{code}");
    assert!(code.contains("_tarvo::Serializer::serialize_unit_struct(__serializer,\"Unit\")"), "{code}");
    // The derive attribute is gone from what the derive saw; others stay (none are printed).
    assert!(!code.contains("derive("), "{code}");
}

#[test]
fn errors_name_the_file_line_and_column_and_exit_1() {
    let dir = std::env::temp_dir().join(format!("tarvo-expand-{}", std::process::id()));
    std::fs::create_dir_all(&dir).unwrap();
    let file = dir.join("union.rs");
    std::fs::write(&file, "// a union\n  union U { a: u8 }\n").unwrap();
    let out = run(&[file.to_str().unwrap(), "--derive", "serialize"], "");
    assert_eq!(out.status.code(), Some(1));
    let stderr = String::from_utf8_lossy(&out.stderr);
    assert!(stderr.contains("error: Tarvo does not support derive for unions"), "{stderr}");
    assert!(stderr.contains(&format!("{}:2:3", file.display())), "{stderr}");
    std::fs::remove_dir_all(&dir).unwrap();
}

#[test]
fn nesting_past_the_limit_is_an_error_not_a_crash() {
    let depth = 100_000;
    let ty = format!("{}u8{}", "Option<".repeat(depth), ">".repeat(depth));
    let out = run(&["-", "--derive", "serialize"], &format!("struct Deep({ty});"));
    assert_eq!(out.status.code(), Some(1), "{}", String::from_utf8_lossy(&out.stderr));
    let parens = format!("struct Deep({}u8{});", "(".repeat(depth), ")".repeat(depth));
    let out = run(&["-", "--derive", "serialize"], &parens);
    assert_eq!(out.status.code(), Some(1), "{}", String::from_utf8_lossy(&out.stderr));
    assert!(String::from_utf8_lossy(&out.stderr).contains("nested too deeply"));
}

#[test]
fn an_item_without_derives_needs_the_flag() {
    let out = run(&["-"], "struct Unit;");
    assert_eq!(out.status.code(), Some(1));
    let out = run(&["-", "--derive", "both"], "struct Unit;");
    assert_eq!(out.status.code(), Some(0), "{}", String::from_utf8_lossy(&out.stderr));
    // Compared without spaces: the layout depends on whether rustfmt is on PATH.
    let printed: String = String::from_utf8_lossy(&out.stdout).split_whitespace().collect();
    for header in ["impl_tarvo::SerializeforUnit", "impl<'de>_tarvo::Deserialize<'de>forUnit"] {
        assert!(printed.contains(header), "`{header}` is not in:\n{printed}");
    }
}
