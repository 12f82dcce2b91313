//! The four date-time kinds of TOML (offset date-time, local date-time,
//! local date, local time) as one type, its text form both ways, and how it
//! crosses the data model.
//!
//! A `Datetime` is serialized as a newtype struct with a reserved name
//! holding its text: this crate's serializers recognise the name and write a
//! bare date-time, other formats see a string. This crate's deserializer
//! hands a date-time to `deserialize_any` as a one-entry map under a
//! reserved key, which `Datetime` and `Value` recognise, so that it also
//! survives the buffering of internally tagged and untagged enums.

use std::fmt::{self, Display};
use std::str::FromStr;

use tarvo::de::{self, MapAccess, Visitor};
use tarvo::{Deserialize, Deserializer, Serialize, Serializer};

pub(crate) const NAME: &str = "$__tarvo_toml_private_Datetime";
pub(crate) const KEY: &str = "$__tarvo_toml_private_datetime";

/// A TOML date-time: a date, a time, or both, and with both an optional
/// offset. The four combinations TOML allows are an offset date-time (all
/// three), a local date-time (no offset), a local date and a local time.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash, PartialOrd, Ord)]
pub struct Datetime {
    pub date: Option<Date>,
    pub time: Option<Time>,
    pub offset: Option<Offset>,
}

/// A calendar date, checked when read (the day exists in its month).
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash, PartialOrd, Ord)]
pub struct Date {
    pub year: u16,
    pub month: u8,
    pub day: u8,
}

/// A time of day; `second` may be 60 (a leap second). Fractions finer than
/// a nanosecond are cut off when read.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash, PartialOrd, Ord)]
pub struct Time {
    pub hour: u8,
    pub minute: u8,
    pub second: u8,
    pub nanosecond: u32,
}

/// The offset from UTC of an offset date-time.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash, PartialOrd, Ord)]
pub enum Offset {
    /// `Z`
    Z,
    /// `+HH:MM` or `-HH:MM`, in minutes east of UTC.
    Custom { minutes: i16 },
}

/// Text that is not one of TOML's date-time forms.
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct DatetimeParseError {
    message: String,
}

impl Display for DatetimeParseError {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str(&self.message)
    }
}

impl std::error::Error for DatetimeParseError {}

/// A fault in date-time text: what is wrong and at which byte.
pub(crate) struct Fault {
    pub message: &'static str,
    pub at: usize,
}

fn digits(b: &[u8], at: usize, n: usize) -> Option<u32> {
    let run = b.get(at..at + n)?;
    run.iter().try_fold(0u32, |acc, &c| c.is_ascii_digit().then(|| acc * 10 + u32::from(c - b'0')))
}

fn expect(b: &[u8], at: usize, c: u8, message: &'static str) -> Result<(), Fault> {
    if b.get(at) == Some(&c) {
        Ok(())
    } else {
        Err(Fault { message, at })
    }
}

fn days_in_month(year: u32, month: u32) -> u32 {
    match month {
        2 if (year.is_multiple_of(4) && !year.is_multiple_of(100)) || year.is_multiple_of(400) => 29,
        2 => 28,
        4 | 6 | 9 | 11 => 30,
        _ => 31,
    }
}

/// Whether the text at `at` starts like a date (`dddd-`) or a time (`dd:`);
/// the value reader sends only those here.
pub(crate) fn starts_datetime(b: &[u8], at: usize) -> bool {
    digits(b, at, 4).is_some() && b.get(at + 4) == Some(&b'-')
        || digits(b, at, 2).is_some() && b.get(at + 2) == Some(&b':')
}

