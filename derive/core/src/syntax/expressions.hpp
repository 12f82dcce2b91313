// Expressions: what attribute values, discriminants, array lengths and const arguments hold.
// The common forms are nodes; anything else is kept as its tokens (`ExprVerbatim`).
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "syntax/common.hpp"
#include "syntax/paths.hpp"

namespace tarvo::syntax {

struct ExprLit {
    Literal lit;
};

// `a::b`, `T::f`, `<T as U>::f`, `f::<T>`.
struct ExprPath {
    std::optional<QSelf> qself;
    Path path;
};

// An invisible group around an expression (a macro variable `$e:expr`).
struct ExprGroup {
    Delim group;
    Box<Expr> expr;
};

struct ExprParen {
    Delim paren;
    Box<Expr> expr;
};

// `-x`, `!x`, `*x`.
struct ExprUnary {
    tokens::Punct op;
    Box<Expr> expr;
};

// `a + b`; `op` holds the one to three characters of the operator as written.
struct ExprBinary {
    Box<Expr> left;
    std::vector<tokens::Punct> op;
    Box<Expr> right;
    std::string op_text() const {
        std::string s;
        for (const auto& p : op) s += p.ch;
        return s;
    }
};

struct ExprCall {
    Box<Expr> func;
    Delim paren;
    Punctuated<Expr> args;
};

struct ExprCast {
    Box<Expr> expr;
    Span as_token;
    Box<Type> ty;
};

// `base.field` or `base.0`.
enum class MemberKind : unsigned char { Named, Unnamed };

struct ExprField {
    Box<Expr> base;
    Dot dot_token;
    Tagged<MemberKind, Ident, Literal> member;  // a name, or the index of a tuple's field
};

struct ExprIndex {
    Box<Expr> expr;
    Delim bracket;
    Box<Expr> index;
};

struct ExprMacro {
    Macro mac;
};

// Anything else (blocks, closures, method calls, ranges...), kept as its tokens.
struct ExprVerbatim {
    TokenStream tokens;
};

enum class ExprKind : unsigned char {
    Verbatim, Lit, Path, Group, Paren, Unary, Binary, Call, Cast, Field, Index, Macro,
};

struct Expr {
    Tagged<ExprKind, ExprVerbatim, ExprLit, ExprPath, ExprGroup, ExprParen, ExprUnary, ExprBinary,
           ExprCall, ExprCast, ExprField, ExprIndex, ExprMacro>
        node;

    TARVO_SYNTAX_TAGGED_NODE(Expr);
    TARVO_SYNTAX_FROM_KIND(Expr);

    ExprKind kind() const { return node.kind(); }
    template <class T> T* as() { return node.get_if<T>(); }
    template <class T> const T* as() const { return node.get_if<T>(); }
};

// --- parsing (throws `syntax::Error`)

Expr parse_expr(const TokenStream& tokens);
// An expression up to the next `,` or `;` at this level (or the end).
Expr parse_expr(ParseStream& input);
// A path usable as an expression: `a::b`, `T::f`, `<T as U>::f`, `f::<T>`.
ExprPath parse_expr_path(const TokenStream& tokens);
ExprPath parse_expr_path(ParseStream& input);

// --- printing

void to_tokens(const Expr& node, TokenStream& out);
void to_tokens(const ExprPath& node, TokenStream& out);
void to_tokens(const ExprLit& node, TokenStream& out);

// The expression inside any invisible groups around `expr`.
const Expr& ungroup(const Expr& expr);

}  // namespace tarvo::syntax
