/*
 * Turns values into the source text of Rust literals and reads such text back into values. String
 * and character literals are built through `append_escaped`, which writes one code point at a
 * time; byte strings have their own loop, because they escape bytes rather than characters.
 * Reading starts with `body_end`, which finds where the literal proper stops and the suffix
 * begins; quotes and hashes are then cut off, and only a plain string goes on to `unescape`. No
 * state outlives a call.
 */
#include "tokens/literal.hpp"

#include <cstdio>

#include "tokens/scan.hpp"

namespace tarvo::tokens {

namespace {

// The lead byte carries the length and the top bits, and each later byte carries six bits: U+00E9
// becomes 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29). Surrogates and values above U+10FFFF are not
// checked here, so callers must pass a scalar value.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void append_unicode_escape(std::string& out, char32_t c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\u{%x}", unsigned(c));
    out += buffer;
}

// Appends `c` escaped as the `{:?}` of a char or str escapes it.
void append_escaped(std::string& out, char32_t c, bool escape_single, bool escape_double) {
    switch (c) {
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        case '\\': out += "\\\\"; return;
        case '\0': out += "\\0"; return;
        case '\'': out += escape_single ? "\\'" : "'"; return;
        case '"': out += escape_double ? "\\\"" : "\""; return;
        default: break;
    }
    // The C0 controls without a short form, DEL, and the C1 range U+0080 to U+009F.
    bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    if (control) {
        append_unicode_escape(out, c);
    } else {
        append_utf8(out, c);
    }
}

std::string escape(std::string_view text, bool escape_single) {
    std::string out;
    out.reserve(text.size());
    // The loop header has no increment: each branch moves `i` on itself, by one byte or by the
    // whole code point.
    for (size_t i = 0; i < text.size();) {
        CodePoint cp = decode_utf8(text, i);
        if (cp.length == 0) {  // not UTF-8: kept as it is rather than lost
            out += text[i++];
            continue;
        }
        append_escaped(out, cp.value, escape_single, true);
        i += cp.length;
    }
    return out;
}

// Gives -1 for a character that is not a hex digit, so callers test the sign before using the
// result.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Decodes `\u{...}` whose `{` is at `i`; advances `i` past the `}`.
bool decode_unicode_escape(std::string_view body, size_t& i, std::string& out) {
    if (i >= body.size() || body[i] != '{') return false;
    char32_t value = 0;
    size_t digits = 0;
    for (++i; i < body.size() && body[i] != '}'; ++i) {
        // Underscores may separate digits but not come first: `{1_F600}` is accepted, `{_1}` is
        // not.
        if (body[i] == '_' && digits > 0) continue;
        int v = hex_value(body[i]);
        // The limit of six digits also keeps `value` at or below 0xFFFFFF, so the multiplication
        // cannot overflow.
        if (v < 0 || ++digits > 6) return false;
        value = value * 16 + char32_t(v);
    }
    // Either the text ended before a `}` or the braces held no digit.
    if (i >= body.size() || digits == 0) return false;
    ++i;
    // Surrogates and values past the last code point are not characters and have no valid UTF-8
    // form.
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    append_utf8(out, value);
    return true;
}

// Decodes the escape whose backslash is at `i`; advances `i` past it.
bool decode_escape(std::string_view body, size_t& i, std::string& out) {
    // Steps over the backslash; a body that ends right after it is malformed. The next read also
    // steps over the escape letter, so the cases below find `i` at whatever follows it.
    if (++i >= body.size()) return false;
    char c = body[i++];
    switch (c) {
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case '\\': out += '\\'; return true;
        case '0': out += '\0'; return true;
        case '\'': out += '\''; return true;
        case '"': out += '"'; return true;
        case 'x': {
            if (i + 2 > body.size()) return false;
            int high = hex_value(body[i]), low = hex_value(body[i + 1]);
            // A string's `\x` escape stops at 7F, so the byte it adds is always ASCII: `\x41`
            // gives 4 * 16 + 1 = 65, while `\x80` is refused.
            if (high < 0 || low < 0 || high > 7) return false;
            out += char(high * 16 + low);
            i += 2;
            return true;
        }
        case 'u': return decode_unicode_escape(body, i, out);
        case '\r':
        case '\n':
            // A line continuation: the newline and the whitespace after it are dropped.
            while (i < body.size() && is_ascii_space(body[i])) ++i;
            return true;
        default: return false;
    }
}

// One malformed escape discards the whole result, so it does not matter that `decode_escape` may
// leave `i` and `out` half advanced when it fails.
std::optional<std::string> unescape(std::string_view body) {
    std::string out;
    out.reserve(body.size());
    for (size_t i = 0; i < body.size();) {
        if (body[i] == '\\') {
            if (!decode_escape(body, i, out)) return std::nullopt;
        } else if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') {
            ++i;  // source line endings count as `\n`, as the compiler normalises them
        } else {
            out += body[i++];
        }
    }
    return out;
}

