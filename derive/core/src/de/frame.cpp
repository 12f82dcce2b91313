#include "de/frame.hpp"

#include <stdexcept>

#include "internals/ast.hpp"
#include "pipeline.hpp"

namespace tarvo::de {

using internals::Container;
using internals::Ctxt;

namespace {

// No body is generated yet; the item's own errors still come first.
void report_unsupported_deserialize(const Ctxt& ctxt, const Container& container) {
    ctxt.error_spanned_by(*container.original, "Tarvo cannot derive Deserialize yet");
}

tokens::TokenStream generate_deserialize(const Container&) {
    throw std::logic_error("no deserialize body is generated yet");
}

}  // namespace

std::variant<tokens::TokenStream, syntax::Error> expand_derive_deserialize(syntax::DeriveInput& input) {
    static constexpr Generator deserialize_generator{internals::Derive::Deserialize, report_unsupported_deserialize,
                                                     generate_deserialize};
    return expand_derive(input, deserialize_generator);
}

}  // namespace tarvo::de
