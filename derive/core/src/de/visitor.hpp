// The private visitor type that every struct and enum body declares inside its block, and
// the pieces of it that bodies share.
#pragma once

#include <string>

#include "de/parameters.hpp"
#include "internals/attr.hpp"
#include "tokens/token.hpp"

namespace tarvo::de {

// `struct #name` holding `fields` besides its markers of the target type and of the
// deserializer's lifetime, and its impl of `trait` (a runtime trait of that lifetime) holding
// `type Value`, the target type, and `items`.
tokens::TokenStream marker_type(const Parameters& params, const tokens::Ident& name, tokens::TokenStream fields,
                                const tokens::TokenStream& trait, tokens::TokenStream items);
// `marker_type` as a `Visitor` holding `methods`.
tokens::TokenStream visitor_type(const Parameters& params, const tokens::Ident& name, tokens::TokenStream methods);
// The body's `__Visitor`: `visitor_type` with `expecting` before the methods.
tokens::TokenStream visitor_declaration(const Parameters& params, const std::string& expecting,
                                        tokens::TokenStream methods);
// `#name { marker: ..., lifetime: ... }`, `__Visitor` unless another name is given.
tokens::TokenStream visitor_value(const Parameters& params, const tokens::Ident& name = tokens::Ident("__Visitor"));

// `fn expecting(...)` writing `expecting`.
tokens::TokenStream expecting_method(const std::string& expecting);

// The container's `expecting` text when it has one, else `fallback`.
std::string expecting_or(const internals::attr::Container& cattrs, std::string fallback);

// How a body names the value it builds: the container (its own identifier when fields are
// reached through getters, since the local definition is built and converted), followed by
// `::#variant` for a variant.
tokens::TokenStream construction_path(const Parameters& params, const tokens::Ident* variant);
// The local `var` that holds a field's value, where the body builds the value from it. In a
// remote container's body it points at the mirror's field, so that a remote field of another
// type is reported there.
tokens::TokenStream construction_value(const Parameters& params, const internals::Field& field, tokens::Ident var);
// The finished value: `result`, converted into the target type when it was built locally.
tokens::TokenStream finished_value(const Parameters& params, tokens::TokenStream result);

}  // namespace tarvo::de