bool is_raw_string_text(std::string_view text) {
    return text.size() >= 2 && text[0] == 'r' && (text[1] == '"' || text[1] == '#');
}

// The end of the literal's body in its text; 0 when the text is not a literal we know.
size_t body_end(std::string_view text) {
    scan::Source src(text);
    try {
        // A negative number carries its sign in the literal's text, and the number scanner must
        // start at the digit.
        size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
        char c = src.at(start);
        char next = src.at(start + 1);
        if (scan::is_digit(c)) return scan::number_body_end(src, start);
        if (c == '"') return scan::quoted_body_end(src, start);
        if (c == '\'') return scan::char_body_end(src, start);
        // The raw string scanner expects the first `#` or the quote, so the prefix is skipped
        // here: one byte for `r`, two for `br` and `cr`.
        if (c == 'r') return scan::raw_string_body_end(src, start + 1);
        if (c == 'b' && next == '\'') return scan::char_body_end(src, start + 1);
        if ((c == 'b' || c == 'c') && next == '"') return scan::quoted_body_end(src, start + 1);
        if ((c == 'b' || c == 'c') && next == 'r') return scan::raw_string_body_end(src, start + 2);
    } catch (const scan::ScanFailure&) {
    }
    return 0;
}

}  // namespace

Literal lit_byte_str(std::string_view bytes, Span span) {
    std::string text = "b\"";
    for (char c : bytes) {
        // Without the cast, a byte such as 0xC3 would be negative where `char` is signed, and
        // would print as `ffffffc3` instead of `c3`.
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
            // `continue` applies to the loop, not the switch: the byte is done and must not reach
            // the printable test below.
            case '\n': text += "\\n"; continue;
            case '\r': text += "\\r"; continue;
            case '\t': text += "\\t"; continue;
            case '\\': text += "\\\\"; continue;
            case '"': text += "\\\""; continue;
            default: break;
        }
        if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02x", unsigned(byte));
            text += buffer;
        }
    }
    text += '"';
    return Literal{std::move(text), span};
}

Literal lit_str(std::string_view value, Span span) { return Literal{debug_string(value), span}; }

Literal lit_usize(uint64_t value, Span span) { return Literal{std::to_string(value) + "usize", span}; }
Literal lit_u32(uint32_t value, Span span) { return Literal{std::to_string(value) + "u32", span}; }
Literal lit_u64(uint64_t value, Span span) { return Literal{std::to_string(value) + "u64", span}; }
Literal lit_unsuffixed(uint64_t value, Span span) { return Literal{std::to_string(value), span}; }

Literal lit_char(char32_t c, Span span) {
    std::string text = "'";
    // Inside single quotes only `'` needs a backslash, so a double quote comes out as `'"'`.
    append_escaped(text, c, true, false);
    text += '\'';
    return Literal{std::move(text), span};
}

Ident ident(std::string_view text, Span span) {
    // The prefix is removed from the stored name, and the printer puts it back for raw
    // identifiers. A bare `r#` has no name after it and is kept as ordinary text.
    if (text.size() > 2 && text.substr(0, 2) == "r#") return Ident(std::string(text.substr(2)), span, true);
    return Ident(std::string(text), span);
}

Punct punct(char ch, Spacing spacing, Span span) { return Punct{ch, spacing, span}; }

bool is_string_literal(const Literal& literal) {
    std::string_view text = literal.text;
    return (!text.empty() && text[0] == '"') || is_raw_string_text(text);
}

std::optional<std::string> string_literal_value(const Literal& literal) {
    if (!is_string_literal(literal)) return std::nullopt;
    std::string_view text = literal.text;
    size_t end = body_end(text);
    if (end == 0) return std::nullopt;
    // `end` counts both quotes, hence the 2: for `"ab"x` it is 4, and two characters from offset 1
    // give `ab`. The suffix is left out.
    if (text[0] == '"') return unescape(text.substr(1, end - 2));
    // `body_end` has already found a quote after the hashes, so the count below stops inside the
    // text.
    size_t hashes = 0;
    while (text[1 + hashes] == '#') ++hashes;
    size_t open = 2 + hashes;  // past `r`, the hashes and the quote
    // For `r##"hi"##`, `end` is 9 and `open` is 4; taking off the closing quote and two hashes
    // leaves 9 - 4 - 1 - 2 = 2 characters.
    return std::string(text.substr(open, end - open - 1 - hashes));
}

// The result points into `literal.text`, so it must not outlive the literal or a change to its
// text. It is empty both when there is no suffix and when the text is not recognised.
std::string_view literal_suffix(const Literal& literal) {
    std::string_view text = literal.text;
    size_t end = body_end(text);
    return end == 0 ? std::string_view{} : text.substr(end);
}

std::string debug_string(std::string_view text) { return "\"" + escape(text, false) + "\""; }

std::string escape_doc_text(std::string_view text) { return escape(text, true); }

}  // namespace tarvo::tokens
