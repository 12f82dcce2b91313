//! What a user of a configuration file is told: the path to a bad value, why no shape of an
//! untagged field fitted, and keys that no field took (a misspelt key is skipped by a type that
//! allows unknown fields, so it is reported as a warning instead of failing the read).

use tarvo::Deserialize;

/// Where a proxy listens and what it forwards to. Unknown keys are allowed, so that an older
/// proxy reads a newer file.
#[derive(Deserialize)]
struct Proxy {
    #[tarvo(default = "default_port")]
    listen_port: u16,
    #[tarvo(default)]
    upstreams: Vec<Upstream>,
}

#[derive(Deserialize)]
struct Upstream {
    host: String,
    #[tarvo(default)]
    weight: Weight,
}

/// A share of the traffic: a number from 0 to 255, or a percentage.
#[derive(Deserialize, Default)]
#[tarvo(untagged)]
enum Weight {
    #[default]
    Even,
    Fixed(u8),
    Percent { percent: u8 },
}

impl Weight {
    fn describe(&self) -> String {
        match self {
            Weight::Even => "an even share".to_string(),
            Weight::Fixed(n) => format!("weight {n}"),
            Weight::Percent { percent } => format!("{percent}%"),
        }
    }
}

fn default_port() -> u16 {
    8080
}

/// Reads `document` as a proxy configuration and prints the value with a warning per ignored
/// key, or the error with its path.
fn report(document: &str) {
    println!("    {document}");
    match tarvo_json::from_str_with_ignored::<Proxy>(document) {
        Ok((proxy, ignored)) => {
            let upstreams: Vec<String> =
                proxy.upstreams.iter().map(|u| format!("{} with {}", u.host, u.weight.describe())).collect();
            println!("      -> listens on port {}, forwards to {}", proxy.listen_port, upstreams.join(", "));
            for key in ignored {
                println!("      warning: no field takes the key `{key}`; it was ignored");
            }
        }
        Err(e) => println!("      -> {e:#}"),
    }
}

/// Prints what three proxy configurations are told.
pub fn show() {
    println!("\nErrors name the path to the bad value, and keys no field took are warned about:");
    for document in [
        r#"{ "listen_port": 80, "upstreams": [{ "host": "a" }, { "host": 5 }] }"#,
        r#"{ "upstreams": [{ "host": "a", "weight": 3 }, { "host": "b", "weight": { "percent": "half" } }] }"#,
        r#"{ "listen_prot": 81, "upstreams": [{ "host": "a", "wieght": 3 }] }"#,
    ] {
        report(document);
    }
}
