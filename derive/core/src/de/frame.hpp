// The entry of the deserialize generator.
#pragma once

#include <variant>

#include "syntax/common.hpp"
#include "syntax/error.hpp"

namespace tarvo::de {

// The generated impl wrapped in its constant, or every error of the item.
std::variant<tokens::TokenStream, syntax::Error> expand_derive_deserialize(syntax::DeriveInput& input);

}  // namespace tarvo::de
