// Shared by the syntax tests: lexing source text and comparing token streams exactly.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include "tokens/lexer.hpp"
#include "tokens/printer.hpp"
#include "tokens/token.hpp"

namespace tarvo::syntax::testing {

// Source text to tokens, every token with its own span; a lex error fails the test.
inline tokens::TokenStream lex(std::string_view text) {
    auto result = tokens::lex_source(text);
    if (auto* err = std::get_if<tokens::LexError>(&result)) {
        ADD_FAILURE() << "lex error: " << err->message << " in: " << text;
        return {};
    }
    return std::get<tokens::Lexed>(std::move(result)).tokens;
}

inline const char* delimiter_name(tokens::Delimiter d) {
    switch (d) {
        case tokens::Delimiter::Parenthesis: return "()";
        case tokens::Delimiter::Brace: return "{}";
        case tokens::Delimiter::Bracket: return "[]";
        case tokens::Delimiter::None: return "none";
    }
    return "?";
}

// Empty when the streams have the same tokens with the same texts, spacing and spans;
// otherwise where they first differ.
inline std::string first_difference(const tokens::TokenStream& a, const tokens::TokenStream& b,
                                    const std::string& where = "") {
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        std::string at = where + "[" + std::to_string(i) + "]";
        if (i >= a.size() || i >= b.size()) return at + ": one stream ends early";
        const tokens::TokenTree& x = a[i];
        const tokens::TokenTree& y = b[i];
        if (x.node.index() != y.node.index()) return at + ": different kinds: " + tokens::to_string(x) + " vs " + tokens::to_string(y);
        if (x.span() != y.span()) return at + ": different spans at " + tokens::to_string(x);
        if (auto* i1 = x.ident()) {
            if (i1->text != y.ident()->text || i1->raw != y.ident()->raw) return at + ": " + i1->text + " vs " + y.ident()->text;
        } else if (auto* p = x.punct()) {
            if (p->ch != y.punct()->ch) return at + ": punct " + p->ch + " vs " + y.punct()->ch;
            if (p->spacing != y.punct()->spacing) return at + ": spacing of " + p->ch;
        } else if (auto* l = x.literal()) {
            if (l->text != y.literal()->text) return at + ": " + l->text + " vs " + y.literal()->text;
        } else {
            const tokens::Group& g = *x.group();
            const tokens::Group& h = *y.group();
            if (g.delimiter != h.delimiter) return at + ": delimiter " + delimiter_name(g.delimiter);
            if (g.span_open != h.span_open || g.span_close != h.span_close) return at + ": group spans";
            std::string inner = first_difference(g.stream, h.stream, at);
            if (!inner.empty()) return inner;
        }
    }
    return "";
}

}  // namespace tarvo::syntax::testing
