// The entry of the deserialize generator: the two preconditions of this direction, the
// choice of body and the impl around it.
#pragma once

#include <variant>

#include "de/parameters.hpp"
#include "fragment.hpp"
#include "internals/ast.hpp"
#include "syntax/error.hpp"

namespace tarvo::de {

// The generated impl wrapped in its constant, or every error of the item.
std::variant<tokens::TokenStream, syntax::Error> expand_derive_deserialize(syntax::DeriveInput& input);

// `precondition_sized`, then `precondition_no_de_lifetime`.
void precondition(const internals::Ctxt& cx, const Container& cont);
// A struct whose last field is a slice cannot be built by value.
void precondition_sized(const internals::Ctxt& cx, const Container& cont);
// A lifetime parameter `'de` would clash with the impl's own.
void precondition_no_de_lifetime(const internals::Ctxt& cx, const Container& cont);

Fragment deserialize_body(const Container& cont, const Parameters& params);

}  // namespace tarvo::de
