// Printing expressions.
#include "syntax/print_internal.hpp"

namespace tarvo::syntax {

using namespace detail;

// Writes expressions as tokens. The `Expr` overload visits the node with an `ExprPrinter`, whose
// operators append to the one shared `out` and recurse through `to_tokens` for operands. Contents
// of a delimited group are first rendered into a separate stream, since a group token is built
// around its finished contents. Nothing is added for precedence, so a tree that needs parentheses
// must hold an `ExprParen`.
void to_tokens(const ExprLit& node, TokenStream& out) { out.push_back(node.lit); }

void to_tokens(const ExprPath& node, TokenStream& out) { print_qualified_path(node.qself, node.path, out); }

namespace {

struct ExprPrinter {
    TokenStream& out;

    void operator()(const ExprVerbatim& e) const { tokens::extend(out, e.tokens); }
    void operator()(const ExprLit& e) const { to_tokens(e, out); }
    void operator()(const ExprPath& e) const { to_tokens(e, out); }
    void operator()(const ExprGroup& e) const {
        print_group(Delimiter::None, e.group, tokens_of(*e.expr), out);
    }
    void operator()(const ExprParen& e) const {
        print_group(Delimiter::Parenthesis, e.paren, tokens_of(*e.expr), out);
    }
    void operator()(const ExprUnary& e) const {
        out.push_back(e.op);
        to_tokens(*e.expr, out);
    }
    void operator()(const ExprBinary& e) const {
        to_tokens(*e.left, out);
        // An operator such as `&&` is two punctuation tokens, hence the loop.
        for (const auto& p : e.op) out.push_back(p);
        to_tokens(*e.right, out);
    }
    void operator()(const ExprCall& e) const {
        to_tokens(*e.func, out);
        print_group(Delimiter::Parenthesis, e.paren, tokens_of(e.args), out);
    }
    void operator()(const ExprCast& e) const {
        to_tokens(*e.expr, out);
        print_keyword("as", e.as_token, out);
        to_tokens(*e.ty, out);
    }
    void operator()(const ExprField& e) const {
        to_tokens(*e.base, out);
        to_tokens(e.dot_token, out);
        // Whichever alternative the member holds, it is pushed as a single token.
        std::visit([this](const auto& m) { out.push_back(m); }, e.member);
    }
    void operator()(const ExprIndex& e) const {
        to_tokens(*e.expr, out);
        print_group(Delimiter::Bracket, e.bracket, tokens_of(*e.index), out);
    }
    void operator()(const ExprMacro& e) const { to_tokens(e.mac, out); }

    template <class T>
    static TokenStream tokens_of(const T& value) {
        TokenStream s;
        to_tokens(value, s);
        return s;
    }
};

}  // namespace

// The visit needs an operator for every alternative, so a new kind of expression must get one in
// `ExprPrinter`.
void to_tokens(const Expr& node, TokenStream& out) { std::visit(ExprPrinter{out}, node.node); }

}  // namespace tarvo::syntax
