//! Values built in code far deeper than a document may nest: dropping,
//! cloning, comparing, formatting and writing them must neither overflow
//! the stack nor panic. Run in debug and release builds (the optimiser can
//! turn some recursion into loops, so both matter).

use tarvo::{Serialize, Serializer};
use tarvo_toml::{to_string, Table, Value, DEPTH_LIMIT};

const LEVELS: usize = 100_000;

fn table_of(key: &str, v: Value) -> Value {
    let mut t = Table::new();
    t.insert(key, v);
    Value::Table(t)
}

/// The deep shapes: tables in tables, arrays in arrays under one table, and
/// tables and arrays taking turns.
fn deep_values() -> Vec<(&'static str, Value)> {
    let mut tables = Value::Integer(1);
    let mut arrays = Value::Integer(1);
    let mut mixed = Value::Integer(1);
    for i in 0..LEVELS {
        tables = table_of("a", tables);
        arrays = Value::Array(vec![arrays, Value::Boolean(true)]);
        mixed = if i % 2 == 0 { Value::Array(vec![mixed]) } else { table_of("m", mixed) };
    }
    vec![("tables", tables), ("arrays", table_of("x", arrays)), ("mixed", table_of("x", mixed))]
}

#[test]
fn deep_values_drop_clone_and_compare_without_overflow() {
    for (name, v) in deep_values() {
        let copy = v.clone();
        assert!(copy == v, "{name}: a clone equals its original");
        let mut other = v.clone();
        // The difference sits at the bottom, so equality has to walk it all.
        let mut at = &mut other;
        loop {
            match at {
                Value::Table(t) => at = t.iter_mut().next().unwrap().1,
                Value::Array(items) => at = &mut items[0],
                leaf => {
                    *leaf = Value::Integer(2);
                    break;
                }
            }
        }
        assert!(other != v, "{name}: a change at the bottom is seen");
        drop(copy);
        drop(other);
        drop(v);
    }
}

/// A value seen only through its `Serialize` impl, so that `to_string`
/// rebuilds it through the data model instead of writing it as it stands.
struct ThroughModel<'v>(&'v Value);

impl Serialize for ThroughModel<'_> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        self.0.serialize(serializer)
    }
}

#[test]
fn deep_values_format_and_write_as_errors() {
    for (name, v) in deep_values() {
        let written = to_string(&v).unwrap_err();
        assert_eq!(written.message(), format!("nesting deeper than {DEPTH_LIMIT} levels"), "{name}");
        // The same error, with the same key path, as through the data model.
        let through_model = to_string(&ThroughModel(&v)).unwrap_err();
        assert_eq!(written.to_string(), through_model.to_string(), "{name}");
        // Display cannot fail without making `to_string()` panic, so it
        // writes the error in a form no TOML reader takes.
        let shown = v.to_string();
        assert_eq!(shown, format!("<error: {written}>"), "{name}");
        assert!(shown.parse::<Value>().is_err(), "{name}");
        let err = tarvo_toml::from_value::<Value>(v.clone()).unwrap_err();
        assert_eq!(err.message(), format!("nesting deeper than {DEPTH_LIMIT} levels"), "{name}");
        // Debug shows the value down to the limit, then a marker: far less
        // than the ten bytes a level that the whole value would take.
        for debug in [format!("{v:?}"), format!("{v:#?}")] {
            assert!(debug.contains("<nested deeper than 128 levels>"), "{name}");
            assert!(debug.len() < LEVELS * 10, "{name}: {} bytes of Debug", debug.len());
        }
    }
}

/// Around the limit, writing directly and through the data model agree on
/// which values are written and on the text or the error.
#[test]
fn direct_writing_refuses_exactly_what_the_data_model_refuses() {
    for levels in [DEPTH_LIMIT - 2, DEPTH_LIMIT - 1, DEPTH_LIMIT, DEPTH_LIMIT + 1] {
        let mut tables = Value::Integer(1);
        let mut arrays = Value::Integer(1);
        for _ in 0..levels {
            tables = table_of("t", tables);
            arrays = Value::Array(vec![Value::Boolean(false), arrays]);
        }
        let values = [tables, table_of("x", arrays.clone()), arrays];
        for (i, v) in values.iter().enumerate() {
            for pretty in [false, true] {
                let write = if pretty { tarvo_toml::to_string_pretty::<Value> } else { to_string::<Value> };
                let model =
                    if pretty { tarvo_toml::to_string_pretty(&ThroughModel(v)) } else { to_string(&ThroughModel(v)) };
                let direct = write(v).map_err(|e| e.to_string());
                assert_eq!(direct, model.map_err(|e| e.to_string()), "{levels} levels, value {i}, pretty: {pretty}");
            }
        }
    }
}

/// Debug keeps the form of a derived `Debug`, so programs that print values
/// see what they saw before.
#[test]
fn debug_keeps_its_form() {
    let v: Value = "a = [1, 'x', 2.5, true, 1979-05-27]\n[t]\nk = {}\n".parse().unwrap();
    assert_eq!(
        format!("{v:?}"),
        r#"Table({"a": Array([Integer(1), String("x"), Float(2.5), Boolean(true), Datetime(Datetime { date: Some(Date { year: 1979, month: 5, day: 27 }), time: None, offset: None })]), "t": Table({"k": Table({})})})"#
    );
    let pretty = "Table(\n    {\n        \"t\": Table(\n            {\n                \"k\": Array(\n                    [\n                        Integer(\n                            1,\n                        ),\n                    ],\n                ),\n            },\n        ),\n    },\n)";
    let v: Value = "t = { k = [1] }".parse().unwrap();
    assert_eq!(format!("{v:#?}"), pretty);
    // Exactly at the limit nothing is cut.
    let mut v = Value::Integer(1);
    for _ in 0..DEPTH_LIMIT {
        v = Value::Array(vec![v]);
    }
    assert!(!format!("{v:?}").contains("nested deeper"));
    assert!(format!("{:?}", Value::Array(vec![v])).contains("<nested deeper than 128 levels>"));
}