/// Reads a date-time starting at `at`; returns it and the offset just past
/// it.
pub(crate) fn scan(b: &[u8], at: usize) -> Result<(Datetime, usize), Fault> {
    let mut pos = at;
    let mut dt = Datetime { date: None, time: None, offset: None };
    if b.get(at + 2) != Some(&b':') {
        dt.date = Some(scan_date(b, pos)?);
        pos += 10;
        let time_follows = match b.get(pos) {
            Some(b'T' | b't') => true,
            Some(b' ') => b.get(pos + 1).is_some_and(u8::is_ascii_digit),
            _ => false,
        };
        if !time_follows {
            return Ok((dt, pos));
        }
        pos += 1;
    }
    let (time, end) = scan_time(b, pos)?;
    dt.time = Some(time);
    pos = end;
    if dt.date.is_some() {
        match b.get(pos) {
            Some(b'Z' | b'z') => {
                dt.offset = Some(Offset::Z);
                pos += 1;
            }
            Some(&sign @ (b'+' | b'-')) => {
                const FORM: &str = "invalid offset, expected `Z` or `+HH:MM`";
                let hours = digits(b, pos + 1, 2).ok_or(Fault { message: FORM, at: pos })?;
                expect(b, pos + 3, b':', FORM)?;
                let minutes = digits(b, pos + 4, 2).ok_or(Fault { message: FORM, at: pos })?;
                if hours > 23 || minutes > 59 {
                    return Err(Fault { message: "offset out of range", at: pos });
                }
                let total = (hours * 60 + minutes) as i16;
                dt.offset = Some(Offset::Custom { minutes: if sign == b'-' { -total } else { total } });
                pos += 6;
            }
            _ => {}
        }
    }
    Ok((dt, pos))
}

fn scan_date(b: &[u8], at: usize) -> Result<Date, Fault> {
    const FORM: &str = "invalid date, expected `YYYY-MM-DD`";
    let bad = |at| Fault { message: FORM, at };
    let year = digits(b, at, 4).ok_or(bad(at))?;
    expect(b, at + 4, b'-', FORM)?;
    let month = digits(b, at + 5, 2).ok_or(bad(at + 5))?;
    expect(b, at + 7, b'-', FORM)?;
    let day = digits(b, at + 8, 2).ok_or(bad(at + 8))?;
    if !(1..=12).contains(&month) {
        return Err(Fault { message: "month out of range", at: at + 5 });
    }
    if day == 0 || day > days_in_month(year, month) {
        return Err(Fault { message: "day out of range for its month", at: at + 8 });
    }
    Ok(Date { year: year as u16, month: month as u8, day: day as u8 })
}

fn scan_time(b: &[u8], at: usize) -> Result<(Time, usize), Fault> {
    const FORM: &str = "invalid time, expected `HH:MM:SS`";
    let bad = |at| Fault { message: FORM, at };
    let hour = digits(b, at, 2).ok_or(bad(at))?;
    expect(b, at + 2, b':', FORM)?;
    let minute = digits(b, at + 3, 2).ok_or(bad(at + 3))?;
    expect(b, at + 5, b':', FORM)?;
    let second = digits(b, at + 6, 2).ok_or(bad(at + 6))?;
    if hour > 23 || minute > 59 || second > 60 {
        return Err(Fault { message: "time out of range", at });
    }
    let mut pos = at + 8;
    let mut nanosecond = 0;
    if b.get(pos) == Some(&b'.') {
        pos += 1;
        let start = pos;
        while b.get(pos).is_some_and(u8::is_ascii_digit) {
            if pos - start < 9 {
                nanosecond = nanosecond * 10 + u32::from(b[pos] - b'0');
            }
            pos += 1;
        }
        if pos == start {
            return Err(Fault { message: "expected digits after the decimal point of the seconds", at: pos });
        }
        for _ in (pos - start)..9 {
            nanosecond *= 10;
        }
    }
    Ok((Time { hour: hour as u8, minute: minute as u8, second: second as u8, nanosecond }, pos))
}

impl FromStr for Datetime {
    type Err = DatetimeParseError;

    fn from_str(s: &str) -> Result<Datetime, DatetimeParseError> {
        let b = s.as_bytes();
        let fail = |message: &str| DatetimeParseError { message: format!("{message} in `{s}`") };
        if !starts_datetime(b, 0) {
            return Err(fail("not a TOML date-time"));
        }
        match scan(b, 0) {
            Ok((dt, end)) if end == b.len() => Ok(dt),
            Ok(_) => Err(fail("unexpected text after the date-time")),
            Err(fault) => Err(fail(fault.message)),
        }
    }
}

impl Display for Date {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "{:04}-{:02}-{:02}", self.year, self.month, self.day)
    }
}

impl Display for Time {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "{:02}:{:02}:{:02}", self.hour, self.minute, self.second)?;
        if self.nanosecond != 0 {
            let fraction = format!("{:09}", self.nanosecond);
            write!(f, ".{}", fraction.trim_end_matches('0'))?;
        }
        Ok(())
    }
}

