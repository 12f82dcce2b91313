#include "tokens/token.hpp"

namespace tarvo::tokens {

Span TokenTree::span() const {
    return std::visit([](const auto& node) { return node.span; }, node);
}

void TokenTree::set_span(Span s) {
    std::visit([s](auto& node) { node.span = s; }, node);
    if (auto* g = group()) {
        g->span_open = s;
        g->span_close = s;
    }
}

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
