//! TOML text to the document tree: one pass over the bytes, no recursion
//! except into arrays and inline tables (bounded by `DEPTH_LIMIT`).
//!
//! The document is built in place: headers and keys walk from the root to
//! the table they name, through a path of entry positions, so that each
//! line costs the depth of its table and nothing grows with the number of
//! tables already read.

use std::borrow::Cow;

use crate::datetime;
use crate::error::{article, Error};
use crate::tree::{ArrayKind, Item, Node, Tab, TabKind};
use crate::DEPTH_LIMIT;

/// Reads a whole document into its root table.
pub(crate) fn parse(src: &str) -> Result<Node<'_>, Error> {
    let mut p = Parser { src, b: src.as_bytes(), pos: 0, keys: Vec::new() };
    if src.starts_with('\u{feff}') {
        p.pos = 3;
    }
    let mut root = Tab::new(TabKind::Header);
    // Where key-value lines go: the entry positions from the root to the
    // table of the last header, and that table's depth.
    let mut current: Vec<usize> = Vec::new();
    let mut current_depth = 0;
    loop {
        p.skip_ws();
        match p.peek() {
            None => break,
            Some(b'#') => p.comment()?,
            Some(b'\n') => p.pos += 1,
            Some(b'\r') => p.newline()?,
            Some(b'[') => {
                (current, current_depth) = p.header(&mut root)?;
                p.end_of_line()?;
            }
            Some(_) => {
                let table = table_at(&mut root, &current);
                p.keyval(table, current_depth)?;
                p.end_of_line()?;
            }
        }
    }
    Ok(Node { item: Item::Table(Box::new(root)), at: 0 })
}

/// The table at `path` (positions of entries from the root; an array of
/// tables on the way stands for its last table).
fn table_at<'t, 'a>(mut table: &'t mut Tab<'a>, path: &[usize]) -> &'t mut Tab<'a> {
    for &i in path {
        table = match &mut table.entries[i].node.item {
            Item::Table(t) => t,
            Item::Array(items, ArrayKind::OfTables) => last_table(items),
            _ => panic!("tarvo_toml: the path of the current table leads through a value"),
        };
    }
    table
}

type Key<'a> = (Cow<'a, str>, usize);

struct Parser<'a> {
    src: &'a str,
    b: &'a [u8],
    pos: usize,
    /// The keys of the line being read, kept to reuse the allocation.
    keys: Vec<Key<'a>>,
}

/// What a key may be made of to stand without quotes.
pub(crate) fn is_bare_key_byte(c: u8) -> bool {
    c.is_ascii_alphanumeric() || c == b'_' || c == b'-'
}

/// Control characters that strings and comments may not hold (tab may).
fn is_control(c: u8) -> bool {
    (c < 0x20 && c != b'\t') || c == 0x7f
}

