/*
 * Looks up a rename rule by its written name and applies it to variant and field identifiers.
 * `from_str` and the error text both read one rule table, so what is accepted and what is listed
 * as expected stay in step. The two apply functions differ because their input does: a variant
 * name must first be split into words at its capitals, while a field name already has `_` between
 * words. Each result is a new string, and nothing is kept between calls.
 */
#include "internals/case.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "internals/case_unicode.hpp"

namespace tarvo::internals::case_ {

namespace {

struct NamedRule {
    std::string_view name;
    RenameRule::Kind kind;
};

// Keep the array size equal to the number of entries: a spare slot would hold an empty name, and
// `from_str("")` would then return a rule of kind `None`.
constexpr std::array<NamedRule, 8> kRules{{
    {"lowercase", RenameRule::LowerCase},
    {"UPPERCASE", RenameRule::UpperCase},
    {"PascalCase", RenameRule::PascalCase},
    {"camelCase", RenameRule::CamelCase},
    {"snake_case", RenameRule::SnakeCase},
    {"SCREAMING_SNAKE_CASE", RenameRule::ScreamingSnakeCase},
    {"kebab-case", RenameRule::KebabCase},
    {"SCREAMING-KEBAB-CASE", RenameRule::ScreamingKebabCase},
}};

// Only A-Z and a-z change case; bytes of multi-byte characters are left alone.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

std::string raised(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ascii_upper(c);
    return out;
}

std::string underscores_to_dashes(std::string s) {
    for (char& c : s)
        if (c == '_') c = '-';
    return s;
}

// Works on the first byte only, so a name that starts with a multi-byte character such as `Ä`
// comes back unchanged.
std::string first_lowered(std::string s) {
    if (!s.empty()) s[0] = ascii_lower(s[0]);
    return s;
}

// Length of the UTF-8 sequence that starts with `lead` (1 for a stray byte, so that
// malformed text still advances).
size_t utf8_length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    // Bytes from 0xF8 up miss the test above and end here as stray, length 1.
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The view's length, not the lead byte, picks the form, and continuation bytes are masked without
// being checked. `Ä` is C3 84: 3 << 6 gives 0xC0, and with 4 added that is U+00C4. The view must
// hold at least one byte.
char32_t utf8_decode(std::string_view bytes) {
    auto b = [&](size_t i) { return char32_t(static_cast<unsigned char>(bytes[i])); };
    switch (bytes.size()) {
        case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        case 4:
            return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) |
                   (b(3) & 0x3F);
        default: return b(0);
    }
}

// PascalCase variant name to lower-case words joined by `_`: a break before every
// upper-case character but the first.
std::string variant_snake_case(std::string_view name) {
    std::string out;
    out.reserve(name.size() + name.size() / 2);
    for (size_t i = 0; i < name.size();) {
        // Capped at the bytes left, so a sequence cut off at the end is decoded from what is
        // there.
        size_t len = std::min(utf8_length(static_cast<unsigned char>(name[i])), name.size() - i);
        std::string_view ch = name.substr(i, len);
        // `VeryTasty` gives `very_tasty`, and a run of capitals breaks at each one: `HTTPServer`
        // gives `h_t_t_p_server`.
        if (i > 0 && is_unicode_uppercase(utf8_decode(ch))) out.push_back('_');
        for (char c : ch) out.push_back(ascii_lower(c));
        i += len;
    }
    return out;
}

// snake_case field name to words joined, each starting upper case.
std::string field_pascal_case(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    // Starts true so that the first word is raised too. Underscores are dropped, so `_first__name`
    // gives `FirstName`; a digit uses up the flag, so `a_1b` gives `A1b`.
    bool capitalize = true;
    for (char c : name) {
        if (c == '_') {
            capitalize = true;
        } else if (capitalize) {
            out.push_back(ascii_upper(c));
            capitalize = false;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The text as a Rust string literal in debug form.
std::string debug_str(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "\\u{%x}", unsigned(static_cast<unsigned char>(c)));
                    out += buf;
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
    return out;
}

}  // namespace

std::string ParseError::to_string() const {
    std::string msg = "unknown rename rule `rename_all = " + debug_str(unknown_) + "`, expected one of ";
    for (size_t i = 0; i < kRules.size(); ++i) {
        if (i > 0) msg += ", ";
        msg += debug_str(kRules[i].name);
    }
    return msg;
}

std::optional<RenameRule> RenameRule::from_str(std::string_view text) {
    for (const NamedRule& rule : kRules)
        if (rule.name == text) return RenameRule(rule.kind);
    return std::nullopt;
}

std::string RenameRule::apply_to_variant(std::string_view name) const {
    switch (kind_) {
        case None:
        case PascalCase: return std::string(name);
        case LowerCase: return lowered(name);
        case UpperCase: return raised(name);
        case CamelCase: return first_lowered(std::string(name));
        case SnakeCase: return variant_snake_case(name);
        case ScreamingSnakeCase: return raised(variant_snake_case(name));
        case KebabCase: return underscores_to_dashes(variant_snake_case(name));
        case ScreamingKebabCase: return underscores_to_dashes(raised(variant_snake_case(name)));
    }
    return std::string(name);
}

// `lowercase` and `snake_case` change nothing here, and `UPPERCASE` keeps the underscores:
// `very_tasty` gives `VERY_TASTY`, the same as `SCREAMING_SNAKE_CASE`.
std::string RenameRule::apply_to_field(std::string_view name) const {
    switch (kind_) {
        case None:
        case LowerCase:
        case SnakeCase: return std::string(name);
        case UpperCase:
        case ScreamingSnakeCase: return raised(name);
        case PascalCase: return field_pascal_case(name);
        case CamelCase: return first_lowered(field_pascal_case(name));
        case KebabCase: return underscores_to_dashes(std::string(name));
        case ScreamingKebabCase: return underscores_to_dashes(raised(name));
    }
    return std::string(name);
}

}  // namespace tarvo::internals::case_
