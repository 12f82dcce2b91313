//! Derive macros `Serialize` and `Deserialize` for the tarvo data model.
//!
//! This crate is only the bridge: it encodes the item's tokens with a table of their spans,
//! hands them to the C++ core and rebuilds the core's output with the spans it chose. The
//! wire format is one flat buffer each way, depth-first:
//! `0` ident (span, raw, text), `1` punct (span, char, spacing), `2` literal (span, text),
//! `3` group open (delimiter, span, open span, close span), `4` group close; integers are
//! little-endian `u32`; span `0` is the call site, `n` is entry `n` of the table (entry 0 is
//! the call site too), and `n` with the high bit set resolves at the call site but points
//! where entry `n` does. The core's output adds `5` run (text): trees with the call-site span
//! written as source text, built here with one parse; `6` slice (span, count): `count` tokens
//! of the input, from the one with that span on, copied from what was sent; and `7` string
//! (span, contents): a string literal built with `Literal::string`, which needs no parse. Runs
//! are most of the output and slices most of the rest, which keeps the per-token work here
//! (this crate is compiled unoptimised) to a copy; the other tokens are built one by one,
//! which costs less than parsing their text and setting the span of each token parsed.

use std::fmt::Write;

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};
use tarvo_core::Derive;

#[proc_macro_derive(Serialize, attributes(tarvo))]
pub fn derive_serialize(input: TokenStream) -> TokenStream {
    run(Derive::Serialize, input)
}

#[proc_macro_derive(Deserialize, attributes(tarvo))]
pub fn derive_deserialize(input: TokenStream) -> TokenStream {
    run(Derive::Deserialize, input)
}

fn run(which: Derive, input: TokenStream) -> TokenStream {
    let mut sent = vec![Sent { span: Span::call_site(), token: None }];
    let encoded = encode(input, &mut sent);
    match tarvo_core::derive(which, &encoded) {
        Ok(output) => decode(&output, &sent),
        Err(fault) => panic!("{}", fault.0),
    }
}

/// What span handle `n` stands for: entry `n` of the list, entry 0 being the call site. A
/// token's own tree is kept for slices; a group's three handles keep none.
struct Sent {
    span: Span,
    token: Option<TokenTree>,
}

const IDENT: u8 = 0;
const PUNCT: u8 = 1;
const LITERAL: u8 = 2;
const GROUP_OPEN: u8 = 3;
const GROUP_CLOSE: u8 = 4;
const RUN: u8 = 5;
const SLICE: u8 = 6;
const STRING: u8 = 7;

/// A span handle with this bit resolves at the call site but points where the input span
/// without the bit points.
const CALL_SITE_AT: u32 = 0x8000_0000;

// This crate is compiled unoptimised, where every call is made: the walks below write and read
// each record with as few calls as they can (a record's fixed part in one copy, integers
// assembled from bytes in place).

/// Records a span of the input and returns the bytes of its handle.
fn handle(sent: &mut Vec<Sent>, span: Span, token: Option<TokenTree>) -> [u8; 4] {
    let handle = sent.len();
    assert!(handle < CALL_SITE_AT as usize, "fewer than 2^31 tokens in one item");
    sent.push(Sent { span, token });
    (handle as u32).to_le_bytes()
}

/// Appends a record: its fixed part, then its text. Unoptimised, `extend_from_slice` runs
/// through several layers of calls each time, and each pointer copy through a check of its
/// arguments: this reserves once and copies once, twice for a record with text.
fn push_record(out: &mut Vec<u8>, fixed: &[u8], text: &[u8]) {
    let len = out.len();
    out.reserve(fixed.len() + text.len());
    // SAFETY: the reservation leaves room for both copies past `len`; the sources are
    // initialised bytes outside the vector's spare room; the new length covers exactly the
    // bytes written.
    unsafe {
        let end = out.as_mut_ptr().add(len);
        std::ptr::copy_nonoverlapping(fixed.as_ptr(), end, fixed.len());
        if !text.is_empty() {
            std::ptr::copy_nonoverlapping(text.as_ptr(), end.add(fixed.len()), text.len());
        }
        out.set_len(len + fixed.len() + text.len());
    }
}