fn dotted(keys: &[Key<'_>]) -> String {
    let mut out = String::new();
    for (i, (key, _)) in keys.iter().enumerate() {
        if i > 0 {
            out.push('.');
        }
        crate::write::write_key(&mut out, key);
    }
    out
}

fn too_deep(at: usize) -> Error {
    Error::syntax(format!("nesting deeper than {DEPTH_LIMIT} levels"), at)
}

impl<'a> Parser<'a> {
    fn peek(&self) -> Option<u8> {
        self.b.get(self.pos).copied()
    }

    fn fail<T>(&self, message: impl Into<String>) -> Result<T, Error> {
        Err(Error::syntax(message, self.pos))
    }

    fn skip_ws(&mut self) {
        while matches!(self.peek(), Some(b' ' | b'\t')) {
            self.pos += 1;
        }
    }

    fn newline(&mut self) -> Result<(), Error> {
        match (self.peek(), self.b.get(self.pos + 1)) {
            (Some(b'\n'), _) => self.pos += 1,
            (Some(b'\r'), Some(b'\n')) => self.pos += 2,
            _ => return self.fail("carriage return not followed by a line feed"),
        }
        Ok(())
    }

    fn comment(&mut self) -> Result<(), Error> {
        self.pos += 1;
        while let Some(c) = self.peek() {
            if c == b'\n' || (c == b'\r' && self.b.get(self.pos + 1) == Some(&b'\n')) {
                break;
            }
            if is_control(c) {
                return self.fail(format!("control character U+{c:04X} in a comment"));
            }
            self.pos += 1;
        }
        Ok(())
    }

    /// After a header or key-value pair: spaces, a comment, then the end of
    /// the line or of the document.
    fn end_of_line(&mut self) -> Result<(), Error> {
        self.skip_ws();
        if self.peek() == Some(b'#') {
            self.comment()?;
        }
        match self.peek() {
            None => Ok(()),
            Some(b'\n' | b'\r') => self.newline(),
            Some(_) => self.fail("expected the end of the line"),
        }
    }

    // ---- keys ----

    fn simple_key(&mut self) -> Result<Key<'a>, Error> {
        let at = self.pos;
        let key = match self.peek() {
            Some(b'"') => {
                if self.b[self.pos..].starts_with(b"\"\"\"") {
                    return self.fail("a multi-line string cannot be a key");
                }
                self.basic_string()?
            }
            Some(b'\'') => {
                if self.b[self.pos..].starts_with(b"'''") {
                    return self.fail("a multi-line string cannot be a key");
                }
                self.literal_string()?
            }
            Some(c) if is_bare_key_byte(c) => {
                while self.peek().is_some_and(is_bare_key_byte) {
                    self.pos += 1;
                }
                Cow::Borrowed(&self.src[at..self.pos])
            }
            _ => return self.fail("expected a key"),
        };
        Ok((key, at))
    }

    /// Reads `a.b."c"` into `self.keys`.
    fn key_path(&mut self) -> Result<(), Error> {
        self.keys.clear();
        loop {
            let key = self.simple_key()?;
            self.keys.push(key);
            self.skip_ws();
            if self.peek() != Some(b'.') {
                return Ok(());
            }
            self.pos += 1;
            self.skip_ws();
        }
    }

    // ---- headers ----

    /// Reads `[a.b]` or `[[a.b]]`, creates or opens the table it names and
    /// returns the path to it and its depth.
    fn header(&mut self, root: &mut Tab<'a>) -> Result<(Vec<usize>, usize), Error> {
        let start = self.pos;
        self.pos += 1;
        let array = self.peek() == Some(b'[');
        if array {
            self.pos += 1;
        }
        self.skip_ws();
        self.key_path()?;
        let close: &[u8] = if array { b"]]" } else { b"]" };
        if !self.b[self.pos..].starts_with(close) {
            return self.fail(if array {
                "expected `]]` to close the header"
            } else {
                "expected `]` to close the header"
            });
        }
        self.pos += close.len();

        let keys = std::mem::take(&mut self.keys);
        let opened = open_header(root, &keys, array, start);
        self.keys = keys;
        opened
    }

    // ---- key-value pairs ----

    /// Reads `key = value` into `table`, whose entries stand at `depth`.
    fn keyval(&mut self, table: &mut Tab<'a>, depth: usize) -> Result<(), Error> {
        self.key_path()?;
        let keys = std::mem::take(&mut self.keys);
        let result = self.keyval_with(table, depth, &keys);
        self.keys = keys;
        result
    }

    fn keyval_with(&mut self, table: &mut Tab<'a>, depth: usize, keys: &[Key<'a>]) -> Result<(), Error> {
        if self.peek() != Some(b'=') {
            return self.fail("expected `=` after the key");
        }
        self.pos += 1;
        self.skip_ws();
        let (last, parents) = keys.split_last().expect("a key path has at least one key");
        let value_depth = depth + keys.len();
        if value_depth > DEPTH_LIMIT {
            return Err(too_deep(last.1));
        }
        let mut table = table;
        for (n, (_, at)) in parents.iter().enumerate() {
            let i = find_or_open(table, &parents[n], TabKind::Dotted);
            match &table.entries[i].node.item {
                Item::Table(t) if t.kind == TabKind::Dotted => {}
                Item::Table(_) => {
                    return Err(Error::syntax(
                        format!("table `{}` is already defined, dotted keys cannot add to it", dotted(&keys[..=n])),
                        *at,
                    ))
                }
                other => return Err(already_defined(&keys[..=n], other, *at)),
            }
            table = match &mut table.entries[i].node.item {
                Item::Table(t) => t,
                _ => unreachable!("checked above"),
            };
        }
        if table.find(&last.0).is_some() {
            return Err(Error::syntax(format!("duplicate key `{}`", dotted(keys)), last.1));
        }
        let node = self.value(value_depth)?;
        table.push(last.0.clone(), last.1, node);
        Ok(())
    }

    // ---- values ----

    fn value(&mut self, depth: usize) -> Result<Node<'a>, Error> {
        let at = self.pos;
        let item = match self.peek() {
            Some(b'"') => Item::Str(self.basic_string()?),
            Some(b'\'') => Item::Str(self.literal_string()?),
            Some(b't') => self.keyword("true", Item::Bool(true))?,
            Some(b'f') => self.keyword("false", Item::Bool(false))?,
            Some(b'[') => self.array(depth + 1)?,
            Some(b'{') => self.inline_table(depth + 1)?,
            Some(b'0'..=b'9' | b'+' | b'-' | b'i' | b'n') => self.number_or_datetime()?,
            None => return self.fail("expected a value, found the end of the document"),
            Some(b'\n' | b'\r') => return self.fail("expected a value, found the end of the line"),
            Some(_) => return self.fail("expected a value"),
        };
        Ok(Node { item, at })
    }

    fn keyword(&mut self, word: &str, item: Item<'a>) -> Result<Item<'a>, Error> {
        let end = self.pos + word.len();
        if self.b[self.pos..].starts_with(word.as_bytes()) && !self.b.get(end).is_some_and(|&c| is_bare_key_byte(c)) {
            self.pos = end;
            Ok(item)
        } else {
            self.fail("expected a value")
        }
    }

    /// Spaces, tabs, newlines and comments between the elements of an array.
    fn skip_array_space(&mut self) -> Result<(), Error> {
        loop {
            match self.peek() {
                Some(b' ' | b'\t' | b'\n') => self.pos += 1,
                Some(b'\r') => self.newline()?,
                Some(b'#') => self.comment()?,
                _ => return Ok(()),
            }
        }
    }

    fn array(&mut self, depth: usize) -> Result<Item<'a>, Error> {
        if depth > DEPTH_LIMIT {
            return Err(too_deep(self.pos));
        }
        self.pos += 1;
        let mut items = Vec::new();
        loop {
            self.skip_array_space()?;
            if self.peek() == Some(b']') {
                self.pos += 1;
                break;
            }
            items.push(self.value(depth)?);
            self.skip_array_space()?;
            match self.peek() {
                Some(b',') => self.pos += 1,
                Some(b']') => {
                    self.pos += 1;
                    break;
                }
                None => return self.fail("unterminated array, expected `]`"),
                Some(_) => return self.fail("expected `,` or `]` after an array element"),
            }
        }
        Ok(Item::Array(items, ArrayKind::Static))
    }

    fn inline_table(&mut self, depth: usize) -> Result<Item<'a>, Error> {
        if depth > DEPTH_LIMIT {
            return Err(too_deep(self.pos));
        }
        self.pos += 1;
        let mut table = Tab::new(TabKind::Inline);
        self.skip_ws();
        if self.peek() == Some(b'}') {
            self.pos += 1;
            return Ok(Item::Table(Box::new(table)));
        }
        loop {
            // `depth` counts this table; its entries stand one level in, as
            // the root's entries stand at 1.
            self.keyval(&mut table, depth - 1)?;
            self.skip_ws();
            match self.peek() {
                Some(b',') => {
                    self.pos += 1;
                    self.skip_ws();
                    if self.peek() == Some(b'}') {
                        return self.fail("trailing comma in an inline table");
                    }
                }
                Some(b'}') => {
                    self.pos += 1;
                    break;
                }
                Some(b'\n' | b'\r') => return self.fail("newline in an inline table"),
                None => return self.fail("unterminated inline table, expected `}`"),
                Some(_) => return self.fail("expected `,` or `}` after a key-value pair of an inline table"),
            }
        }
        Ok(Item::Table(Box::new(table)))
    }

    // ---- numbers and date-times ----

    fn number_or_datetime(&mut self) -> Result<Item<'a>, Error> {
        let at = self.pos;
        if datetime::starts_datetime(self.b, at) {
            let (dt, end) = datetime::scan(self.b, at).map_err(|f| Error::syntax(f.message, f.at))?;
            self.pos = end;
            return Ok(Item::Datetime(dt));
        }
        let mut end = at;
        while self.b.get(end).is_some_and(|&c| c.is_ascii_alphanumeric() || matches!(c, b'_' | b'+' | b'-' | b'.')) {
            end += 1;
        }
        let item = number(&self.src[at..end]).map_err(|message| Error::syntax(message, at))?;
        self.pos = end;
        Ok(item)
    }

    // ---- strings ----

    fn basic_string(&mut self) -> Result<Cow<'a, str>, Error> {
        if self.b[self.pos..].starts_with(b"\"\"\"") {
            return self.multiline_basic_string();
        }
        self.pos += 1;
        let start = self.pos;
        // Lent from the input until the first escape.
        loop {
            match self.peek() {
                Some(b'"') => {
                    self.pos += 1;
                    return Ok(Cow::Borrowed(&self.src[start..self.pos - 1]));
                }
                Some(b'\\') => break,
                Some(c) if is_control(c) => return self.string_control(c),
                Some(_) => self.pos += 1,
                None => return self.fail("unterminated string"),
            }
        }
        let mut out = String::from(&self.src[start..self.pos]);
        loop {
            let run = self.pos;
            while self.peek().is_some_and(|c| c != b'"' && c != b'\\' && !is_control(c)) {
                self.pos += 1;
            }
            out.push_str(&self.src[run..self.pos]);
            match self.peek() {
                Some(b'"') => {
                    self.pos += 1;
                    return Ok(Cow::Owned(out));
                }
                Some(b'\\') => self.escape(&mut out)?,
                Some(c) => return self.string_control(c),
                None => return self.fail("unterminated string"),
            }
        }
    }

    fn string_control<T>(&self, c: u8) -> Result<T, Error> {
        if c == b'\n' || c == b'\r' {
            self.fail("newline in a single-line string")
        } else {
            self.fail(format!("control character U+{c:04X} in a string"))
        }
    }

    /// Reads the escape at `self.pos` (a backslash) into `out`.
    fn escape(&mut self, out: &mut String) -> Result<(), Error> {
        let at = self.pos;
        self.pos += 2;
        let c = match self.b.get(at + 1) {
            Some(b'b') => '\u{8}',
            Some(b't') => '\t',
            Some(b'n') => '\n',
            Some(b'f') => '\u{c}',
            Some(b'r') => '\r',
            Some(b'e') => '\u{1b}',
            Some(b'"') => '"',
            Some(b'\\') => '\\',
            Some(&u @ (b'u' | b'U')) => {
                let len = if u == b'u' { 4 } else { 8 };
                let hex = self.b.get(self.pos..self.pos + len).filter(|h| h.iter().all(u8::is_ascii_hexdigit));
                let code = hex.and_then(|h| u32::from_str_radix(std::str::from_utf8(h).ok()?, 16).ok());
                let Some(c) = code.and_then(char::from_u32) else {
                    return Err(Error::syntax(
                        format!("invalid unicode escape, expected {len} hexadecimal digits of a Unicode scalar value"),
                        at,
                    ));
                };
                self.pos += len;
                c
            }
            _ => {
                let shown: String = self.src[at + 1..].chars().next().map(String::from).unwrap_or_default();
                return Err(Error::syntax(format!("invalid escape `\\{shown}`"), at));
            }
        };
        out.push(c);
        Ok(())
    }

    fn multiline_basic_string(&mut self) -> Result<Cow<'a, str>, Error> {
        self.pos += 3;
        self.skip_first_newline();
        let start = self.pos;
        let mut out: Option<String> = None;
        let mut run = start;
        loop {
            match self.peek() {
                Some(b'"') => {
                    let Some(end) = self.closing_quotes(b'"')? else { continue };
                    return Ok(match out {
                        None => Cow::Borrowed(&self.src[start..end]),
                        Some(mut s) => {
                            s.push_str(&self.src[run..end]);
                            Cow::Owned(s)
                        }
                    });
                }
                Some(b'\\') => {
                    let s = out.get_or_insert_with(String::new);
                    s.push_str(&self.src[run..self.pos]);
                    if self.line_ending_backslash()? {
                        // skipped to the next non-space character
                    } else {
                        self.escape(s)?;
                    }
                    run = self.pos;
                }
                _ => self.multiline_char()?,
            }
        }
    }

    /// A backslash followed by spaces up to the end of the line joins the
    /// lines: it and all whitespace after it, newlines included, vanish.
    fn line_ending_backslash(&mut self) -> Result<bool, Error> {
        let mut p = self.pos + 1;
        while matches!(self.b.get(p), Some(b' ' | b'\t')) {
            p += 1;
        }
        if !matches!(self.b.get(p), Some(b'\n' | b'\r')) {
            return Ok(false);
        }
        self.pos = p;
        loop {
            match self.peek() {
                Some(b' ' | b'\t' | b'\n') => self.pos += 1,
                Some(b'\r') => self.newline()?,
                _ => return Ok(true),
            }
        }
    }

    fn skip_first_newline(&mut self) {
        if self.b[self.pos..].starts_with(b"\n") {
            self.pos += 1;
        } else if self.b[self.pos..].starts_with(b"\r\n") {
            self.pos += 2;
        }
    }

    fn literal_string(&mut self) -> Result<Cow<'a, str>, Error> {
        if self.b[self.pos..].starts_with(b"'''") {
            return self.multiline_literal_string();
        }
        self.pos += 1;
        let start = self.pos;
        loop {
            match self.peek() {
                Some(b'\'') => {
                    self.pos += 1;
                    return Ok(Cow::Borrowed(&self.src[start..self.pos - 1]));
                }
                Some(c) if is_control(c) => return self.string_control(c),
                Some(_) => self.pos += 1,
                None => return self.fail("unterminated string"),
            }
        }
    }

    fn multiline_literal_string(&mut self) -> Result<Cow<'a, str>, Error> {
        self.pos += 3;
        self.skip_first_newline();
        let start = self.pos;
        loop {
            match self.peek() {
                Some(b'\'') => {
                    let Some(end) = self.closing_quotes(b'\'')? else { continue };
                    return Ok(Cow::Borrowed(&self.src[start..end]));
                }
                _ => self.multiline_char()?,
            }
        }
    }

    /// At a run of `quote`s in a multi-line string: fewer than three belong
    /// to the text and `None` says so; three close the string, and up to two
    /// more before them are still text. Returns where the text ends.
    fn closing_quotes(&mut self, quote: u8) -> Result<Option<usize>, Error> {
        let quotes = self.b[self.pos..].iter().take_while(|&&c| c == quote).count();
        if quotes > 5 {
            return self.fail("too many quotes at the end of a multi-line string");
        }
        self.pos += quotes;
        Ok((quotes >= 3).then(|| self.pos - 3))
    }

    /// Steps over a byte of a multi-line string that is neither a quote nor
    /// an escape.
    fn multiline_char(&mut self) -> Result<(), Error> {
        match self.peek() {
            Some(b'\r') => self.newline(),
            Some(c) if is_control(c) && c != b'\n' => self.fail(format!("control character U+{c:04X} in a string")),
            Some(_) => {
                self.pos += 1;
                Ok(())
            }
            None => self.fail("unterminated multi-line string"),
        }
    }
}

