//! Derive macros `Serialize` and `Deserialize` for the tarvo data model.
//!
//! This crate is only the bridge: it encodes the item's tokens with a table of their spans,
//! hands them to the C++ core and rebuilds the core's output with the spans it chose. The
//! wire format is one flat buffer each way, depth-first:
//! `0` ident (span, raw, text), `1` punct (span, char, spacing), `2` literal (span, text),
//! `3` group open (delimiter, span, open span, close span), `4` group close; integers are
//! little-endian `u32`; span `0` is the call site, `n` is entry `n - 1` of the table, and
//! `n` with the high bit set resolves at the call site but points where entry `n - 1` does.
//! The core's output adds `5` run (text): trees with the call-site span written as source text,
//! built here with one parse, and `6` slice (span, count): `count` tokens of the input, from
//! the one with that span on, copied from what was sent; `7` span run (span, text): tokens
//! that share one span other than the call site, parsed at once and given the span. Runs are
//! most of the output and slices and span runs most of the rest, which keeps the per-token
//! work here (this crate is compiled unoptimised) to a copy or a span assignment.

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
    let mut sent = Sent { spans: Vec::new(), tokens: Vec::new() };
    let encoded = encode(input, &mut sent);
    match tarvo_core::derive(which, &encoded) {
        Ok(output) => decode(&output, &sent),
        Err(fault) => panic!("{}", fault.0),
    }
}

/// What the input's span handles stand for: entry `n - 1` of each list for handle `n`. A
/// token's own tree is kept for slices; a group's three handles keep none.
struct Sent {
    spans: Vec<Span>,
    tokens: Vec<Option<TokenTree>>,
}

const IDENT: u8 = 0;
const PUNCT: u8 = 1;
const LITERAL: u8 = 2;
const GROUP_OPEN: u8 = 3;
const GROUP_CLOSE: u8 = 4;
const RUN: u8 = 5;
const SLICE: u8 = 6;
const SPAN_RUN: u8 = 7;

/// A span handle with this bit resolves at the call site but points where the input span
/// without the bit points.
const CALL_SITE_AT: u32 = 0x8000_0000;

fn push_u32(out: &mut Vec<u8>, value: u32) {
    out.extend_from_slice(&value.to_le_bytes());
}

fn push_span(out: &mut Vec<u8>, sent: &mut Sent, span: Span, token: Option<TokenTree>) {
    sent.spans.push(span);
    sent.tokens.push(token);
    let handle = sent.spans.len();
    assert!(handle < CALL_SITE_AT as usize, "fewer than 2^31 tokens in one item");
    push_u32(out, handle as u32);
}

fn push_text(out: &mut Vec<u8>, text: &str) {
    assert!(text.len() <= u32::MAX as usize, "token text under 4 GiB");
    push_u32(out, text.len() as u32);
    out.extend_from_slice(text.as_bytes());
}

/// Walks the stream once, iteratively, so that deep nesting cannot overflow the stack.
fn encode(input: TokenStream, sent: &mut Sent) -> Vec<u8> {
    let mut out = Vec::new();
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
                let text = ident.to_string();
                out.push(IDENT);
                push_span(&mut out, sent, span, Some(TokenTree::Ident(ident)));
                match text.strip_prefix("r#") {
                    Some(bare) => {
                        out.push(1);
                        push_text(&mut out, bare);
                    }
                    None => {
                        out.push(0);
                        push_text(&mut out, &text);
                    }
                }
            }
            TokenTree::Punct(punct) => {
                let (span, ch, joint) = (punct.span(), punct.as_char(), punct.spacing() == Spacing::Joint);
                out.push(PUNCT);
                push_span(&mut out, sent, span, Some(TokenTree::Punct(punct)));
                out.push(ch as u8);
                out.push(u8::from(joint));
            }
            TokenTree::Literal(literal) => {
                let span = literal.span();
                let text = literal.to_string();
                out.push(LITERAL);
                push_span(&mut out, sent, span, Some(TokenTree::Literal(literal)));
                push_text(&mut out, &text);
            }
            TokenTree::Group(group) => {
                out.push(GROUP_OPEN);
                out.push(match group.delimiter() {
                    Delimiter::Parenthesis => 0,
                    Delimiter::Brace => 1,
                    Delimiter::Bracket => 2,
                    Delimiter::None => 3,
                });
                push_span(&mut out, sent, group.span(), None);
                push_span(&mut out, sent, group.span_open(), None);
                push_span(&mut out, sent, group.span_close(), None);
                stack.push(group.stream().into_iter());
            }
        }
    }
    out
}

struct Reader<'a> {
    bytes: &'a [u8],
    at: usize,
}

impl<'a> Reader<'a> {
    // Plain indexing: this crate is built unoptimised, where each checked conversion is a call.
    // An index past the end still panics, with the compiler's own message.
    fn byte(&mut self) -> u8 {
        let b = self.bytes[self.at];
        self.at += 1;
        b
    }

    fn u32(&mut self) -> u32 {
        let at = self.at;
        let b = &self.bytes[at..at + 4];
        self.at = at + 4;
        u32::from_le_bytes([b[0], b[1], b[2], b[3]])
    }

