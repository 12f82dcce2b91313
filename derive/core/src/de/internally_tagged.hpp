// Deserialize bodies of internally tagged enums: the tag is taken out of the buffered input,
// and the variant it names is read from the rest.
#pragma once

#include <string>

#include "de/enums.hpp"
#include "de/parameters.hpp"
#include "fragment.hpp"
#include "internals/ast.hpp"
#include "tokens/token.hpp"

namespace tarvo::de {

Fragment deserialize_internally_tagged_enum(const Parameters& params, VariantSlice variants,
                                            const internals::attr::Container& cattrs, const std::string& tag);
// One variant read from `deserializer`, the input without its tag.
Fragment deserialize_internally_tagged_variant(const Parameters& params, const internals::Variant& variant,
                                               const internals::attr::Container& cattrs,
                                               tokens::TokenStream deserializer);

}  // namespace tarvo::de