/// `keys` name a value that a header or dotted key would make a table of.
fn already_defined(keys: &[Key<'_>], item: &Item<'_>, at: usize) -> Error {
    let kind = item.kind_name();
    Error::syntax(format!("key `{}` is already defined as {} {kind}", dotted(keys), article(kind)), at)
}

/// The position of `key` in `table`, adding it as an empty table of `kind`
/// when it is not there: a parent that a dotted key or a header names on
/// its way.
fn find_or_open<'a>(table: &mut Tab<'a>, (key, at): &Key<'a>, kind: TabKind) -> usize {
    match table.find(key) {
        Some(i) => i,
        None => table.push(key.clone(), *at, Node { item: Item::Table(Box::new(Tab::new(kind))), at: *at }),
    }
}

/// The table an array of tables stands for: its last one.
fn last_table<'t, 'a>(items: &'t mut [Node<'a>]) -> &'t mut Tab<'a> {
    match items.last_mut().map(|n| &mut n.item) {
        Some(Item::Table(t)) => t,
        _ => panic!("tarvo_toml: an array of tables holds something other than a table"),
    }
}

/// Creates or opens the table a header names; returns the entry positions
/// leading to it and its depth.
fn open_header<'a>(
    root: &mut Tab<'a>,
    keys: &[Key<'a>],
    array: bool,
    start: usize,
) -> Result<(Vec<usize>, usize), Error> {
    let (last, parents) = keys.split_last().expect("a key path has at least one key");
    let mut path = Vec::with_capacity(keys.len());
    let mut depth = 0;
    let mut table = root;
    for (n, (_, at)) in parents.iter().enumerate() {
        let i = find_or_open(table, &parents[n], TabKind::Implicit);
        path.push(i);
        depth += 1;
        table = match &mut table.entries[i].node.item {
            Item::Table(t) if t.kind == TabKind::Inline => {
                return Err(Error::syntax(format!("inline table `{}` cannot be extended", dotted(&keys[..=n])), *at));
            }
            Item::Table(t) => t,
            Item::Array(items, ArrayKind::OfTables) => {
                depth += 1;
                last_table(items)
            }
            other => return Err(already_defined(&keys[..=n], other, *at)),
        };
        if depth > DEPTH_LIMIT {
            return Err(too_deep(*at));
        }
    }
    let (key, at) = last;
    depth += if array { 2 } else { 1 };
    if depth > DEPTH_LIMIT {
        return Err(too_deep(*at));
    }
    let new_table = || Node { item: Item::Table(Box::new(Tab::new(TabKind::Header))), at: start };
    match table.find(key) {
        None => {
            let item = if array { Item::Array(vec![new_table()], ArrayKind::OfTables) } else { new_table().item };
            path.push(table.push(key.clone(), *at, Node { item, at: start }));
        }
        Some(i) => {
            let entry = &mut table.entries[i].node;
            match (&mut entry.item, array) {
                (Item::Table(t), false) if t.kind == TabKind::Implicit => {
                    t.kind = TabKind::Header;
                    entry.at = start;
                }
                (Item::Table(_), false) => {
                    return Err(Error::syntax(format!("table `{}` is defined twice", dotted(keys)), *at));
                }
                (Item::Array(items, ArrayKind::OfTables), true) => items.push(new_table()),
                (Item::Array(_, ArrayKind::Static), true) => {
                    return Err(Error::syntax(
                        format!("array `{}` is written as a value, `[[...]]` cannot add to it", dotted(keys)),
                        *at,
                    ));
                }
                (Item::Array(_, ArrayKind::OfTables), false) => {
                    return Err(Error::syntax(format!("`{}` is an array of tables, not a table", dotted(keys)), *at));
                }
                (other, _) => return Err(already_defined(keys, other, *at)),
            }
            path.push(i);
        }
    }
    Ok((path, depth))
}

