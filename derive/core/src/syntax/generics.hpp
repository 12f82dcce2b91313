// Generics: bounds (`?Sized`, `for<'a> Fn(&'a T)`, `'a`), the generic arguments of a path
// segment (`'a`, `T`, `N`, `Item = T`, `Item: Bound`), generic parameters with their
// bounds and defaults, where clauses, and lists of lifetimes (`'a + 'b`).
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "syntax/attributes.hpp"
#include "syntax/common.hpp"
#include "syntax/expressions.hpp"
#include "syntax/paths.hpp"
#include "syntax/types.hpp"

namespace tarvo::syntax {

// ---------------------------------------------------------------------------------------
// Bounds

// `?Sized`, `~const Trait`, `for<'a> Fn(&'a T)`, `(Trait)`.
struct TraitBound {
    std::optional<Delim> paren;
    std::optional<Question> question_token;  // `?`
    std::optional<Tilde> tilde_token;        // with `const_token`: `~const`
    std::optional<Span> const_token;
    std::optional<BoundLifetimes> lifetimes;
    bool lifetimes_first = false;  // `for<'a> ?Trait` rather than `?for<'a> Trait`
    Path path;
};

// Bounds that are kept as tokens, such as `use<'a, T>`.
struct BoundVerbatim {
    TokenStream tokens;
};

enum class TypeParamBoundKind : unsigned char { Trait, Lifetime, Verbatim };

struct TypeParamBound {
    Tagged<TypeParamBoundKind, TraitBound, Lifetime, BoundVerbatim> node;

    TARVO_SYNTAX_TAGGED_NODE(TypeParamBound);
    TARVO_SYNTAX_FROM_KIND(TypeParamBound);

    TypeParamBoundKind kind() const { return node.kind(); }

    TraitBound* trait() { return node.get_if<TraitBound>(); }
    const TraitBound* trait() const { return node.get_if<TraitBound>(); }
    Lifetime* lifetime() { return node.get_if<Lifetime>(); }
    const Lifetime* lifetime() const { return node.get_if<Lifetime>(); }
};

// ---------------------------------------------------------------------------------------
// Generic arguments

// `Item = T` (with its own generics: `Item<'a> = T`).
struct AssocType {
    Ident ident;
    std::optional<Box<AngleBracketedGenericArguments>> generics;
    Eq eq_token;
    Type ty;
};

// `N = 3`.
struct AssocConst {
    Ident ident;
    std::optional<Box<AngleBracketedGenericArguments>> generics;
    Eq eq_token;
    Expr value;
};

// `Item: Bound + Other`.
struct Constraint {
    Ident ident;
    std::optional<Box<AngleBracketedGenericArguments>> generics;
    Colon colon_token;
    Punctuated<TypeParamBound, Plus> bounds;
};

enum class GenericArgumentKind : unsigned char { Type, Lifetime, Const, AssocType, AssocConst, Constraint };

struct GenericArgument {
    // A const argument is a literal, a negative literal or a block; any path is a `Type`.
    Tagged<GenericArgumentKind, Type, Lifetime, Expr, AssocType, AssocConst, Constraint> node;

    TARVO_SYNTAX_TAGGED_NODE(GenericArgument);
    TARVO_SYNTAX_FROM_KIND(GenericArgument);

    GenericArgumentKind kind() const { return node.kind(); }

    Type* type() { return node.get_if<Type>(); }
    const Type* type() const { return node.get_if<Type>(); }
    Lifetime* lifetime() { return node.get_if<Lifetime>(); }
    const Lifetime* lifetime() const { return node.get_if<Lifetime>(); }
    Expr* const_expr() { return node.get_if<Expr>(); }
    const Expr* const_expr() const { return node.get_if<Expr>(); }
    AssocType* assoc_type() { return node.get_if<AssocType>(); }
    const AssocType* assoc_type() const { return node.get_if<AssocType>(); }
};

// ---------------------------------------------------------------------------------------
// Parameters

// `'a: 'b + 'c`.
struct LifetimeParam {
    std::vector<Attribute> attrs;
    Lifetime lifetime;
    std::optional<Colon> colon_token;
    Punctuated<Lifetime, Plus> bounds;
};

// `T: Bound = Default`.
struct TypeParam {
    std::vector<Attribute> attrs;
    Ident ident;
    std::optional<Colon> colon_token;
    Punctuated<TypeParamBound, Plus> bounds;
    std::optional<Eq> eq_token;
    std::optional<Type> default_type;
};

// `const N: usize = 3`.
struct ConstParam {
    std::vector<Attribute> attrs;
    Span const_token;
    Ident ident;
    Colon colon_token;
    Type ty;
    std::optional<Eq> eq_token;
    std::optional<Expr> default_value;
};

enum class GenericParamKind : unsigned char { Lifetime, Type, Const };

struct GenericParam {
    Tagged<GenericParamKind, LifetimeParam, TypeParam, ConstParam> node;

