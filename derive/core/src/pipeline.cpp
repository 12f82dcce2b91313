/*
 * Drives a derive from parsed item to wrapped output in a fixed order, reaching the generator only
 * once the error collector has closed with nothing reported.
 */
#include "pipeline.hpp"

#include <optional>
#include <utility>

#include "dummy.hpp"
#include "internals/receiver.hpp"

namespace tarvo {

std::variant<tokens::TokenStream, syntax::Error> expand_derive(syntax::DeriveInput& input, const Generator& generator) {
    internals::replace_receiver(input);
    internals::Ctxt ctxt;
    std::optional<internals::Container> container = internals::Container::from_ast(ctxt, input, generator.direction);
    // The dereference relies on from_ast having reported at least one error whenever it gives no
    // container.
    if (!container) return *std::move(ctxt).check();
    generator.precondition(ctxt, *container);
    if (auto errors = std::move(ctxt).check()) return *std::move(errors);
    tokens::TokenStream code = generator.generate(*container);
    return dummy::wrap_in_const(container->attrs.custom_tarvo_path(), std::move(code));
}

}  // namespace tarvo
