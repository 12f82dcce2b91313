#include "de/frame.hpp"

#include "internals/ast.hpp"
#include "syntax/items.hpp"

namespace tarvo::de {

using internals::Container;
using internals::Ctxt;

std::variant<tokens::TokenStream, syntax::Error> expand_derive_deserialize(syntax::DeriveInput& input) {
    Ctxt ctxt;
    std::optional<Container> container = Container::from_ast(ctxt, input, internals::Derive::Deserialize);
    if (container) {
        // No body is generated yet; the item's own errors still come first.
        ctxt.error_spanned_by(input, "Tarvo cannot derive Deserialize yet");
    }
    return *std::move(ctxt).check();
}

}  // namespace tarvo::de