    TARVO_SYNTAX_TAGGED_NODE(GenericParam);
    TARVO_SYNTAX_FROM_KIND(GenericParam);

    GenericParamKind kind() const { return node.kind(); }

    LifetimeParam* lifetime() { return node.get_if<LifetimeParam>(); }
    const LifetimeParam* lifetime() const { return node.get_if<LifetimeParam>(); }
    TypeParam* type() { return node.get_if<TypeParam>(); }
    const TypeParam* type() const { return node.get_if<TypeParam>(); }
    ConstParam* const_param() { return node.get_if<ConstParam>(); }
    const ConstParam* const_param() const { return node.get_if<ConstParam>(); }
};

// ---------------------------------------------------------------------------------------
// Where clauses

// `for<'a> T: Bound + 'b`.
struct PredicateType {
    std::optional<BoundLifetimes> lifetimes;
    Type bounded_ty;
    Colon colon_token;
    Punctuated<TypeParamBound, Plus> bounds;
};

// `'a: 'b + 'c`.
struct PredicateLifetime {
    Lifetime lifetime;
    Colon colon_token;
    Punctuated<Lifetime, Plus> bounds;
};

enum class WherePredicateKind : unsigned char { Type, Lifetime };

struct WherePredicate {
    Tagged<WherePredicateKind, PredicateType, PredicateLifetime> node;

    TARVO_SYNTAX_TAGGED_NODE(WherePredicate);
    TARVO_SYNTAX_FROM_KIND(WherePredicate);

    WherePredicateKind kind() const { return node.kind(); }

    PredicateType* type() { return node.get_if<PredicateType>(); }
    const PredicateType* type() const { return node.get_if<PredicateType>(); }
    PredicateLifetime* lifetime() { return node.get_if<PredicateLifetime>(); }
    const PredicateLifetime* lifetime() const { return node.get_if<PredicateLifetime>(); }
};

struct WhereClause {
    Span where_token;
    Punctuated<WherePredicate> predicates;
};

// `<params>` and the where clause. `lt_token` and `gt_token` are present together; a
// parameter list added to generics without brackets prints call-site brackets.
struct Generics {
    std::optional<Lt> lt_token;
    Punctuated<GenericParam> params;
    std::optional<Gt> gt_token;
    std::optional<WhereClause> where_clause;

    // The where clause, created (call-site `where`) when absent.
    WhereClause& make_where_clause();
};

// --- parsing (throws `syntax::Error`)

// `<params> where predicates`, both optional, the whole stream.
Generics parse_generics(const TokenStream& tokens);
Generics parse_generics(ParseStream& input);  // the `<...>` part only, when present
std::optional<WhereClause> parse_where_clause(ParseStream& input);
// `T: A, 'a: 'b,` (separated by commas, trailing comma allowed), the whole stream.
Punctuated<WherePredicate> parse_where_predicates(const TokenStream& tokens);
WherePredicate parse_where_predicate(ParseStream& input);
Punctuated<TypeParamBound, Plus> parse_bounds(ParseStream& input, bool allow_plus = true);
TypeParamBound parse_bound(ParseStream& input);
// `'a + 'b`: lifetimes joined by `+`; empty for empty input.
Punctuated<Lifetime, Plus> parse_lifetimes(const TokenStream& tokens);
Lifetime parse_lifetime(const TokenStream& tokens);
Lifetime parse_lifetime(ParseStream& input);

// --- printing

void to_tokens(const TraitBound& node, TokenStream& out);
void to_tokens(const TypeParamBound& node, TokenStream& out);
void to_tokens(const GenericArgument& node, TokenStream& out);
void to_tokens(const LifetimeParam& node, TokenStream& out);
void to_tokens(const TypeParam& node, TokenStream& out);
void to_tokens(const ConstParam& node, TokenStream& out);
void to_tokens(const GenericParam& node, TokenStream& out);
void to_tokens(const WherePredicate& node, TokenStream& out);
void to_tokens(const WhereClause& node, TokenStream& out);
// The `<params>` only; the where clause prints where the item puts it.
void to_tokens(const Generics& node, TokenStream& out);

}  // namespace tarvo::syntax
