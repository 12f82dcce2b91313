//! The path an error names: through arrays, objects, maps, flattened
//! fields and buffered enums, the same from every reader, shown by `{:#}`.

use std::collections::BTreeMap;

use tarvo::de::DeserializeOwned;
use tarvo::Deserialize;
use tarvo_json::path::Segment;
use tarvo_json::{Deserializer, Error, StreamDeserializer, Value};

#[derive(Deserialize, Debug)]
#[allow(dead_code)]
struct Item {
    id: u32,
}

#[derive(Deserialize, Debug)]
#[allow(dead_code)]
struct Items {
    items: Vec<Item>,
}

#[derive(Deserialize, Debug)]
#[allow(dead_code)]
struct Dependency {
    version: u32,
}

#[derive(Deserialize, Debug)]
#[allow(dead_code)]
struct Manifest {
    dependencies: BTreeMap<String, Dependency>,
}

#[derive(Deserialize, Debug)]
#[tarvo(deny_unknown_fields)]
#[allow(dead_code)]
struct Strict {
    inner: Item,
}

#[derive(Deserialize, Debug)]
#[allow(dead_code)]
struct Port {
    port: u16,
}

#[derive(Deserialize, Debug)]
#[allow(dead_code)]
struct Flat {
    name: String,
    #[tarvo(flatten)]
    port: Port,
}

#[derive(Deserialize, Debug)]
#[allow(dead_code)]
struct HoldsFlat {
    wrap: Flat,
}

#[derive(Deserialize, Debug)]
#[tarvo(untagged)]
#[allow(dead_code)]
enum Untagged {
    A { x: u32, y: u32 },
    B(String),
}

#[derive(Deserialize, Debug)]
#[allow(dead_code)]
struct HoldsUntagged {
    list: Vec<BTreeMap<String, Untagged>>,
}

#[derive(Deserialize, Debug)]
#[tarvo(tag = "kind", rename_all = "snake_case")]
#[allow(dead_code)]
enum Check {
    Tcp { port: u16 },
    Process,
}

#[derive(Deserialize, Debug)]
#[allow(dead_code)]
struct Checks {
    checks: Vec<Check>,
}

#[derive(Deserialize, Debug)]
#[tarvo(tag = "t", content = "c")]
#[allow(dead_code)]
enum Adjacent {
    Move(Port),
}

#[derive(Deserialize, Debug)]
#[allow(dead_code)]
enum External {
    Click { x: i32 },
}

/// The error of `doc` read as `T` from text, from bytes and from a stream
/// that hands over one byte per read, so that every key a stream keeps
/// crosses a buffer boundary.
fn errors<T: DeserializeOwned + std::fmt::Debug>(doc: &str) -> [Error; 3] {
    [
        tarvo_json::from_str::<T>(doc).unwrap_err(),
        tarvo_json::from_slice::<T>(doc.as_bytes()).unwrap_err(),
        tarvo_json::from_reader::<_, T>(OneByte(doc.as_bytes())).unwrap_err(),
    ]
}

struct OneByte<'a>(&'a [u8]);

impl std::io::Read for OneByte<'_> {
    fn read(&mut self, buf: &mut [u8]) -> std::io::Result<usize> {
        match self.0.split_first() {
            Some((&b, rest)) if !buf.is_empty() => {
                buf[0] = b;
                self.0 = rest;
                Ok(1)
            }
            _ => Ok(0),
        }
    }
}

type Read3 = fn(&str) -> [Error; 3];

