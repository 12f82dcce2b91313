//! A `compile_fail` block of the guide must fail for the reason the page
//! gives, not for a typo: rustdoc only checks that it fails.
//!
//! A block with an error code (`compile_fail,E0277`) is checked by rustdoc
//! itself. Every other one names the derive's messages in `// error: ...`
//! comments, in the order the derive reports them; this test runs the core
//! over each derived item of the block and compares.

use std::fs;
use std::path::Path;

use tarvo_core::{expand_source, SourceExpansion};

/// One `rust,compile_fail` block of a page.
struct Block {
    page: String,
    line: usize,
    fence: String,
    code: Vec<String>,
}

fn compile_fail_blocks() -> Vec<Block> {
    let docs = Path::new(env!("CARGO_MANIFEST_DIR"));
    let mut pages: Vec<_> = fs::read_dir(docs)
        .expect("the docs directory")
        .map(|e| e.unwrap().path())
        .filter(|p| p.extension().is_some_and(|e| e == "md"))
        .collect();
    pages.sort();
    let mut blocks = Vec::new();
    for path in pages {
        let text = fs::read_to_string(&path).unwrap();
        let page = path.file_name().unwrap().to_string_lossy().into_owned();
        let mut lines = text.lines().enumerate();
        while let Some((at, line)) = lines.next() {
            let Some(fence) = line.strip_prefix("```") else { continue };
            let code: Vec<String> =
                lines.by_ref().map(|(_, l)| l).take_while(|l| !l.starts_with("```")).map(String::from).collect();
            if fence.split(',').any(|word| word == "compile_fail") {
                blocks.push(Block { page: page.clone(), line: at + 1, fence: fence.to_string(), code });
            }
        }
    }
    blocks
}

fn has_error_code(fence: &str) -> bool {
    fence.split(',').any(|w| w.len() == 5 && w.starts_with('E') && w[1..].bytes().all(|b| b.is_ascii_digit()))
}

/// Brace, bracket and parenthesis depth after `line`, skipping string literals.
fn depth_after(line: &str, mut depth: i32) -> i32 {
    let mut in_string = false;
    let mut escaped = false;
    for c in line.chars() {
        match (in_string, c) {
            (true, _) if escaped => escaped = false,
            (true, '\\') => escaped = true,
            (_, '"') => in_string = !in_string,
            (false, '{' | '(' | '[') => depth += 1,
            (false, '}' | ')' | ']') => depth -= 1,
            _ => {}
        }
    }
    depth
}

/// The source of each item of `code` that has a `#[derive(...)]`: its
/// attributes, and its lines up to the `}` or `;` that ends it.
fn derived_items(code: &[String]) -> Vec<String> {
    let mut items = Vec::new();
    let mut at = 0;
    while at < code.len() {
        if !code[at].trim_start().starts_with("#[derive(") {
            at += 1;
            continue;
        }
        let mut start = at;
        while start > 0 && code[start - 1].trim_start().starts_with(['#', '/']) {
            start -= 1;
        }
        let mut depth = 0;
        let mut end = at;
        loop {
            if !code[end].trim_start().starts_with("//") {
                depth = depth_after(&code[end], depth);
            }
            let line = code[end].trim_end();
            let is_attribute = code[end].trim_start().starts_with('#');
            if depth == 0 && !is_attribute && (line.ends_with('}') || line.ends_with(';')) {
                break;
            }
            end += 1;
            assert!(end < code.len(), "an item that does not end:\n{}", code[at..].join("\n"));
        }
        items.push(code[start..=end].join("\n"));
        at = end + 1;
    }
    items
}

fn reported(item: &str) -> Vec<String> {
    match expand_source(0, item) {
        Ok(SourceExpansion::Errors(errors)) => errors.into_iter().map(|e| e.message).collect(),
        Ok(SourceExpansion::Code(_)) => Vec::new(),
        Err(fault) => vec![format!("fault of the core: {}", fault.0)],
    }
}

#[test]
fn every_compile_fail_block_fails_with_the_messages_it_names() {
    let blocks = compile_fail_blocks();
    assert!(!blocks.is_empty(), "found no compile_fail block in the pages; is the fence reader broken?");
    let mut wrong = Vec::new();
    for block in blocks.iter().filter(|b| !has_error_code(&b.fence)) {
        let expected: Vec<String> = block
            .code
            .iter()
            .filter_map(|l| l.trim_start().strip_prefix("// error: ").map(String::from))
            .collect();
        let items = derived_items(&block.code);
        let got: Vec<String> = items.iter().flat_map(|item| reported(item)).collect();
        if expected.is_empty() {
            wrong.push(format!("{}:{}: names no `// error:` message and no error code", block.page, block.line));
        } else if got != expected {
            wrong.push(format!(
                "{}:{}: the block names\n    {}\n  the derive reports\n    {}",
                block.page,
                block.line,
                expected.join("\n    "),
                got.join("\n    ")
            ));
        }
    }
    assert!(wrong.is_empty(), "{}", wrong.join("\n"));
}
