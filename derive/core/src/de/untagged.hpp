// Deserialize bodies of untagged enums, which buffer the input and try each variant on it in
// turn, and the variant bodies that read from a given deserializer, which the internally and
// adjacently tagged bodies share.
#pragma once

#include <optional>

#include "de/enums.hpp"
#include "de/parameters.hpp"
#include "fragment.hpp"
#include "internals/ast.hpp"
#include "tokens/template.hpp"
#include "tokens/token.hpp"

namespace tarvo::de {

Fragment deserialize_untagged_enum(const Parameters& params, VariantSlice variants,
                                   const internals::attr::Container& cattrs);
// The untagged body, trying `first_attempt` (an expression, the tagged variants' body) before
// the variants; the first success wins and no attempt's error is reported.
Fragment deserialize_untagged_enum_after(const Parameters& params, VariantSlice variants,
                                         const internals::attr::Container& cattrs,
                                         const std::optional<tokens::TokenStream>& first_attempt);

// One variant read from `deserializer`.
Fragment deserialize_untagged_variant(const Parameters& params, const internals::Variant& variant,
                                      const internals::attr::Container& cattrs, tokens::TokenStream deserializer);
Fragment deserialize_untagged_newtype_variant(const tokens::Ident& variant_ident, const Parameters& params,
                                              const internals::Field& field, const tokens::TokenStream& deserializer);

// The value of a unit variant, or of a newtype variant whose only field is skipped (its
// default).
tokens::TokenStream unit_variant_value(const Parameters& params, const internals::Variant& variant,
                                       const internals::attr::Container& cattrs);
// A unit variant read by `unit_tpl`, a template of `#deserializer`, the texts `#type_name` and
// `#variant_name` that its visitor names, and the `#value` it builds.
tokens::TokenStream read_unit_variant(const tokens::Template& unit_tpl, const Parameters& params,
                                      const internals::Variant& variant, const internals::attr::Container& cattrs,
                                      tokens::TokenStream deserializer);

}  // namespace tarvo::de
