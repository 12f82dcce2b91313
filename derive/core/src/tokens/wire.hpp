// The byte format in which the bridge and the core hand token trees to each other.
//
// One flat buffer, depth-first; each record starts with a u8 tag, integers are little-endian
// u32 unless noted:
//   0 Ident       u32 span, u8 raw (0/1), u32 length, UTF-8 text (without `r#`)
//   1 Punct       u32 span, u8 character (ASCII), u8 spacing (0 Alone, 1 Joint)
//   2 Literal     u32 span, u32 length, the literal's source text
//   3 GroupOpen   u8 delimiter (0 Parenthesis, 1 Brace, 2 Bracket, 3 None),
//                 u32 span, u32 span_open, u32 span_close
//   4 GroupClose  no payload
//   5 Run         u32 length, source text: trees that all have the call-site span, as text
//                 the compiler's lexer reads back as exactly those trees (spacing included)
//   6 Slice       u32 span handle, u32 count: `count` tokens of the input (not groups), the
//                 one with this span and those with the spans after it, as the bridge sent
//                 them (generated code repeats the input's types and names many times)
//   7 String      u32 span, u32 length, the contents of a string literal between its quotes,
//                 printable ASCII without `"` or `\`: the bridge builds it without a parse
// Span handle 0 is the call site; n >= 1 is entry n-1 of the bridge's span table. The bridge
// sends only records 0-4; the core's output packs what it can into runs and slices, so that
// the bridge builds most of it with one parse per run and a copy per token it already has,
// instead of one call per token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "tokens/token.hpp"

namespace tarvo::tokens {

// A buffer that does not follow the format.
struct DecodeError {
    std::string message;
};

// A group nested deeper than kMaxNesting; `span` is that group's span.
struct TooDeep {
    Span span;
};

using Decoded = std::variant<TokenStream, TooDeep, DecodeError>;

// Both directions walk the trees with an explicit stack and take time linear in the size.
std::string encode(const TokenStream& stream);
// The same trees with call-site runs as text (record 5) and, with the input they were made
// from, what repeats the input as slices of it (record 6): what the core hands back.
std::string encode_output(const TokenStream& stream);
std::string encode_output(const TokenStream& stream, const TokenStream& input);
// `input` resolves slices; without it a slice is an error.
Decoded decode(const uint8_t* data, size_t len, const TokenStream* input = nullptr);

}  // namespace tarvo::tokens
