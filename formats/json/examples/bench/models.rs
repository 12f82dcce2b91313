//! Typed models of the three benchmark documents, declared once by
//! `models!` and generated twice: with the derives (the models the
//! benchmark is about), and in `hand` with hand-written impls (`record!`)
//! as the reference they are measured against.
//!
//! Both write a struct as an object with its fields in declaration order
//! and read it from an object in any order, skipping unknown keys. A field
//! declared `= default` (all of them `Option`s) may be missing: it then
//! takes its `Default` value, and it is left out when written while it has
//! that value.

use std::collections::BTreeMap;
use std::fmt;

use tarvo::de::{self, Deserialize, Deserializer, IgnoredAny, MapAccess, Visitor};
use tarvo::ser::{Serialize, SerializeStruct, Serializer};

/// The derived models.
macro_rules! derived {
    ($(
        $name:ident { $($field:ident : $ty:ty $(= $default:ident)?),* $(,)? }
    )*) => {$(
        #[allow(non_snake_case)]
        #[derive(Clone, Debug, PartialEq, tarvo::Serialize, tarvo::Deserialize)]
        pub struct $name {
            $(
                $(#[tarvo($default, skip_serializing_if = "Option::is_none")])?
                pub $field: $ty,
            )*
        }
    )*};
}

/// Each model derived at the top level, and written by hand in `hand`.
macro_rules! models {
    ($($models:tt)*) => {
        derived! { $($models)* }

        pub mod hand {
            use super::*;
            record! { $($models)* }
        }
    };
}

/// The JSON key of a field: its name without a raw-identifier prefix.
const fn key(name: &'static str) -> &'static str {
    let b = name.as_bytes();
    if b.len() > 2 && b[0] == b'r' && b[1] == b'#' {
        name.split_at(2).1
    } else {
        name
    }
}

/// An object key, lent from the input when it has no escapes.
pub enum Key<'de> {
    Borrowed(&'de str),
    Owned(String),
}

impl Key<'_> {
    fn as_str(&self) -> &str {
        match self {
            Key::Borrowed(s) => s,
            Key::Owned(s) => s,
        }
    }
}

impl<'de> Deserialize<'de> for Key<'de> {
    fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Key<'de>, D::Error> {
        struct V;
        impl<'de> Visitor<'de> for V {
            type Value = Key<'de>;
            fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                f.write_str("a field name")
            }
            fn visit_borrowed_str<E: de::Error>(self, v: &'de str) -> Result<Key<'de>, E> {
                Ok(Key::Borrowed(v))
            }
            fn visit_str<E: de::Error>(self, v: &str) -> Result<Key<'de>, E> {
                Ok(Key::Owned(v.to_owned()))
            }
        }
        d.deserialize_identifier(V)
    }
}

macro_rules! record {
    ($(
        $name:ident { $($field:ident : $ty:ty $(= $default:ident)?),* $(,)? }
    )*) => {$(
        #[allow(non_snake_case)]
        #[derive(Clone, Debug, PartialEq)]
        pub struct $name {
            $(pub $field: $ty,)*
        }

        impl Serialize for $name {
            fn serialize<S: Serializer>(&self, s: S) -> Result<S::Ok, S::Error> {
                let mut st = s.serialize_struct(stringify!($name), [$(stringify!($field)),*].len())?;
                $(
                    let skip = false $(|| { let _ = stringify!($default); self.$field == <$ty>::default() })?;
                    if skip {
                        st.skip_field(key(stringify!($field)))?;
                    } else {
                        st.serialize_field(key(stringify!($field)), &self.$field)?;
                    }
                )*
                st.end()
            }
        }

        impl<'de> Deserialize<'de> for $name {
            fn deserialize<D: Deserializer<'de>>(d: D) -> Result<$name, D::Error> {
                struct V;
                impl<'de> Visitor<'de> for V {
                    type Value = $name;
                    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                        f.write_str(concat!("struct ", stringify!($name)))
                    }
                    #[allow(non_snake_case)]
                    fn visit_map<A: MapAccess<'de>>(self, mut map: A) -> Result<$name, A::Error> {
                        $(let mut $field: Option<$ty> = None;)*
                        'entries: while let Some(k) = map.next_key::<Key<'de>>()? {
                            let k = k.as_str();
                            $(
                                if k == key(stringify!($field)) {
                                    if $field.is_some() {
                                        return Err(de::Error::duplicate_field(key(stringify!($field))));
                                    }
                                    $field = Some(map.next_value()?);
                                    continue 'entries;
                                }
                            )*
                            map.next_value::<IgnoredAny>()?;
                        }
                        $($(
                            let _ = stringify!($default);
                            if $field.is_none() {
                                $field = Some(Default::default());
                            }
                        )?)*
                        Ok($name {
                            $($field: $field.ok_or_else(|| de::Error::missing_field(key(stringify!($field))))?,)*
                        })
                    }
                }
                const FIELDS: &[&str] = &[$(key(stringify!($field))),*];
                d.deserialize_struct(stringify!($name), FIELDS, V)
            }
        }
    )*};
}

