// Where-predicates of the generated impls: the ones written with `bound` attributes and the
// ones inferred from the type parameters that relevant fields use. Every operation takes
// generics by shared reference and returns new generics.
#pragma once

#include <string_view>

#include "internals/ast.hpp"
#include "internals/attr.hpp"
#include "syntax/generics.hpp"

namespace tarvo::bound {

namespace attr = internals::attr;

// Decides whether a field counts for inference; `variant` is null for a struct's field.
using FieldFilter = bool (*)(const attr::Field& field, const attr::Variant* variant);
// Reads the predicates of one direction from a record (`&attr::Field::ser_bound`, ...).
using FieldPredicates = const attr::WherePredicates* (attr::Field::*)() const;
using VariantPredicates = const attr::WherePredicates* (attr::Variant::*)() const;

// Drops the default (and its `=`) of every type parameter.
syntax::Generics without_defaults(const syntax::Generics& generics);

// Appends the predicates, in order, creating the where clause if absent.
syntax::Generics with_where_predicates(const syntax::Generics& generics,
                                       const attr::WherePredicates& predicates);

// Appends the predicates of every field (skipped ones too), in `all_fields` order. The where
// clause is created even when nothing is appended.
syntax::Generics with_where_predicates_from_fields(const internals::Container& container,
                                                   const syntax::Generics& generics, FieldPredicates from_field);

// For an enum, appends the predicates of every variant (creating the where clause); for a
// struct, an unchanged copy.
syntax::Generics with_where_predicates_from_variants(const internals::Container& container,
                                                     const syntax::Generics& generics,
                                                     VariantPredicates from_variant);

// Appends `#param: #bound` for every type parameter that a field passing `filter` uses (in
// declaration order), then `#ty: #bound` for every top-level field type of the form
// `T::Item` (in the order met, duplicates kept).
syntax::Generics with_bound(const internals::Container& container, const syntax::Generics& generics,
                            FieldFilter filter, const syntax::Path& bound);

// Appends `#item_type: #bound` with `type_of_item(container)`.
syntax::Generics with_self_bound(const internals::Container& container, const syntax::Generics& generics,
                                 const syntax::Path& bound);

// Puts a new first lifetime parameter (`lifetime` is written with its `'`, e.g. "'__a") that
// every other lifetime and type parameter must outlive.
syntax::Generics with_lifetime_bound(const syntax::Generics& generics, std::string_view lifetime);

// `Ident<'a, T, ...>` with every parameter as an argument; the brackets are written even
// without parameters. For a remote container, the remote path with those arguments. A const parameter stops generation: `std::runtime_error` carrying
// "Tarvo does not support const generics yet" (a limit of the plug-in, not a broken
// invariant; the C ABI reports it at the derive).
syntax::Type type_of_item(const internals::Container& container);

// A `#ty: #bound` predicate with one plain trait bound and no `for<...>`.
syntax::WherePredicate trait_predicate(syntax::Type ty, const syntax::Path& bound);

}  // namespace tarvo::bound
