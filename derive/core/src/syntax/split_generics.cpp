/*
 * Prints one `Generics` in the three shapes an impl header needs. `split_for_impl` only stores the
 * address of the generics in three views; the work is done when a view is passed to `to_tokens`.
 * Both parameter lists go through one loop that takes the function printing a single parameter, so
 * they keep the same order and commas.
 */
#include "syntax/split_generics.hpp"

#include "syntax/generics.hpp"
#include "syntax/print_internal.hpp"

namespace tarvo::syntax {

using namespace detail;

namespace {

// A parameter with its bounds, without its default.
void print_impl_param(const GenericParam& param, TokenStream& out) {
    if (const auto* l = param.lifetime()) {
        to_tokens(*l, out);
    } else if (const auto* t = param.type()) {
        print_all(t->attrs, out);
        out.push_back(t->ident);
        // A colon already present is kept even with no bounds after it, and one is supplied when
        // there are bounds without it.
        if (t->colon_token || !t->bounds.empty()) {
            to_tokens(t->colon_token.value_or(Colon{}), out);
            to_tokens(t->bounds, out);
        }
    } else if (const auto* c = param.const_param()) {
        print_all(c->attrs, out);
        print_keyword("const", c->const_token, out);
        out.push_back(c->ident);
        to_tokens(c->colon_token, out);
        to_tokens(c->ty, out);
    }
}

// A parameter as an argument: `'a`, `T`, `N`.
void print_type_param(const GenericParam& param, TokenStream& out) {
    if (const auto* l = param.lifetime()) to_tokens(l->lifetime, out);
    if (const auto* t = param.type()) out.push_back(t->ident);
    if (const auto* c = param.const_param()) out.push_back(c->ident);
}

template <class PrintParam>
void print_params(const Generics& g, PrintParam print_param, TokenStream& out) {
    // Returns before the brackets, so an empty `<>` prints as nothing.
    if (g.params.empty()) return;
    to_tokens(g.lt_token.value_or(Lt{}), out);
    for (const auto& pair : g.params.pairs) {
        print_param(pair.value, out);
        // Separators come from the list itself, so a trailing comma is printed too.
        if (pair.punct) to_tokens(*pair.punct, out);
    }
    to_tokens(g.gt_token.value_or(Gt{}), out);
}

}  // namespace

SplitGenerics split_for_impl(const Generics& generics) {
    return SplitGenerics{ImplGenerics{&generics}, TypeGenerics{&generics}, WhereClauseView{&generics}};
}

void to_tokens(const ImplGenerics& view, TokenStream& out) { print_params(*view.generics, print_impl_param, out); }

void to_tokens(const TypeGenerics& view, TokenStream& out) { print_params(*view.generics, print_type_param, out); }

void to_tokens(const WhereClauseView& view, TokenStream& out) {
    if (view.generics->where_clause) to_tokens(*view.generics->where_clause, out);
}

}  // namespace tarvo::syntax