models! {
    // canada.json: one feature whose geometry is a polygon of (lon, lat) rings.
    Canada { r#type: String, features: Vec<Feature> }
    Feature { r#type: String, properties: Properties, geometry: Geometry }
    Properties { name: String }
    Geometry { r#type: String, coordinates: Vec<Vec<(f64, f64)>> }

    // citm_catalog.json: maps keyed by numeric ids, events and performances.
    CitmCatalog {
        areaNames: BTreeMap<u64, String>,
        audienceSubCategoryNames: BTreeMap<u64, String>,
        blockNames: BTreeMap<u64, String>,
        events: BTreeMap<u64, Event>,
        performances: Vec<Performance>,
        seatCategoryNames: BTreeMap<u64, String>,
        subTopicNames: BTreeMap<u64, String>,
        subjectNames: BTreeMap<u64, String>,
        topicNames: BTreeMap<u64, String>,
        topicSubTopics: BTreeMap<u64, Vec<u64>>,
        venueNames: BTreeMap<String, String>,
    }
    Event {
        description: Option<String>,
        id: u64,
        logo: Option<String>,
        name: String,
        subTopicIds: Vec<u64>,
        subjectCode: Option<String>,
        subtitle: Option<String>,
        topicIds: Vec<u64>,
    }
    Performance {
        eventId: u64,
        id: u64,
        logo: Option<String>,
        name: Option<String>,
        prices: Vec<Price>,
        seatCategories: Vec<SeatCategory>,
        seatMapImage: Option<String>,
        start: u64,
        venueCode: String,
    }
    Price { amount: u64, audienceSubCategoryId: u64, seatCategoryId: u64 }
    SeatCategory { areas: Vec<Area>, seatCategoryId: u64 }
    Area { areaId: u64, blockIds: Vec<u64> }

    // twitter.json: a search result of statuses with their users and entities.
    Twitter { statuses: Vec<Status>, search_metadata: SearchMetadata }
    SearchMetadata {
        completed_in: f64,
        max_id: u64,
        max_id_str: String,
        next_results: String,
        query: String,
        refresh_url: String,
        count: u64,
        since_id: u64,
        since_id_str: String,
    }
    Status {
        metadata: Metadata,
        created_at: String,
        id: u64,
        id_str: String,
        text: String,
        source: String,
        truncated: bool,
        in_reply_to_status_id: Option<u64>,
        in_reply_to_status_id_str: Option<String>,
        in_reply_to_user_id: Option<u64>,
        in_reply_to_user_id_str: Option<String>,
        in_reply_to_screen_name: Option<String>,
        user: User,
        geo: Option<String>,
        coordinates: Option<String>,
        place: Option<String>,
        contributors: Option<String>,
        retweeted_status: Option<Box<Status>> = default,
        retweet_count: u64,
        favorite_count: u64,
        entities: StatusEntities,
        favorited: bool,
        retweeted: bool,
        possibly_sensitive: Option<bool> = default,
        lang: String,
    }
    Metadata { result_type: String, iso_language_code: String }
    User {
        id: u64,
        id_str: String,
        name: String,
        screen_name: String,
        location: String,
        description: String,
        url: Option<String>,
        entities: UserEntities,
        protected: bool,
        followers_count: u64,
        friends_count: u64,
        listed_count: u64,
        created_at: String,
        favourites_count: u64,
        utc_offset: Option<i64>,
        time_zone: Option<String>,
        geo_enabled: bool,
        verified: bool,
        statuses_count: u64,
        lang: String,
        contributors_enabled: bool,
        is_translator: bool,
        is_translation_enabled: bool,
        profile_background_color: String,
        profile_background_image_url: String,
        profile_background_image_url_https: String,
        profile_background_tile: bool,
        profile_image_url: String,
        profile_image_url_https: String,
        profile_banner_url: Option<String> = default,
        profile_link_color: String,
        profile_sidebar_border_color: String,
        profile_sidebar_fill_color: String,
        profile_text_color: String,
        profile_use_background_image: bool,
        default_profile: bool,
        default_profile_image: bool,
        following: bool,
        follow_request_sent: bool,
        notifications: bool,
    }
    UserEntities { url: Option<UrlList> = default, description: UrlList }
    UrlList { urls: Vec<Url> }
    Url { url: String, expanded_url: String, display_url: String, indices: (u32, u32) }
    StatusEntities {
        hashtags: Vec<Hashtag>,
        symbols: Vec<Hashtag>,
        urls: Vec<Url>,
        user_mentions: Vec<UserMention>,
        media: Option<Vec<Media>> = default,
    }
    Hashtag { text: String, indices: (u32, u32) }
    UserMention { screen_name: String, name: String, id: u64, id_str: String, indices: (u32, u32) }
    Media {
        id: u64,
        id_str: String,
        indices: (u32, u32),
        media_url: String,
        media_url_https: String,
        url: String,
        display_url: String,
        expanded_url: String,
        r#type: String,
        sizes: Sizes,
        source_status_id: Option<u64> = default,
        source_status_id_str: Option<String> = default,
    }
    Sizes { medium: Size, small: Size, thumb: Size, large: Size }
    Size { w: u32, h: u32, resize: String }
}
