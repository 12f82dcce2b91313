// Keyword constants of the attribute language.
#pragma once

#include <string>
#include <string_view>

namespace tarvo::internals {

// A keyword; a path equals it when the path is one bare identifier with the same text
// (language keywords such as `crate` count as identifiers). Displays as its text.
class Symbol {
public:
    constexpr explicit Symbol(std::string_view text) : text_(text) {}
    constexpr std::string_view text() const { return text_; }
    std::string to_string() const { return std::string(text_); }
    constexpr bool operator==(const Symbol&) const = default;

private:
    std::string_view text_;
};

namespace symbol {

inline constexpr Symbol TARVO{"tarvo"};

// Names.
inline constexpr Symbol RENAME{"rename"};
inline constexpr Symbol RENAME_ALL{"rename_all"};
inline constexpr Symbol RENAME_ALL_FIELDS{"rename_all_fields"};
inline constexpr Symbol ALIAS{"alias"};

// Container keywords (`default`, `bound` and `untagged` also elsewhere).
inline constexpr Symbol TRANSPARENT{"transparent"};
inline constexpr Symbol DENY_UNKNOWN_FIELDS{"deny_unknown_fields"};
inline constexpr Symbol DEFAULT{"default"};
inline constexpr Symbol BOUND{"bound"};
inline constexpr Symbol UNTAGGED{"untagged"};
inline constexpr Symbol TAG{"tag"};
inline constexpr Symbol CONTENT{"content"};
inline constexpr Symbol FROM{"from"};
inline constexpr Symbol TRY_FROM{"try_from"};
inline constexpr Symbol INTO{"into"};
inline constexpr Symbol REMOTE{"remote"};
inline constexpr Symbol FIELD_IDENTIFIER{"field_identifier"};
inline constexpr Symbol VARIANT_IDENTIFIER{"variant_identifier"};
inline constexpr Symbol CRATE{"crate"};
inline constexpr Symbol EXPECTING{"expecting"};
inline constexpr Symbol ALIAS_ALL{"alias_all"};
inline constexpr Symbol ALIAS_ALL_FIELDS{"alias_all_fields"};
inline constexpr Symbol SKIP_SERIALIZING_NONE{"skip_serializing_none"};
inline constexpr Symbol VALIDATE{"validate"};

// Variant keywords (all but `other` also on fields).
inline constexpr Symbol SKIP{"skip"};
inline constexpr Symbol SKIP_SERIALIZING{"skip_serializing"};
inline constexpr Symbol SKIP_DESERIALIZING{"skip_deserializing"};
inline constexpr Symbol OTHER{"other"};
inline constexpr Symbol SERIALIZE_WITH{"serialize_with"};
inline constexpr Symbol DESERIALIZE_WITH{"deserialize_with"};
inline constexpr Symbol WITH{"with"};
inline constexpr Symbol BORROW{"borrow"};

// Field-only keywords.
inline constexpr Symbol SKIP_SERIALIZING_IF{"skip_serializing_if"};
inline constexpr Symbol GETTER{"getter"};
inline constexpr Symbol FLATTEN{"flatten"};

// Keys of a split value `(serialize = ..., deserialize = ...)`.
inline constexpr Symbol SERIALIZE{"serialize"};
inline constexpr Symbol DESERIALIZE{"deserialize"};

// Other attributes of the item that the container builder looks at.
inline constexpr Symbol NON_EXHAUSTIVE{"non_exhaustive"};
inline constexpr Symbol REPR{"repr"};

}  // namespace symbol

}  // namespace tarvo::internals
