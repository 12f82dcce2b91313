// Case-conversion rules of `rename_all` and `rename_all_fields`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvo::internals::case_ {

// A rule name the user wrote that is none of the eight.
class ParseError {
public:
    explicit ParseError(std::string unknown) : unknown_(std::move(unknown)) {}
    const std::string& unknown() const { return unknown_; }
    // The message the user sees; it names `rename_all` whichever keyword held the rule.
    std::string to_string() const;

private:
    std::string unknown_;
};

class RenameRule {
public:
    // In the order of the rule table (also the order of the error message).
    enum Kind : uint8_t {
        None,
        LowerCase,
        UpperCase,
        PascalCase,
        CamelCase,
        SnakeCase,
        ScreamingSnakeCase,
        KebabCase,
        ScreamingKebabCase,
    };

    constexpr RenameRule() = default;
    constexpr RenameRule(Kind kind) : kind_(kind) {}

    // The rule named exactly `text`; "none" cannot be written. Nothing for any other text,
    // which `ParseError(text)` reports.
    static std::optional<RenameRule> from_str(std::string_view text);

    // Variant identifiers are taken to be PascalCase, field identifiers snake_case.
    std::string apply_to_variant(std::string_view name) const;
    std::string apply_to_field(std::string_view name) const;

    // This rule unless it is none, else `other`. (`or` itself is a C++ operator word.)
    constexpr RenameRule or_(RenameRule other) const { return kind_ == None ? other : *this; }

    constexpr Kind kind() const { return kind_; }
    constexpr bool is_none() const { return kind_ == None; }
    constexpr bool operator==(const RenameRule&) const = default;

private:
    Kind kind_ = None;
};

}  // namespace tarvo::internals::case_
