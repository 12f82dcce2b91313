// The parsers. Each throws `syntax::Error` on a syntax error; a fault of the plug-in is a
// `std::logic_error`.
//
// The functions on a `ParseStream` read one piece and leave the stream after it; the
// functions on a `TokenStream` parse the whole stream and reject anything left over.
#pragma once

#include "syntax/nodes.hpp"
#include "syntax/parse_stream.hpp"

namespace tarvo::syntax {

// --- whole streams

// `#[attrs] vis struct|enum|union Ident<generics> ... `
DeriveInput parse_derive_input(const TokenStream& tokens);
Type parse_type(const TokenStream& tokens);
// A path as in a type (`a::B<T>`, `a::B::<T>`, `Fn(A) -> B`).
Path parse_path(const TokenStream& tokens);
// A path usable as an expression: `a::b`, `T::f`, `<T as U>::f`, `f::<T>`.
ExprPath parse_expr_path(const TokenStream& tokens);
Expr parse_expr(const TokenStream& tokens);
// `T: A, 'a: 'b,` (separated by commas, trailing comma allowed).
Punctuated<WherePredicate> parse_where_predicates(const TokenStream& tokens);
// `'a + 'b`: lifetimes joined by `+`; empty for empty input.
Punctuated<Lifetime, Plus> parse_lifetimes(const TokenStream& tokens);
Lifetime parse_lifetime(const TokenStream& tokens);
// `<params> where predicates`, both optional.
Generics parse_generics(const TokenStream& tokens);
// One outer attribute `#[...]`.
Attribute parse_attribute(const TokenStream& tokens);

// --- pieces of a stream

std::vector<Attribute> parse_outer_attributes(ParseStream& input);
Visibility parse_visibility(ParseStream& input);
// `allow_plus` false where `+` would be ambiguous (`&dyn A + B` is `(&dyn A) + B`).
Type parse_type(ParseStream& input, bool allow_plus = true);
Path parse_type_path(ParseStream& input);
// A path of identifiers (keywords included) joined by `::`, without arguments, as in
// attributes and `#[tarvo(...)]` items.
Path parse_mod_style_path(ParseStream& input);
ExprPath parse_expr_path(ParseStream& input);
// An expression up to the next `,` or `;` at this level (or the end).
Expr parse_expr(ParseStream& input);
Lifetime parse_lifetime(ParseStream& input);
Generics parse_generics(ParseStream& input);  // the `<...>` part only, when present
std::optional<WhereClause> parse_where_clause(ParseStream& input);
WherePredicate parse_where_predicate(ParseStream& input);
Punctuated<TypeParamBound, Plus> parse_bounds(ParseStream& input, bool allow_plus = true);
TypeParamBound parse_bound(ParseStream& input);

}  // namespace tarvo::syntax
