//! How the data model maps to JSON text and back, with hand-written impls
//! standing in for derived ones.

use std::collections::BTreeMap;
use std::fmt;

use tarvo::de::{self, Deserialize, Deserializer, EnumAccess, MapAccess, SeqAccess, VariantAccess, Visitor};
use tarvo::ser::{
    Serialize, SerializeStruct, SerializeStructVariant, SerializeTupleStruct, SerializeTupleVariant, Serializer,
};
use tarvo_json::value::RawValue;
use tarvo_json::{from_reader, from_slice, from_str, json, to_string, to_string_pretty, to_value, Category, Value};

// ---- fixtures -------------------------------------------------------------

struct UnitStruct;

impl Serialize for UnitStruct {
    fn serialize<S: Serializer>(&self, s: S) -> Result<S::Ok, S::Error> {
        s.serialize_unit_struct("UnitStruct")
    }
}

struct Meters(f64);

impl Serialize for Meters {
    fn serialize<S: Serializer>(&self, s: S) -> Result<S::Ok, S::Error> {
        s.serialize_newtype_struct("Meters", &self.0)
    }
}

struct Pair(u8, u8);

impl Serialize for Pair {
    fn serialize<S: Serializer>(&self, s: S) -> Result<S::Ok, S::Error> {
        let mut t = s.serialize_tuple_struct("Pair", 2)?;
        t.serialize_field(&self.0)?;
        t.serialize_field(&self.1)?;
        t.end()
    }
}

#[derive(Debug, PartialEq)]
struct Point {
    x: i32,
    y: i32,
}

impl Serialize for Point {
    fn serialize<S: Serializer>(&self, s: S) -> Result<S::Ok, S::Error> {
        let mut st = s.serialize_struct("Point", 2)?;
        st.serialize_field("x", &self.x)?;
        // Skipped fields leave nothing behind in JSON.
        st.skip_field("hidden")?;
        st.serialize_field("y", &self.y)?;
        st.end()
    }
}

/// Reads a struct from an object (any order) or from an array in field
/// order, reporting missing, duplicate and unknown fields.
impl<'de> Deserialize<'de> for Point {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Point, D::Error> {
        struct V;
        impl<'de> Visitor<'de> for V {
            type Value = Point;
            fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                f.write_str("struct Point")
            }
            fn visit_seq<A: SeqAccess<'de>>(self, mut seq: A) -> Result<Point, A::Error> {
                let x = seq.next_element()?.ok_or_else(|| de::Error::invalid_length(0, &self))?;
                let y = seq.next_element()?.ok_or_else(|| de::Error::invalid_length(1, &self))?;
                Ok(Point { x, y })
            }
            fn visit_map<A: MapAccess<'de>>(self, mut map: A) -> Result<Point, A::Error> {
                let (mut x, mut y) = (None, None);
                while let Some(key) = map.next_key::<String>()? {
                    let slot = match key.as_str() {
                        "x" => &mut x,
                        "y" => &mut y,
                        other => return Err(de::Error::unknown_field(other, &["x", "y"])),
                    };
                    if slot.is_some() {
                        return Err(de::Error::duplicate_field(if key == "x" { "x" } else { "y" }));
                    }
                    *slot = Some(map.next_value()?);
                }
                Ok(Point {
                    x: x.ok_or_else(|| de::Error::missing_field("x"))?,
                    y: y.ok_or_else(|| de::Error::missing_field("y"))?,
                })
            }
        }
        d.deserialize_struct("Point", &["x", "y"], V)
    }
}

#[derive(Debug, PartialEq)]
enum Shape {
    Empty,
    Circle(f64),
    Line(i32, i32),
    Rect { w: u32, h: u32 },
}

impl Serialize for Shape {
    fn serialize<S: Serializer>(&self, s: S) -> Result<S::Ok, S::Error> {
        match self {
            Shape::Empty => s.serialize_unit_variant("Shape", 0, "Empty"),
            Shape::Circle(r) => s.serialize_newtype_variant("Shape", 1, "Circle", r),
            Shape::Line(a, b) => {
                let mut t = s.serialize_tuple_variant("Shape", 2, "Line", 2)?;
                t.serialize_field(a)?;
                t.serialize_field(b)?;
                t.end()
            }
            Shape::Rect { w, h } => {
                let mut st = s.serialize_struct_variant("Shape", 3, "Rect", 2)?;
                st.serialize_field("w", w)?;
                st.serialize_field("h", h)?;
                st.end()
            }
        }
    }
}

impl<'de> Deserialize<'de> for Shape {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Shape, D::Error> {
        const VARIANTS: &[&str] = &["Empty", "Circle", "Line", "Rect"];
        struct V;
        impl<'de> Visitor<'de> for V {
            type Value = Shape;
            fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                f.write_str("enum Shape")
            }
            fn visit_enum<A: EnumAccess<'de>>(self, data: A) -> Result<Shape, A::Error> {
                let (name, variant) = data.variant::<String>()?;
                match name.as_str() {
                    "Empty" => variant.unit_variant().map(|()| Shape::Empty),
                    "Circle" => variant.newtype_variant().map(Shape::Circle),
                    "Line" => variant.tuple_variant(2, LineVisitor),
                    "Rect" => variant.struct_variant(&["w", "h"], RectVisitor),
                    other => Err(de::Error::unknown_variant(other, VARIANTS)),
                }
            }
        }
        struct LineVisitor;
        impl<'de> Visitor<'de> for LineVisitor {
            type Value = Shape;
            fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                f.write_str("tuple variant Shape::Line")
            }
            fn visit_seq<A: SeqAccess<'de>>(self, mut seq: A) -> Result<Shape, A::Error> {
                let a = seq.next_element()?.ok_or_else(|| de::Error::invalid_length(0, &self))?;
                let b = seq.next_element()?.ok_or_else(|| de::Error::invalid_length(1, &self))?;
                Ok(Shape::Line(a, b))
            }
        }
        struct RectVisitor;
        impl<'de> Visitor<'de> for RectVisitor {
            type Value = Shape;
            fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                f.write_str("struct variant Shape::Rect")
            }
            fn visit_map<A: MapAccess<'de>>(self, mut map: A) -> Result<Shape, A::Error> {
                let (mut w, mut h) = (None, None);
                while let Some(key) = map.next_key::<String>()? {
                    match key.as_str() {
                        "w" => w = Some(map.next_value()?),
                        "h" => h = Some(map.next_value()?),
                        other => return Err(de::Error::unknown_field(other, &["w", "h"])),
                    }
                }
                Ok(Shape::Rect {
                    w: w.ok_or_else(|| de::Error::missing_field("w"))?,
                    h: h.ok_or_else(|| de::Error::missing_field("h"))?,
                })
            }
        }
        d.deserialize_enum("Shape", VARIANTS, V)
    }
}

/// A map key holding an `f32`, ordered by its bits.
#[derive(Debug)]
struct F32Key(f32);

