//! Derives `Serialize` on a few types and shows, for each value, the calls its derived impl
//! makes on a serializer and the JSON text those calls become.

mod trace;

use tarvo::Serialize;

/// A unit struct: serialized by its name alone.
#[derive(Serialize)]
struct Ping;

/// A newtype struct: its name around the one value.
#[derive(Serialize)]
struct Meters(f64);

/// A newtype struct borrowing its contents.
#[derive(Serialize)]
struct Label<'a>(&'a str);

/// Newtype structs nest like any other value.
#[derive(Serialize)]
struct Distances(Vec<Meters>);

fn show<T: Serialize>(what: &str, value: &T) {
    println!("{what}");
    match trace::trace(value) {
        Ok(calls) => {
            for line in calls.lines() {
                println!("    {line}");
            }
        }
        Err(e) => println!("    serializer error: {e}"),
    }
    match tarvo_json::to_string(value) {
        Ok(json) => println!("  JSON: {json}\n"),
        Err(e) => println!("  JSON error: {e}\n"),
    }
}

fn main() {
    show("Ping", &Ping);
    show("Meters(1.5)", &Meters(1.5));
    show("Label(\"tarvo\")", &Label("tarvo"));
    show("Distances(vec![Meters(1.0), Meters(2.5)])", &Distances(vec![Meters(1.0), Meters(2.5)]));
}
