// The character classes of Rust's lexical grammar, over UTF-8 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvo::tokens {

struct CodePoint {
    char32_t value = 0;
    size_t length = 0;  // bytes; 0 when the bytes at the position are not valid UTF-8
};

// Decodes the code point starting at byte `pos` (which must be < text.size()).
CodePoint decode_utf8(std::string_view text, size_t pos);

// Identifier characters. ASCII follows the language exactly. For non-ASCII code points we do
// not carry the full XID tables: every code point counts as an identifier character except
// whitespace, controls and the blocks that hold only punctuation and symbols (Latin-1
// symbols, general and supplemental punctuation, arrows to dingbats, CJK punctuation, emoji,
// private use, specials). Combining marks are accepted even at the start. The compiler has
// already checked every identifier we see in a derive; this is only for text we lex ourselves.
bool is_ident_start(char32_t c);
bool is_ident_continue(char32_t c);

// Pattern_White_Space, the whitespace of the Rust lexer.
bool is_whitespace(char32_t c);

}  // namespace tarvo::tokens
