// A piece of generated code and the three ways of printing it.
#pragma once

#include <utility>

#include "tokens/token.hpp"

namespace tarvo {

// Either an expression or a block of statements; the place it goes decides its punctuation.
class Fragment {
public:
    enum class Kind { Expr, Block };

    static Fragment expr(tokens::TokenStream tokens) { return Fragment(Kind::Expr, std::move(tokens)); }
    static Fragment block(tokens::TokenStream tokens) { return Fragment(Kind::Block, std::move(tokens)); }

    Kind kind() const { return kind_; }
    const tokens::TokenStream& tokens() const { return tokens_; }
    // The tokens, taken out of a fragment that is not used again.
    tokens::TokenStream into_tokens() && { return std::move(tokens_); }

private:
    Fragment(Kind kind, tokens::TokenStream tokens) : kind_(kind), tokens_(std::move(tokens)) {}
    Kind kind_;
    tokens::TokenStream tokens_;
};

// As an expression: a block goes inside braces, an expression stands bare.
struct Expr {
    const Fragment& fragment;
};
// As statements: both stand bare.
struct Stmts {
    const Fragment& fragment;
};
// As a match-arm body: an expression is followed by a comma, a block goes inside braces.
struct Match {
    const Fragment& fragment;
};

void to_tokens(const Expr& expr, tokens::TokenStream& out);
void to_tokens(const Stmts& stmts, tokens::TokenStream& out);
void to_tokens(const Match& arm, tokens::TokenStream& out);

// The same printings of a fragment printed once, as the last use of it: its tokens are moved
// into the result rather than copied (a whole impl body, or a match arm per variant).
tokens::TokenStream into_expr(Fragment&& fragment);
tokens::TokenStream into_stmts(Fragment&& fragment);
tokens::TokenStream into_match(Fragment&& fragment);

}  // namespace tarvo
