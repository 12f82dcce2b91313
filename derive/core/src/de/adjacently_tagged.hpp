// Deserialize bodies of adjacently tagged enums: a map (or a sequence) of the tag, which
// names the variant, and the content, which holds its data, in either order.
#pragma once

#include <string>

#include "de/enums.hpp"
#include "de/parameters.hpp"
#include "fragment.hpp"
#include "internals/ast.hpp"

namespace tarvo::de {

Fragment deserialize_adjacently_tagged_enum(const Parameters& params, VariantSlice variants,
                                            const internals::attr::Container& cattrs, const std::string& tag,
                                            const std::string& content);

}  // namespace tarvo::de