    fn text(&mut self) -> &'a str {
        let len = self.u32() as usize;
        let at = self.at;
        let raw = &self.bytes[at..at + len];
        self.at = at + len;
        std::str::from_utf8(raw).expect("the core's output is UTF-8")
    }

    fn span(&mut self, spans: &[Span]) -> Span {
        let handle = self.u32();
        if handle == 0 {
            Span::call_site()
        } else if handle & CALL_SITE_AT != 0 {
            Span::call_site().located_at(spans[(handle & !CALL_SITE_AT) as usize - 1])
        } else {
            spans[handle as usize - 1]
        }
    }
}

/// A stream being rebuilt: streams parsed from runs, and the single trees since the last one.
struct OpenGroup {
    delimiter: Delimiter,
    span: Span,
    parts: Vec<TokenStream>,
    trees: Vec<TokenTree>,
}

impl OpenGroup {
    fn new(delimiter: Delimiter, span: Span) -> Self {
        OpenGroup { delimiter, span, parts: Vec::new(), trees: Vec::new() }
    }

    fn push_run(&mut self, run: TokenStream) {
        if !self.trees.is_empty() {
            self.parts.push(std::mem::take(&mut self.trees).into_iter().collect());
        }
        self.parts.push(run);
    }

    fn into_stream(mut self) -> TokenStream {
        if self.parts.is_empty() {
            return self.trees.into_iter().collect();
        }
        if !self.trees.is_empty() {
            self.parts.push(self.trees.into_iter().collect());
        }
        if self.parts.len() == 1 {
            return self.parts.pop().expect("one part");
        }
        self.parts.into_iter().collect()
    }
}

/// Rebuilds the core's output, iteratively, with the spans the core chose.
fn decode(bytes: &[u8], sent: &Sent) -> TokenStream {
    let spans = &sent.spans[..];
    let mut reader = Reader { bytes, at: 0 };
    let mut stack = vec![OpenGroup::new(Delimiter::None, Span::call_site())];
    while reader.at < bytes.len() {
        let tree: TokenTree = match reader.byte() {
            RUN => {
                let text = reader.text();
                let run = text.parse().unwrap_or_else(|_| panic!("the core produced text that does not lex: `{text}`"));
                stack.last_mut().expect("an open stream").push_run(run);
                continue;
            }
            SPAN_RUN => {
                let span = reader.span(spans);
                let text = reader.text();
                let run: TokenStream =
                    text.parse().unwrap_or_else(|_| panic!("the core produced text that does not lex: `{text}`"));
                let trees = &mut stack.last_mut().expect("an open stream").trees;
                for mut tree in run {
                    tree.set_span(span);
                    trees.push(tree);
                }
                continue;
            }
            SLICE => {
                let first = reader.u32() as usize - 1;
                let count = reader.u32() as usize;
                let tokens = &sent.tokens[first..first + count];
                let trees = &mut stack.last_mut().expect("an open stream").trees;
                trees.reserve(count);
                for token in tokens {
                    match token {
                        Some(tree) => trees.push(tree.clone()),
                        None => panic!("the core names a group as a token"),
                    }
                }
                continue;
            }
            IDENT => {
                let span = reader.span(spans);
                let raw = reader.byte() == 1;
                let text = reader.text();
                if raw {
                    Ident::new_raw(text, span).into()
                } else {
                    Ident::new(text, span).into()
                }
            }
            PUNCT => {
                let span = reader.span(spans);
                let ch = reader.byte() as char;
                let spacing = if reader.byte() == 1 { Spacing::Joint } else { Spacing::Alone };
                let mut punct = Punct::new(ch, spacing);
                punct.set_span(span);
                punct.into()
            }
            LITERAL => {
                let span = reader.span(spans);
                let text = reader.text();
                let mut literal: Literal =
                    text.parse().unwrap_or_else(|_| panic!("the core produced a bad literal `{text}`"));
                literal.set_span(span);
                literal.into()
            }
            GROUP_OPEN => {
                let delimiter = match reader.byte() {
                    0 => Delimiter::Parenthesis,
                    1 => Delimiter::Brace,
                    2 => Delimiter::Bracket,
                    _ => Delimiter::None,
                };
                let span = reader.span(spans);
                // The compiler sets a group's open and close spans from its whole span.
                let _open = reader.span(spans);
                let _close = reader.span(spans);
                stack.push(OpenGroup::new(delimiter, span));
                continue;
            }
            GROUP_CLOSE => {
                let open = stack.pop().expect("balanced groups");
                assert!(!stack.is_empty(), "the core closed a group it never opened");
                let (delimiter, span) = (open.delimiter, open.span);
                let mut group = Group::new(delimiter, open.into_stream());
                group.set_span(span);
                group.into()
            }
            tag => panic!("unknown record {tag} in the core's output"),
        };
        stack.last_mut().expect("an open stream").trees.push(tree);
    }
    assert!(stack.len() == 1, "the core left a group open");
    stack.pop().expect("the top stream").into_stream()
}
