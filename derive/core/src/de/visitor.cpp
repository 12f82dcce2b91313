/*
 * Builds, as token templates, the visitor struct that a deserialize body declares, the expression
 * that makes one, and the paths and conversions for the value it produces. Declarations are
 * layered: visitor_declaration puts the `expecting` method before the caller's methods,
 * visitor_type fixes the trait, and marker_type writes the struct and its impl. With getters,
 * construction_path and finished_value must be used together, because the first names the local
 * definition and the second converts the result into the target type.
 */
#include "de/visitor.hpp"

#include "fields.hpp"
#include "tokens/literal.hpp"
#include "tokens/template.hpp"

namespace tarvo::de {

using tokens::Template;
using tokens::TokenStream;

// The text goes in as a string literal token, so quotes or backslashes in it cannot break the
// generated code.
TokenStream expecting_method(const std::string& expecting) {
    static const Template expecting_tpl(R"(
        fn expecting(&self, __formatter: &mut _tarvo::__private::Formatter) -> _tarvo::__private::fmt::Result {
            _tarvo::__private::Formatter::write_str(__formatter, #expecting)
        }
    )");
    return expecting_tpl.expand({{"expecting", tokens::lit_str(expecting)}});
}

TokenStream marker_type(const Parameters& params, const tokens::Ident& name, TokenStream fields,
                        const TokenStream& trait, TokenStream items) {
    // Rust rejects a struct with a type or lifetime parameter that no field uses, which is why
    // both markers are declared even when `fields` is empty. The trait is spliced directly before
    // `<#delife>`, so it must come without generic arguments of its own.
    static const Template declaration_tpl(R"(
        #[doc(hidden)]
        struct #name #de_impl_generics #where_clause {
            #fields
            marker: _tarvo::__private::PhantomData<#this_type #ty_generics>,
            lifetime: _tarvo::__private::PhantomData<&#delife ()>,
        }

        impl #de_impl_generics #trait<#delife> for #name #de_ty_generics #where_clause {
            type Value = #this_type #ty_generics;
            #items
        }
    )");
    const SplitWithDeLifetime split = split_with_de_lifetime(params);
    return declaration_tpl.expand({
        {"name", name},
        {"de_impl_generics", split.de_impl_generics},
        {"where_clause", split.where_clause},
        {"fields", std::move(fields)},
        {"this_type", params.this_type},
        {"ty_generics", split.ty_generics},
        {"delife", params.borrowed.de_lifetime()},
        {"trait", trait},
        {"de_ty_generics", split.de_ty_generics},
        {"items", std::move(items)},
    });
}

TokenStream visitor_type(const Parameters& params, const tokens::Ident& name, TokenStream methods) {
    static const Template visitor_trait_tpl("_tarvo::de::Visitor");
    return marker_type(params, name, {}, visitor_trait_tpl.expand(), std::move(methods));
}

TokenStream visitor_declaration(const Parameters& params, const std::string& expecting, TokenStream methods) {
    TokenStream all = expecting_method(expecting);
    tokens::extend(all, std::move(methods));
    return visitor_type(params, tokens::Ident("__Visitor"), std::move(all));
}

// The struct's own generics are left out and inferred: the first marker spells out the target
// type, and the lifetime comes from the context. Only the two markers are filled in, so a type
// declared through marker_type with extra fields cannot be built with this.
TokenStream visitor_value(const Parameters& params, const tokens::Ident& name) {
    static const Template value_tpl(R"(
        #name {
            marker: _tarvo::__private::PhantomData::<#this_type #ty_generics>,
            lifetime: _tarvo::__private::PhantomData,
        }
    )");
    return value_tpl.expand({{"name", name},
                             {"this_type", params.this_type},
                             {"ty_generics", syntax::split_for_impl(params.generics).ty_generics}});
}

std::string expecting_or(const internals::attr::Container& cattrs, std::string fallback) {
    if (const std::string* expecting = cattrs.expecting()) return *expecting;
    return fallback;
}

// A null `variant` means a struct, whose path is returned as it is; for a variant `B` the result
// is that path followed by `::B`.
TokenStream construction_path(const Parameters& params, const tokens::Ident* variant) {
    TokenStream path = params.has_getter ? TokenStream{params.local} : tokens::tokens_of(params.this_value);
    if (variant) {
        static const Template variant_tpl("#path::#variant");
        return variant_tpl.expand({{"path", std::move(path)}, {"variant", *variant}});
    }
    return path;
}

TokenStream construction_value(const Parameters& params, const internals::Field& field, tokens::Ident var) {
    // Only the location moves to the field; the name still resolves at the call site, so it keeps
    // finding the local.
    if (params.is_remote) var.span = tokens::Span::call_site_located_at(field_span(field));
    return {std::move(var)};
}

// Without getters the value already has the target type and passes through untouched.
TokenStream finished_value(const Parameters& params, TokenStream result) {
    if (!params.has_getter) return result;
    static const Template into_tpl("_tarvo::__private::Into::<#this_type #ty_generics>::into(#result)");
    return into_tpl.expand({{"this_type", params.this_type},
                            {"ty_generics", syntax::split_for_impl(params.generics).ty_generics},
                            {"result", std::move(result)}});
}

}  // namespace tarvo::de
