//! The impls derived in the no_std crate work: each type writes its JSON and
//! reads it back (here the runtime has whatever features the build unified).

use std::fmt::Debug;

use tarvo::de::DeserializeOwned;
use tarvo::Serialize;
use tarvo_no_std::*;

fn round_trip<T: Serialize + DeserializeOwned + PartialEq + Debug>(value: T, text: &str) {
    assert_eq!(tarvo_json::to_string(&value).unwrap(), text);
    assert_eq!(tarvo_json::from_str::<T>(text).unwrap(), value);
}

#[test]
fn derived_types_round_trip() {
    round_trip(
        Reading {
            sensor_id: 3,
            offset: -1,
            alarm: None,
            samples: [1, 2, 3],
            cached: false,
        },
        r#"{"sensorId":3,"offset":-1,"samples":[1,2,3]}"#,
    );
    round_trip(Pair(1, -2), "[1,-2]");
    round_trip(Celsius(21.5), "21.5");
    round_trip(Ready, "null");
    round_trip(Command::Stop, r#""Stop""#);
    round_trip(Command::Goto(1, 2), r#"{"Goto":[1,2]}"#);
    round_trip(
        Command::Configure {
            rate: 9,
            enabled: true,
        },
        r#"{"Configure":{"rate":9,"on":true}}"#,
    );
    let labelled: Labelled<'_, u8> = tarvo_json::from_str(r#"{"label":"l","value":1}"#).unwrap();
    assert_eq!(
        labelled,
        Labelled {
            label: "l",
            value: 1
        }
    );
    assert_eq!(
        tarvo_json::from_str::<Key>(r#""speed""#).unwrap(),
        Key::Speed
    );
    round_trip(
        Strict {
            level: 1,
            scaled: 4,
            derived: 0,
        },
        r#"{"level":1,"scaled":8}"#,
    );
    round_trip(Meters(3), "3");
    round_trip(Percent::try_from(42).unwrap(), "42");
    assert!(tarvo_json::from_str::<Percent>("101").is_err());
    round_trip(Mode::SlowMotion, r#""slow""#);
    assert_eq!(
        tarvo_json::from_str::<Mode>(r#""rewind""#).unwrap(),
        Mode::Unknown
    );
}

#[cfg(feature = "alloc")]
#[test]
fn alloc_types_round_trip() {
    round_trip(
        Internal::Nested(Command::Move(4)),
        r#"{"kind":"Nested","Move":4}"#,
    );
    round_trip(Adjacent::Point(1, -1), r#"{"t":"Point","c":[1,-1]}"#);
    round_trip(Loose::Words(vec!["a".into()]), r#"["a"]"#);
    round_trip(
        Envelope {
            id: 1,
            pair: Sizes {
                width: 2,
                height: 3,
            },
            command: Command::Move(5),
        },
        r#"{"id":1,"width":2,"height":3,"Move":5}"#,
    );
}
