//! Every keyword the derive accepts in `#[tarvo(...)]` has an entry in the
//! attribute reference.
//!
//! The accepted keywords are read from the source of the core's keyword
//! handlers (`derive/core/src/internals/attr_{container,variant,field}.cpp`):
//! each `meta.is(symbol::NAME.text())` or `meta.is("name")` there is one
//! keyword of that place, `NAME` resolved through the `Symbol` constants of
//! the internals headers. The documented ones are the `#[tarvo(keyword` forms
//! that give an entry's syntax on every `docs/attributes*.md` page: in a
//! heading, or in a `text` block right under one.

use std::collections::{BTreeMap, BTreeSet};
use std::fs;
use std::path::{Path, PathBuf};

#[derive(Clone, Copy, Debug, PartialEq, Eq, PartialOrd, Ord)]
enum Place {
    Container,
    Variant,
    Field,
}

const PLACES: [Place; 3] = [Place::Container, Place::Variant, Place::Field];

impl Place {
    fn word(self) -> &'static str {
        match self {
            Place::Container => "container",
            Place::Variant => "variant",
            Place::Field => "field",
        }
    }
}

type Keywords = BTreeMap<Place, BTreeSet<String>>;

fn repository() -> PathBuf {
    Path::new(env!("CARGO_MANIFEST_DIR")).join("..")
}

fn read(path: &Path) -> String {
    fs::read_to_string(path).unwrap_or_else(|e| panic!("cannot read {}: {e}", path.display()))
}

fn identifier_at(text: &str) -> &str {
    let end = text.find(|c: char| !(c.is_ascii_alphanumeric() || c == '_')).unwrap_or(text.len());
    &text[..end]
}

/// `NAME` -> `"text"` for every `Symbol NAME{"text"}` in `source`.
fn symbol_constants(source: &str) -> BTreeMap<String, String> {
    let mut symbols = BTreeMap::new();
    for (at, _) in source.match_indices("Symbol ") {
        let rest = &source[at + "Symbol ".len()..];
        let name = identifier_at(rest);
        let Some(value) = rest[name.len()..].strip_prefix("{\"") else { continue };
        if let (false, Some(end)) = (name.is_empty(), value.find('"')) {
            symbols.insert(name.to_string(), value[..end].to_string());
        }
    }
    symbols
}

/// The keywords one handler source compares item paths with.
fn handler_keywords(source: &str, symbols: &BTreeMap<String, String>) -> Result<BTreeSet<String>, String> {
    let mut keywords = BTreeSet::new();
    for (at, _) in source.match_indices("meta.is(") {
        let argument = source[at + "meta.is(".len()..].trim_start();
        if let Some(literal) = argument.strip_prefix('"') {
            let end = literal.find('"').ok_or("unterminated keyword literal")?;
            keywords.insert(literal[..end].to_string());
        } else if let Some(constant) = argument.strip_prefix("symbol::") {
            let name = identifier_at(constant);
            let text = symbols.get(name).ok_or_else(|| format!("no Symbol constant `{name}`"))?;
            keywords.insert(text.clone());
        } else {
            let shown: String = argument.chars().take(40).collect();
            return Err(format!("a keyword comparison this check cannot read: meta.is({shown}"));
        }
    }
    Ok(keywords)
}

fn accepted_keywords() -> Keywords {
    let internals = repository().join("derive/core/src/internals");
    let mut headers = String::new();
    for entry in fs::read_dir(&internals).expect("the core's internals directory") {
        let path = entry.unwrap().path();
        if path.extension().is_some_and(|e| e == "hpp") {
            headers += &read(&path);
        }
    }
    let symbols = symbol_constants(&headers);
    PLACES
        .iter()
        .map(|&place| {
            let path = internals.join(format!("attr_{}.cpp", place.word()));
            let keywords = handler_keywords(&read(&path), &symbols)
                .unwrap_or_else(|e| panic!("{}: {e}", path.display()));
            (place, keywords)
        })
        .collect()
}

/// The place a page documents, from its name (`attributes-field.md`), or
/// none for a page that documents several.
fn page_place(file_name: &str) -> Option<Place> {
    PLACES.into_iter().find(|p| file_name == format!("attributes-{}.md", p.word()))
}

/// The keywords of the `#[tarvo(keyword` forms that give an entry's syntax on
/// `page`: in a heading, or in a `text` block right under a heading. On a page
/// of one place they count for that place, on any other page for every place.
fn documented_in(page: &str, place_of_page: Option<Place>, documented: &mut Keywords) {
    let mut forms: Vec<String> = Vec::new();
    let mut after_heading = false;
    let mut in_syntax = false;
    let mut in_code = false;
    for line in page.lines() {
        let fence = line.trim_start().strip_prefix("```");
        if in_code {
            if fence.is_some() {
                in_code = false;
                in_syntax = false;
            } else if in_syntax {
                forms.extend(tarvo_forms(line));
            }
            continue;
        }
        if let Some(lang) = fence {
            in_code = true;
            in_syntax = after_heading && lang.trim() == "text";
            after_heading = false;
        } else if line.starts_with('#') {
            forms.extend(tarvo_forms(line));
            after_heading = true;
        } else if !line.trim().is_empty() {
            after_heading = false;
        }
    }
    let places: Vec<Place> = match place_of_page {
        Some(place) => vec![place],
        None => PLACES.to_vec(),
    };
    for place in places {
        documented.entry(place).or_default().extend(forms.iter().cloned());
    }
}

