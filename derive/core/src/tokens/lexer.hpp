// The lexer: Rust source text to token trees, grouped as the compiler hands them to a
// procedural macro (multi-character operators as single-character puncts with their spacing,
// a lifetime as a joint `'` before an identifier, doc comments as `#[doc = "..."]`).
//
// Where we knowingly differ from the compiler's lexer (all on input the compiler rejects, or
// on checks the compiler makes after lexing):
// - identifiers: non-ASCII characters are classified by a compact table (see unicode.hpp),
//   not the full XID tables, and are not NFC-normalised;
// - escapes inside char and string literals are not validated here (string_literal_value
//   does that when a value is read); a literal keeps its text verbatim, CRLF included;
// - `1e` and `1.0e` without exponent digits lex as a number with the suffix `e`;
// - prefixes reserved since edition 2021 (`k#x`, `foo"x"`) lex as an identifier followed by
//   the next token.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tokens/token.hpp"

namespace tarvo::tokens {

// A position in source text: `line` counts from 1, `column` counts code points from 0.
struct LineColumn {
    uint32_t line = 1;
    uint32_t column = 0;
};

// `LINE:COLUMN` as the compiler prints it, with the column counted from 1.
std::string to_rustc_position(LineColumn position);

// Where a token lies: from its first character to just past its last one.
struct SourceRange {
    LineColumn start;
    LineColumn end;
    uint32_t start_offset = 0;  // bytes
    uint32_t end_offset = 0;
};

// A lexing failure, with the position it was found at.
struct LexError {
    std::string message;
    uint32_t offset = 0;  // bytes into the lexed text
    LineColumn position;
};

// Tokens of source text. Every token has its own span handle h >= 1, and `positions[h - 1]`
// is its range; a group has three (whole, open, close); the tokens of a doc comment share the
// comment's handle.
struct Lexed {
    TokenStream tokens;
    std::vector<SourceRange> positions;
};

// Either the tokens or the first error. Nothing is thrown, whatever the input.
using SourceLexResult = std::variant<Lexed, LexError>;
using SpanLexResult = std::variant<TokenStream, LexError>;

// Lexes a source file or snippet. A leading byte order mark and `#!` shebang line are skipped.
SourceLexResult lex_source(std::string_view text);

// Lexes text whose tokens all carry `span` (the contents of a string literal).
SpanLexResult lex_with_span(std::string_view text, Span span);

}  // namespace tarvo::tokens
