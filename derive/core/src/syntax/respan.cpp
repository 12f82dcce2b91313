/*
 * Gives every token of a type or path one span by printing the node, respanning the printed stream
 * and parsing that again.
 */
#include "syntax/respan.hpp"

#include <stdexcept>

#include "syntax/error.hpp"
#include "syntax/paths.hpp"
#include "syntax/types.hpp"

namespace tarvo::syntax {

namespace {

template <class T, class Parse>
T reparse_with_span(const T& node, Span span, Parse parse) {
    TokenStream printed;
    to_tokens(node, printed);
    // Changes the printed copy only, so `node` keeps its own spans.
    tokens::respan(printed, span);
    try {
        return parse(printed);
    } catch (const Error& err) {
        // Quotes only the first message of the parse error.
        throw std::logic_error("a syntax node printed to tokens that do not parse: " + err.messages().front().text);
    }
}

}  // namespace

Type respanned(const Type& ty, Span span) {
    return reparse_with_span(ty, span, [](const TokenStream& t) { return parse_type(t); });
}

Path respanned(const Path& path, Span span) {
    return reparse_with_span(path, span, [](const TokenStream& t) { return parse_path(t); });
}

}  // namespace tarvo::syntax
