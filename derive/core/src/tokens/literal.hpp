// Building literals and identifiers for generated code, and reading the value of literals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tokens/token.hpp"

namespace tarvo::tokens {

// A string literal whose value is `value`, escaped as needed: `"a\"b"`.
Literal lit_str(std::string_view value, Span span = {});
// A byte string literal of `bytes`: printable ASCII as it is, every other byte escaped
// (`b"caf\xc3\xa9"`).
Literal lit_byte_str(std::string_view bytes, Span span = {});
// Integer literals with the suffix the runtime expects: `2usize`, `7u32`, `0u64`, and `3`.
Literal lit_usize(uint64_t value, Span span = {});
Literal lit_u32(uint32_t value, Span span = {});
Literal lit_u64(uint64_t value, Span span = {});
Literal lit_unsuffixed(uint64_t value, Span span = {});
// A character literal: `'a'`, `'\''`, `'\u{7f}'`. `c` is a Unicode scalar value.
Literal lit_char(char32_t c, Span span = {});

// An identifier; `r#name` text makes a raw identifier named `name`.
Ident ident(std::string_view text, Span span = {});
Punct punct(char ch, Spacing spacing = Spacing::Alone, Span span = {});

// A plain or raw string literal (not a byte or C string), with or without a suffix.
bool is_string_literal(const Literal& literal);
// The value of a plain or raw string literal with its escapes decoded; nullopt for any other
// literal and for a string whose escapes are malformed.
std::optional<std::string> string_literal_value(const Literal& literal);
// What follows the literal's body: `"x"abc` gives `abc`, `5u8` gives `u8`, `0x1F` nothing.
std::string_view literal_suffix(const Literal& literal);

// The text as `{:?}` prints a `&str`: quoted, with `\"`, `\\`, `\n`, `\r`, `\t`, `\0` and
// `\u{..}` for the other control characters; every other character as it is.
std::string debug_string(std::string_view text);

// The body of a string literal for `text` (no quotes) as the compiler writes a doc comment's
// text: like `debug_string`, and the single quote escaped too.
std::string escape_doc_text(std::string_view text);

}  // namespace tarvo::tokens