/// The keyword of every `#[tarvo(keyword` in `line`.
fn tarvo_forms(line: &str) -> Vec<String> {
    line.match_indices("#[tarvo(")
        .map(|(at, _)| identifier_at(&line[at + "#[tarvo(".len()..]).to_string())
        .filter(|k| !k.is_empty())
        .collect()
}

fn documented_keywords() -> (Keywords, Vec<String>) {
    let docs = repository().join("docs");
    let mut pages: Vec<String> = fs::read_dir(&docs)
        .expect("the docs directory")
        .map(|e| e.unwrap().file_name().to_string_lossy().into_owned())
        .filter(|name| name.starts_with("attributes") && name.ends_with(".md"))
        .collect();
    pages.sort();
    let mut documented = Keywords::new();
    for name in &pages {
        documented_in(&read(&docs.join(name)), page_place(name), &mut documented);
    }
    (documented, pages)
}

/// The accepted keywords without an entry, as "place: `a`, `b`" lines.
fn undocumented(accepted: &Keywords, documented: &Keywords) -> Vec<String> {
    let none = BTreeSet::new();
    accepted
        .iter()
        .filter_map(|(place, keywords)| {
            let missing: Vec<String> =
                keywords.difference(documented.get(place).unwrap_or(&none)).map(|k| format!("`{k}`")).collect();
            (!missing.is_empty()).then(|| format!("{}: {}", place.word(), missing.join(", ")))
        })
        .collect()
}

#[test]
fn every_accepted_keyword_is_documented() {
    let accepted = accepted_keywords();
    // A reader that finds nothing would pass every page; every place takes `rename`.
    for place in PLACES {
        assert!(accepted[&place].contains("rename"), "read no usable keyword list for the {} place", place.word());
    }
    let (documented, pages) = documented_keywords();
    let missing = undocumented(&accepted, &documented);
    assert!(
        missing.is_empty(),
        "the derive accepts attribute keywords that the attribute reference ({}) has no entry for:\n{}",
        pages.join(", "),
        missing.join("\n")
    );
}

#[test]
fn handler_reader_takes_constants_and_literals_and_refuses_the_rest() {
    let symbols = symbol_constants(r#"inline constexpr Symbol RENAME{"rename"}; inline constexpr Symbol NEW_ONE{"new_one"};"#);
    let cases: &[(&str, Result<&[&str], &str>)] = &[
        (
            r#"if (meta.is(symbol::RENAME.text())) {} else if (meta.is( "literal" )) {}"#,
            Ok(&["literal", "rename"]),
        ),
        (r#"if (meta.is(symbol::NEW_ONE.text())) {}"#, Ok(&["new_one"])),
        (r#"if (meta.is(symbol::MISSING.text())) {}"#, Err("no Symbol constant `MISSING`")),
        (r#"if (meta.is(keyword_of(x))) {}"#, Err("a keyword comparison this check cannot read: meta.is(keyword_of(x))) {}")),
    ];
    for (source, expected) in cases {
        let got = handler_keywords(source, &symbols);
        let expected = expected.map(|k| k.iter().map(|s| s.to_string()).collect::<BTreeSet<_>>()).map_err(String::from);
        assert_eq!(got, expected, "{source}");
    }
}

#[test]
fn entries_are_read_from_headings_and_syntax_blocks() {
    let page = "\
# More attributes
### `#[tarvo(alias_all)]`
```rust
#[tarvo(in_example)]
```
## `validate`

```text
#[tarvo(validate = \"path\")]   // container
#[tarvo(rename = 1)]  #[tarvo(alias = 2)]
```
Text between.
```text
#[tarvo(not_syntax)]
```
";
    let set = |words: &[&str]| words.iter().map(|s| s.to_string()).collect::<BTreeSet<_>>();
    let mut documented = Keywords::new();
    documented_in(page, None, &mut documented);
    for place in PLACES {
        assert_eq!(documented[&place], set(&["alias", "alias_all", "rename", "validate"]), "{place:?}");
    }

    let mut documented = Keywords::new();
    documented_in(page, page_place("attributes-variant.md"), &mut documented);
    assert_eq!(documented.keys().collect::<Vec<_>>(), [&Place::Variant]);

    let accepted = Keywords::from([(Place::Field, set(&["flatten", "default"])), (Place::Variant, set(&["validate"]))]);
    assert_eq!(undocumented(&accepted, &Keywords::new()), ["variant: `validate`", "field: `default`, `flatten`"]);
}
