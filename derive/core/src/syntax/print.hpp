// Printing nodes back to tokens: exactly the tokens they were parsed from, with their
// spans and spacing. Found by ADL, so templates interpolate nodes directly.
#pragma once

#include "syntax/nodes.hpp"
#include "syntax/split_generics.hpp"
#include "tokens/template.hpp"

namespace tarvo::syntax {

// Turns syntax nodes back into tokens by appending to a stream the caller owns. The three
// templates cover the shared building blocks (punctuation, boxes, punctuated lists), and the
// overloads declared after them cover concrete nodes, which recurse into their children through
// the same name. Call order is token order, so a printer has to visit its children in source
// order.
template <char... Cs>
void to_tokens(const PunctToken<Cs...>& token, TokenStream& out) {
    constexpr size_t n = sizeof...(Cs);
    for (size_t i = 0; i < n; ++i) {
        // Joint spacing glues the characters into one operator: for `::` the first `:` is Joint
        // and the second takes the token's own spacing. A single character such as `<` goes
        // straight to the stored spacing.
        Spacing spacing = i + 1 < n ? Spacing::Joint : token.spacing;
        out.push_back(tokens::Punct{PunctToken<Cs...>::chars[i], spacing, token.spans[i]});
    }
}

// The boxed node prints as if it stood here itself, so boxing leaves no trace in the output.
template <class T>
void to_tokens(const Box<T>& value, TokenStream& out) {
    to_tokens(*value, out);
}

template <class T, class P>
void to_tokens(const Punctuated<T, P>& list, TokenStream& out) {
    for (const auto& pair : list.pairs) {
        to_tokens(pair.value, out);
        // Separators come only from the list: `A, B` writes one comma, `A, B,` keeps its trailing
        // one, and a separator absent between two values is not supplied.
        if (pair.punct) to_tokens(*pair.punct, out);
    }
}

void to_tokens(const Lifetime& node, TokenStream& out);
void to_tokens(const ReturnType& node, TokenStream& out);
void to_tokens(const ParenthesizedGenericArguments& node, TokenStream& out);
void to_tokens(const AngleBracketedGenericArguments& node, TokenStream& out);
void to_tokens(const PathArguments& node, TokenStream& out);
void to_tokens(const PathSegment& node, TokenStream& out);
void to_tokens(const Path& node, TokenStream& out);
void to_tokens(const Macro& node, TokenStream& out);

void to_tokens(const Expr& node, TokenStream& out);
void to_tokens(const ExprPath& node, TokenStream& out);
void to_tokens(const ExprLit& node, TokenStream& out);

void to_tokens(const Meta& node, TokenStream& out);
void to_tokens(const Attribute& node, TokenStream& out);

void to_tokens(const BoundLifetimes& node, TokenStream& out);
void to_tokens(const TraitBound& node, TokenStream& out);
void to_tokens(const TypeParamBound& node, TokenStream& out);

void to_tokens(const Type& node, TokenStream& out);
void to_tokens(const TypePath& node, TokenStream& out);
void to_tokens(const BareFnArg& node, TokenStream& out);

void to_tokens(const GenericArgument& node, TokenStream& out);
void to_tokens(const LifetimeParam& node, TokenStream& out);
void to_tokens(const TypeParam& node, TokenStream& out);
void to_tokens(const ConstParam& node, TokenStream& out);
void to_tokens(const GenericParam& node, TokenStream& out);
void to_tokens(const WherePredicate& node, TokenStream& out);
// Writes nothing for a clause without predicates, so callers need not check for that first.
void to_tokens(const WhereClause& node, TokenStream& out);
// The `<params>` only; the where clause prints where the item puts it.
void to_tokens(const Generics& node, TokenStream& out);

void to_tokens(const Visibility& node, TokenStream& out);
void to_tokens(const Field& node, TokenStream& out);
void to_tokens(const Fields& node, TokenStream& out);
void to_tokens(const FieldsNamed& node, TokenStream& out);
void to_tokens(const FieldsUnnamed& node, TokenStream& out);
void to_tokens(const Variant& node, TokenStream& out);
void to_tokens(const DeriveInput& node, TokenStream& out);

// The qualified path `<T as Trait>::rest` of a type or expression path.
void print_qualified_path(const std::optional<QSelf>& qself, const Path& path, TokenStream& out);

}  // namespace tarvo::syntax
