// Printing bounds, generic arguments and parameters, where clauses.
#include "syntax/print_internal.hpp"

namespace tarvo::syntax {

using namespace detail;

// Writes bounds, generic arguments, parameters and where clauses. Parameters and the generics list
// reuse their stored punctuation and fall back to a default token where one is needed but not
// stored, so nodes assembled in code print as well as parsed ones. A trait bound is printed in two
// layers: an inner helper orders its modifiers, lifetimes and path, and the overload adds the
// optional parentheses. Absent generics and empty where clauses write nothing, which lets the item
// printers call these without checks.
void to_tokens(const BoundLifetimes& node, TokenStream& out) {
    print_keyword("for", node.for_token, out);
    to_tokens(node.lt_token, out);
    to_tokens(node.lifetimes, out);
    to_tokens(node.gt_token, out);
}

namespace {

void print_trait_bound_modifier(const TraitBound& node, TokenStream& out) {
    print_optional(node.question_token, out);
    print_optional(node.tilde_token, out);
    if (node.const_token) print_keyword("const", *node.const_token, out);
}

void print_trait_bound_inner(const TraitBound& node, TokenStream& out) {
    // The flag keeps the written order: `for<'a> ?Trait` when set, `?for<'a> Trait` when not.
    if (node.lifetimes_first) {
        print_optional(node.lifetimes, out);
        print_trait_bound_modifier(node, out);
    } else {
        print_trait_bound_modifier(node, out);
        print_optional(node.lifetimes, out);
    }
    // The invisible group wraps the path alone; modifiers and lifetimes are already in `out`,
    // ahead of it.
    if (node.path_group) {
        TokenStream path;
        to_tokens(node.path, path);
        print_group(Delimiter::None, *node.path_group, std::move(path), out);
        return;
    }
    to_tokens(node.path, out);
}

}  // namespace

void to_tokens(const TraitBound& node, TokenStream& out) {
    // Unlike the path's group, the parentheses enclose the whole bound, as in `(?Sized)`.
    if (!node.paren) {
        print_trait_bound_inner(node, out);
        return;
    }
    TokenStream inner;
    print_trait_bound_inner(node, inner);
    print_group(Delimiter::Parenthesis, *node.paren, std::move(inner), out);
}

void to_tokens(const TypeParamBound& node, TokenStream& out) {
    // The node holds one alternative at a time, so at most one of these tests succeeds.
    if (const auto* t = node.trait()) to_tokens(*t, out);
    if (const auto* l = node.lifetime()) to_tokens(*l, out);
    if (const auto* v = std::get_if<BoundVerbatim>(&node.node)) tokens::extend(out, v->tokens);
}

void to_tokens(const GenericArgument& node, TokenStream& out) {
    std::visit(
        [&out](const auto& arg) {
            using T = std::decay_t<decltype(arg)>;
            // These three forms start alike, with a name and optional generics, then differ: `Item
            // = T`, `N = 3`, `Item: Bound`. Other alternatives have a printer of their own and go
            // to the last branch.
            if constexpr (std::is_same_v<T, AssocType> || std::is_same_v<T, AssocConst> ||
                          std::is_same_v<T, Constraint>) {
                out.push_back(arg.ident);
                if (arg.generics) to_tokens(**arg.generics, out);
                if constexpr (std::is_same_v<T, AssocType>) {
                    to_tokens(arg.eq_token, out);
                    to_tokens(arg.ty, out);
                } else if constexpr (std::is_same_v<T, AssocConst>) {
                    to_tokens(arg.eq_token, out);
                    to_tokens(arg.value, out);
                } else {
                    to_tokens(arg.colon_token, out);
                    to_tokens(arg.bounds, out);
                }
            } else {
                to_tokens(arg, out);
            }
        },
        node.node);
}

void to_tokens(const LifetimeParam& node, TokenStream& out) {
    print_all(node.attrs, out);
    to_tokens(node.lifetime, out);
    // A stored colon prints even without bounds, so `'a:` survives; bounds added to a parameter
    // that had no colon get a default one.
    if (node.colon_token || !node.bounds.empty()) {
        to_tokens(node.colon_token.value_or(Colon{}), out);
        to_tokens(node.bounds, out);
    }
}

void to_tokens(const TypeParam& node, TokenStream& out) {
    print_all(node.attrs, out);
    out.push_back(node.ident);
    if (node.colon_token || !node.bounds.empty()) {
        to_tokens(node.colon_token.value_or(Colon{}), out);
        to_tokens(node.bounds, out);
    }
    // The default type decides whether `=` appears; a stored `=` without a type writes nothing.
    if (node.default_type) {
        to_tokens(node.eq_token.value_or(Eq{}), out);
        to_tokens(*node.default_type, out);
    }
}

void to_tokens(const ConstParam& node, TokenStream& out) {
    print_all(node.attrs, out);
    print_keyword("const", node.const_token, out);
    out.push_back(node.ident);
    to_tokens(node.colon_token, out);
    to_tokens(node.ty, out);
    if (node.default_value) {
        to_tokens(node.eq_token.value_or(Eq{}), out);
        to_tokens(*node.default_value, out);
    }
}

void to_tokens(const GenericParam& node, TokenStream& out) {
    std::visit([&out](const auto& p) { to_tokens(p, out); }, node.node);
}

// For a type predicate the `for<'a>` lifetimes come before the bounded type; a lifetime predicate
// has none.
void to_tokens(const WherePredicate& node, TokenStream& out) {
    if (const auto* t = node.type()) {
        print_optional(t->lifetimes, out);
        to_tokens(t->bounded_ty, out);
        to_tokens(t->colon_token, out);
        to_tokens(t->bounds, out);
    }
    if (const auto* l = node.lifetime()) {
        to_tokens(l->lifetime, out);
        to_tokens(l->colon_token, out);
        to_tokens(l->bounds, out);
    }
}

void to_tokens(const WhereClause& node, TokenStream& out) {
    // The keyword is dropped along with the empty list, even if its span is stored.
    if (node.predicates.empty()) return;
    print_keyword("where", node.where_token, out);
    to_tokens(node.predicates, out);
}

void to_tokens(const Generics& node, TokenStream& out) {
    // Written brackets are kept: a stored `<` with no parameters prints `<>`. With neither,
    // nothing is written, and parameters added to an item that had no brackets get default ones.
    if (node.params.empty() && !node.lt_token) return;
    to_tokens(node.lt_token.value_or(Lt{}), out);
    to_tokens(node.params, out);
    to_tokens(node.gt_token.value_or(Gt{}), out);
}

}  // namespace tarvo::syntax