#[test]
fn paths_lead_to_the_failed_value() {
    let cases: &[(&str, Read3, &str)] = &[
        // Arrays and nested structs.
        (r#"{"items":[{"id":1},{"id":"bad"}]}"#, errors::<Items>, "items[1].id"),
        (r#"[[1],[2,300]]"#, errors::<Vec<Vec<u8>>>, "[1][1]"),
        // Map keys as the document spells them, escapes decoded.
        (r#"{"dependencies":{"left-pad":{"version":"x"}}}"#, errors::<Manifest>, "dependencies.left-pad.version"),
        (r#"{"dependencies":{"l\u0065ft":{"version":-1}}}"#, errors::<Manifest>, "dependencies.left.version"),
        (r#"{"dependencies":{"10.0.0.1":{"version":1.5}}}"#, errors::<Manifest>, "dependencies[\"10.0.0.1\"].version"),
        (r#"{"dependencies":{"a\"b":{"version":null}}}"#, errors::<Manifest>, "dependencies[\"a\\\"b\"].version"),
        // Keys parsed as numbers keep their text.
        (r#"{"7": [true]}"#, errors::<BTreeMap<u32, Vec<u8>>>, "7[0]"),
        // A missing field names the object it is missing from; an
        // unknown or bad key, the object it stands in.
        (r#"{"items":[{"id":1},{}]}"#, errors::<Items>, "items[1]"),
        (r#"{}"#, errors::<Item>, ""),
        (r#"{"inner":{"id":1},"other":2}"#, errors::<Strict>, ""),
        (r#"{"x": {"y": 1}}"#, errors::<BTreeMap<String, BTreeMap<u8, u8>>>, "x"),
        // Earlier siblings and the keys inside them leave nothing behind.
        (r#"{"a":{"b":{"c":1}},"d":[{"e":1},{"f":"x"}]}"#, errors::<BTreeMap<String, Vec<BTreeMap<String, u8>>>>, "a"),
        (r#"{"a":[{"b":1}],"d":[{"e":1},{"f":"x"}]}"#, errors::<BTreeMap<String, Vec<BTreeMap<String, u8>>>>, "d[1].f"),
        (r#"{"a":{"b":1},"c":"x"}"#, errors::<BTreeMap<String, BTreeMap<String, u8>>>, "c"),
        // Syntax errors: inside a value, its path; between entries or
        // elements, the enclosing object or array; after the document, none.
        (r#"{"a":[1,{"b":tru}]}"#, errors::<Value>, "a[1].b"),
        (r#"{"a":[1,{"b":true} 2]}"#, errors::<Value>, "a"),
        (r#"{"a":[1,{"b":true "c":1}]}"#, errors::<Value>, "a[1]"),
        (r#"{"a":1} x"#, errors::<Value>, ""),
        (r#"{"a":[1,2"#, errors::<Value>, "a"),
        // A flattened field reads buffered entries: its errors stop at the
        // struct that holds it; the reader still sees what it buffers.
        (r#"{"wrap":{"name":"a","port":"x"}}"#, errors::<HoldsFlat>, "wrap"),
        (r#"{"wrap":{"name":"a","port":[1,}]}}"#, errors::<HoldsFlat>, "wrap.port[1]"),
        // Untagged: the attempts replay the buffer, so the path is the
        // enum's; while buffering, the reader's.
        (r#"{"list":[{"u":{"x":1,"y":2}},{"u":{"x":1}}]}"#, errors::<HoldsUntagged>, "list[1].u"),
        (r#"{"list":[{"u":{"x":[1,}}}]}"#, errors::<HoldsUntagged>, "list[0].u.x[1]"),
        // Internally tagged: the tag is read from the input, the variant
        // from the buffered rest.
        (r#"{"checks":[{"kind":"process"},{"kind":"ping"}]}"#, errors::<Checks>, "checks[1].kind"),
        (r#"{"checks":[{"port":"x","kind":"tcp"}]}"#, errors::<Checks>, "checks[0]"),
        (r#"{"checks":[{"port":1}]}"#, errors::<Checks>, "checks[0]"),
        // Adjacently tagged: content after the tag is read from the input,
        // content before it from the buffer.
        (r#"[{"t":"Move","c":{"port":"x"}}]"#, errors::<Vec<Adjacent>>, "[0].c.port"),
        (r#"[{"c":{"port":"x"},"t":"Move"}]"#, errors::<Vec<Adjacent>>, "[0]"),
        // Externally tagged: the variant's content is read from the input,
        // under the variant's name; an unknown name is the enum's error.
        (r#"[{"Click":{"x":"bad"}}]"#, errors::<Vec<External>>, "[0].Click.x"),
        (r#"[{"Click":{"x":1}},{"Drag":{}}]"#, errors::<Vec<External>>, "[1]"),
        (r#"[{"Click":{"x":1} "#, errors::<Vec<External>>, "[0]"),
    ];
    for &(doc, read, want) in cases {
        let [text, bytes, stream] = read(doc);
        assert_eq!(text.path().to_string(), want, "path of {doc}");
        for other in [&bytes, &stream] {
            assert_eq!(other.path(), text.path(), "readers disagree on {doc}");
            assert_eq!(other.to_string(), text.to_string(), "readers disagree on {doc}");
        }
        // The alternate form puts the path first; the plain one never shows it.
        let plain = text.to_string();
        let alternate = format!("{text:#}");
        match want {
            "" => assert_eq!(alternate, plain),
            _ => assert_eq!(alternate, format!("{want}: {plain}")),
        }
        assert!(!plain.contains(&format!("{want}:")) || want.is_empty(), "{plain}");
    }
}

#[test]
fn path_segments_and_texts() {
    let e = tarvo_json::from_str::<Manifest>(r#"{"dependencies":{"left-pad":{"version":"1.0"}}}"#).unwrap_err();
    let segments: Vec<&Segment> = e.path().segments().collect();
    assert_eq!(
        segments,
        [&Segment::Key("dependencies".into()), &Segment::Key("left-pad".into()), &Segment::Key("version".into())]
    );
    assert_eq!(e.to_string(), r#"invalid type: string "1.0", expected u32 at line 1 column 44"#);
    assert_eq!(
        format!("{e:#}"),
        r#"dependencies.left-pad.version: invalid type: string "1.0", expected u32 at line 1 column 44"#
    );
    assert_eq!(
        format!("{e:?}"),
        r#"Error("invalid type: string \"1.0\", expected u32", path: "dependencies.left-pad.version", line: 1, column: 44)"#
    );
}

/// Each value of a stream has its own paths, whichever reader it is read
/// from and whatever the values before it held.
#[test]
fn stream_values_have_their_own_paths() {
    let input = "{\"items\":[{\"id\":1}]}\n{\"items\":[{\"id\":2},{\"id\":3},{\"id\":-4}]}";
    let from_text: Vec<Result<Items, Error>> = StreamDeserializer::new(tarvo_json::de::StrRead::new(input)).collect();
    let from_stream: Vec<Result<Items, Error>> =
        Deserializer::from_reader(OneByte(input.as_bytes())).into_iter::<Items>().collect();
    for results in [from_text, from_stream] {
        assert_eq!(results.len(), 2);
        assert!(results[0].is_ok());
        let e = results[1].as_ref().unwrap_err();
        assert_eq!(e.path().to_string(), "items[2].id");
        assert_eq!(e.line(), 2);
    }
}

/// An error that leaves thousands of levels gets one step per level, in
/// time linear in the depth.
#[test]
fn deep_paths_are_complete() {
    let levels = 2_000;
    let doc = format!("{}\"x\"{}", "{\"k\":[".repeat(levels), "]}".repeat(levels));
    #[derive(Debug)]
    struct Nest;
    impl<'de> Deserialize<'de> for Nest {
        fn deserialize<D: tarvo::Deserializer<'de>>(d: D) -> Result<Self, D::Error> {
            #[derive(Deserialize)]
            #[allow(dead_code)]
            struct Level {
                k: Vec<Nest>,
            }
            Level::deserialize(d).map(|_| Nest)
        }
    }
    let reader = std::thread::Builder::new().stack_size(512 << 20).spawn(move || {
        let mut de = Deserializer::from_str(&doc);
        de.disable_recursion_limit();
        de.set_stack_budget(256 << 20);
        Nest::deserialize(&mut de).unwrap_err()
    });
    let e = reader.unwrap().join().unwrap();
    assert_eq!(e.path().len(), 2 * levels);
    assert_eq!(e.path().to_string(), format!("k[0]{}", ".k[0]".repeat(levels - 1)));
}
