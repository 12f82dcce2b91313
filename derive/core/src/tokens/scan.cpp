/*
 * Finds where single Rust tokens and comments end, working on byte offsets into a `Source`. The
 * `*_body_end` functions stop after the literal proper, and the `scan_*` literal functions add
 * `scan_suffix` to take in an identifier attached to it. Reads past the end give NUL, which lets
 * the scanners look ahead freely, but loops that must tell a real NUL from the end ask `at_end`.
 * Malformed input throws `ScanFailure`, for most literals with the offset where the scan began.
 */
#include "tokens/scan.hpp"

namespace tarvo::tokens::scan {

namespace {

bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

template <class DigitTest>
size_t skip_digits(const Source& src, size_t i, DigitTest is_digit_of_base, bool& any_digit) {
    for (;; ++i) {
        char c = src.at(i);
        // Underscores are passed over but do not count as digits, so `0x_` still has none.
        // `any_digit` is only ever set, never cleared, so the caller must initialise it.
        if (c == '_') continue;
        if (!is_digit_of_base(c)) return i;
        any_digit = true;
    }
}

// An exponent needs a digit (after an optional sign and underscores); otherwise `e...` is
// left to be read as the literal's suffix.
size_t scan_exponent(const Source& src, size_t i) {
    if (src.at(i) != 'e' && src.at(i) != 'E') return i;
    size_t j = i + 1;
    if (src.at(j) == '+' || src.at(j) == '-') ++j;
    bool any_digit = false;
    size_t end = skip_digits(src, j, is_digit, any_digit);
    // Returning the old offset undoes the lookahead: `1e+5` is taken whole, while `1em` stops
    // after `1` and leaves `em` as the suffix.
    return any_digit ? end : i;
}

size_t code_point_length(const Source& src, size_t i) { return src.code_point(i).length; }

// Raw strings may be delimited by at most this many `#`.
constexpr size_t kMaxRawHashes = 255;

}  // namespace

CodePoint Source::code_point(size_t i) const {
    CodePoint cp = decode_utf8(text_, i);
    // A failed decode has length 0. Throwing here guarantees that loops adding `length` to their
    // offset move forward.
    if (cp.length == 0) throw ScanFailure{"invalid UTF-8 in source text", i};
    return cp;
}

size_t Source::skip_ident_continue(size_t i) const {
    while (!at_end(i)) {
        CodePoint cp = code_point(i);
        if (!is_ident_continue(cp.value)) break;
        i += cp.length;
    }
    return i;
}

// The single quote is not in this set, so a caller that meets one must handle it separately.
bool is_punct_char(char c) {
    switch (c) {
        case '=': case '<': case '>': case '!': case '~': case '+': case '-': case '*':
        case '/': case '%': case '^': case '&': case '|': case '@': case '.': case ',':
        case ';': case ':': case '#': case '$': case '?':
            return true;
        default:
            return false;
    }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

size_t scan_suffix(const Source& src, size_t pos) {
    // Without an identifier at `pos` the offset comes back unchanged, which means an empty suffix.
    return src.ident_start_at(pos) ? src.skip_ident_continue(pos) : pos;
}

size_t number_body_end(const Source& src, size_t pos) {
    bool any_digit = false;
    char base = src.at(pos) == '0' ? src.at(pos + 1) : '\0';
    if (base == 'x' || base == 'o' || base == 'b') {
        // In hexadecimal `e` is a digit, so `0x1e5` is one integer; this branch returns before
        // fractions and exponents are considered.
        size_t end = base == 'x' ? skip_digits(src, pos + 2, is_hex_digit, any_digit)
                                 : skip_digits(src, pos + 2, is_digit, any_digit);
        if (!any_digit) throw ScanFailure{"no valid digits found for number", pos};
        return end;
    }
    size_t i = skip_digits(src, pos, is_digit, any_digit);
    // `1.` is a float, but `1..2` is a range and `1.foo` a method call or field access.
    if (src.at(i) == '.' && src.at(i + 1) != '.' && !src.ident_start_at(i + 1)) {
        ++i;
        // Ends a float such as `1.` just past its dot; with a digit there, as in `1.5e3`, the
        // fraction and exponent follow.
        if (!is_digit(src.at(i))) return i;
        i = skip_digits(src, i, is_digit, any_digit);
    }
    return scan_exponent(src, i);
}

size_t quoted_body_end(const Source& src, size_t pos) {
    for (size_t i = pos + 1; !src.at_end(i); ++i) {
        char c = src.at(i);
        if (c == '"') return i + 1;
        // Only `\\` and `\"` need skipping as pairs, since no other escape can hide or fake the
        // closing quote. In `"\\"` the two backslashes go together, so the next quote ends the
        // string at offset 4. Whether escapes are valid is not checked here.
        if (c == '\\' && (src.at(i + 1) == '\\' || src.at(i + 1) == '"')) ++i;
    }
    throw ScanFailure{"unterminated double quote string", pos};
}

size_t char_body_end(const Source& src, size_t pos) {
    size_t i = pos + 1;
    if (src.at(i) == '\'') throw ScanFailure{"empty character literal", pos};
    while (!src.at_end(i)) {
        char c = src.at(i);
        if (c == '\'') return i + 1;
        if (c == '/' || (c == '\n' && src.at(i + 1) != '\'')) break;
        if (c == '\\') {
            // Steps onto the escaped character so that the advance below passes over it; otherwise
            // the middle quote of `'\''` would end the literal.
            ++i;
            if (src.at_end(i)) break;
        }
        i += code_point_length(src, i);
    }
    throw ScanFailure{"unterminated character literal", pos};
}

size_t raw_string_body_end(const Source& src, size_t pos) {
    size_t hashes = 0;
    while (src.at(pos + hashes) == '#') ++hashes;
    if (hashes > kMaxRawHashes) {
        throw ScanFailure{"too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols", pos};
    }
    if (src.at(pos + hashes) != '"' || src.at_end(pos + hashes)) {
        throw ScanFailure{"found invalid character; only `#` is allowed in raw string delimitation", pos};
    }
    std::string_view text = src.text();
    // A quote ends the string only when at least `hashes` `#` follow it. In `r#"a"b"#` the quote
    // before `b` has none, so the search goes on to the last one.
    for (size_t i = pos + hashes + 1;;) {
        size_t quote = text.find('"', i);
        if (quote == std::string_view::npos) throw ScanFailure{"unterminated raw string", pos};
        size_t closing = 0;
        while (closing < hashes && src.at(quote + 1 + closing) == '#') ++closing;
        if (closing == hashes) return quote + 1 + hashes;
        // Resumes right after the rejected quote, so a quote following a short run of `#` is still
        // tried.
        i = quote + 1;
    }
}

size_t scan_number(const Source& src, size_t pos) { return scan_suffix(src, number_body_end(src, pos)); }
size_t scan_quoted_string(const Source& src, size_t pos) { return scan_suffix(src, quoted_body_end(src, pos)); }
size_t scan_char(const Source& src, size_t pos) { return scan_suffix(src, char_body_end(src, pos)); }
size_t scan_raw_string(const Source& src, size_t pos) { return scan_suffix(src, raw_string_body_end(src, pos)); }

size_t scan_line_comment(const Source& src, size_t pos) {
    // A comment on the last line may have no newline and then runs to the end of the text.
    size_t newline = src.text().find('\n', pos);
    return newline == std::string_view::npos ? src.size() : newline;
}

size_t scan_block_comment(const Source& src, size_t pos) {
    size_t depth = 1;
    for (size_t i = pos + 2; i + 1 < src.size();) {
        if (src.at(i) == '/' && src.at(i + 1) == '*') {
            ++depth, i += 2;
        } else if (src.at(i) == '*' && src.at(i + 1) == '/') {
            i += 2;
            if (--depth == 0) return i;
        } else {
            ++i;
        }
    }
    throw ScanFailure{"unterminated block comment", pos};
}

DocStyle doc_comment_style(const Source& src, size_t pos) {
    if (src.at(pos) != '/') return DocStyle::None;
    char kind = src.at(pos + 1);
    char third = src.at(pos + 2);
    char fourth = src.at(pos + 3);
    // Tells a comment that ends after three characters from one with a fourth: a bare `///` at the
    // end of the text is still an outer doc comment.
    bool fourth_exists = !src.at_end(pos + 3);
    if (kind == '/') {
        if (third == '!' && !src.at_end(pos + 2)) return DocStyle::Inner;
        if (third == '/' && (!fourth_exists || fourth != '/')) return DocStyle::Outer;  // `////` is plain
    } else if (kind == '*') {
        if (third == '!' && !src.at_end(pos + 2)) return DocStyle::Inner;
        // `/**/` and `/***...` are plain
        if (third == '*' && (!fourth_exists || (fourth != '*' && fourth != '/'))) return DocStyle::Outer;
    }
    return DocStyle::None;
}

}  // namespace tarvo::tokens::scan
