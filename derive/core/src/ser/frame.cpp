/*
 * Builds the Rust `serialize` function for one container, from the checks on the item to the
 * finished impl. `expand_derive_serialize` hands the pipeline two callbacks: `precondition`, which
 * reports into the context, and `generate_serialize`, which returns tokens. The latter computes
 * one `Parameters`, lets `serialize_body` pick the body, and puts it in a trait impl or, for a
 * remote container, in an inherent function. Body and wrapper must come from the same
 * `Parameters`, since the body refers to the receiver that the wrapper declares.
 */
#include "ser/frame.hpp"

#include <stdexcept>
#include <utility>

#include "pipeline.hpp"
#include "pretend.hpp"
#include "ser/convert.hpp"
#include "ser/enums.hpp"
#include "ser/structs.hpp"
#include "syntax/items.hpp"
#include "syntax/split_generics.hpp"
#include "tokens/template.hpp"

namespace tarvo::ser {

using internals::Ctxt;
using internals::attr::IdentifierKind;
using tokens::Template;
using tokens::TokenStream;

// Records an error in `ctxt` and returns normally, so a rejected container shows up there and not
// in a result or an exception.
void precondition(const Ctxt& ctxt, const Container& container) {
    switch (container.attrs.identifier()) {
        case IdentifierKind::NotIdentifier: break;
        case IdentifierKind::FieldIdentifier:
            ctxt.error_spanned_by(*container.original, "field identifiers cannot be serialized");
            break;
        case IdentifierKind::VariantIdentifier:
            ctxt.error_spanned_by(*container.original, "variant identifiers cannot be serialized");
            break;
    }
}

namespace {

// The receiver is `&self`, matching the `self` that `Parameters::new_` picks for a container that
// is not remote.
TokenStream serialize_impl_for_local(const Container& container, const Parameters& params, Fragment body) {
    static const Template impl_tpl(R"(
        #[automatically_derived]
        impl #impl_generics #runtime::Serialize for #ident #ty_generics #where_clause {
            fn serialize<__S>(&self, __serializer: __S) -> #runtime::__private::Result<__S::Ok, __S::Error>
            where
                __S: #runtime::Serializer,
            {
                #body
            }
        }
    )");
    auto split = syntax::split_for_impl(params.generics);
    return impl_tpl.expand({
        {"impl_generics", split.impl_generics},
        {"runtime", container.attrs.tarvo_path()},
        {"ident", container.ident},
        {"ty_generics", split.ty_generics},
        {"where_clause", split.where_clause},
        {"body", into_stmts(std::move(body))},
    });
}

// A remote container gets no trait impl: an inherent function of the local mirror
// serializes the type it mirrors.
TokenStream serialize_impl_for_remote(const Container& container, const Parameters& params, Fragment body) {
    // `__self` is an ordinary parameter, since `self` would be the mirror and not the remote
    // value. `#ty_generics` follows both types, so the mirror's generic arguments must also fit
    // the remote path. `#used` stands before `#body` because the body ends in the expression the
    // function returns.
    static const Template impl_tpl(R"(
        impl #impl_generics #ident #ty_generics #where_clause {
            #vis fn serialize<__S>(__self: &#remote #ty_generics, __serializer: __S)
                -> #runtime::__private::Result<__S::Ok, __S::Error>
            where
                __S: #runtime::Serializer,
            {
                #used
                #body
            }
        }
    )");
    auto split = syntax::split_for_impl(params.generics);
    return impl_tpl.expand({
        {"impl_generics", split.impl_generics},
        {"ident", container.ident},
        {"ty_generics", split.ty_generics},
        {"where_clause", split.where_clause},
        {"vis", container.original->vis},
        {"remote", *container.attrs.remote()},
        {"runtime", container.attrs.tarvo_path()},
        {"used", pretend_used(container, params.is_packed)},
        {"body", into_stmts(std::move(body))},
    });
}

TokenStream generate_serialize(const Container& container) {
    Parameters params = Parameters::new_(container);
    Fragment body = serialize_body(container, params);
    if (params.is_remote) return serialize_impl_for_remote(container, params, std::move(body));
    return serialize_impl_for_local(container, params, std::move(body));
}

}  // namespace

std::variant<TokenStream, syntax::Error> expand_derive_serialize(syntax::DeriveInput& input) {
    static constexpr Generator serialize_generator{internals::Derive::Serialize, precondition, generate_serialize};
    return expand_derive(input, serialize_generator);
}

Fragment serialize_body(const Container& container, const Parameters& params) {
    // The order of these tests sets the precedence: `transparent` wins over `into`, and an enum
    // with `into` is converted without its variants being looked at.
    if (container.attrs.transparent()) return serialize_transparent(container, params);
    if (const syntax::Type* into = container.attrs.type_into()) return serialize_into(params, *into);
    if (const auto* data = container.data.enum_data()) return serialize_enum(params, data->variants, container.attrs);
    // With `enum_data()` null the container is a struct, which the dereference relies on.
    const auto& data = *container.data.struct_data();
    switch (data.style) {
        case Style::Struct: return serialize_struct(params, data.fields, container.attrs);
        case Style::Tuple: return serialize_tuple_struct(params, data.fields, container.attrs);
        // A newtype passes its single field, not the list, so `fields` must not be empty here.
        case Style::Newtype: return serialize_newtype_struct(params, data.fields.front(), container.attrs);
        case Style::Unit: return serialize_unit_struct(container.attrs);
    }
    // Reached only when `style` holds a value outside the four cases.
    throw std::logic_error("unknown struct style");
}

}  // namespace tarvo::ser
