// Arm bodies of internally and adjacently tagged enums, and struct variants with a
// flattened field in every form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "fragment.hpp"
#include "internals/ast.hpp"
#include "ser/enums.hpp"
#include "ser/parameters.hpp"

namespace tarvo::ser {

// `&1u64`, `&-1i64` or `&true` when the variant's tag is a number or bool, else nothing.
std::optional<tokens::TokenStream> serialize_tag_value(const internals::Variant& variant);

Fragment serialize_internally_tagged_variant(const Parameters& params, const internals::Variant& variant,
                                             const internals::attr::Container& container_attrs,
                                             const std::string& tag);

Fragment serialize_adjacently_tagged_variant(const Parameters& params, const internals::Variant& variant,
                                             const internals::attr::Container& container_attrs,
                                             uint32_t variant_index, const std::string& tag,
                                             const std::string& content);

Fragment serialize_struct_variant_with_flatten(const StructVariantForm& form, const Parameters& params,
                                               const Fields& fields, const std::string& name);

}  // namespace tarvo::ser
