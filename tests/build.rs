//! Writes the items too large to write by hand into OUT_DIR: field types nested a thousand
//! levels deep (tests/deep_nesting.rs), and a struct and an enum with 10,000 fields and
//! variants (tests/wide_items.rs).

use std::env;
use std::fmt::Write as _;
use std::fs;
use std::path::PathBuf;

/// Levels of each deep type: four times what the derive once refused, and as deep as rustc
/// still checks the impls of the nested options.
const DEEP_LEVELS: usize = 1_000;
const WIDE: usize = 10_000;
/// Every this many fields of the wide struct, one is left out when zero.
const SKIPPED_IF_ZERO_EVERY: usize = 100;

fn main() {
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    fs::write(out_dir.join("deep_items.rs"), deep_items()).expect("write deep_items.rs");
    fs::write(out_dir.join("wide_items.rs"), wide_items()).expect("write wide_items.rs");
    println!("cargo:rerun-if-changed=build.rs");
}

fn nested(open: &str, inner: &str, close: &str, levels: usize) -> String {
    format!("{}{inner}{}", open.repeat(levels), close.repeat(levels))
}

fn deep_items() -> String {
    let parens = nested("(", "u8", ")", DEEP_LEVELS);
    let options = nested("Option<", "u8", ">", DEEP_LEVELS);
    let references = nested("&'static ", "u8", "", DEEP_LEVELS);
    let reference = nested("&", "7", "", DEEP_LEVELS);
    format!(
        "#[derive(Serialize, Deserialize, PartialEq, Debug)]\n\
         pub struct Parenthesized {{ pub value: {parens} }}\n\
         #[derive(Serialize, Deserialize)]\n\
         pub struct Optional {{ pub value: {options} }}\n\
         #[derive(Serialize)]\n\
         pub struct Referenced {{ pub value: {references} }}\n\
         pub const DEEP_REFERENCE: {references} = {reference};\n"
    )
}

fn wide_items() -> String {
    let mut out = String::new();
    // No PartialEq: the standard derive compares the fields in one `&&` chain, on which
    // rustc overflows its stack.
    out.push_str("#[derive(Serialize, Default)]\npub struct Wide {\n");
    for i in 0..WIDE {
        if i % SKIPPED_IF_ZERO_EVERY == 0 {
            out.push_str("    #[tarvo(skip_serializing_if = \"is_zero\")]\n");
        }
        writeln!(out, "    pub f{i}: u32,").unwrap();
    }
    out.push_str("}\n\n#[derive(Serialize, Deserialize, Default)]\npub struct WideTuple(\n");
    for _ in 0..WIDE {
        out.push_str("    pub u32,\n");
    }
    out.push_str(");\n\n#[derive(Serialize, Deserialize, PartialEq, Debug)]\npub enum Many {\n");
    for i in 0..WIDE {
        writeln!(out, "    V{i},").unwrap();
    }
    out.push_str("}\n");
    out
}