fn text_length(text: &str) -> [u8; 4] {
    assert!(text.len() <= u32::MAX as usize, "token text under 4 GiB");
    (text.len() as u32).to_le_bytes()
}

/// Walks the stream once, iteratively, so that deep nesting cannot overflow the stack.
fn encode(input: TokenStream, sent: &mut Vec<Sent>) -> Vec<u8> {
    let mut out = Vec::new();
    // An identifier's text is written into this one buffer, not into a new string each time.
    let mut text = String::new();
    let mut stack = vec![input.into_iter()];
    while let Some(iter) = stack.last_mut() {
        let Some(tree) = iter.next() else {
            stack.pop();
            if !stack.is_empty() {
                out.push(GROUP_CLOSE);
            }
            continue;
        };
        match tree {
            TokenTree::Ident(ident) => {
                let span = ident.span();
                text.clear();
                write!(text, "{ident}").expect("writing to a string does not fail");
                let h = handle(sent, span, Some(TokenTree::Ident(ident)));
                let (raw, bare) = match text.strip_prefix("r#") {
                    Some(bare) => (1, bare),
                    None => (0, text.as_str()),
                };
                let n = text_length(bare);
                push_record(&mut out, &[IDENT, h[0], h[1], h[2], h[3], raw, n[0], n[1], n[2], n[3]], bare.as_bytes());
            }
            TokenTree::Punct(punct) => {
                let (span, ch, joint) = (punct.span(), punct.as_char(), punct.spacing() == Spacing::Joint);
                let h = handle(sent, span, Some(TokenTree::Punct(punct)));
                push_record(&mut out, &[PUNCT, h[0], h[1], h[2], h[3], ch as u8, joint as u8], &[]);
            }
            TokenTree::Literal(literal) => {
                let span = literal.span();
                let text = literal.to_string();
                let h = handle(sent, span, Some(TokenTree::Literal(literal)));
                let n = text_length(&text);
                push_record(&mut out, &[LITERAL, h[0], h[1], h[2], h[3], n[0], n[1], n[2], n[3]], text.as_bytes());
            }
            TokenTree::Group(group) => {
                let delimiter = match group.delimiter() {
                    Delimiter::Parenthesis => 0,
                    Delimiter::Brace => 1,
                    Delimiter::Bracket => 2,
                    Delimiter::None => 3,
                };
                let s = handle(sent, group.span(), None);
                let o = handle(sent, group.span_open(), None);
                let c = handle(sent, group.span_close(), None);
                let fixed =
                    [GROUP_OPEN, delimiter, s[0], s[1], s[2], s[3], o[0], o[1], o[2], o[3], c[0], c[1], c[2], c[3]];
                push_record(&mut out, &fixed, &[]);
                stack.push(group.stream().into_iter());
            }
        }
    }
    out
}

// Reads of the core's output. An index past the end panics, with the compiler's own message.
fn u32_at(bytes: &[u8], at: usize) -> u32 {
    u32::from(bytes[at])
        | (u32::from(bytes[at + 1]) << 8)
        | (u32::from(bytes[at + 2]) << 16)
        | (u32::from(bytes[at + 3]) << 24)
}

fn text_at(bytes: &[u8], at: usize) -> (&str, usize) {
    let len = u32_at(bytes, at) as usize;
    let end = at + 4 + len;
    (std::str::from_utf8(&bytes[at + 4..end]).expect("the core's output is UTF-8"), end)
}

fn span_at(bytes: &[u8], at: usize, sent: &[Sent]) -> Span {
    let handle = u32::from(bytes[at])
        | (u32::from(bytes[at + 1]) << 8)
        | (u32::from(bytes[at + 2]) << 16)
        | (u32::from(bytes[at + 3]) << 24);
    if handle & CALL_SITE_AT == 0 {
        sent[handle as usize].span
    } else {
        sent[0].span.located_at(sent[(handle & !CALL_SITE_AT) as usize].span)
    }
}

/// A stream being rebuilt: what is done of it, and the single trees since the last run. Each
/// stretch of trees and each run is appended to the one stream in place, so that no tree is
/// copied twice on the compiler's side.
struct OpenGroup {
    delimiter: Delimiter,
    span: Span,
    stream: TokenStream,
    trees: Vec<TokenTree>,
}

