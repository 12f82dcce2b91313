// The walk over types, paths, expressions, bounds and generics that every part of the
// derive uses: each walker is a set of hooks.
//
// A walk calls the hooks of a visitor on every node of those kinds, parents before their
// parts. A hook that returns false skips the parts of that node. Hooks left empty do
// nothing. The mutable walk lets a hook rewrite or replace the node it is given; the walk
// then goes on into the node as the hook left it.
//
// What a walk enters: the qualified self and path of path types and expressions; the
// arguments of every path segment (types, lifetimes, const expressions, associated types
// with their own arguments, constraints, `Fn(A) -> B`); the element of references,
// pointers, slices, arrays (and their length), parentheses and invisible groups; the
// elements of tuples; the arguments and return type of function pointers; the bounds of
// `impl` and `dyn`; the operands of expressions. It does not enter the tokens of macros and
// verbatim nodes. The path hook sees the paths of path types and path expressions (after
// their qualified self type) and of trait bounds; to tell them apart, rewrite path types in
// the type hook and path expressions in the expression hook. The arguments hook sees the
// arguments of each path segment (`<...>` or `(...) -> R`), the generic argument hook each
// argument between `<` and `>`. The lifetime hook sees the lifetimes that are used (in
// references, arguments, bounds), not those declared by generic parameters or `for<'a>`.
#pragma once

#include <functional>

#include "syntax/common.hpp"
#include "syntax/parse_stream.hpp"

namespace tarvo::syntax {

// How deep a walk may go before it reports a fault: above what the parser builds, which
// counts at least one step for each level the walk counts.
inline constexpr size_t kWalkLimit = 2 * kNestingLimit;

struct Visitor {
    std::function<bool(const Type&)> type;
    std::function<bool(const Path&)> path;
    std::function<bool(const PathArguments&)> arguments;
    std::function<bool(const GenericArgument&)> generic_argument;
    std::function<bool(const Expr&)> expr;
    std::function<void(const Lifetime&)> lifetime;
};

struct VisitorMut {
    std::function<bool(Type&)> type;
    std::function<bool(Path&)> path;
    std::function<bool(PathArguments&)> arguments;
    std::function<bool(GenericArgument&)> generic_argument;
    std::function<bool(Expr&)> expr;
    std::function<void(Lifetime&)> lifetime;
};

void visit_type(const Type& node, const Visitor& v);
void visit_path(const Path& node, const Visitor& v);
void visit_expr(const Expr& node, const Visitor& v);
void visit_bound(const TypeParamBound& node, const Visitor& v);
void visit_where_predicate(const WherePredicate& node, const Visitor& v);
// The bounds, defaults and const types of the parameters, then the where clause.
void visit_generics(const Generics& node, const Visitor& v);

void visit_type_mut(Type& node, const VisitorMut& v);
void visit_path_mut(Path& node, const VisitorMut& v);
void visit_expr_mut(Expr& node, const VisitorMut& v);
void visit_bound_mut(TypeParamBound& node, const VisitorMut& v);
void visit_where_predicate_mut(WherePredicate& node, const VisitorMut& v);
void visit_generics_mut(Generics& node, const VisitorMut& v);

}  // namespace tarvo::syntax
