// Test support: lexing test text, token trees as short text, and deep comparison including
// spans.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include "tokens/lexer.hpp"
#include "tokens/token.hpp"

namespace tarvo::tokens::testing {

// The text lexed with `span` on every token; a lex error fails the test and gives no tokens.
inline TokenStream lexed(std::string_view text, Span span = Span::call_site()) {
    SpanLexResult result = lex_with_span(text, span);
    if (auto* error = std::get_if<LexError>(&result)) {
        ADD_FAILURE() << "does not lex: " << error->message << " in: " << text;
        return {};
    }
    return std::get<TokenStream>(std::move(result));
}

// `a`, `r#a` for identifiers, `+` and `+~` (joint) for puncts, `` `1u8` `` for literals,
// `( ... )`, `[ ... ]`, `{ ... }` and `« ... »` (invisible) for groups.
inline std::string describe(const TokenStream& stream);

inline void describe_into(const TokenTree& tree, std::string& out) {
    if (!out.empty() && out.back() != ' ') out += ' ';
    if (const Ident* i = tree.ident()) {
        out += (i->raw ? "r#" : "") + i->text;
    } else if (const Punct* p = tree.punct()) {
        out += p->ch;
        if (p->spacing == Spacing::Joint) out += '~';
    } else if (const Literal* l = tree.literal()) {
        out += "`" + l->text + "`";
    } else if (const Group* g = tree.group()) {
        static constexpr const char* kOpen[] = {"(", "{", "[", "«"};
        static constexpr const char* kClose[] = {")", "}", "]", "»"};
        out += kOpen[int(g->delimiter)];
        std::string inner = describe(g->stream);
        if (!inner.empty()) out += " " + inner;
        out += " ";
        out += kClose[int(g->delimiter)];
    }
}

inline std::string describe(const TokenStream& stream) {
    std::string out;
    for (const TokenTree& tree : stream) describe_into(tree, out);
    return out;
}

// Same trees, texts, spacing and spans (all three of a group).
inline bool same_trees(const TokenStream& a, const TokenStream& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        const TokenTree& x = a[k];
        const TokenTree& y = b[k];
        if (x.kind() != y.kind() || !(x.span() == y.span())) return false;
        if (auto* i = x.ident()) {
            if (i->text != y.ident()->text || i->raw != y.ident()->raw) return false;
        } else if (auto* p = x.punct()) {
            if (p->ch != y.punct()->ch || p->spacing != y.punct()->spacing) return false;
        } else if (auto* l = x.literal()) {
            if (l->text != y.literal()->text) return false;
        } else if (auto* g = x.group()) {
            const Group* h = y.group();
            if (g->delimiter != h->delimiter || !(g->span_open == h->span_open) ||
                !(g->span_close == h->span_close) || !same_trees(g->stream, h->stream)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace tarvo::tokens::testing
