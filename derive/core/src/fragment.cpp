/*
 * Prints a fragment as an expression, as statements or as a match-arm body, adding braces or a
 * comma where the position needs them. The to_tokens overloads copy from a fragment that stays
 * usable, while the into_ functions take its tokens, and both sets must keep the same punctuation.
 */
#include "fragment.hpp"

#include <utility>

#include "tokens/template.hpp"

namespace tarvo {

using tokens::Delimiter;
using tokens::Group;
using tokens::TokenStream;

namespace {

void braced(const TokenStream& body, TokenStream& out) {
    out.push_back(Group::with_span(Delimiter::Brace, body, tokens::Span::call_site()));
}

TokenStream braced(TokenStream&& body) {
    TokenStream out;
    out.push_back(Group::with_span(Delimiter::Brace, std::move(body), tokens::Span::call_site()));
    return out;
}

}  // namespace

void to_tokens(const Expr& expr, TokenStream& out) {
    if (expr.fragment.kind() == Fragment::Kind::Block) {
        braced(expr.fragment.tokens(), out);
    } else {
        // Nothing is put around a bare expression, so operators next to it in a template can bind
        // to part of it.
        tokens::extend(out, expr.fragment.tokens());
    }
}

void to_tokens(const Stmts& stmts, TokenStream& out) { tokens::extend(out, stmts.fragment.tokens()); }

// An expression `x` becomes `x,` and a block `a; b` becomes `{ a; b }`, which Rust accepts as an
// arm without a comma.
void to_tokens(const Match& arm, TokenStream& out) {
    if (arm.fragment.kind() == Fragment::Kind::Block) {
        braced(arm.fragment.tokens(), out);
    } else {
        tokens::extend(out, arm.fragment.tokens());
        out.push_back(tokens::Punct{',', tokens::Spacing::Alone, tokens::Span::call_site()});
    }
}

TokenStream into_expr(Fragment&& fragment) {
    // Read before the tokens are taken, so the fragment is not touched after the move.
    const Fragment::Kind kind = fragment.kind();
    TokenStream tokens = std::move(fragment).into_tokens();
    if (kind == Fragment::Kind::Block) return braced(std::move(tokens));
    return tokens;
}

TokenStream into_stmts(Fragment&& fragment) { return std::move(fragment).into_tokens(); }

TokenStream into_match(Fragment&& fragment) {
    const Fragment::Kind kind = fragment.kind();
    TokenStream tokens = std::move(fragment).into_tokens();
    if (kind == Fragment::Kind::Block) return braced(std::move(tokens));
    tokens.push_back(tokens::Punct{',', tokens::Spacing::Alone, tokens::Span::call_site()});
    return tokens;
}

}  // namespace tarvo
