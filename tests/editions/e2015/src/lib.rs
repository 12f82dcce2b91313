#![deny(warnings)]

extern crate tarvo;
#[cfg(test)]
extern crate tarvo_json;

#[path = "../../shared/types.rs"]
pub mod types;

#[cfg(test)]
#[path = "../../shared/check.rs"]
mod check;

/// Words that became keywords after this edition are plain names here: as fields, as
/// variants and as a type.
pub mod later_keywords {
    #[derive(tarvo::Serialize, tarvo::Deserialize, Debug, PartialEq)]
    pub struct KW {
        pub async: u8,
        pub await: u8,
        pub dyn: u8,
        pub try: u8,
    }

    #[allow(non_camel_case_types)]
    #[derive(tarvo::Serialize, tarvo::Deserialize, Debug, PartialEq)]
    pub struct async;

    #[allow(non_camel_case_types)]
    #[derive(tarvo::Serialize, tarvo::Deserialize, Debug, PartialEq)]
    pub enum Words {
        async,
        await(u8),
        dyn { try: async },
    }

    pub trait Shape {}

    /// A trait object still reads as one.
    #[derive(tarvo::Serialize)]
    pub struct Boxed {
        #[tarvo(skip)]
        pub shape: Option<Box<dyn Shape>>,
        pub try: u8,
    }

    #[cfg(test)]
    #[test]
    fn later_keywords_are_names() {
        let kw = KW { async: 1, await: 2, dyn: 3, try: 4 };
        let text = tarvo_json::to_string(&kw).unwrap();
        assert_eq!(text, r#"{"async":1,"await":2,"dyn":3,"try":4}"#);
        assert_eq!(tarvo_json::from_str::<KW>(&text).unwrap(), kw);
        let table = [(Words::async, r#""async""#), (Words::await(5), r#"{"await":5}"#),
                     (Words::dyn { try: async }, r#"{"dyn":{"try":null}}"#)];
        for (value, expected) in table {
            let text = tarvo_json::to_string(&value).unwrap();
            assert_eq!(text, expected);
            assert_eq!(tarvo_json::from_str::<Words>(&text).unwrap(), value);
        }
        assert_eq!(tarvo_json::to_string(&Boxed { shape: None, try: 6 }).unwrap(), r#"{"try":6}"#);
    }
}
