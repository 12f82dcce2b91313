// The steps every derive takes from the parsed item to the wrapped output. Each generator
// supplies its direction, its own preconditions and the impl; everything else is here.
#pragma once

#include <variant>

#include "internals/ast.hpp"
#include "internals/ctxt.hpp"
#include "syntax/common.hpp"
#include "syntax/error.hpp"
#include "tokens/token.hpp"

namespace tarvo {

struct Generator {
    internals::Derive direction;
    // Reports the containers this generator cannot implement; runs before the collector closes.
    void (*precondition)(const internals::Ctxt& ctxt, const internals::Container& container);
    // The impl (or inherent function) of a model that passed every check, before wrapping.
    tokens::TokenStream (*generate)(const internals::Container& container);
};

// Replaces `Self` in the item, builds the model with its checks, runs the preconditions,
// closes the collector and, when nothing was reported, wraps the generated code in its
// constant. Otherwise every error of the item, in report order.
std::variant<tokens::TokenStream, syntax::Error> expand_derive(syntax::DeriveInput& input, const Generator& generator);

}  // namespace tarvo
