//! The client code at work: the JSON its authors expect, byte for byte.

#![deny(warnings)]

use std::collections::HashSet;
use std::io::Read;

use tarvo_json::value::RawValue;
use tarvo_json::{json, to_value, Value};
use tarvo_json_client::rpc::{self, Diagnostic, Id, Message, Object, Position, Range, Response};
use tarvo_json_client::tooling::{self, Metadata};

fn text<T: tarvo::Serialize>(value: &T) -> String {
    tarvo_json::to_string(value).unwrap()
}

#[test]
fn a_server_answers_requests_and_passes_raw_parameters_on_unchanged() {
    let requests = [
        r#"{"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"processId": null,
            "capabilities": {"hover": {}}, "clientInfo": {"name": "ed", "version": "1"}, "trace": "off"}}"#,
        r#"{"jsonrpc":"2.0","id":"b7","method":"echo","params":[ 1.50, {"k" : "v"} ]}"#,
        r#"{"jsonrpc":"2.0","id":3,"method":"nope"}"#,
        r#"{"jsonrpc":"2.0","id":4,"method":"shutdown","extra":[1,{"x":2}]}"#,
    ];
    let responses: Vec<String> = requests
        .iter()
        .map(|r| {
            let message: Message = tarvo_json::from_str(r).unwrap();
            text(&rpc::handle(&message).unwrap())
        })
        .collect();
    assert_eq!(
        responses,
        [
            r#"{"jsonrpc":"2.0","id":1,"result":{"capabilities":{"textDocumentSync":1,"hoverProvider":true,"serverInfo":{"name":"demo","greeting":"hello ed"}}}}"#,
            r#"{"jsonrpc":"2.0","id":"b7","result":[ 1.50, {"k" : "v"} ]}"#,
            r#"{"jsonrpc":"2.0","id":3,"error":{"code":-32601,"message":"method not found","data":"nope"}}"#,
            r#"{"jsonrpc":"2.0","id":4,"result":null}"#,
        ]
    );

    // The raw parameters are lent from the request buffer, and a message
    // written back keeps them as they were.
    let buffer = String::from(r#"{"id":9,"params":{"b":[2, 1]},"jsonrpc":"2.0","method":"m"}"#);
    let message: Message = tarvo_json::from_str(&buffer).unwrap();
    let params = message.params.unwrap();
    assert!(buffer.as_bytes().as_ptr_range().contains(&params.get().as_ptr()));
    assert_eq!(text(&message), r#"{"jsonrpc":"2.0","id":9,"method":"m","params":{"b":[2, 1]}}"#);
    let missing = tarvo_json::from_str::<Message>(r#"{"id":1}"#).unwrap_err();
    assert_eq!(missing.to_string(), "missing field `jsonrpc` at line 1 column 8");

    // An owned response, cloned and moved across threads, keeps its text.
    let response = Response::ok(Id::Number(5), &json!({"list": [1, 2,],})).unwrap();
    let copy = std::thread::spawn({
        let response = response.clone();
        move || text(&response)
    });
    assert_eq!(copy.join().unwrap(), r#"{"jsonrpc":"2.0","id":5,"result":{"list":[1,2]}}"#);
    let result: Box<RawValue> = tarvo_json::from_str(r#" [true,  false] "#).unwrap();
    assert_eq!(text(&Response { result: Some(result), ..response }), r#"{"jsonrpc":"2.0","id":5,"result":[true,  false]}"#);
}

fn diagnostic(line: u32, message: &str, code: Value) -> Diagnostic {
    let at = Position { line, character: 4 };
    let mut related = Object::new();
    related.insert("message".to_owned(), Value::from("first borrow here"));
    Diagnostic {
        range: Range { start: at, end: Position { character: 9, ..at } },
        severity: Some(1),
        code: Some(code),
        message: message.to_owned(),
        data: None,
        related_information: vec![related],
    }
}

#[test]
fn diagnostics_holding_values_are_compared_hashed_and_converted() {
    let published = vec![
        diagnostic(3, "cannot borrow `x`", json!("E0502")),
        diagnostic(3, "cannot borrow `x`", json!("E0502")),
        diagnostic(3, "cannot borrow `x`", json!(502)),
        diagnostic(7, "unused variable", json!({"lint": "unused", "level": ["warn", 1]})),
        diagnostic(7, "unused variable", json!({"level": ["warn", 1], "lint": "unused"})),
    ];
    let unique: HashSet<&Diagnostic> = published.iter().collect();
    assert_eq!(unique.len(), 3);

    assert_eq!(
        text(&published[0]),
        r#"{"range":{"start":{"line":3,"character":4},"end":{"line":3,"character":9}},"severity":1,"code":"E0502","message":"cannot borrow `x`","relatedInformation":[{"message":"first borrow here"}]}"#
    );
    // Owned and borrowed conversions, and back through the `Value` API.
    for d in &published {
        let by_ref = to_value(d).unwrap();
        assert_eq!(Diagnostic::from_value(&by_ref).as_ref(), Some(d));
        assert_eq!(to_value(d.clone()).unwrap(), by_ref);
        assert!(by_ref["relatedInformation"][0]["message"].is_string());
        assert!(by_ref["data"].is_null() && by_ref.get("data").is_none());
    }
}

const METADATA: &str = r#"{
  "packages": [
    {"name": "app", "version": "0.3.0", "id": "app 0.3.0", "features": {"default": ["fast"], "fast": []},
     "targets": [{"name": "app", "kind": ["bin"], "src_path": "src/main.rs", "edition": "2021"}],
     "metadata": {"release": {"channel": "beta", "gates": [1, 2]}}},
    {"name": "util", "version": "1.0.0", "id": "util 1.0.0", "features": {},
     "targets": [{"name": "util", "kind": ["lib"], "src_path": "src/lib.rs"}], "metadata": null}
  ],
  "workspace_members": ["app 0.3.0"],
  "resolve": {"root": "app 0.3.0", "nodes": []},
  "target_directory": "/build/target",
  "version": 1
}"#;

#[test]
fn metadata_is_read_and_printed_with_four_spaces() {
    let metadata = Metadata::parse(METADATA).unwrap();
    assert_eq!(metadata.packages[0].metadata.pointer("/release/gates/1"), Some(&json!(2)));
    assert_eq!(metadata.other.keys().collect::<Vec<_>>(), ["resolve", "target_directory"]);
    let mut out = Vec::new();
    metadata.write_pretty(&mut out).unwrap();
    let want = r#"{
    "packages": [
        {
            "name": "app",
            "version": "0.3.0",
            "features": {
                "default": [
                    "fast"
                ],
                "fast": []
            },
            "targets": [
                {
                    "name": "app",
                    "kind": [
                        "bin"
                    ],
                    "src_path": "src/main.rs"
                }
            ],
            "metadata": {
                "release": {
                    "channel": "beta",
                    "gates": [
                        1,
                        2
                    ]
                }
            }
        },
        {
            "name": "util",
            "version": "1.0.0",
            "features": {},
            "targets": [
                {
                    "name": "util",
                    "kind": [
                        "lib"
                    ],
                    "src_path": "src/lib.rs"
                }
            ],
            "metadata": null
        }
    ],
    "workspace_members": [
        "app 0.3.0"
    ],
    "version": 1,
    "resolve": {
        "root": "app 0.3.0",
        "nodes": []
    },
    "target_directory": "/build/target"
}"#;
    assert_eq!(String::from_utf8(out).unwrap(), want);
    // The standard pretty layouts indent by two.
    let two = tarvo_json::to_vec_pretty(&metadata.packages[1].targets).unwrap();
    assert_eq!(String::from_utf8(two).unwrap(), "[\n  {\n    \"name\": \"util\",\n    \"kind\": [\n      \"lib\"\n    ],\n    \"src_path\": \"src/lib.rs\"\n  }\n]");
    let mut file = Vec::new();
    tarvo_json::to_writer_pretty(&mut file, &metadata.workspace_members).unwrap();
    assert_eq!(file, b"[\n  \"app 0.3.0\"\n]");
    assert_eq!(tooling::log_line(&metadata.other), r#"{"resolve": {"root": "app 0.3.0", "nodes": []}, "target_directory": "/build/target"}"#);
    assert!(Metadata::parse(r#"{"packages": 1, "version": 1}"#).is_err());
    assert!(Metadata::parse(&format!("{METADATA} {{}}")).unwrap_err().starts_with("trailing characters"));
}

/// A compiler's output as a pipe delivers it: in pieces of a few bytes.
struct Pipe<'a> {
    data: &'a [u8],
    piece: usize,
}

impl Read for Pipe<'_> {
    fn read(&mut self, buf: &mut [u8]) -> std::io::Result<usize> {
        let n = self.piece.min(buf.len()).min(self.data.len());
        buf[..n].copy_from_slice(&self.data[..n]);
        self.data = &self.data[n..];
        Ok(n)
    }
}

/// A diagnostic whose primary span sits `depth` macro expansions deep.
fn expanded_diagnostic(depth: usize) -> Value {
    let mut span = json!({"file_name": "src/lib.rs", "line_start": 1, "expansion": null});
    for level in 0..depth {
        // Moved in, not interpolated: `json!` would copy the inner span.
        let inner = span;
        span = json!({"file_name": format!("macro{level}.rs"), "line_start": level + 1});
        span["expansion"] = json!({"macro_decl_name": "m!"});
        span["expansion"]["span"] = inner;
    }
    json!({"level": "error", "message": "mismatched types", "code": {"code": "E0308", "explanation": null}, "spans": [span]})
}

/// Runs `f` on a thread with 64 MiB of stack, as the tool reads its
/// trusted input, and gives it 48 MiB of that for nesting.
fn on_big_stack<T: Send + 'static>(f: impl FnOnce(usize) -> T + Send + 'static) -> T {
    std::thread::Builder::new().stack_size(64 << 20).spawn(move || f(48 << 20)).unwrap().join().unwrap()
}

#[test]
fn compiler_output_is_read_as_a_stream_of_trusted_deep_messages() {
    let deep = expanded_diagnostic(3_000);
    let lines = [
        json!({"reason": "compiler-message", "message": expanded_diagnostic(2)}),
        json!({"reason": "compiler-artifact", "target": {"name": "app", "kind": ["bin"]}}),
        json!({"reason": "compiler-message", "message": deep}),
        json!({"reason": "build-finished", "success": false}),
    ];
    let mut output = Vec::new();
    tooling::write_json_lines(&mut output, &lines).unwrap();
    let complete = output.len();
    output.extend_from_slice(br#"{"reason": "compiler-message", "message": {"level": "warn"#);

    let messages = on_big_stack(move |budget| {
        let messages = tooling::read_messages(Pipe { data: &output, piece: 7 }, budget);
        (messages.diagnostics, messages.artifacts, messages.broken_at.map(|(at, e)| (at, e.is_eof())))
    });
    let (diagnostics, artifacts, broken_at) = messages;
    assert_eq!(diagnostics.len(), 2);
    assert_eq!(diagnostics[0]["code"]["code"], "E0308");
    assert_eq!(tooling::expansion_depth(&diagnostics[1]), 3_000);
    assert_eq!(artifacts[0].pointer("/target/kind/0").and_then(Value::as_str), Some("bin"));
    // The cut-off last line is an end-of-input error after the last
    // complete message: the tool waits for more output from there.
    assert_eq!(broken_at, Some((complete - 1, true)));

    let summary = tooling::summary(&tooling::Messages { diagnostics, artifacts, broken_at: None });
    let mut record = Vec::new();
    tooling::write_record(&mut record, &summary).unwrap();
    assert_eq!(record, br#"{"levels":{"error":2},"artifacts":["app"],"complete":true,"stopped_at":null}"#.to_vec());
}

#[test]
fn saved_messages_are_redacted_and_read_back_with_the_limit_lifted() {
    let mut deep = expanded_diagnostic(2_000);
    tooling::redact_paths(&mut deep);
    assert_eq!(deep.pointer("/spans/0/expansion/span/file_name"), Some(&json!("<redacted>")));
    let saved = deep.to_string();
    // With the default limit the file is refused, not a crash.
    let refused = tarvo_json::from_str::<Value>(&saved).unwrap_err().to_string();
    assert!(refused.starts_with("recursion limit exceeded at line 1"), "{refused}");
    let back = on_big_stack(move |budget| tooling::read_saved(saved.as_bytes(), budget).map(|v| v == deep));
    assert!(back.unwrap());
    // A deeper file than the thread can take ends in an error as well.
    let endless = "[".repeat(2_000_000);
    let too_deep = on_big_stack(move |budget| tooling::read_saved(endless.as_bytes(), budget).unwrap_err().to_string());
    assert!(too_deep.starts_with("recursion limit exceeded at line 1 column "), "{too_deep}");
}

#[test]
fn values_are_built_and_edited_in_place() {
    let mut v: Value = [("name", Value::from("app")), ("tags", Value::from(vec!["a", "b"]))].into_iter().collect();
    v["tags"].as_array_mut().unwrap().push(Value::from(Some(3u8)));
    v["owner"] = Value::from(None::<String>);
    if let Some(tag) = v.pointer_mut("/tags/0") {
        *tag = Value::from(String::from("first"));
    }
    let ratio: f64 = 0.25;
    v["stats"] = json!({"ratio": ratio, "counts": (1..=3).collect::<Value>(), "ok": ratio < 1.0,});
    assert_eq!(text(&v), r#"{"name":"app","tags":["first","b",3],"owner":null,"stats":{"ratio":0.25,"counts":[1,2,3],"ok":true}}"#);
    let tags = v.get_mut("tags").map(Value::take).unwrap();
    assert_eq!(tags.as_array().map(Vec::len), Some(3));
    assert!(v["tags"].is_null() && v["missing"][0]["deeper"].is_null());
    assert_eq!(v["stats"]["counts"][1].as_u64(), Some(2));
    assert!(v["stats"]["ratio"].is_f64() && v["stats"]["ok"].as_bool() == Some(true));
    let parsed: Value = r#"{"name":"app"}"#.parse().unwrap();
    assert_eq!(parsed.as_object().and_then(|o| o.get("name")).and_then(Value::as_str), Some("app"));
}
