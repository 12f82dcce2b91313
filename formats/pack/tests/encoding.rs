//! The bytes of the format, and what malformed input gets.

use tarvo::Serialize;
use tarvo_pack::{from_slice, to_vec};

#[derive(Serialize)]
enum E {
    A,
    B(u8),
    C(u8, u8),
    D { x: u8 },
}

#[test]
fn layout_of_each_kind() {
    let cases: Vec<(Vec<u8>, &[u8])> = vec![
        (to_vec(&()).unwrap(), b"U"),
        (to_vec(&true).unwrap(), b"T"),
        (to_vec(&None::<u8>).unwrap(), b"N"),
        (to_vec(&Some(1u8)).unwrap(), b"Su\x01"),
        (to_vec(&300u16).unwrap(), b"u\xac\x02"),
        (to_vec(&-1i8).unwrap(), b"i\x01"),
        (to_vec(&-65i64).unwrap(), b"i\x81\x01"),
        (to_vec(&1u128).unwrap(), b"V\x01"),
        (to_vec(&1.0f32).unwrap(), b"f\x00\x00\x80\x3f"),
        (to_vec(&'é').unwrap(), b"c\xe9\x01"),
        (to_vec("hé").unwrap(), b"s\x03h\xc3\xa9"),
        (to_vec(&vec![1u8]).unwrap(), b"[\x01\x00\x00\x00u\x01"),
        (to_vec(&E::A).unwrap(), b"s\x01A"),
        (to_vec(&E::B(2)).unwrap(), b"{\x01\x00\x00\x00s\x01Bu\x02"),
        (
            to_vec(&E::C(3, 4)).unwrap(),
            b"{\x01\x00\x00\x00s\x01C[\x02\x00\x00\x00u\x03u\x04",
        ),
        (
            to_vec(&E::D { x: 5 }).unwrap(),
            b"{\x01\x00\x00\x00s\x01D{\x01\x00\x00\x00s\x01xu\x05",
        ),
    ];
    for (written, expected) in &cases {
        assert_eq!(written.as_slice(), *expected);
    }
}

#[test]
fn integers_at_the_edges_of_their_widths() {
    for value in [0u64, 127, 128, u64::MAX] {
        assert_eq!(from_slice::<u64>(&to_vec(&value).unwrap()), Ok(value));
    }
    for value in [i64::MIN, -1, 0, i64::MAX] {
        assert_eq!(from_slice::<i64>(&to_vec(&value).unwrap()), Ok(value));
    }
    assert_eq!(
        from_slice::<i128>(&to_vec(&i128::MIN).unwrap()),
        Ok(i128::MIN)
    );
}

#[test]
fn malformed_input_is_an_error_with_its_offset() {
    let mut deep = b"S".repeat(200);
    deep.push(b'U');
    let cases: [(&[u8], &str); 12] = [
        (b"", "unexpected end of input at byte 0"),
        (b"u", "unexpected end of input at byte 1"),
        (b"u\x80", "unexpected end of input at byte 1"),
        (
            b"u\xff\xff\xff\xff\xff\xff\xff\xff\xff\x7f",
            "integer does not fit 64 bits at byte 1",
        ),
        (b"s\x05ab", "unexpected end of input at byte 2"),
        (
            b"s\xff\xff\xff\xff\xff\xff\xff\xff\x7f",
            "unexpected end of input at byte 10",
        ),
        (b"s\x01\xff", "invalid UTF-8 in a string at byte 1"),
        (b"c\x80\xb0\x03", "invalid char at byte 0"),
        (b"[\xff\xff\xff\xff", "unexpected end of input at byte 5"),
        (b"?", "unknown marker 0x3f at byte 0"),
        (b"UU", "trailing bytes after the value at byte 1"),
        (&deep, "nested more than 128 levels deep at byte 128"),
    ];
    for (input, message) in cases {
        let error = from_slice::<tarvo::de::IgnoredAny>(input)
            .map(drop)
            .map_err(|e| e.to_string());
        assert_eq!(error, Err(message.to_owned()), "input {input:?}");
    }
}

