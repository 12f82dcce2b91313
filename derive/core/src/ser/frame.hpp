// The entry of the serialize generator: the preconditions, the choice of body and the impl
// around it.
#pragma once

#include <variant>

#include "fragment.hpp"
#include "internals/ast.hpp"
#include "ser/parameters.hpp"
#include "syntax/error.hpp"
#include "syntax/generics.hpp"

namespace tarvo::ser {

// The generated impl wrapped in its constant, or every error of the item.
std::variant<tokens::TokenStream, syntax::Error> expand_derive_serialize(syntax::DeriveInput& input);

// Containers that can never be serialized.
void precondition(const internals::Ctxt& ctxt, const Container& container);

Fragment serialize_body(const Container& container, const Parameters& params);

}  // namespace tarvo::ser
