// Scanners for the single tokens of Rust source text, shared by the lexer's driver.
// Internal to the lexer: a scanner returns the byte offset just past what it recognised and
// signals malformed input by throwing `ScanFailure`, which the lexer turns into a `LexError`.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tokens/unicode.hpp"

namespace tarvo::tokens::scan {

struct ScanFailure {
    std::string message;
    size_t offset;
};

// The text being lexed, with bounds-checked access.
class Source {
public:
    explicit Source(std::string_view text) : text_(text) {}

    size_t size() const { return text_.size(); }
    bool at_end(size_t i) const { return i >= text_.size(); }
    // The byte at `i`, or NUL past the end (callers that care about real NULs check `at_end`).
    char at(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
    std::string_view slice(size_t begin, size_t end) const { return text_.substr(begin, end - begin); }
    std::string_view text() const { return text_; }

    // The code point at `i`; invalid UTF-8 is a failure.
    CodePoint code_point(size_t i) const;
    bool ident_start_at(size_t i) const { return !at_end(i) && is_ident_start(code_point(i).value); }
    // Past the identifier characters from `i` on.
    size_t skip_ident_continue(size_t i) const;

private:
    std::string_view text_;
};

bool is_punct_char(char c);
bool is_digit(char c);

// Each takes the offset of the token's first byte.
size_t scan_number(const Source& src, size_t pos);
size_t scan_quoted_string(const Source& src, size_t pos);  // at `"`; the suffix included
size_t scan_char(const Source& src, size_t pos);           // at `'`; the suffix included
size_t scan_raw_string(const Source& src, size_t pos);     // at the first `#` or `"`
size_t scan_suffix(const Source& src, size_t pos);

// The same without the suffix: the offset just past the literal's body.
size_t number_body_end(const Source& src, size_t pos);
size_t quoted_body_end(const Source& src, size_t pos);
size_t char_body_end(const Source& src, size_t pos);
size_t raw_string_body_end(const Source& src, size_t pos);

// Comments: `pos` at the `//` or `/*`; past the line (not its newline) or the closing `*/`.
size_t scan_line_comment(const Source& src, size_t pos);
size_t scan_block_comment(const Source& src, size_t pos);

// A doc comment at `pos`, or `None` for a plain comment or no comment at all.
enum class DocStyle { None, Outer, Inner };
DocStyle doc_comment_style(const Source& src, size_t pos);

}  // namespace tarvo::tokens::scan