/// Reads an integer or float from its whole token.
fn number(tok: &str) -> Result<Item<'static>, String> {
    let b = tok.as_bytes();
    let (negative, body) = match b.first() {
        Some(b'+') => (false, &b[1..]),
        Some(b'-') => (true, &b[1..]),
        _ => (false, b),
    };
    let signed = body.len() != b.len();
    match body {
        b"inf" => return Ok(Item::Float(if negative { f64::NEG_INFINITY } else { f64::INFINITY })),
        b"nan" => return Ok(Item::Float(if negative { -f64::NAN } else { f64::NAN })),
        _ => {}
    }
    if let [b'0', p @ (b'x' | b'o' | b'b'), digits @ ..] = body {
        if signed {
            return Err("a hexadecimal, octal or binary integer cannot have a sign".into());
        }
        let (radix, name) = match p {
            b'x' => (16, "hexadecimal"),
            b'o' => (8, "octal"),
            _ => (2, "binary"),
        };
        let clean = digit_run(digits, 0, |c| (c as char).is_digit(radix)).filter(|&end| end == digits.len());
        if clean.is_none() {
            return Err(format!("invalid {name} integer `{tok}`"));
        }
        let text: String = digits.iter().filter(|&&c| c != b'_').map(|&c| c as char).collect();
        return match u64::from_str_radix(&text, radix) {
            Ok(v) if v <= i64::MAX as u64 => Ok(Item::Int(v as i64)),
            _ => Err("integer out of range of a 64-bit signed integer".into()),
        };
    }
    let invalid = || format!("invalid number `{tok}`");
    let int_end = digit_run(body, 0, |c| c.is_ascii_digit()).ok_or_else(invalid)?;
    if body[0] == b'0' && int_end > 1 {
        return Err("leading zeros are not allowed in a number".into());
    }
    let mut end = int_end;
    let mut is_float = false;
    if body.get(end) == Some(&b'.') {
        end = digit_run(body, end + 1, |c| c.is_ascii_digit()).ok_or_else(invalid)?;
        is_float = true;
    }
    if matches!(body.get(end), Some(b'e' | b'E')) {
        let mut p = end + 1;
        if matches!(body.get(p), Some(b'+' | b'-')) {
            p += 1;
        }
        end = digit_run(body, p, |c| c.is_ascii_digit()).ok_or_else(invalid)?;
        is_float = true;
    }
    if end != body.len() {
        return Err(invalid());
    }
    let text: Cow<str> = if tok.contains('_') { Cow::Owned(tok.replace('_', "")) } else { Cow::Borrowed(tok) };
    if is_float {
        let v: f64 = text.parse().map_err(|_| invalid())?;
        if v.is_infinite() {
            return Err("float out of range of a 64-bit float".into());
        }
        Ok(Item::Float(v))
    } else {
        text.parse::<i64>().map(Item::Int).map_err(|_| "integer out of range of a 64-bit signed integer".into())
    }
}

/// The end of a run of digits starting at `start`, with single underscores
/// allowed between digits; `None` when there is no digit or an underscore
/// is misplaced.
fn digit_run(b: &[u8], start: usize, is_digit: impl Fn(u8) -> bool) -> Option<usize> {
    let mut p = start;
    if !b.get(p).is_some_and(|&c| is_digit(c)) {
        return None;
    }
    while let Some(&c) = b.get(p) {
        if is_digit(c) {
            p += 1;
        } else if c == b'_' {
            if !b.get(p + 1).is_some_and(|&c| is_digit(c)) {
                return None;
            }
            p += 1;
        } else {
            break;
        }
    }
    Some(p)
}
