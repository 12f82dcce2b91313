/*
 * Works out the generics of the generated impl and the lifetime it reads from. Parameters::new_
 * first gathers the lifetimes that fields borrow, then builds the bounds, which mention that
 * lifetime, and last makes a second copy of the generics with `'de` in front. The printers at the
 * end of the chain only point into the Parameters, which must therefore outlive them.
 */
#include "de/parameters.hpp"

#include "bound.hpp"
#include "syntax/generics.hpp"
#include "this.hpp"
#include "tokens/template.hpp"

namespace tarvo::de {

using tokens::Template;
using tokens::TokenStream;

namespace attr = internals::attr;

syntax::Lifetime BorrowedLifetimes::de_lifetime() const {
    return syntax::Lifetime(is_static_ ? "static" : "de", tokens::Span::call_site());
}

// `'static` cannot be declared as a parameter, so that case yields nothing. Otherwise the input
// must outlive all that is borrowed from it: fields borrowing `'a` and `'b` give `'de: 'a + 'b`.
std::optional<syntax::LifetimeParam> BorrowedLifetimes::de_lifetime_param() const {
    if (is_static_) return std::nullopt;
    syntax::LifetimeParam param;
    param.lifetime = de_lifetime();
    // The colon is set only when a bound follows, so an empty set prints as plain `'de`.
    if (!lifetimes_.empty()) param.colon_token.emplace();
    for (const syntax::Lifetime& lifetime : lifetimes_) param.bounds.push(lifetime);
    return param;
}

namespace {

// The generics with the deserializer's lifetime as their first parameter, when it has one.
syntax::Generics with_de_lifetime_first(const syntax::Generics& generics, const BorrowedLifetimes& borrowed) {
    syntax::Generics out = generics;
    if (std::optional<syntax::LifetimeParam> de = borrowed.de_lifetime_param()) {
        using Pair = syntax::Punctuated<syntax::GenericParam>::Pair;
        // The separator belongs to the new first pair and is needed only if something follows:
        // `<T>` becomes `<'de, T>`, while empty generics become `<'de>`.
        std::optional<syntax::Comma> comma;
        if (!out.params.empty()) comma.emplace();
        out.params.pairs.insert(out.params.pairs.begin(), Pair{syntax::GenericParam(std::move(*de)), comma});
    }
    return out;
}

// `#path<#lifetime>` or `#path`, parsed from tokens as every bound path is.
syntax::Path bound_path(const Template& path_tpl, const syntax::Lifetime& lifetime) {
    return syntax::parse_path(path_tpl.expand({{"lifetime", lifetime}}));
}

}  // namespace

Parameters Parameters::new_(const Container& container) {
    Parameters params;
    params.local = container.ident;
    params.this_type = tarvo::this_type(container);
    params.this_value = tarvo::this_value(container);
    params.is_remote = container.attrs.remote() != nullptr;
    // The next steps depend on this one: build_generics puts the lifetime into its bounds, and
    // `de_generics` is made from the finished `generics`, so later changes to either would not
    // reach it.
    params.borrowed = borrowed_lifetimes(container);
    params.generics = build_generics(container, params.borrowed);
    params.has_getter = container.data.has_getter();
    params.is_packed = container.attrs.is_packed();
    params.de_generics = with_de_lifetime_first(params.generics, params.borrowed);
    return params;
}

std::string Parameters::type_name() const { return tokens::ident_string(this_type.segments.back().ident); }

void to_tokens(const DeImplGenerics& generics, TokenStream& out) {
    to_tokens(syntax::ImplGenerics{&generics.params->de_generics}, out);
}

void to_tokens(const DeTypeGenerics& generics, TokenStream& out) {
    to_tokens(syntax::TypeGenerics{&generics.params->de_generics}, out);
}

// The plain type generics and the where clause come from `generics`, without `'de`, because the
// user's type does not have that parameter; only the impl and the visitor do.
SplitWithDeLifetime split_with_de_lifetime(const Parameters& params) {
    auto split = syntax::split_for_impl(params.generics);
    return SplitWithDeLifetime{DeImplGenerics{&params}, DeTypeGenerics{&params}, split.ty_generics,
                               split.where_clause};
}

BorrowedLifetimes borrowed_lifetimes(const Container& container) {
    std::set<syntax::Lifetime> lifetimes;
    for (const internals::Field* field : container.data.all_fields()) {
        // A skipped field takes nothing from the input, so its lifetimes put no demand on `'de`.
        if (field->attrs.skip_deserializing()) continue;
        const auto& borrowed = field->attrs.borrowed_lifetimes();
        lifetimes.insert(borrowed.begin(), borrowed.end());
    }
    // One `'static` borrow decides for the whole impl. The other lifetimes can be dropped, since
    // `'static` outlives them all.
    for (const syntax::Lifetime& lifetime : lifetimes) {
        if (lifetime.ident.text == "static") return BorrowedLifetimes::static_();
    }
    return BorrowedLifetimes::borrowed(std::move(lifetimes));
}

syntax::Generics build_generics(const Container& container, const BorrowedLifetimes& borrowed) {
    // Rust does not allow defaults for type parameters in an impl header.
    syntax::Generics generics = bound::without_defaults(*container.generics);
    generics = bound::with_where_predicates_from_fields(container, generics, &attr::Field::de_bound);
    generics = bound::with_where_predicates_from_variants(container, generics, &attr::Variant::de_bound);
    // A container bound replaces the inferred bounds only; those written on fields and variants
    // have been added already and stay.
    if (const attr::WherePredicates* predicates = container.attrs.de_bound()) {
        return bound::with_where_predicates(generics, *predicates);
    }
    static const Template default_tpl("_tarvo::__private::Default");
    static const Template deserialize_tpl("_tarvo::Deserialize<#lifetime>");
    const syntax::Lifetime delife = borrowed.de_lifetime();
    const syntax::Path default_trait = bound_path(default_tpl, delife);
    if (requires_self_default(container)) generics = bound::with_self_bound(container, generics, default_trait);
    generics = bound::with_bound(container, generics, needs_deserialize_bound, bound_path(deserialize_tpl, delife));
    // Chosen separately from the `Deserialize` bound, so a skipped field with a plain `default`
    // asks for `Default` alone.
    return bound::with_bound(container, generics, requires_default, default_trait);
}

bool requires_self_default(const Container& container) {
    return !container.attrs.de_bound() && container.attrs.default_().is_default();
}

// False where `Deserialize` is not used for the field, or where an explicit bound on the field or
// its variant takes over. `variant` is null for a field outside any variant.
bool needs_deserialize_bound(const attr::Field& field, const attr::Variant* variant) {
    if (field.skip_deserializing() || field.deserialize_with() || field.de_bound()) return false;
    if (variant && (variant->skip_deserializing() || variant->deserialize_with() || variant->de_bound())) {
        return false;
    }
    return true;
}

bool requires_default(const attr::Field& field, const attr::Variant*) { return field.default_().is_default(); }

}  // namespace tarvo::de
