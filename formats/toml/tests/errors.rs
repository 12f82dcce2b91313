//! What bad documents are told: the message, the key or table it concerns,
//! the line and column, and the quoted line with its caret.

use tarvo::Deserialize;
use tarvo_toml::{from_slice, from_str, Value};

#[test]
fn syntax_errors() {
    let cases = [
        ("a = 1\na = 2", "duplicate key `a` at line 2 column 1"),
        ("[a]\nx = 1\n[a]", "table `a` is defined twice at line 3 column 2"),
        ("a.b = 1\n[a]", "table `a` is defined twice at line 2 column 2"),
        ("a.b = 1\na.b.c = 2", "key `a.b` is already defined as an integer at line 2 column 3"),
        ("[a.b.c]\n[a]\nb.c.d = 1", "table `b` is already defined, dotted keys cannot add to it at line 3 column 1"),
        ("[t]\nv = {x = 1}\n[t.v.y]", "inline table `t.v` cannot be extended at line 3 column 4"),
        ("[[a]]\n[a]", "`a` is an array of tables, not a table at line 2 column 2"),
        ("a = [1]\n[[a]]", "array `a` is written as a value, `[[...]]` cannot add to it at line 2 column 3"),
        ("[a\nb = 1", "expected `]` to close the header at line 1 column 3"),
        ("[[a]\nb = 1", "expected `]]` to close the header at line 1 column 4"),
        ("= 1", "expected a key at line 1 column 1"),
        ("k 1", "expected `=` after the key at line 1 column 3"),
        ("k = ", "expected a value, found the end of the document at line 1 column 5"),
        ("k =\nv = 1", "expected a value, found the end of the line at line 1 column 4"),
        ("k = tru", "expected a value at line 1 column 5"),
        ("k = 1 2", "expected the end of the line at line 1 column 7"),
        ("a = [1, 2\nb = 3", "expected `,` or `]` after an array element at line 2 column 1"),
        ("a = [1,,2]", "expected a value at line 1 column 8"),
        ("a = {x = 1,}", "trailing comma in an inline table at line 1 column 12"),
        ("a = {x = 1\n}", "newline in an inline table at line 1 column 11"),
        ("a = {x = 1, x = 2}", "duplicate key `x` at line 1 column 13"),
        ("a = {b = {}, b.c = 1}", "table `b` is already defined, dotted keys cannot add to it at line 1 column 14"),
        ("s = \"bad \\q escape\"", "invalid escape `\\q` at line 1 column 10"),
        (
            "s = \"\\uD800\"",
            "invalid unicode escape, expected 4 hexadecimal digits of a Unicode scalar value at line 1 column 6",
        ),
        ("s = \"open", "unterminated string at line 1 column 10"),
        ("s = '''open\n", "unterminated multi-line string at line 2 column 1"),
        ("s = 'ab\ncd'", "newline in a single-line string at line 1 column 8"),
        ("s = \"a\u{7f}\"", "control character U+007F in a string at line 1 column 7"),
        ("s = \"\"\"a\"\"\"\"\"\"", "too many quotes at the end of a multi-line string at line 1 column 9"),
        ("\"\"\"k\"\"\" = 1", "a multi-line string cannot be a key at line 1 column 1"),
        ("# caf\u{1}\n", "control character U+0001 in a comment at line 1 column 6"),
        ("a = 1\r\rb = 2", "carriage return not followed by a line feed at line 1 column 6"),
        ("n = 0123", "leading zeros are not allowed in a number at line 1 column 5"),
        ("n = 9223372036854775808", "integer out of range of a 64-bit signed integer at line 1 column 5"),
        ("n = 0x8000000000000000", "integer out of range of a 64-bit signed integer at line 1 column 5"),
        ("n = -0x1", "a hexadecimal, octal or binary integer cannot have a sign at line 1 column 5"),
        ("n = 0o8", "invalid octal integer `0o8` at line 1 column 5"),
        ("n = 1__0", "invalid number `1__0` at line 1 column 5"),
        ("n = 1.", "invalid number `1.` at line 1 column 5"),
        ("f = 1e400", "float out of range of a 64-bit float at line 1 column 5"),
        ("d = 1979-02-30", "day out of range for its month at line 1 column 13"),
        ("d = 1979-13-01", "month out of range at line 1 column 10"),
        ("t = 25:00:00", "time out of range at line 1 column 5"),
        ("t = 07:32", "invalid time, expected `HH:MM:SS` at line 1 column 10"),
        ("t = 1979-05-27T07:32:00+25:00", "offset out of range at line 1 column 24"),
    ];
    for (doc, message) in cases {
        let err = from_str::<Value>(doc).unwrap_err();
        assert!(err.is_syntax(), "{doc:?}");
        assert_eq!(err.to_string().lines().next().unwrap(), message, "{doc:?}");
    }
}

#[derive(Deserialize, Debug)]
#[allow(dead_code)]
struct Config {
    name: String,
    server: Server,
    #[tarvo(default)]
    tags: Vec<String>,
    #[tarvo(default)]
    mirrors: Vec<Server>,
    #[tarvo(default)]
    sites: std::collections::BTreeMap<String, Server>,
    #[tarvo(default)]
    checks: Vec<Check>,
    window: Option<(u8, u8)>,
}

