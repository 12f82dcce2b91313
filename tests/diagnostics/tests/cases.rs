use tarvo_diagnostics::run::{check_all, Layout};

#[test]
fn every_case_fails_with_exactly_its_annotated_errors() {
    let problems = check_all(&Layout::beside_this_package()).unwrap_or_else(|e| panic!("{e}"));
    assert!(problems.is_empty(), "\n{}", problems.join("\n"));
}
