//! Derives `Serialize` and `Deserialize` on a small service configuration, writes a value to
//! JSON and reads it back, reads a hand-written document that leaves fields out, uses an
//! alias and lists checks of an internally tagged enum, and shows what a bad document is told. The calls a derived impl makes on a
//! serializer are shown for one value too.

mod reports;
mod toml_config;
mod trace;

use std::collections::BTreeMap;

use tarvo::{Deserialize, Serialize};

/// The configuration of one service, as a configuration file holds it.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(rename_all = "camelCase", deny_unknown_fields)]
struct Service<'a> {
    /// Borrowed from the document when it can be.
    name: &'a str,
    /// Older files call it `listen`.
    #[tarvo(alias = "listen")]
    listen_port: u16,
    /// Absent means no retries; not written while it is zero.
    #[tarvo(default, skip_serializing_if = "is_zero")]
    retries: u8,
    #[tarvo(default = "Timeouts::standard")]
    timeouts: Timeouts,
    #[tarvo(default)]
    labels: BTreeMap<String, String>,
    #[tarvo(default)]
    checks: Vec<Check<'a>>,
}

/// How the service is checked: the `kind` entry names the check, wherever it stands in the
/// object, and the other entries belong to that check.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[tarvo(tag = "kind", rename_all = "snake_case")]
enum Check<'a> {
    Http {
        path: &'a str,
        #[tarvo(default = "ok")]
        status: u16,
    },
    Tcp {
        port: u16,
    },
    Process,
}

fn ok() -> u16 {
    200
}

/// Milliseconds, read as a pair `[connect, request]`.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Timeouts(u32, u32);

impl Timeouts {
    fn standard() -> Timeouts {
        Timeouts(500, 30_000)
    }
}

fn is_zero(n: &u8) -> bool {
    *n == 0
}

fn main() {
    let service = Service {
        name: "search",
        listen_port: 8080,
        retries: 0,
        timeouts: Timeouts(250, 5_000),
        labels: BTreeMap::from([("team".to_string(), "core".to_string())]),
        checks: vec![Check::Http { path: "/health", status: 204 }, Check::Process],
    };

    println!("The calls the derived Serialize makes for the timeouts:");
    match trace::trace(&service.timeouts) {
        Ok(calls) => calls.lines().for_each(|line| println!("    {line}")),
        Err(e) => println!("    serializer error: {e}"),
    }

    let text = tarvo_json::to_string_pretty(&service).expect("a service is written");
    println!("\nWritten to JSON:\n{text}");
    let back: Service = tarvo_json::from_str(&text).expect("what was written reads back");
    println!("\nRead back: {}", if back == service { "the same value" } else { "a DIFFERENT value" });

    let hand_written = r#"{
        "name": "billing", "listen": 9000,
        "checks": [{ "path": "/ping", "kind": "http" }, { "kind": "tcp", "port": 9001 }]
    }"#;
    match tarvo_json::from_str::<Service>(hand_written) {
        Ok(service) => println!("\nFrom {hand_written}:\n    {}", format!("{service:#?}").replace('\n', "\n    ")),
        Err(e) => println!("\nFrom {hand_written}:\n    error: {e}"),
    }

    println!("\nBad documents:");
    let bad = [
        "{\n  \"name\": \"search\",\n  \"listenPort\": \"8080\"\n}",
        r#"{ "name": "search" }"#,
        r#"{ "name": "search", "listenPort": 80, "timeout": [1, 2] }"#,
        r#"{ "name": "search", "listenPort": 80, "timeouts": [1] }"#,
        r#"{ "name": "a\"b", "listenPort": 80 }"#,
        r#"{ "name": "search", "listenPort": 80, "checks": [{ "kind": "ping" }] }"#,
        r#"{ "name": "search", "listenPort": 80, "checks": [{ "port": 1 }] }"#,
    ];
    for document in bad {
        match tarvo_json::from_str::<Service>(document) {
            Ok(service) => println!("    {document}\n    read as {service:?}"),
            Err(e) => println!("    {}\n      -> {e}", document.replace('\n', "\n    ")),
        }
    }

    reports::show();
    toml_config::show(&service);
}
