//! The same configuration in TOML: the service written as a TOML document and read back, the
//! operator's file `config/service.toml` read, and what a bad file, `config/service-bad.toml`,
//! is told.

use std::fs;
use std::path::Path;

use crate::Service;

pub fn show(service: &Service) {
    let text = tarvo_toml::to_string_pretty(service).expect("a service is written");
    println!("\nWritten to TOML:\n{text}");
    let back: Service = tarvo_toml::from_str(&text).expect("what was written reads back");
    println!("Read back: {}", if &back == service { "the same value" } else { "a DIFFERENT value" });

    let dir = Path::new(env!("CARGO_MANIFEST_DIR")).join("config");
    for file in ["service.toml", "service-bad.toml"] {
        let path = dir.join(file);
        let document = match fs::read_to_string(&path) {
            Ok(document) => document,
            Err(e) => {
                println!("\n{}: cannot be read: {e}", path.display());
                continue;
            }
        };
        match tarvo_toml::from_str::<Service>(&document) {
            Ok(service) => println!("\nFrom config/{file}:\n    {}", format!("{service:#?}").replace('\n', "\n    ")),
            Err(e) => println!("\nFrom config/{file}:\n    error: {}", e.to_string().replace('\n', "\n    ")),
        }
    }
}
