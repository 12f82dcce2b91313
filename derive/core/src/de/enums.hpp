// Deserialize bodies of enums: the split into tagged variants and trailing untagged ones, the
// choice of body by representation, the variant identifier every tagged body shares, and the
// externally tagged body with its variants.
#pragma once

#include <span>
#include <vector>

#include "de/parameters.hpp"
#include "fragment.hpp"
#include "internals/ast.hpp"
#include "internals/function_ref.hpp"
#include "syntax/common.hpp"
#include "tokens/template.hpp"
#include "tokens/token.hpp"

namespace tarvo::de {

// Some of an enum's variants, always starting at its first variant, so that a variant's
// position here is its position in the enum.
using VariantSlice = std::span<const internals::Variant>;

// The tagged variants first, by the container's representation, then the trailing variants
// marked `untagged`.
Fragment deserialize_enum(const Parameters& params, VariantSlice variants, const internals::attr::Container& cattrs);
// The body of one representation for all of `variants`.
Fragment deserialize_homogeneous_enum(const Parameters& params, VariantSlice variants,
                                      const internals::attr::Container& cattrs);

// One match arm per variant that is read, in order: `arm`, a template of `#variant_name` (the
// variant's `__field` identifier) and `#block`, around the body that `body` gives.
std::vector<tokens::TokenStream> variant_arms(VariantSlice variants, const tokens::Template& arm,
                                              internals::FunctionRef<Fragment(const internals::Variant&)> body);

// What every tagged body declares: `VARIANTS`, and the variant identifier `__Field` (as
// statements) whose unmatched names report the constant's list, or go to the `other` variant.
struct VariantEnum {
    tokens::TokenStream variants_const;
    tokens::TokenStream variant_visitor;
};
VariantEnum prepare_enum_variant_enum(VariantSlice variants, const internals::attr::Container& cattrs);
// Whether a variant that is read has a number or bool tag: `__Field` then reads any value.
bool has_tag_values(VariantSlice variants);

Fragment deserialize_externally_tagged_enum(const Parameters& params, VariantSlice variants,
                                            const internals::attr::Container& cattrs);
// One variant read through the variant access `__variant`.
Fragment deserialize_externally_tagged_variant(const Parameters& params, const internals::Variant& variant,
                                               const internals::attr::Container& cattrs);
Fragment deserialize_externally_tagged_newtype_variant(const tokens::Ident& variant_ident, const Parameters& params,
                                                       const internals::Field& field,
                                                       const internals::attr::Container& cattrs);

// A variant read whole by its own `deserialize_with` function: the wrapper items, the wrapper
// type, and the closure that turns the wrapper into the variant.
struct VariantWith {
    tokens::TokenStream wrapper;
    tokens::TokenStream wrapper_ty;
    tokens::TokenStream unwrap_fn;
};
VariantWith wrap_deserialize_variant_with(const Parameters& params, const internals::Variant& variant,
                                          const syntax::ExprPath& deserialize_with);
// The closure that builds the variant from the function's value: `()`, the one field's value,
// or a tuple of every field's value in order. With `with_wrapper` the value is the `value` of
// a `__DeserializeWith`.
tokens::TokenStream unwrap_to_variant_closure(const Parameters& params, const internals::Variant& variant,
                                              bool with_wrapper);

}  // namespace tarvo::de