#[derive(Deserialize, Debug)]
#[tarvo(tag = "kind")]
#[allow(dead_code)]
enum Check {
    Tcp { port: u16 },
}

#[derive(Deserialize, Debug)]
#[tarvo(deny_unknown_fields)]
#[allow(dead_code)]
struct Server {
    host: String,
    port: u16,
}

#[test]
fn data_errors_name_the_key_or_table() {
    let server = "[server]\nhost = \"h\"\nport = 1\n";
    let cases = [
        (
            "name = 'x'\n[server]\nhost = 'h'\nport = '80'",
            "invalid type: string \"80\", expected u16 for key `server.port` at line 4 column 8",
        ),
        (
            "name = 'x'\n[server]\nhost = 'h'\nport = 70000",
            "invalid value: integer `70000`, expected u16 for key `server.port` at line 4 column 8",
        ),
        ("name = 'x'\n[server]\nhost = 'h'", "missing field `port` in table `server` at line 2 column 1"),
        ("name = 'x'\nserver = { host = 'h' }", "missing field `port` in table `server` at line 2 column 10"),
        ("[server]\nhost = 'h'\nport = 1", "missing field `name` at line 1 column 1"),
        (
            "name = 'x'\n[server]\nhost = 'h'\nport = 1\nproto = 'udp'",
            "unknown field `proto`, expected one of `host`, `port` in table `server` at line 5 column 1",
        ),
        (
            "name = 'x'\ntags = ['a', 2]\n[server]\nhost = 'h'\nport = 1",
            "invalid type: integer `2`, expected a string for key `tags[1]` at line 2 column 14",
        ),
        (
            "name = 1979-05-27\n[server]\nhost = 'h'\nport = 1",
            "invalid type: map, expected a string for key `name` at line 1 column 8",
        ),
        (
            &format!("name = 'x'\n{server}[[mirrors]]\nhost = 'a'\nport = 1\n[[mirrors]]\nhost = 'b'\n"),
            "missing field `port` in table `mirrors[1]` at line 8 column 1",
        ),
        (
            "name = 'x'\nserver = 5",
            "invalid type: integer `5`, expected struct Server for key `server` at line 2 column 10",
        ),
        (
            &format!("name = 'x'\n{server}[sites.\"a b\"]\nhost = 'a'"),
            "missing field `port` in table `sites.\"a b\"` at line 5 column 1",
        ),
        // Elements a tuple does not take are not dropped silently.
        (
            &format!("window = [1, 2, 3]\nname = 'x'\n{server}"),
            "invalid length 3, expected fewer elements in the array for key `window` at line 1 column 10",
        ),
        // A buffered enum fails after its table was read: the error points
        // at that table.
        (
            &format!("name = 'x'\n{server}[[checks]]\nkind = 'Tcp'\nport = -1\n"),
            "invalid value: integer `-1`, expected u16 in table `checks[0]` at line 5 column 1",
        ),
    ];
    for (doc, message) in cases {
        let err = from_str::<Config>(doc).unwrap_err();
        assert!(err.is_data(), "{doc:?}: {err}");
        assert_eq!(err.to_string().lines().next().unwrap(), message, "{doc:?}");
    }
}

#[test]
fn the_line_is_quoted_with_a_caret_under_the_column() {
    let cases = [
        // Columns count characters; the tab before the value is kept so the
        // caret lines up.
        (
            "name = 'x'\n[server]\nhost = 'h'\n\tport =  \"é80\"",
            "invalid type: string \"é80\", expected u16 for key `server.port` at line 4 column 10\n  |\n4 | \tport =  \"é80\"\n  | \t        ^",
        ),
        // A CRLF document quotes the line without its carriage return.
        ("a = 1\r\na = 2\r\n", "duplicate key `a` at line 2 column 1\n  |\n2 | a = 2\n  | ^"),
        // A control character does not reach the terminal.
        ("# a\u{1}b", "control character U+0001 in a comment at line 1 column 4\n  |\n1 | # a\u{fffd}b\n  |    ^"),
    ];
    for (doc, message) in cases {
        let err = from_str::<Config>(doc).unwrap_err();
        assert_eq!(err.to_string(), message, "{doc:?}");
    }

    // Line 10 widens the gutter; a long line is cut around the column.
    let doc = format!("{}k = \"{}\n", "\n".repeat(9), "x".repeat(200));
    let err = from_str::<Value>(&doc).unwrap_err();
    let text = err.to_string();
    let lines: Vec<&str> = text.lines().collect();
    assert_eq!(lines[0], "newline in a single-line string at line 10 column 206");
    assert_eq!(lines[1], "   |");
    assert_eq!(lines[2], format!("10 | ...{}", "x".repeat(60)));
    assert_eq!(lines[3], format!("   | {}^", " ".repeat(63)));
    assert_eq!((err.line(), err.column()), (Some(10), Some(206)));
}

#[test]
fn invalid_utf8_is_placed_at_the_bad_byte() {
    let err = from_slice::<Value>(b"a = 1\nb = \"\xff\"").unwrap_err();
    assert_eq!(err.to_string(), "invalid UTF-8 at line 2 column 6\n  |\n2 | b = \"\n  |      ^");
}