impl Display for Offset {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        match *self {
            Offset::Z => f.write_str("Z"),
            Offset::Custom { minutes } => {
                let sign = if minutes < 0 { '-' } else { '+' };
                let m = minutes.unsigned_abs();
                write!(f, "{sign}{:02}:{:02}", m / 60, m % 60)
            }
        }
    }
}

impl Display for Datetime {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        if let Some(date) = &self.date {
            write!(f, "{date}")?;
        }
        if let Some(time) = &self.time {
            if self.date.is_some() {
                f.write_str("T")?;
            }
            write!(f, "{time}")?;
        }
        if let Some(offset) = &self.offset {
            write!(f, "{offset}")?;
        }
        Ok(())
    }
}

impl Serialize for Datetime {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_newtype_struct(NAME, &self.to_string())
    }
}

impl<'de> Deserialize<'de> for Datetime {
    fn deserialize<D: Deserializer<'de>>(deserializer: D) -> Result<Datetime, D::Error> {
        deserializer.deserialize_newtype_struct(NAME, DatetimeVisitor)
    }
}

struct DatetimeVisitor;

impl<'de> Visitor<'de> for DatetimeVisitor {
    type Value = Datetime;

    fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("a TOML date-time")
    }

    fn visit_str<E: de::Error>(self, v: &str) -> Result<Datetime, E> {
        v.parse().map_err(E::custom)
    }

    fn visit_newtype_struct<D: Deserializer<'de>>(self, deserializer: D) -> Result<Datetime, D::Error> {
        deserializer.deserialize_str(self)
    }

    fn visit_map<A: MapAccess<'de>>(self, mut map: A) -> Result<Datetime, A::Error> {
        match map.next_key::<DatetimeKey>()? {
            Some(DatetimeKey) => {
                let text: String = map.next_value()?;
                text.parse().map_err(de::Error::custom)
            }
            None => Err(de::Error::custom("expected a TOML date-time, found an empty table")),
        }
    }
}

/// The reserved key of a date-time handed over as a map.
pub(crate) struct DatetimeKey;

impl<'de> Deserialize<'de> for DatetimeKey {
    fn deserialize<D: Deserializer<'de>>(deserializer: D) -> Result<DatetimeKey, D::Error> {
        struct KeyVisitor;
        impl<'de> Visitor<'de> for KeyVisitor {
            type Value = DatetimeKey;
            fn expecting(&self, f: &mut fmt::Formatter) -> fmt::Result {
                f.write_str("a TOML date-time")
            }
            fn visit_str<E: de::Error>(self, v: &str) -> Result<DatetimeKey, E> {
                if v == KEY {
                    Ok(DatetimeKey)
                } else {
                    Err(E::custom("expected a TOML date-time, found a table"))
                }
            }
        }
        deserializer.deserialize_identifier(KeyVisitor)
    }
}

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn text_round_trips_and_bad_forms_are_refused() {
        for text in [
            "1979-05-27T07:32:00Z",
            "1979-05-27T00:32:00.999999-07:00",
            "1979-05-27T07:32:00",
            "1979-05-27",
            "07:32:00",
            "00:32:00.5",
            "2000-02-29T23:59:60+05:30",
        ] {
            let dt: Datetime = text.parse().unwrap();
            assert_eq!(dt.to_string(), text);
        }
        for (text, message) in [
            ("1979-13-01", "month out of range"),
            ("1900-02-29", "day out of range for its month"),
            ("24:00:00", "time out of range"),
            ("1979-05-27T07:32", "invalid time, expected `HH:MM:SS`"),
            ("1979-05-27T07:32:00+24:00", "offset out of range"),
            ("07:32:00Z", "unexpected text after the date-time"),
            ("1979-05-27T07:32:00.", "expected digits after the decimal point of the seconds"),
        ] {
            let err = text.parse::<Datetime>().unwrap_err();
            assert_eq!(err.to_string(), format!("{message} in `{text}`"));
        }
    }

    #[test]
    fn fractions_finer_than_a_nanosecond_are_cut_not_rounded() {
        let dt: Datetime = "00:00:00.1234567899".parse().unwrap();
        assert_eq!(dt.time.unwrap().nanosecond, 123_456_789);
    }
}
