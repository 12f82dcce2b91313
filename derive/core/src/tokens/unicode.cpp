#include "tokens/unicode.hpp"

#include <algorithm>
#include <iterator>

namespace tarvo::tokens {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// Non-ASCII code points that never occur in identifiers, sorted.
constexpr Range kNotIdentifier[] = {
    {0x0080, 0x00A9},  // C1 controls, Latin-1 symbols (U+00AA is a letter)
    {0x00AB, 0x00B4},
    {0x00B6, 0x00B6},  // U+00B5 micro sign and U+00B7 middle dot are identifier characters
    {0x00B8, 0x00B9},
    {0x00BB, 0x00BF},
    {0x00D7, 0x00D7},
    {0x00F7, 0x00F7},
    {0x2000, 0x203E},  // general punctuation, except the connectors U+203F, U+2040, U+2054
    {0x2041, 0x2053},
    {0x2055, 0x206F},
    {0x2190, 0x2BFF},  // arrows, mathematical operators, technical, shapes, dingbats
    {0x2E00, 0x2E7F},  // supplemental punctuation
    {0x3000, 0x3004},  // CJK punctuation, except U+3005..U+3007
    {0x3008, 0x3020},
    {0xD800, 0xDFFF},  // surrogates (never decoded, listed for completeness)
    {0xE000, 0xF8FF},  // private use
    {0xFE10, 0xFE19},  // vertical forms
    {0xFEFF, 0xFEFF},  // byte order mark
    {0xFFF0, 0xFFFF},  // specials
    {0x1F000, 0x1FAFF},  // emoji and pictographs
    {0xE0000, 0xE007F},  // tags
    {0xF0000, 0x10FFFF},  // private use planes
};

bool is_excluded(char32_t c) {
    auto it = std::upper_bound(std::begin(kNotIdentifier), std::end(kNotIdentifier), c,
                               [](char32_t value, const Range& r) { return value < r.first; });
    return it != std::begin(kNotIdentifier) && c <= std::prev(it)->last;
}

bool is_non_ascii_ident(char32_t c) { return c >= 0x80 && !is_whitespace(c) && !is_excluded(c); }

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

CodePoint decode_utf8(std::string_view text, size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) return {lead, 1};
    size_t length;
    char32_t value;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return {};
    }
    if (text.size() - pos < length) return {};
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!is_continuation(byte)) return {};
        value = (value << 6) | (byte & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
    return {value, length};
}

bool is_ident_start(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || is_non_ascii_ident(c);
}

bool is_ident_continue(char32_t c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }

bool is_whitespace(char32_t c) {
    switch (c) {
        case '\t': case '\n': case 0x0B: case 0x0C: case '\r': case ' ':
        case 0x85: case 0x200E: case 0x200F: case 0x2028: case 0x2029:
            return true;
        default:
            return false;
    }
}

}  // namespace tarvo::tokens