impl PartialEq for F32Key {
    fn eq(&self, other: &F32Key) -> bool {
        self.0.to_bits() == other.0.to_bits()
    }
}
impl Eq for F32Key {}
impl PartialOrd for F32Key {
    fn partial_cmp(&self, other: &F32Key) -> Option<std::cmp::Ordering> {
        Some(self.cmp(other))
    }
}
impl Ord for F32Key {
    fn cmp(&self, other: &F32Key) -> std::cmp::Ordering {
        self.0.to_bits().cmp(&other.0.to_bits())
    }
}

impl<'de> Deserialize<'de> for F32Key {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<F32Key, D::Error> {
        f32::deserialize(d).map(F32Key)
    }
}

/// A field that can only be read by borrowing from the input.
#[derive(Debug, PartialEq)]
struct Borrowing<'a> {
    a: &'a str,
}

impl<'de: 'a, 'a> Deserialize<'de> for Borrowing<'a> {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Borrowing<'a>, D::Error> {
        struct V;
        impl<'de> Visitor<'de> for V {
            type Value = Borrowing<'de>;
            fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                f.write_str("struct Borrowing")
            }
            fn visit_map<A: MapAccess<'de>>(self, mut map: A) -> Result<Borrowing<'de>, A::Error> {
                let mut a = None;
                while let Some(key) = map.next_key::<&'de str>()? {
                    match key {
                        "a" => a = Some(map.next_value::<&'de str>()?),
                        other => return Err(de::Error::unknown_field(other, &["a"])),
                    }
                }
                Ok(Borrowing { a: a.ok_or_else(|| de::Error::missing_field("a"))? })
            }
        }
        d.deserialize_struct("Borrowing", &["a"], V)
    }
}

/// A `Cow` field read the way generated code reads `#[tarvo(borrow)]`
/// fields: borrowed when the input allows it.
struct CowField<'a>(std::borrow::Cow<'a, str>);

impl<'de: 'a, 'a> Deserialize<'de> for CowField<'a> {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<CowField<'a>, D::Error> {
        tarvo::__private::de::borrow_cow_str(d).map(CowField)
    }
}

/// Records which visit method the deserializer chose, and with what.
#[derive(Debug, PartialEq)]
enum Seen<'de> {
    Unit,
    Bool(bool),
    U64(u64),
    I64(i64),
    U128(u128),
    I128(i128),
    F64(f64),
    Borrowed(&'de str),
    Copied(String),
    Seq,
    Map,
}

impl<'de> Deserialize<'de> for Seen<'de> {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Seen<'de>, D::Error> {
        struct V;
        impl<'de> Visitor<'de> for V {
            type Value = Seen<'de>;
            fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                f.write_str("anything")
            }
            fn visit_unit<E: de::Error>(self) -> Result<Seen<'de>, E> {
                Ok(Seen::Unit)
            }
            fn visit_bool<E: de::Error>(self, v: bool) -> Result<Seen<'de>, E> {
                Ok(Seen::Bool(v))
            }
            fn visit_u64<E: de::Error>(self, v: u64) -> Result<Seen<'de>, E> {
                Ok(Seen::U64(v))
            }
            fn visit_i64<E: de::Error>(self, v: i64) -> Result<Seen<'de>, E> {
                Ok(Seen::I64(v))
            }
            fn visit_u128<E: de::Error>(self, v: u128) -> Result<Seen<'de>, E> {
                Ok(Seen::U128(v))
            }
            fn visit_i128<E: de::Error>(self, v: i128) -> Result<Seen<'de>, E> {
                Ok(Seen::I128(v))
            }
            fn visit_f64<E: de::Error>(self, v: f64) -> Result<Seen<'de>, E> {
                Ok(Seen::F64(v))
            }
            fn visit_borrowed_str<E: de::Error>(self, v: &'de str) -> Result<Seen<'de>, E> {
                Ok(Seen::Borrowed(v))
            }
            fn visit_str<E: de::Error>(self, v: &str) -> Result<Seen<'de>, E> {
                Ok(Seen::Copied(v.to_owned()))
            }
            fn visit_seq<A: SeqAccess<'de>>(self, mut seq: A) -> Result<Seen<'de>, A::Error> {
                while seq.next_element::<de::IgnoredAny>()?.is_some() {}
                Ok(Seen::Seq)
            }
            fn visit_map<A: MapAccess<'de>>(self, mut map: A) -> Result<Seen<'de>, A::Error> {
                while map.next_entry::<de::IgnoredAny, de::IgnoredAny>()?.is_some() {}
                Ok(Seen::Map)
            }
        }
        d.deserialize_any(V)
    }
}

fn text<T: Serialize>(v: T) -> String {
    to_string(&v).unwrap_or_else(|e| format!("error: {e}"))
}

fn err<'a, T: Deserialize<'a> + fmt::Debug>(input: &'a str) -> String {
    match from_str::<T>(input) {
        Ok(v) => panic!("{input:?} was accepted as {v:?}"),
        Err(e) => e.to_string(),
    }
}

// ---- writing --------------------------------------------------------------

