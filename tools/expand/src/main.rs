//! `tarvo-expand FILE [--derive serialize|deserialize|both]`: prints what the tarvo derives
//! generate for the item in FILE (`-` reads standard input), formatted by rustfmt when it is
//! on PATH. Errors are printed with the FILE:LINE:COLUMN of their span, and the exit code is 1.

use std::io::{Read, Write};
use std::process::{Command, ExitCode, Stdio};

use tarvo_core::SourceExpansion;

const USAGE: &str = "usage: tarvo-expand FILE [--derive serialize|deserialize|both]";

struct Args {
    file: String,
    derives: u32,
}

fn parse_args() -> Result<Args, String> {
    let mut file = None;
    let mut derives = 0;
    let mut args = std::env::args().skip(1);
    while let Some(arg) = args.next() {
        match arg.as_str() {
            "--derive" => {
                derives = match args.next().as_deref() {
                    Some("serialize") => 1,
                    Some("deserialize") => 2,
                    Some("both") => 3,
                    _ => return Err(USAGE.to_string()),
                }
            }
            "-h" | "--help" => return Err(USAGE.to_string()),
            _ if file.is_none() => file = Some(arg),
            _ => return Err(USAGE.to_string()),
        }
    }
    Ok(Args { file: file.ok_or_else(|| USAGE.to_string())?, derives })
}

fn read_input(file: &str) -> std::io::Result<String> {
    let mut text = String::new();
    if file == "-" {
        std::io::stdin().read_to_string(&mut text)?;
    } else {
        text = std::fs::read_to_string(file)?;
    }
    Ok(text)
}

/// rustfmt's output when it is installed and accepts the code; the code as it is otherwise.
fn format(code: String) -> String {
    let child = Command::new("rustfmt")
        .args(["--edition", "2021", "--emit", "stdout"])
        .stdin(Stdio::piped())
        .stdout(Stdio::piped())
        .stderr(Stdio::null())
        .spawn();
    let Ok(mut child) = child else { return code };
    if let Some(mut stdin) = child.stdin.take() {
        if stdin.write_all(code.as_bytes()).is_err() {
            return code;
        }
    }
    match child.wait_with_output() {
        Ok(output) if output.status.success() && !output.stdout.is_empty() => {
            String::from_utf8(output.stdout).unwrap_or(code)
        }
        _ => code,
    }
}

fn main() -> ExitCode {
    let args = match parse_args() {
        Ok(args) => args,
        Err(usage) => {
            eprintln!("{usage}");
            return ExitCode::from(2);
        }
    };
    let text = match read_input(&args.file) {
        Ok(text) => text,
        Err(e) => {
            eprintln!("error: cannot read {}: {e}", args.file);
            return ExitCode::from(2);
        }
    };
    let shown_name = if args.file == "-" { "<stdin>" } else { &args.file };
    match tarvo_core::expand_source(args.derives, &text) {
        Ok(SourceExpansion::Code(code)) => {
            print!("{}", format(code));
            ExitCode::SUCCESS
        }
        Ok(SourceExpansion::Errors(errors)) => {
            for error in errors {
                eprintln!("error: {}\n  --> {}:{}:{}", error.message, shown_name, error.line, error.column);
            }
            ExitCode::from(1)
        }
        Err(fault) => {
            eprintln!("error: internal fault of the tarvo core: {}", fault.0);
            ExitCode::from(2)
        }
    }
}
