// The three views of generics that an impl header prints:
//
//   auto [impl_generics, ty_generics, where_clause] = split_for_impl(generics);
//   impl #impl_generics Trait for Name #ty_generics #where_clause { ... }
//
// The views refer to the generics, which must outlive them.
#pragma once

#include "syntax/common.hpp"

namespace tarvo::syntax {

// `<'a: 'b, T: Bound, const N: usize>`: parameters with bounds, without defaults; nothing
// when there are no parameters.
struct ImplGenerics {
    const Generics* generics;
};

// `<'a, T, N>`: parameter names only; nothing when there are no parameters.
struct TypeGenerics {
    const Generics* generics;
};

// `where a, b`; nothing when there is no where clause or it has no predicates.
struct WhereClauseView {
    const Generics* generics;
};

struct SplitGenerics {
    ImplGenerics impl_generics;
    TypeGenerics ty_generics;
    WhereClauseView where_clause;
};

SplitGenerics split_for_impl(const Generics& generics);

void to_tokens(const ImplGenerics& view, tokens::TokenStream& out);
void to_tokens(const TypeGenerics& view, tokens::TokenStream& out);
void to_tokens(const WhereClauseView& view, tokens::TokenStream& out);

}  // namespace tarvo::syntax