#[test]
fn data_errors_name_the_offset_reached() {
    let as_u8 = |input: &[u8]| from_slice::<u8>(input).unwrap_err().to_string();
    assert_eq!(
        as_u8(b"s\x01x"),
        "invalid type: string \"x\", expected u8 at byte 3"
    );
    assert_eq!(
        as_u8(b"u\xac\x02"),
        "invalid value: integer `300`, expected u8 at byte 3"
    );
    // A visitor that stops before the end of a sequence or map.
    let long = from_slice::<(u8,)>(b"[\x02\x00\x00\x00u\x01u\x02").unwrap_err();
    assert_eq!(
        long.to_string(),
        "invalid length 2, expected 1 element in sequence at byte 7"
    );
    let map = b"{\x02\x00\x00\x00s\x01au\x01s\x01bu\x02";
    let long = from_slice::<OneEntry>(map).unwrap_err();
    assert_eq!(
        long.to_string(),
        "invalid length 2, expected 1 element in map at byte 10"
    );
}

#[derive(tarvo::Serialize, tarvo::Deserialize, Debug, PartialEq)]
#[tarvo(tag = "k")]
enum Sample {
    A {
        names: Vec<String>,
        pairs: std::collections::BTreeMap<u8, (i64, Option<char>)>,
    },
    B(Inner),
}

#[derive(tarvo::Serialize, tarvo::Deserialize, Debug, PartialEq)]
enum Inner {
    X(f64, u128),
}

fn sample() -> Vec<u8> {
    let pairs = [(1, (-7, Some('q'))), (2, (1 << 40, None))].into();
    to_vec(&vec![
        Sample::A {
            names: vec!["n".into(), "é".into()],
            pairs,
        },
        Sample::B(Inner::X(0.5, u128::MAX)),
    ])
    .unwrap()
}

/// Every proper prefix of a valid encoding is an error, never a value and
/// never a panic.
#[test]
fn every_truncation_is_an_error() {
    let bytes = sample();
    assert!(from_slice::<Vec<Sample>>(&bytes).is_ok());
    for end in 0..bytes.len() {
        assert!(
            from_slice::<Vec<Sample>>(&bytes[..end]).is_err(),
            "prefix of {end} bytes"
        );
        assert!(
            from_slice::<tarvo::de::IgnoredAny>(&bytes[..end]).is_err(),
            "prefix of {end} bytes"
        );
    }
}

/// Arbitrary bytes, and valid encodings with one byte changed, give a value
/// or an error, never a panic or a runaway allocation.
#[test]
fn arbitrary_input_never_panics() {
    let mut state = 0x2545_f491_4f6c_dd1d_u64;
    let mut next = move || {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        state
    };
    let valid = sample();
    for _ in 0..20_000 {
        let mut input: Vec<u8> = (0..next() % 48).map(|_| next() as u8).collect();
        let _ = from_slice::<tarvo::de::IgnoredAny>(&input);
        let _ = from_slice::<Vec<Sample>>(&input);
        input.clone_from(&valid);
        let at = next() as usize % input.len();
        input[at] = next() as u8;
        let _ = from_slice::<Vec<Sample>>(&input);
    }
}

/// Reads the first entry of a map and stops.
#[derive(Debug)]
struct OneEntry;

impl<'de> tarvo::Deserialize<'de> for OneEntry {
    fn deserialize<D: tarvo::Deserializer<'de>>(d: D) -> Result<Self, D::Error> {
        struct V;
        impl<'de> tarvo::de::Visitor<'de> for V {
            type Value = OneEntry;
            fn expecting(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
                f.write_str("a map")
            }
            fn visit_map<A: tarvo::de::MapAccess<'de>>(
                self,
                mut map: A,
            ) -> Result<OneEntry, A::Error> {
                map.next_entry::<String, u8>()?;
                Ok(OneEntry)
            }
        }
        d.deserialize_map(V)
    }
}
