/*
 * Reads and replaces the spans of token trees of any kind, one tree at a time or through a whole
 * stream.
 */
#include "tokens/token.hpp"

#include <ostream>

namespace tarvo::tokens {

Span TokenTree::span() const {
    Span s;
    node.visit([&s](const auto& kind) { s = kind.span; });
    return s;
}

void TokenTree::set_span(Span s) {
    node.visit([s](auto& kind) { kind.span = s; });
    // The visit sets only the span common to all kinds; a group also has its delimiters' spans.
    // Its contents are left to `respan`.
    if (auto* g = group()) {
        g->span_open = s;
        g->span_close = s;
    }
}

std::ostream& operator<<(std::ostream& out, const Text& text) { return out << text.str(); }

// Iterative, so that a deeply nested stream built by code cannot exhaust the stack.
void respan(TokenStream& stream, Span span) {
    std::vector<TokenStream*> pending{&stream};
    while (!pending.empty()) {
        TokenStream* current = pending.back();
        pending.pop_back();
        for (auto& tree : *current) {
            tree.set_span(span);
            if (auto* g = tree.group()) pending.push_back(&g->stream);
        }
    }
}

}  // namespace tarvo::tokens
