//! Expected errors written beside the code of a case.
//!
//! An annotation is a line comment that starts with `//~`:
//!
//! ```text
//! #[tarvo(transparent, transparent)]
//! //~^ 22-33 duplicate tarvo attribute `transparent`
//! ```
//!
//! - `^` points one line up, `^^` two lines up, `^5` five lines up; no caret means the line
//!   the comment stands on. That line is where the error's primary span starts.
//! - `22-33` are the first column of the span and the column just after its last character
//!   (1-based, counted in characters, as the compiler reports them). A span that ends on a
//!   later line is written `1-+3:2`: it ends 3 lines below its start, before column 2.
//! - The rest of the line is the message, exactly.
//!
//! The errors of a case must come out in the order of its annotations.

use std::fmt;

#[derive(Debug, Clone, PartialEq, Eq)]
pub struct Diagnostic {
    pub line_start: usize,
    pub column_start: usize,
    pub line_end: usize,
    pub column_end: usize,
    pub message: String,
}

impl fmt::Display for Diagnostic {
    /// As an annotation placed right under the line where the span starts.
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "line {}: //~^ {}-", self.line_start, self.column_start)?;
        if self.line_end != self.line_start {
            write!(f, "+{}:", self.line_end.saturating_sub(self.line_start))?;
        }
        write!(f, "{} {}", self.column_end, self.message)
    }
}

const MARKER: &str = "//~";

/// Every annotation of one case file, in file order.
pub fn parse_annotations(source: &str) -> Result<Vec<Diagnostic>, String> {
    let mut expected = Vec::new();
    for (index, line) in source.lines().enumerate() {
        let line_number = index + 1;
        if let Some(at) = line.find(MARKER) {
            let annotation = parse_one(&line[at + MARKER.len()..], line_number)
                .map_err(|e| format!("line {line_number}: {e}: `{}`", line.trim()))?;
            expected.push(annotation);
        }
    }
    Ok(expected)
}

fn parse_one(text: &str, line_number: usize) -> Result<Diagnostic, String> {
    let (up, rest) = lines_up(text)?;
    let line_start = line_number
        .checked_sub(up)
        .filter(|&l| l >= 1)
        .ok_or("points above the first line")?;
    let rest = rest.trim_start();
    let (range, message) = rest.split_once(char::is_whitespace).ok_or("missing message")?;
    let (column_start, end) = range.split_once('-').ok_or("range must be `start-end`")?;
    let column_start = number(column_start)?;
    let (line_end, column_end) = match end.strip_prefix('+') {
        Some(multi) => {
            let (lines, column) = multi.split_once(':').ok_or("multi-line end must be `+lines:column`")?;
            (line_start + number(lines)?, number(column)?)
        }
        None => (line_start, number(end)?),
    };
    let message = message.trim();
    if message.is_empty() {
        return Err("missing message".into());
    }
    Ok(Diagnostic { line_start, column_start, line_end, column_end, message: message.to_string() })
}

fn lines_up(text: &str) -> Result<(usize, &str), String> {
    let carets = text.len() - text.trim_start_matches('^').len();
    let rest = &text[carets..];
    if carets == 1 {
        let digits = rest.len() - rest.trim_start_matches(|c: char| c.is_ascii_digit()).len();
        if digits > 0 {
            return Ok((number(&rest[..digits])?, &rest[digits..]));
        }
    }
    Ok((carets, rest))
}

fn number(text: &str) -> Result<usize, String> {
    text.parse::<usize>().map_err(|_| format!("`{text}` is not a number"))
}

#[cfg(test)]
mod tests {
    use super::*;

    fn diag(line_start: usize, column_start: usize, line_end: usize, column_end: usize, message: &str) -> Diagnostic {
        Diagnostic { line_start, column_start, line_end, column_end, message: message.into() }
    }

    #[test]
    fn reads_every_form() {
        let source = "\
code();
//~^ 1-5 one line up
more(); //~ 3-7 on this line
//~^^ 2-+3:4 two lines up, ending three lines later
x
y
//~^6 1-2 six lines up with `backticks` and #[tarvo(x = \"...\")]
";
        assert_eq!(
            parse_annotations(source).unwrap(),
            vec![
                diag(1, 1, 1, 5, "one line up"),
                diag(3, 3, 3, 7, "on this line"),
                diag(2, 2, 5, 4, "two lines up, ending three lines later"),
                diag(1, 1, 1, 2, "six lines up with `backticks` and #[tarvo(x = \"...\")]"),
            ]
        );
    }

    #[test]
    fn rejects_malformed_annotations() {
        for source in ["//~^ 1-2 above the file", "x\n//~^ 1-2", "x\n//~^ 12 message", "x\n//~^ a-b message", "x\n//~^ 1-+2 message"] {
            assert!(parse_annotations(source).is_err(), "{source}");
        }
    }

    #[test]
    fn displays_as_the_annotation_to_paste() {
        assert_eq!(diag(4, 2, 6, 3, "m").to_string(), "line 4: //~^ 2-+2:3 m");
        assert_eq!(diag(4, 2, 4, 9, "m").to_string(), "line 4: //~^ 2-9 m");
    }
}
