#[path = "bench/docs.rs"]
mod docs;
fn main() {
    let text = docs::config(2500);
    for _ in 0..30 {
        let v: tarvo_toml::Value = tarvo_toml::from_str(&text).unwrap();
        std::hint::black_box(v);
    }
}
