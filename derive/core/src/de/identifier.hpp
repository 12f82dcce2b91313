// Field and variant identifiers: the code that turns a map key or an enum tag (a string, a
// byte string or an unsigned index) into a value of a small enum, one value per field or
// variant that can be read.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "de/parameters.hpp"
#include "fragment.hpp"
#include "internals/ast.hpp"
#include "tokens/token.hpp"

namespace tarvo::de {

// One field or variant that can be read.
struct IdentifierEntry {
    std::string name;                        // its deserialize name
    tokens::Ident ident;                     // its case in the identifier enum
    const std::set<std::string>* aliases;    // every text accepted for it, the name included
    bool name_only = false;                  // matched by name, never by index
};
using IdentifierList = std::vector<IdentifierEntry>;

// `__field` + `i`, call-site: `i` counts every field (or variant) of the container, read or not.
tokens::Ident field_i(size_t i);

// The visitor methods that match a key against `fields`: `expecting`, the index (or, with
// `collect_other_fields`, the catch-all content) methods, `visit_str`, `visit_bytes`, and the
// borrowed forms when `fallthrough_borrowed` is given or other fields are collected.
Fragment deserialize_identifier(const tokens::TokenStream& this_value, const IdentifierList& fields, bool is_variant,
                                const std::optional<tokens::TokenStream>& fallthrough,
                                const std::optional<tokens::TokenStream>& fallthrough_borrowed,
                                bool collect_other_fields, const std::string* expecting);

// The private enum `__Field` with its visitor and its `Deserialize` impl.
Fragment deserialize_generated_identifier(const IdentifierList& fields, const internals::attr::Container& cattrs,
                                          bool is_variant, const std::optional<tokens::TokenStream>& ignore_variant,
                                          const std::optional<tokens::TokenStream>& fallthrough);

// A variant tag that is a number or bool, and the variant's case in `__Field`.
struct TagValueEntry {
    const internals::attr::TagValue* value;
    tokens::Ident ident;
};

// `__Field` of an enum with number or bool tags: read with `deserialize_any`, since the tag
// may be a string, a number or a bool; numbers and bools match `values`, strings `names`.
// An unmatched tag is the `fallthrough` case, or an unknown variant of `VARIANTS`.
Fragment deserialize_tag_value_identifier(const IdentifierList& names, const std::vector<TagValueEntry>& values,
                                          const std::optional<tokens::TokenStream>& fallthrough);

// The identifier of the fields of a struct or struct variant (printed as statements).
Fragment deserialize_field_identifier(const IdentifierList& fields, const internals::attr::Container& cattrs);

// The fields that a map key can name: neither skipped nor flattened, with `field_i` of their
// position.
IdentifierList field_identifiers(const std::vector<internals::Field>& fields);

// The whole `deserialize` body of an enum marked `field_identifier` or `variant_identifier`.
Fragment deserialize_custom_identifier(const Parameters& params, const std::vector<internals::Variant>& variants,
                                       const internals::attr::Container& cattrs);

}  // namespace tarvo::de