impl OpenGroup {
    fn new(delimiter: Delimiter, span: Span) -> Self {
        OpenGroup { delimiter, span, stream: TokenStream::new(), trees: Vec::new() }
    }

    fn push_run(&mut self, run: TokenStream) {
        if !self.trees.is_empty() {
            self.stream.extend(std::mem::take(&mut self.trees));
        }
        self.stream.extend(std::iter::once(run));
    }

    fn into_stream(mut self) -> TokenStream {
        if !self.trees.is_empty() {
            self.stream.extend(self.trees);
        }
        self.stream
    }
}

/// Rebuilds the core's output, iteratively, with the spans the core chose.
fn decode(bytes: &[u8], sent: &[Sent]) -> TokenStream {
    let spans = sent;
    let mut open = OpenGroup::new(Delimiter::None, spans[0].span);
    let mut outer: Vec<OpenGroup> = Vec::new();
    let mut at = 0;
    while at < bytes.len() {
        let tag = bytes[at];
        let tree: TokenTree = match tag {
            RUN => {
                let (text, end) = text_at(bytes, at + 1);
                at = end;
                let run = text.parse().unwrap_or_else(|_| panic!("the core produced text that does not lex: `{text}`"));
                open.push_run(run);
                continue;
            }
            SLICE => {
                let first = u32_at(bytes, at + 1) as usize;
                let count = u32_at(bytes, at + 5) as usize;
                at += 9;
                let trees = &mut open.trees;
                trees.reserve(count);
                for entry in &sent[first..first + count] {
                    match &entry.token {
                        Some(tree) => trees.push(tree.clone()),
                        None => panic!("the core names a group or the call site as a token"),
                    }
                }
                continue;
            }
            IDENT => {
                let span = span_at(bytes, at + 1, spans);
                let raw = bytes[at + 5] == 1;
                let (text, end) = text_at(bytes, at + 6);
                at = end;
                if raw {
                    Ident::new_raw(text, span).into()
                } else {
                    Ident::new(text, span).into()
                }
            }
            PUNCT => {
                let span = span_at(bytes, at + 1, spans);
                let spacing = if bytes[at + 6] == 1 { Spacing::Joint } else { Spacing::Alone };
                let mut punct = Punct::new(bytes[at + 5] as char, spacing);
                at += 7;
                punct.set_span(span);
                punct.into()
            }
            STRING => {
                let span = span_at(bytes, at + 1, spans);
                let (text, end) = text_at(bytes, at + 5);
                at = end;
                let mut literal = Literal::string(text);
                literal.set_span(span);
                literal.into()
            }
            LITERAL => {
                let span = span_at(bytes, at + 1, spans);
                let (text, end) = text_at(bytes, at + 5);
                at = end;
                let mut literal: Literal =
                    text.parse().unwrap_or_else(|_| panic!("the core produced a bad literal `{text}`"));
                literal.set_span(span);
                literal.into()
            }
            GROUP_OPEN => {
                let delimiter = match bytes[at + 1] {
                    0 => Delimiter::Parenthesis,
                    1 => Delimiter::Brace,
                    2 => Delimiter::Bracket,
                    _ => Delimiter::None,
                };
                // The compiler sets a group's open and close spans from its whole span, so
                // the two handles after it are not read.
                let span = span_at(bytes, at + 2, spans);
                at += 14;
                outer.push(std::mem::replace(&mut open, OpenGroup::new(delimiter, span)));
                continue;
            }
            GROUP_CLOSE => {
                at += 1;
                let parent = outer.pop().expect("the core closed a group it never opened");
                let done = std::mem::replace(&mut open, parent);
                let (delimiter, span) = (done.delimiter, done.span);
                let mut group = Group::new(delimiter, done.into_stream());
                group.set_span(span);
                group.into()
            }
            tag => panic!("unknown record {tag} in the core's output"),
        };
        open.trees.push(tree);
    }
    assert!(outer.is_empty(), "the core left a group open");
    open.into_stream()
}
