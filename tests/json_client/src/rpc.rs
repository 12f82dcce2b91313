//! JSON-RPC 2.0 messages and a few language-server types.

use tarvo::{Deserialize, Serialize};
use tarvo_json::value::RawValue;
use tarvo_json::{json, Map, Value};

/// Free-form objects, as the protocol's `any` fields are typed.
pub type Object = Map<String, Value>;

/// A request or notification id: a number or a string.
#[derive(Serialize, Deserialize, Debug, Clone, PartialEq, Eq, Hash)]
#[tarvo(untagged)]
pub enum Id {
    Number(i64),
    String(String),
}

/// What went wrong with a request.
#[derive(Serialize, Debug, Clone, PartialEq, Eq, Hash)]
pub struct ResponseError {
    pub code: i64,
    pub message: String,
    #[tarvo(skip_serializing_if = "Option::is_none")]
    pub data: Option<Value>,
}

/// A message as it arrives: its parameters and result stay raw text, lent
/// from the buffer, until the method that handles them knows their type.
#[derive(Serialize, Deserialize, Debug)]
pub struct Message<'a> {
    pub jsonrpc: &'a str,
    #[tarvo(skip_serializing_if = "Option::is_none")]
    pub id: Option<Id>,
    #[tarvo(skip_serializing_if = "Option::is_none", borrow)]
    pub method: Option<&'a str>,
    #[tarvo(skip_serializing_if = "Option::is_none", borrow)]
    pub params: Option<&'a RawValue>,
    #[tarvo(skip_serializing_if = "Option::is_none", borrow)]
    pub result: Option<&'a RawValue>,
    #[tarvo(skip_serializing_if = "Option::is_none")]
    pub error: Option<Value>,
}

/// A response built by a handler: the result is already JSON text.
#[derive(Serialize, Debug, Clone)]
pub struct Response {
    pub jsonrpc: &'static str,
    pub id: Id,
    #[tarvo(skip_serializing_if = "Option::is_none")]
    pub result: Option<Box<RawValue>>,
    #[tarvo(skip_serializing_if = "Option::is_none")]
    pub error: Option<ResponseError>,
}

impl Response {
    pub fn ok<T: Serialize>(id: Id, result: &T) -> tarvo_json::Result<Response> {
        let result = Some(tarvo_json::value::to_raw_value(result)?);
        Ok(Response { jsonrpc: "2.0", id, result, error: None })
    }

    pub fn error(id: Id, code: i64, message: &str, data: Option<Value>) -> Response {
        let error = Some(ResponseError { code, message: message.to_owned(), data });
        Response { jsonrpc: "2.0", id, result: None, error }
    }
}

#[derive(Serialize, Debug, Clone, Copy, PartialEq, Eq, Hash, PartialOrd, Ord)]
pub struct Position {
    pub line: u32,
    pub character: u32,
}

#[derive(Serialize, Debug, Clone, Copy, PartialEq, Eq, Hash, PartialOrd, Ord)]
pub struct Range {
    pub start: Position,
    pub end: Position,
}

/// A diagnostic as servers publish it; `code` and `data` are any JSON. It
/// derives `Eq` and `Hash` so that clients can drop duplicates.
#[derive(Serialize, Debug, Clone, PartialEq, Eq, Hash)]
#[tarvo(rename_all = "camelCase")]
pub struct Diagnostic {
    pub range: Range,
    #[tarvo(skip_serializing_if = "Option::is_none")]
    pub severity: Option<u8>,
    #[tarvo(skip_serializing_if = "Option::is_none")]
    pub code: Option<Value>,
    pub message: String,
    #[tarvo(skip_serializing_if = "Option::is_none")]
    pub data: Option<Value>,
    #[tarvo(skip_serializing_if = "Vec::is_empty")]
    pub related_information: Vec<Object>,
}

impl Diagnostic {
    /// Reads a diagnostic out of the `Value` a notification carried, the
    /// way servers that keep parameters as `Value` do.
    pub fn from_value(v: &Value) -> Option<Diagnostic> {
        let position = |p: &str| -> Option<Position> {
            Some(Position {
                line: u32::try_from(v.pointer(&format!("/range/{p}/line"))?.as_u64()?).ok()?,
                character: u32::try_from(v.pointer(&format!("/range/{p}/character"))?.as_u64()?).ok()?,
            })
        };
        let related = match v.get("relatedInformation") {
            Some(Value::Array(items)) => items.iter().filter_map(Value::as_object).cloned().collect(),
            _ => Vec::new(),
        };
        Some(Diagnostic {
            range: Range { start: position("start")?, end: position("end")? },
            severity: v["severity"].as_u64().and_then(|s| u8::try_from(s).ok()),
            code: v.get("code").cloned(),
            message: v["message"].as_str()?.to_owned(),
            data: v.get("data").filter(|d| !d.is_null()).cloned(),
            related_information: related,
        })
    }
}

/// The parameters of `initialize`: known fields, and everything else kept.
#[derive(Serialize, Debug, Clone, PartialEq, Eq)]
#[tarvo(rename_all = "camelCase")]
pub struct InitializeParams {
    pub process_id: Option<u32>,
    pub capabilities: Object,
    #[tarvo(skip_serializing_if = "Option::is_none")]
    pub initialization_options: Option<Value>,
    #[tarvo(flatten)]
    pub extra: Object,
}

impl InitializeParams {
    pub fn from_object(mut object: Object) -> Option<InitializeParams> {
        let process_id = match object.remove("processId")? {
            Value::Null => None,
            n => Some(u32::try_from(n.as_u64()?).ok()?),
        };
        let capabilities = match object.remove("capabilities") {
            Some(Value::Object(c)) => c,
            _ => return None,
        };
        let initialization_options = object.remove("initializationOptions");
        Some(InitializeParams { process_id, capabilities, initialization_options, extra: object })
    }
}

/// A server's dispatch: parameters are parsed only here, from their raw
/// text, once the method is known.
pub fn handle(message: &Message<'_>) -> Option<Response> {
    let id = message.id.clone()?;
    let params = message.params.map(RawValue::get).unwrap_or("null");
    match message.method? {
        "initialize" => {
            let object: Object = tarvo_json::from_str(params).ok()?;
            let init = InitializeParams::from_object(object)?;
            let name = init.extra.get("clientInfo").and_then(|c| c.get("name")).and_then(Value::as_str);
            let capabilities = json!({
                "textDocumentSync": 1,
                "hoverProvider": init.capabilities.contains_key("hover"),
                "serverInfo": {"name": "demo", "greeting": name.map(|n| format!("hello {n}")),},
            });
            Response::ok(id, &json!({ "capabilities": capabilities })).ok()
        }
        "shutdown" => Response::ok(id, &()).ok(),
        // Echoes its parameters untouched, as a proxy would.
        "echo" => {
            let raw = RawValue::from_string(params.to_owned()).ok()?;
            Some(Response { jsonrpc: "2.0", id, result: Some(raw), error: None })
        }
        other => Some(Response::error(id, -32601, "method not found", Some(Value::from(other)))),
    }
}