#[test]
fn data_model_to_text() {
    let mut int_keys = BTreeMap::new();
    int_keys.insert(-1i32, "a");
    int_keys.insert(2, "b");
    let mut other_keys = BTreeMap::new();
    other_keys.insert('c', 1);
    let mut bool_keys = BTreeMap::new();
    bool_keys.insert(true, 1);
    let cases: Vec<(String, &str)> = vec![
        (text(()), "null"),
        (text(UnitStruct), "null"),
        (text(None::<i32>), "null"),
        (text(Some(5)), "5"),
        (text(Meters(1.0)), "1.0"),
        (text(vec![1, 2]), "[1,2]"),
        (text(Vec::<i32>::new()), "[]"),
        (text((1, "a", true)), r#"[1,"a",true]"#),
        (text(Pair(1, 2)), "[1,2]"),
        (text(Point { x: 1, y: -2 }), r#"{"x":1,"y":-2}"#),
        (text(Shape::Empty), r#""Empty""#),
        (text(Shape::Circle(0.5)), r#"{"Circle":0.5}"#),
        (text(Shape::Line(1, 2)), r#"{"Line":[1,2]}"#),
        (text(Shape::Rect { w: 3, h: 4 }), r#"{"Rect":{"w":3,"h":4}}"#),
        (text(int_keys), r#"{"-1":"a","2":"b"}"#),
        (text(other_keys), r#"{"c":1}"#),
        (text(bool_keys), r#"{"true":1}"#),
        (text(json!({"z": 1, "a": 2})), r#"{"z":1,"a":2}"#),
        (text(f64::NAN), "null"),
        (text(f32::INFINITY), "null"),
        (text(1e21f64), "1e21"),
        (text(0.1f32), "0.1"),
        (text(u64::MAX), "18446744073709551615"),
        (text(i128::MIN), "-170141183460469231731687303715884105728"),
        (text('"'), r#""\"""#),
        (text("tab\there\u{0}\u{1f}é"), r#""tab\there\u0000\u001fé""#),
    ];
    for (got, want) in cases {
        assert_eq!(got, want);
    }
}

/// A map with one entry whose key is a float, which JSON cannot hold.
struct FloatKeyed;

impl Serialize for FloatKeyed {
    fn serialize<S: Serializer>(&self, s: S) -> Result<S::Ok, S::Error> {
        use tarvo::ser::SerializeMap;
        let mut m = s.serialize_map(Some(1))?;
        m.serialize_entry(&1.5f64, &1)?;
        m.end()
    }
}

#[test]
fn keys_that_are_not_strings_fail() {
    let seq_keys: BTreeMap<Vec<i32>, i32> = [(vec![1], 1)].into_iter().collect();
    let option_keys: BTreeMap<Option<i32>, i32> = [(Some(1), 1)].into_iter().collect();
    let cases = [
        to_string(&seq_keys).map(drop),
        to_string(&option_keys).map(drop),
        to_string(&FloatKeyed).map(drop),
        to_value(&seq_keys).map(drop),
        to_value(&FloatKeyed).map(drop),
    ];
    for case in cases {
        assert_eq!(case.unwrap_err().to_string(), "key must be a string");
    }
}

#[test]
fn pretty_layout() {
    let v = json!({"a": [1, {"b": null}], "empty_array": [], "empty_object": {}, "s": "x"});
    let want = "{\n  \"a\": [\n    1,\n    {\n      \"b\": null\n    }\n  ],\n  \"empty_array\": [],\n  \"empty_object\": {},\n  \"s\": \"x\"\n}";
    assert_eq!(to_string_pretty(&v).unwrap(), want);
    assert_eq!(format!("{v:#}"), want);
    assert_eq!(to_string_pretty(&Shape::Circle(1.0)).unwrap(), "{\n  \"Circle\": 1.0\n}");
}

#[test]
fn writer_output_matches_string_output() {
    let v = json!({"a": ["x\"y", 1.5, -3, null, true]});
    let mut out = Vec::new();
    tarvo_json::to_writer(&mut out, &v).unwrap();
    assert_eq!(String::from_utf8(out).unwrap(), to_string(&v).unwrap());
    let mut pretty = Vec::new();
    tarvo_json::to_writer_pretty(&mut pretty, &v).unwrap();
    assert_eq!(String::from_utf8(pretty).unwrap(), to_string_pretty(&v).unwrap());
}

// ---- reading --------------------------------------------------------------

#[test]
fn deserialize_any_picks_the_kind_from_the_input() {
    let cases: &[(&str, Seen)] = &[
        ("null", Seen::Unit),
        ("true", Seen::Bool(true)),
        ("0", Seen::U64(0)),
        ("18446744073709551615", Seen::U64(u64::MAX)),
        // Integers beyond 64 bits are visited as 128-bit ones while they fit, then as floats.
        ("18446744073709551616", Seen::U128(1 << 64)),
        ("-9223372036854775809", Seen::I128(i128::from(i64::MIN) - 1)),
        ("340282366920938463463374607431768211456", Seen::F64(340282366920938463463374607431768211456.0)),
        ("-1", Seen::I64(-1)),
        ("-9223372036854775808", Seen::I64(i64::MIN)),
        ("1.5", Seen::F64(1.5)),
        ("1E2", Seen::F64(100.0)),
        ("-0", Seen::U64(0)),
        ("-0.0", Seen::F64(-0.0)),
        // Exactly rounded: the nearest double, ties to even.
        ("9007199254740993.0", Seen::F64(9007199254740992.0)),
        ("2.2250738585072011e-308", Seen::F64(f64::from_bits(0x000f_ffff_ffff_ffff))),
        (r#""plain""#, Seen::Borrowed("plain")),
        (r#""é😀""#, Seen::Borrowed("é😀")),
        (r#""a\nb""#, Seen::Copied("a\nb".into())),
        (r#""\u00e9\ud83d\ude00\/""#, Seen::Copied("é😀/".into())),
        ("[1, [2], {}]", Seen::Seq),
        (r#" {"a": [1]} "#, Seen::Map),
    ];
    for (input, want) in cases {
        let got: Seen = from_str(input).unwrap_or_else(|e| panic!("{input}: {e}"));
        assert_eq!(&got, want, "{input}");
        if let (Seen::F64(a), Seen::F64(b)) = (&got, want) {
            assert_eq!(a.to_bits(), b.to_bits(), "{input}");
        }
    }
}

#[test]
fn borrowed_fields_point_into_the_input() {
    let input = String::from(r#"{"a":"x"}"#);
    let b: Borrowing = from_str(&input).unwrap();
    assert_eq!(b, Borrowing { a: "x" });
    assert!(input.as_bytes().as_ptr_range().contains(&b.a.as_ptr()), "the field must be lent from the input");
    let from_bytes: Borrowing = from_slice(input.as_bytes()).unwrap();
    assert!(input.as_bytes().as_ptr_range().contains(&from_bytes.a.as_ptr()));
    let cows: Vec<CowField> = from_str(r#"["lent", "esc\u0061ped"]"#).unwrap();
    assert!(matches!(&cows[0].0, std::borrow::Cow::Borrowed("lent")));
    assert!(matches!(&cows[1].0, std::borrow::Cow::Owned(s) if s == "escaped"));
    // An escaped string cannot be lent; the impl asks for a borrow, so it fails.
    assert!(from_str::<Borrowing>(r#"{"a":"\n"}"#).unwrap_err().to_string().starts_with("invalid type: string"));
}

#[test]
fn typed_values_round_trip() {
    for shape in [Shape::Empty, Shape::Circle(2.5), Shape::Line(-1, 7), Shape::Rect { w: 1, h: 2 }] {
        let s = to_string(&shape).unwrap();
        assert_eq!(from_str::<Shape>(&s).unwrap(), shape, "{s}");
        assert_eq!(tarvo_json::from_value::<Shape>(to_value(&shape).unwrap()).unwrap(), shape, "{s}");
    }
    // Structs read from objects in any order and from arrays in field order.
    assert_eq!(from_str::<Point>(r#"{"y":2,"x":1}"#).unwrap(), Point { x: 1, y: 2 });
    assert_eq!(from_str::<Point>("[1,2]").unwrap(), Point { x: 1, y: 2 });
    // Integer-, char- and bool-keyed maps come back from their quoted keys.
    let mut m = BTreeMap::new();
    m.insert(u64::MAX, 'x');
    m.insert(0, 'y');
    let s = to_string(&m).unwrap();
    assert_eq!(from_str::<BTreeMap<u64, char>>(&s).unwrap(), m);
    assert_eq!(tarvo_json::from_value::<BTreeMap<u64, char>>(from_str(&s).unwrap()).unwrap(), m);
    let mut keys = BTreeMap::new();
    keys.insert(-5i8, ());
    assert_eq!(from_str::<BTreeMap<i8, ()>>(&to_string(&keys).unwrap()).unwrap(), keys);
    let mut flags = BTreeMap::new();
    flags.insert(false, 1.5f64);
    assert_eq!(from_str::<BTreeMap<bool, f64>>(&to_string(&flags).unwrap()).unwrap(), flags);
    let mut chars = BTreeMap::new();
    chars.insert('é', 1u8);
    assert_eq!(from_str::<BTreeMap<char, u8>>(&to_string(&chars).unwrap()).unwrap(), chars);
    // Options: null is None, anything else Some.
    assert_eq!(from_str::<Vec<Option<u8>>>("[null, 3]").unwrap(), vec![None, Some(3)]);
    assert_eq!(from_str::<u128>("340282366920938463463374607431768211455").unwrap(), u128::MAX);
    assert_eq!(from_str::<i128>("-170141183460469231731687303715884105728").unwrap(), i128::MIN);
    // f32 takes every number that rounds to a finite f32, the largest
    // just above f32::MAX included; a Value out of its range fails as text does.
    assert_eq!(from_str::<Vec<f32>>("[3.4028235e38, 3.40282356e38, 1e-50]").unwrap(), vec![f32::MAX, f32::MAX, 0.0]);
    assert_eq!(from_str::<f64>("1e300").unwrap(), 1e300);
    let too_big = tarvo_json::from_value::<f32>(json!(1e39)).unwrap_err();
    assert_eq!(too_big.to_string(), "invalid value: floating point `1e39`, expected f32");
    let key: BTreeMap<F32Key, u8> = tarvo_json::from_value(json!({"2.5": 1})).unwrap();
    assert_eq!(key.keys().next().map(|k| k.0), Some(2.5));
    assert!(tarvo_json::from_value::<BTreeMap<F32Key, u8>>(json!({"1e39": 1})).is_err());
    // A unit variant may also come as {"V": null}.
    assert_eq!(from_str::<Shape>(r#"{"Empty":null}"#).unwrap(), Shape::Empty);
}

/// The 128-bit widths read numbers by their own path; they must agree with
/// the narrower ones: `-0` is the integer 0, and a float past `f64` is out
/// of range, not an infinity that the visitor rejects.
#[test]
fn every_integer_width_reads_edge_numbers_alike() {
    let zeros = [
        ("u64", from_str::<u64>("-0").map(u128::from)),
        ("i64", from_str::<i64>("-0").map(|n| n as u128)),
        ("u128", from_str::<u128>("-0")),
        ("i128", from_str::<i128>("-0").map(|n| n as u128)),
    ];
    for (width, zero) in zeros {
        assert_eq!(zero.map_err(|e| e.to_string()), Ok(0), "{width}");
    }
    let out_of_range = [err::<u64>("1e400"), err::<i64>("1e400"), err::<u128>("1e400"), err::<i128>("-1e400")];
    for text in out_of_range {
        assert!(text.starts_with("number out of range at line 1 column"), "{text}");
    }
}

#[test]
fn errors_are_classified_by_what_failed() {
    let cases: Vec<(&str, tarvo_json::Error, Category)> = vec![
        ("bad syntax", from_str::<Value>("[1 2]").unwrap_err(), Category::Syntax),
        ("cut short", from_str::<Value>("[1,").unwrap_err(), Category::Eof),
        ("wrong type", from_str::<u8>("\"a\"").unwrap_err(), Category::Data),
        ("missing field", from_str::<Point>("{\"x\": 1}").unwrap_err(), Category::Data),
        ("unknown field", from_str::<Point>("{\"x\": 1, \"z\": 2}").unwrap_err(), Category::Data),
    ];
    for (what, error, category) in cases {
        assert_eq!(error.classify(), category, "{what}: {error}");
    }
}

#[test]
fn errors_say_what_and_where() {
    let cases: Vec<(String, &str)> = vec![
        (err::<u8>("300"), "invalid value: integer `300`, expected u8 at line 1 column 1"),
        (err::<u8>("-1"), "invalid value: integer `-1`, expected u8 at line 1 column 1"),
        (err::<i8>(" 128"), "invalid value: integer `128`, expected i8 at line 1 column 2"),
        (err::<Vec<u16>>("[1,\n 70000]"), "invalid value: integer `70000`, expected u16 at line 2 column 2"),
        (err::<u32>("1.5"), "invalid type: floating point `1.5`, expected u32 at line 1 column 1"),
        (err::<f32>("1e39"), "invalid value: floating point `1e39`, expected f32 at line 1 column 1"),
        (err::<Vec<f32>>("[0, -3.5e38]"), "invalid value: floating point `-3.5e38`, expected f32 at line 1 column 5"),
        (err::<BTreeMap<F32Key, u8>>(r#"{"1e39":1}"#), "invalid value: floating point `1e39`, expected f32 at line 1 column 2"),
        (err::<String>("12"), "invalid type: integer `12`, expected a string at line 1 column 2"),
        (err::<BTreeMap<u8, u8>>(r#"{"300":1}"#), "invalid value: string \"300\", expected u8 at line 1 column 2"),
        (err::<BTreeMap<u8, u8>>(r#"{"+3":1}"#), "invalid value: string \"+3\", expected u8 at line 1 column 2"),
        (err::<Point>("{\"x\": 1}"), "missing field `y` at line 1 column 8"),
        (err::<Point>("{\n  \"x\": 1,\n  \"z\": 2}"), "unknown field `z`, expected one of `x`, `y` at line 3 column 5"),
        (err::<Shape>(r#""Hexagon""#), "unknown variant `Hexagon`, expected one of `Empty`, `Circle`, `Line`, `Rect` at line 1 column 9"),
        (err::<Shape>(r#"{"Circle":1.0,"Line":[]}"#), "expected `}` after the content of an enum variant at line 1 column 14"),
        (err::<Shape>(r#""Circle""#), "invalid type: unit variant, expected newtype variant at line 1 column 8"),
        (err::<Value>(""), "EOF while parsing a value at line 1 column 0"),
        (err::<Value>("[1] x"), "trailing characters at line 1 column 5"),
        (err::<Value>("[1,]"), "trailing comma at line 1 column 4"),
        (err::<Value>(r#"{"a":1,}"#), "trailing comma at line 1 column 8"),
        (err::<Value>("[1 2]"), "expected `,` or `]` at line 1 column 4"),
        (err::<Value>(r#"{"a" 1}"#), "expected `:` at line 1 column 6"),
        (err::<Value>("{1:2}"), "expected a string as object key at line 1 column 2"),
        (err::<Value>("{\n\"a\": tru\n}"), "expected ident at line 2 column 9"),
        (err::<Value>("[1,"), "EOF while parsing a value at line 1 column 3"),
        (err::<Value>("01"), "invalid number at line 1 column 2"),
        (err::<Value>("-"), "EOF while parsing a value at line 1 column 1"),
        (err::<Value>("1."), "invalid number at line 1 column 2"),
        (err::<Value>("1e400"), "number out of range at line 1 column 5"),
        (err::<Value>("\"a\tb\""), "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"),
        (err::<Value>(r#""\ud800""#), "lone surrogate in \\u escape at line 1 column 7"),
        (err::<Value>(r#""\udc00x""#), "lone surrogate in \\u escape at line 1 column 7"),
        (err::<Value>(r#""\ud800\u0041""#), "lone surrogate in \\u escape at line 1 column 13"),
        (err::<Value>(r#""\x""#), "invalid escape at line 1 column 3"),
        (err::<Value>("\"abc"), "EOF while parsing a string at line 1 column 4"),
        (from_slice::<Value>(b"[\"ok\", \"\xff\"]").unwrap_err().to_string(), "invalid UTF-8 in string at line 1 column 9"),
    ];
    let wrong: Vec<String> =
        cases.iter().filter(|(got, want)| got != want).map(|(got, want)| format!("got  {got}\nwant {want}")).collect();
    assert!(wrong.is_empty(), "\n{}", wrong.join("\n"));
}

/// Input quoted in a message is cut to its first 64 characters (on a
/// character boundary), so a megabyte number or string does not make a
/// megabyte message.
#[test]
fn messages_quote_at_most_64_characters_of_the_input() {
    let digits = "1".repeat(1_000_000);
    let letters = "é".repeat(500_000);
    let (shown_digits, shown_letters) = ("1".repeat(64), "é".repeat(64));
    let tag_or_content = || {
        let doc = format!("\"{letters}\"");
        let seed = tarvo::__private::de::TagOrContentFieldVisitor { tag: "t", content: "c" };
        de::DeserializeSeed::deserialize(seed, &mut tarvo_json::Deserializer::from_str(&doc)).unwrap_err().to_string()
    };
    let cases: Vec<(String, String)> = vec![
        (err::<u128>(&digits), format!("invalid value: {shown_digits}..., expected u128 at line 1 column 1")),
        (
            err::<u8>(&format!("\"{letters}\"")),
            format!("invalid type: string \"{shown_letters}\"..., expected u8 at line 1 column 1000002"),
        ),
        (
            err::<BTreeMap<u8, u8>>(&format!("{{\"{digits}\":1}}")),
            format!("invalid value: string \"{shown_digits}\"..., expected u8 at line 1 column 2"),
        ),
        (
            err::<Point>(&format!("{{\"{letters}\":1}}")),
            format!("unknown field `{shown_letters}`..., expected one of `x`, `y` at line 1 column 1000003"),
        ),
        (
            err::<Shape>(&format!("\"{letters}\"")),
            format!(
                "unknown variant `{shown_letters}`..., expected one of `Empty`, `Circle`, `Line`, `Rect` at line 1 column 1000002"
            ),
        ),
        (tag_or_content(), format!("unknown field `{shown_letters}`..., expected one of `t`, `c` at line 1 column 1000002")),
        (
            tarvo_json::from_value::<u8>(Value::String(letters.clone())).unwrap_err().to_string(),
            format!("invalid type: string \"{shown_letters}\"..., expected u8"),
        ),
        // Exactly 64 characters are quoted whole.
        (err::<u8>(&format!("\"{shown_letters}\"")), format!("invalid type: string \"{shown_letters}\", expected u8 at line 1 column 130")),
    ];
    for (got, want) in cases {
        assert!(got == want, "got  {:.200}\nwant {want}", got);
    }
}

#[test]
fn nesting_is_limited_without_overflowing_the_stack() {
    let nested = |n: usize| format!("{}{}", "[".repeat(n), "]".repeat(n));
    assert!(from_str::<Value>(&nested(128)).is_ok());
    assert_eq!(err::<Value>(&nested(129)), "recursion limit exceeded at line 1 column 129");
    assert!(from_str::<de::IgnoredAny>(&nested(129)).is_err());
    let objects = format!("{}1{}", "{\"a\":".repeat(200), "}".repeat(200));
    assert!(err::<Value>(&objects).starts_with("recursion limit exceeded"));
    // Far past the limit, still an error and no crash.
    assert!(from_str::<Value>(&"[".repeat(1_000_000)).is_err());
}

/// Every reader of a document with the nesting limit lifted: from a
/// string into a `Value`, from bytes skipping everything, from a stream.
fn read_unlimited(doc: &str, budget: usize) -> Vec<Result<Value, String>> {
    use tarvo_json::Deserializer as De;
    fn read<'de, R: tarvo_json::read::Read<'de>, T: Deserialize<'de>>(
        mut de: De<R>,
        budget: usize,
        done: impl FnOnce(T) -> Value,
    ) -> Result<Value, String> {
        de.disable_recursion_limit();
        de.set_stack_budget(budget);
        let value = T::deserialize(&mut de).map_err(|e| e.to_string())?;
        de.end().map_err(|e| e.to_string())?;
        Ok(done(value))
    }
    vec![
        read(De::from_str(doc), budget, |v: Value| v),
        read(De::from_slice(doc.as_bytes()), budget, |_: de::IgnoredAny| Value::Null),
        read(De::from_reader(OneByte(doc.as_bytes())), budget, |v: Value| v),
    ]
}

/// Runs `f` on a thread with `stack` bytes of stack.
fn on_thread<T: Send + 'static>(stack: usize, f: impl FnOnce() -> T + Send + 'static) -> T {
    std::thread::Builder::new().stack_size(stack).spawn(f).unwrap().join().unwrap()
}

/// With the limit lifted, trusted documents nest as deep as the stack
/// budget allows, and past it reading fails instead of overflowing; a
/// serializer with the same budget writes the result back.
#[test]
fn deep_documents_read_with_the_limit_disabled() {
    let arrays = format!("{}{}", "[".repeat(1500), "]".repeat(1500));
    let objects = format!("{}1{}", "{\"a\":".repeat(1500), "}".repeat(1500));
    let endless = "[{\"a\":".repeat(500_000);
    let (budget, stack) = (4 << 20, 8 << 20);
    on_thread(stack, move || {
        for doc in [&arrays, &objects] {
            for result in read_unlimited(doc, budget) {
                result.unwrap_or_else(|e| panic!("{e} in {:.12}", doc));
            }
            let value: Value = read_unlimited(doc, budget).swap_remove(0).unwrap();
            let mut text = Vec::new();
            let mut ser = tarvo_json::Serializer::new(&mut text);
            ser.set_stack_budget(budget);
            value.serialize(&mut ser).unwrap();
            assert_eq!(String::from_utf8(text).unwrap(), *doc);
        }
        for result in read_unlimited(&endless, budget) {
            let e = result.unwrap_err();
            assert!(e.starts_with("recursion limit exceeded at line 1 column "), "{e}");
        }
    });
    // A small thread with a budget that fits it is just as safe.
    let endless = "[".repeat(1_000_000);
    on_thread(256 << 10, move || {
        for result in read_unlimited(&endless, 128 << 10) {
            assert!(result.unwrap_err().starts_with("recursion limit exceeded"));
        }
    });
}

/// An error deep inside a long document leaves through every level of
/// nesting; the line and column (a count from the start of a slice) must be
/// found once, not once per level. Each case is a few megabytes whose error
/// sits 127 levels deep, after the arrays or objects opened at the end.
#[test]
fn deep_errors_in_long_documents_are_found_in_linear_time() {
    let pad = " ".repeat(4 << 20);
    let cases: [(String, &str); 3] = [
        (format!("{pad}{}x", "[".repeat(127)), "expected value at line 1 column 4194432"),
        (format!("{pad}{}x", "{\"a\":".repeat(127)), "expected value at line 1 column 4194940"),
        (format!("{pad}{}\"a\"", "[".repeat(8)), "invalid type: string \"a\", expected u8 at line 1 column 4194315"),
    ];
    let started = std::time::Instant::now();
    for (doc, want) in &cases {
        let got = match want.starts_with("invalid type") {
            true => err::<Vec<Vec<Vec<Vec<Vec<Vec<Vec<Vec<u8>>>>>>>>>(doc),
            false => err::<Value>(doc),
        };
        assert_eq!(&got, want);
    }
    // Linear work is well under a second even unoptimized; one count per
    // level took many seconds here.
    let spent = started.elapsed();
    assert!(spent < std::time::Duration::from_secs(4), "took {spent:?}");
}

/// A reader that hands over one byte per call, so every buffer boundary
/// falls inside strings, escapes and numbers.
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

#[test]
fn reader_input_matches_slice_input() {
    let doc = r#"{"text": "a\"\\\/\b\f\n\r\t\u00e9\ud834\udd1e é😀", "n": [0, -12, 3.5e-3, 18446744073709551616], "ok": true}"#;
    let from_stream: Value = from_reader(OneByte(doc.as_bytes())).unwrap();
    assert_eq!(from_stream, from_str::<Value>(doc).unwrap());
    for bad in ["{\n  \"a\": [1,\n  2,,]}", "[\"x\ty\"]", "\n\n  [1] 2", "[\"\\ud800\"]"] {
        let from_stream = from_reader::<_, Value>(OneByte(bad.as_bytes())).unwrap_err();
        let from_text = from_str::<Value>(bad).unwrap_err();
        assert_eq!(from_stream.to_string(), from_text.to_string(), "{bad:?}");
    }
    assert!(from_reader::<_, Value>(OneByte(b"\"\xc3\x28\"")).unwrap_err().to_string().starts_with("invalid UTF-8"));
    // A failing stream is an I/O error, not a syntax error.
    let failing = std::io::Read::chain(&b"[1, \"ab"[..], FailingReader);
    let e = from_reader::<_, Value>(failing).unwrap_err();
    assert!(e.is_io(), "{e}");
    assert_eq!(e.to_string(), "the disk is on fire");
}

struct FailingReader;

impl std::io::Read for FailingReader {
    fn read(&mut self, _: &mut [u8]) -> std::io::Result<usize> {
        Err(std::io::Error::other("the disk is on fire"))
    }
}

#[test]
fn many_values_from_one_input() {
    let input = "1 2.5 [3]{\"a\":4}\"x\"null\n-7";
    let values: Vec<Value> = tarvo_json::Deserializer::from_str(input).into_iter().collect::<Result<_, _>>().unwrap();
    assert_eq!(values, vec![json!(1), json!(2.5), json!([3]), json!({"a": 4}), json!("x"), Value::Null, json!(-7)]);
    let streamed: Vec<Value> =
        tarvo_json::Deserializer::from_reader(OneByte(input.as_bytes())).into_iter().collect::<Result<_, _>>().unwrap();
    assert_eq!(streamed, values);
    // Two scalars need whitespace between them; an error ends the stream.
    let mut it = tarvo_json::Deserializer::from_str("1true 2").into_iter::<Value>();
    assert_eq!(it.next().unwrap().unwrap_err().to_string(), "trailing characters at line 1 column 2");
    assert!(it.next().is_none());
}

/// The three sources under the names client code uses, read as streams:
/// each value's end offset, and the offset left at the first error.
#[test]
fn streams_report_where_each_value_ended() {
    use tarvo_json::de::{IoRead, SliceRead, StrRead};
    use tarvo_json::StreamDeserializer;
    fn offsets<'de, R: tarvo_json::de::Read<'de>>(mut stream: StreamDeserializer<'de, R, Value>) -> Vec<(String, usize)> {
        let mut seen = Vec::new();
        while let Some(result) = stream.next() {
            let what = result.map_or_else(|e| e.to_string(), |v| v.to_string());
            seen.push((what, stream.byte_offset()));
        }
        seen
    }
    let input = "1 [2]\n{\"a\":3}  \"x\"tru";
    let want: Vec<(String, usize)> = [("1", 1), ("[2]", 5), (r#"{"a":3}"#, 13), (r#""x""#, 18), ("EOF while parsing a value at line 2 column 15", 18)]
        .iter()
        .map(|&(w, n)| (w.to_owned(), n))
        .collect();
    assert_eq!(offsets(StreamDeserializer::new(StrRead::new(input))), want);
    assert_eq!(offsets(StreamDeserializer::new(SliceRead::new(input.as_bytes()))), want);
    assert_eq!(offsets(StreamDeserializer::new(IoRead::new(OneByte(input.as_bytes())))), want);
}

// ---- Value ----------------------------------------------------------------

/// The examples of RFC 6901, and pointers that name nothing.
#[test]
fn json_pointers_follow_rfc_6901() {
    let mut doc = json!({
        "foo": ["bar", "baz"], "": 0, "a/b": 1, "c%d": 2, "e^f": 3, "g|h": 4,
        "i\\j": 5, "k\"l": 6, " ": 7, "m~n": 8
    });
    let found = [
        ("/foo", json!(["bar", "baz"])),
        ("/foo/0", json!("bar")),
        ("/", json!(0)),
        ("/a~1b", json!(1)),
        ("/c%d", json!(2)),
        ("/e^f", json!(3)),
        ("/g|h", json!(4)),
        ("/i\\j", json!(5)),
        ("/k\"l", json!(6)),
        ("/ ", json!(7)),
        ("/m~0n", json!(8)),
    ];
    for (pointer, want) in found {
        assert_eq!(doc.pointer(pointer), Some(&want), "{pointer}");
    }
    assert_eq!(doc.pointer(""), Some(&doc.clone()));
    for missing in ["foo", "/foo/2", "/foo/01", "/foo/-", "/foo/+1", "/foo/0/x", "/m~2n", "/m~", "/nope"] {
        assert_eq!(doc.pointer(missing), None, "{missing}");
        assert!(doc.clone().pointer_mut(missing).is_none(), "{missing}");
    }
    doc.pointer_mut("/foo/1").unwrap().take();
    assert_eq!(doc["foo"], json!(["bar", null]));
}


#[test]
fn value_access_and_building() {
    let name = "tarvo";
    let mut v = json!({
        "name": name,
        "version": [0, 1, -2],
        "ratio": 0.25,
        "nested": {"deep": [true, null]},
        ("comp" .to_owned() + "uted"): Point { x: 1, y: 2 },
        "neg": -1.5e-10
    });
    assert_eq!(v["name"], "tarvo");
    assert_eq!(v["version"][2], -2i64);
    assert_eq!(v["nested"]["deep"][0], true);
    assert_eq!(v["computed"], json!({"x": 1, "y": 2}));
    assert!(v["missing"]["also missing"][3].is_null());
    assert_eq!(v.get("version").and_then(|a| a.get(1)), Some(&json!(1)));
    v["added"] = json!("new");
    v["version"][0] = json!(9);
    assert_eq!(v["added"], "new");
    assert_eq!(
        v.to_string(),
        r#"{"name":"tarvo","version":[9,1,-2],"ratio":0.25,"nested":{"deep":[true,null]},"computed":{"x":1,"y":2},"neg":-1.5e-10,"added":"new"}"#
    );
    // Numbers keep their kind and every bit.
    let nums: Value = from_str("[18446744073709551615, -9223372036854775808, 0.1]").unwrap();
    assert_eq!(nums[0].as_u64(), Some(u64::MAX));
    assert_eq!(nums[1].as_i64(), Some(i64::MIN));
    assert_eq!(nums[2].as_f64().map(f64::to_bits), Some(0.1f64.to_bits()));
    assert_eq!(nums.to_string(), "[18446744073709551615,-9223372036854775808,0.1]");
    // Object equality ignores entry order; 1 and 1.0 differ.
    assert_eq!(json!({"a": 1, "b": 2}), json!({"b": 2, "a": 1}));
    assert_ne!(json!(1), json!(1.0));
    assert_ne!(json!({"a": 1}), json!({"a": 1, "b": 2}));
    // Duplicate keys: the last value wins, in the first one's place.
    assert_eq!(from_str::<Value>(r#"{"a":1,"b":2,"a":3}"#).unwrap().to_string(), r#"{"a":3,"b":2}"#);
}

/// A map with one entry whose key is a raw value.
struct RawKeyed(&'static str);

impl Serialize for RawKeyed {
    fn serialize<S: Serializer>(&self, s: S) -> Result<S::Ok, S::Error> {
        use tarvo::ser::SerializeMap;
        let key = RawValue::from_string(self.0.to_owned()).unwrap();
        let mut m = s.serialize_map(Some(1))?;
        m.serialize_entry(&key, &1)?;
        m.end()
    }
}

/// Raw values keep the text of a sub-document exactly, borrowed from
/// slices and copied from streams (across buffer boundaries), and write it
/// back unchanged; other conversions parse or print it.
#[test]
fn raw_values_keep_their_text() {
    let doc = "[ 1.50 , {\"a\" : [ ]},\"s\\n\"\t, -0 ]";
    let texts = ["1.50", "{\"a\" : [ ]}", "\"s\\n\"", "-0"];
    let lent: Vec<&RawValue> = from_str(doc).unwrap();
    assert_eq!(lent.iter().map(|r| r.get()).collect::<Vec<_>>(), texts);
    assert!(doc.as_bytes().as_ptr_range().contains(&lent[1].get().as_ptr()));
    let from_bytes: Vec<&RawValue> = from_slice(doc.as_bytes()).unwrap();
    assert_eq!(from_bytes.iter().map(|r| r.get()).collect::<Vec<_>>(), texts);
    let streamed: Vec<Box<RawValue>> = from_reader(OneByte(doc.as_bytes())).unwrap();
    assert_eq!(streamed.iter().map(|r| r.get()).collect::<Vec<_>>(), texts);
    // Longer than the stream's buffer, so the text spans several fills.
    let long = format!("{{\"k\": [\"{}\", 2]}}", "x".repeat(40_000));
    let owned: Box<RawValue> = from_reader(long.as_bytes()).unwrap();
    assert_eq!(owned.get(), long);
    assert_eq!(Box::<str>::from(owned.clone()), long.clone().into_boxed_str());

    // Written back unchanged, also inside the pretty layout.
    assert_eq!(to_string(&lent).unwrap(), "[1.50,{\"a\" : [ ]},\"s\\n\",-0]");
    assert_eq!(to_string_pretty(&lent[..2]).unwrap(), "[\n  1.50,\n  {\"a\" : [ ]}\n]");
    // Into and out of a Value: parsed, and printed compactly.
    assert_eq!(to_value(&lent).unwrap(), json!([1.5, {"a": []}, "s\n", 0]));
    let printed: Box<RawValue> = tarvo_json::from_value(json!({"a": [1, null]})).unwrap();
    assert_eq!(printed.get(), r#"{"a":[1,null]}"#);
    // Buffered content (untagged enums, flattening) is printed the same way.
    let content = tarvo::__private::de::Content::deserialize(&mut tarvo_json::Deserializer::from_str(r#"{"a" : [1]}"#)).unwrap();
    let from_content =
        Box::<RawValue>::deserialize(tarvo::__private::de::ContentDeserializer::<tarvo_json::Error>::new(content)).unwrap();
    assert_eq!(from_content.get(), r#"{"a":[1]}"#);

    // As a map key only a raw string will do.
    assert_eq!(to_string(&RawKeyed("\"k\"")).unwrap(), r#"{"k":1}"#);
    assert_eq!(to_value(RawKeyed("\"k\"")).unwrap(), json!({"k": 1}));
    for result in [to_string(&RawKeyed("7")).map(drop), to_value(RawKeyed("[]")).map(drop)] {
        assert_eq!(result.unwrap_err().to_string(), "key must be a string");
    }
    let errors = [
        (err::<Vec<Box<RawValue>>>("[1, [2,]]"), "trailing comma at line 1 column 8"),
        (err::<Box<RawValue>>("[1] 2"), "trailing characters at line 1 column 5"),
        (
            Vec::<&RawValue>::deserialize(&mut tarvo_json::Deserializer::from_reader(&b"[1]"[..])).unwrap_err().to_string(),
            "invalid type: string \"1\", expected JSON text that can be borrowed from the input at line 1 column 2",
        ),
    ];
    for (got, want) in errors {
        assert_eq!(got, want);
    }
    assert_eq!(format!("{:?}", lent[0]), "RawValue(1.50)");
    assert_eq!(Box::<RawValue>::default().get(), "null");
}

fn hash_of<T: std::hash::Hash>(value: &T) -> u64 {
    use std::hash::{BuildHasher, BuildHasherDefault, DefaultHasher};
    BuildHasherDefault::<DefaultHasher>::default().hash_one(value)
}

/// `Value`, `Number` and `Map` are `Eq` and `Hash`, and the hash agrees
/// with `==`, which ignores the order of an object's entries.
#[test]
fn values_hash_as_they_compare() {
    let pairs = [
        (json!({"a": 1, "b": [true, null]}), json!({"b": [true, null], "a": 1}), true),
        (json!([{"x": {"y": 1, "z": 2}}]), json!([{"x": {"z": 2, "y": 1}}]), true),
        (json!(0.0), json!(-0.0), true),
        (json!(1), json!(1.0), false),
        (json!(-1), json!(-1.0), false),
        (json!([1, 2]), json!([2, 1]), false),
        (json!({"a": 1}), json!({"a": 1, "b": 1}), false),
        (json!({"a": 1, "b": 2}), json!({"a": 2, "b": 1}), false),
        (json!("1"), json!(1), false),
    ];
    for (a, b, equal) in pairs {
        assert_eq!(a == b, equal, "{a} == {b}");
        if equal {
            assert_eq!(hash_of(&a), hash_of(&b), "{a} and {b}");
            assert_eq!(hash_of(&a.as_object()), hash_of(&b.as_object()));
        } else {
            assert_ne!(hash_of(&a), hash_of(&b), "{a} and {b}");
        }
    }
    let set: std::collections::HashSet<Value> = [json!({"k": [1]}), json!({"k": [1]}), json!({"k": [1.0]})].into_iter().collect();
    assert_eq!(set.len(), 2);
    let numbers: std::collections::HashSet<tarvo_json::Number> =
        [json!(0.0), json!(-0.0), json!(0)].iter().filter_map(|v| v.as_number().copied()).collect();
    assert_eq!(numbers.len(), 2);
}

/// A stream that fails once, after taking `ok` bytes.
struct FailsOnce {
    ok: usize,
    failed: bool,
    taken: Vec<u8>,
}

impl std::io::Write for FailsOnce {
    fn write(&mut self, buf: &[u8]) -> std::io::Result<usize> {
        if !self.failed && self.taken.len() + buf.len() > self.ok {
            self.failed = true;
            return Err(std::io::Error::other("the pipe broke"));
        }
        self.taken.extend_from_slice(buf);
        Ok(buf.len())
    }
    fn flush(&mut self) -> std::io::Result<()> {
        Ok(())
    }
}

/// Nesting measures the stack from the outermost value; a value whose
/// writing failed half-way must not leave its levels counted, or the next
/// value (here on another thread, whose stack lies elsewhere) would be
/// measured from the wrong place.
#[test]
fn a_failed_value_leaves_the_serializer_usable() {
    let mut ser = tarvo_json::Serializer::new(FailsOnce { ok: 4, failed: false, taken: Vec::new() });
    let e = json!([[[[[1]]]]]).serialize(&mut ser).unwrap_err();
    assert!(e.is_io(), "{e}");
    let ser = std::thread::scope(|s| {
        s.spawn(move || {
            deep_value(200, json!(2)).serialize(&mut ser).unwrap();
            ser
        })
        .join()
        .unwrap()
    });
    assert!(ser.into_inner().taken.ends_with(deep_value(200, json!(2)).to_string().as_bytes()));
}

/// `[{"a": [{"a": ... leaf ...}]}]`, `levels` arrays and objects deep,
/// built without recursion.
fn deep_value(levels: usize, leaf: Value) -> Value {
    let mut v = leaf;
    for level in 0..levels {
        v = if level % 2 == 0 {
            let mut object = tarvo_json::Map::new();
            object.insert("a".to_owned(), v);
            Value::Object(object)
        } else {
            Value::Array(vec![v])
        };
    }
    v
}

/// A linked list that nests through a newtype and an option, which open no
/// array or object in JSON: `List(Some(Box(List(None))))` is `null`.
struct List(Option<Box<List>>);

impl Serialize for List {
    fn serialize<S: Serializer>(&self, s: S) -> Result<S::Ok, S::Error> {
        s.serialize_newtype_struct("List", &self.0)
    }
}

impl<'de> Deserialize<'de> for List {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<List, D::Error> {
        struct V;
        impl<'de> Visitor<'de> for V {
            type Value = List;
            fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                f.write_str("a list")
            }
            fn visit_newtype_struct<D: Deserializer<'de>>(self, d: D) -> Result<List, D::Error> {
                Option::deserialize(d).map(List)
            }
        }
        d.deserialize_newtype_struct("List", V)
    }
}

impl Drop for List {
    // The default drop would recurse once per element.
    fn drop(&mut self) {
        let mut next = self.0.take();
        while let Some(mut node) = next {
            next = node.0.take();
        }
    }
}

/// A `Value` built in code may nest far deeper than the parser allows.
/// Cloning, comparing, `Display`, `Debug` and dropping work at any depth;
/// serializing through the data model stops with an error before the stack
/// runs out, and so does a type that nests through options and newtypes.
#[test]
fn deep_values_do_not_overflow_the_stack() {
    const LEVELS: usize = 100_000;
    let deep = deep_value(LEVELS, json!(0));
    let copy = deep.clone();
    assert!(copy == deep);
    // `json!` copies an interpolated Value (or Map) instead of serializing
    // it, and leaves it usable.
    let wrapped = json!({"inner": deep, "list": [deep["a"], tarvo_json::Map::new()]});
    assert!(wrapped["inner"] == deep && wrapped["list"] == json!([null, {}]));
    assert!(deep_value(LEVELS, json!(1)) != deep);
    assert_eq!(hash_of(&copy), hash_of(&deep));
    drop(copy);
    let text = deep.to_string();
    assert_eq!(text, format!("{}0{}", "[{\"a\":".repeat(LEVELS / 2), "}]".repeat(LEVELS / 2)));
    // The pretty layout, at a depth whose indentation stays small.
    assert_eq!(format!("{:#}", deep_value(2, json!(0))), "[\n  {\n    \"a\": 0\n  }\n]");
    let debug = format!("{deep:?}");
    assert!(debug.starts_with(r#"Array([Object({"a": Array([Object({"a": "#), "{debug:.80}");
    assert!(debug.contains("Array([...])") && debug.len() < 3_000, "{} bytes", debug.len());
    assert_eq!(format!("{:?}", json!({"a": [1, "x", null]})), r#"Object({"a": Array([Number(Number(1)), String("x"), Null])})"#);

    let too_deep = [
        to_string(&deep).map(drop),
        tarvo_json::to_writer(std::io::sink(), &deep),
        to_value(&deep).map(drop),
        tarvo_json::from_value::<Value>(deep.clone()).map(drop),
    ];
    for result in too_deep {
        assert_eq!(result.unwrap_err().to_string(), "recursion limit exceeded");
    }
    // Within the parser's limit every path works.
    let parsed: Value = from_str(&deep_value(128, json!(0)).to_string()).unwrap();
    assert_eq!(tarvo_json::from_value::<Value>(to_value(&parsed).unwrap()).unwrap(), parsed);

    let mut list = List(None);
    for _ in 0..LEVELS {
        list = List(Some(Box::new(list)));
    }
    assert_eq!(to_string(&list).unwrap_err().to_string(), "recursion limit exceeded");
    assert_eq!(to_value(&list).unwrap_err().to_string(), "recursion limit exceeded");
    // `1` is never `null`, so reading a List from it recurses forever.
    for input in ["1", "{\"k\":1}"] {
        let e = match from_str::<BTreeMap<String, List>>(&format!("{{\"k\":{input}}}")) {
            Ok(_) => panic!("{input} was read as a list"),
            Err(e) => e.to_string(),
        };
        assert!(e.starts_with("recursion limit exceeded at line 1"), "{e}");
    }
    assert!(tarvo_json::from_value::<List>(json!(1)).is_err());
    assert_eq!(to_string(&List(Some(Box::new(List(None))))).unwrap(), "null");
    assert!(from_str::<List>("null").is_ok());
}
