/*
 * Generates the Rust impl that deserializes one container. `expand_derive_deserialize` hands the
 * shared `expand_derive` two callbacks, one that checks the container and one that writes its
 * code. The writing step computes the `Parameters` once, lets `deserialize_body` choose a single
 * body, wraps that body if a `validate` function is set, and places it in a trait impl or, for a
 * remote container, in an inherent function. Problems in the user's item go to the `Ctxt`; a state
 * that the body selection does not expect throws `std::logic_error`.
 */
#include "de/frame.hpp"

#include <stdexcept>
#include <utility>

#include "de/convert.hpp"
#include "de/enums.hpp"
#include "de/forms.hpp"
#include "de/identifier.hpp"
#include "de/map.hpp"
#include "de/seq.hpp"
#include "internals/mod.hpp"
#include "pipeline.hpp"
#include "pretend.hpp"
#include "syntax/items.hpp"
#include "tokens/template.hpp"

namespace tarvo::de {

using internals::Ctxt;
using internals::attr::IdentifierKind;
using tokens::Template;
using tokens::TokenStream;

// Neither check stops the other, so one run can report both errors.
void precondition(const Ctxt& cx, const Container& cont) {
    precondition_sized(cx, cont);
    precondition_no_de_lifetime(cx, cont);
}

void precondition_sized(const Ctxt& cx, const Container& cont) {
    const auto* data = cont.data.struct_data();
    // Enums have no struct data and pass. The empty test must come before `back()`, which is
    // undefined on an empty list.
    if (!data || data->fields.empty()) return;
    // Looking at the last field is enough, because Rust allows an unsized type in no other
    // position of a struct.
    if (internals::ungroup(*data->fields.back().ty).as<syntax::TypeSlice>()) {
        cx.error_spanned_by(*cont.original, "cannot deserialize a dynamically sized struct");
    }
}

void precondition_no_de_lifetime(const Ctxt& cx, const Container& cont) {
    if (borrowed_lifetimes(cont).is_static()) return;  // the impl then declares no `'de`
    for (const auto& param : cont.generics->params) {
        const auto* lifetime = param.lifetime();
        // The identifier's text leaves out the apostrophe, so `'de` is compared as `de`.
        if (lifetime && lifetime->lifetime.ident.text == "de") {
            cx.error_spanned_by(lifetime->lifetime, "cannot deserialize when there is a lifetime parameter called 'de");
            return;
        }
    }
}

namespace {

// The `Default` bound on the container itself names its type with every parameter, which a
// const parameter cannot be yet; that limit is an error at the parameter rather than a fault
// of the derive.
void report_unsupported_deserialize(const Ctxt& cx, const Container& cont) {
    // Const parameters are rejected only when the impl needs the `Default` bound on the container
    // itself; otherwise they pass this check. The first one found gets the error and the search
    // ends.
    if (!requires_self_default(cont)) return;
    for (const auto& param : cont.generics->params) {
        if (param.const_param()) {
            cx.error_spanned_by(param, "Tarvo does not support const generics yet");
            return;
        }
    }
}

void deserialize_preconditions(const Ctxt& cx, const Container& cont) {
    precondition(cx, cont);
    report_unsupported_deserialize(cx, cont);
}

TokenStream deserialize_impl_for_local(const Container& cont, const Parameters& params, Fragment body) {
    // Bodies refer to `__deserializer` by name, so the parameter name here and in the remote
    // template must stay in step with them. The body goes in as statements, and its last
    // expression becomes the result of the function.
    static const Template impl_tpl(R"(
        #[automatically_derived]
        impl #de_impl_generics #tarvo_path::Deserialize<#delife> for #ident #ty_generics #where_clause {
            fn deserialize<__D>(__deserializer: __D) -> #tarvo_path::__private::Result<Self, __D::Error>
            where
                __D: #tarvo_path::Deserializer<#delife>,
            {
                #body
            }
        }
    )");
    const SplitWithDeLifetime split = split_with_de_lifetime(params);
    return impl_tpl.expand({
        {"de_impl_generics", split.de_impl_generics},
        {"tarvo_path", cont.attrs.tarvo_path()},
        {"delife", params.borrowed.de_lifetime()},
        {"ident", cont.ident},
        {"ty_generics", split.ty_generics},
        {"where_clause", split.where_clause},
        {"body", into_stmts(std::move(body))},
    });
}

// A remote container gets no trait impl: an inherent function of the local mirror
// deserializes the type it mirrors.
TokenStream deserialize_impl_for_remote(const Container& cont, const Parameters& params, Fragment body) {
    // The mirrored type is written with the mirror's own `#ty_generics`, so both must take the
    // same parameters in the same order. `remote()` is dereferenced below, so call this only for a
    // container that has one.
    static const Template impl_tpl(R"(
        impl #de_impl_generics #ident #ty_generics #where_clause {
            #vis fn deserialize<__D>(__deserializer: __D)
                -> #tarvo_path::__private::Result<#remote #ty_generics, __D::Error>
            where
                __D: #tarvo_path::Deserializer<#delife>,
            {
                #used
                #body
            }
        }
    )");
    const SplitWithDeLifetime split = split_with_de_lifetime(params);
    return impl_tpl.expand({
        {"de_impl_generics", split.de_impl_generics},
        {"ident", cont.ident},
        {"ty_generics", split.ty_generics},
        {"where_clause", split.where_clause},
        {"vis", cont.original->vis},
        {"tarvo_path", cont.attrs.tarvo_path()},
        {"remote", *cont.attrs.remote()},
        {"delife", params.borrowed.de_lifetime()},
        {"used", pretend_used(cont, params.is_packed)},
        {"body", into_stmts(std::move(body))},
    });
}

// The finished value is handed to the container's `validate` function; its error's text
// becomes the deserializer's error. The body runs in a closure called on the spot, so that
// its early returns come back here too.
Fragment validated(const syntax::ExprPath& validate, const Fragment& body) {
    // The call carries the path's span: a function of the wrong type is reported there.
    static const Template call_tpl("#validate(&__value)");
    // `__value?` passes on an error of the body before `validate` runs, so the function sees only
    // complete values. It gets a reference, which leaves `__value` free to be returned afterwards.
    static const Template validate_tpl(R"(
        let __value: _tarvo::__private::Result<_, __D::Error> = (|| #body)();
        let __value = __value?;
        match #call {
            _tarvo::__private::Ok(()) => _tarvo::__private::Ok(__value),
            _tarvo::__private::Err(__err) => {
                _tarvo::__private::Err(<__D::Error as _tarvo::de::Error>::custom(__err))
            }
        }
    )");
    TokenStream call = call_tpl.expand({{"validate", validate}}, syntax::first_span(tokens::tokens_of(validate)));
    return Fragment::block(validate_tpl.expand({{"body", Expr{body}}, {"call", std::move(call)}}));
}

TokenStream generate_deserialize(const Container& cont) {
    const Parameters params = Parameters::new_(cont);
    // The wrapping by `validated` comes after the body is chosen and before the impl is, so
    // validation covers each kind of body in local and remote containers alike.
    Fragment body = deserialize_body(cont, params);
    if (const syntax::ExprPath* validate = cont.attrs.validate()) body = validated(*validate, body);
    if (cont.attrs.remote()) return deserialize_impl_for_remote(cont, params, std::move(body));
    return deserialize_impl_for_local(cont, params, std::move(body));
}

}  // namespace

std::variant<TokenStream, syntax::Error> expand_derive_deserialize(syntax::DeriveInput& input) {
    static constexpr Generator deserialize_generator{internals::Derive::Deserialize, deserialize_preconditions,
                                                     generate_deserialize};
    return expand_derive(input, deserialize_generator);
}

Fragment deserialize_body(const Container& cont, const Parameters& params) {
    // The order decides which attribute wins: transparent, then the `from` type, then the
    // `try_from` type, and only then the shape of the data. An enum with a `from` type therefore
    // never reaches the enum branch.
    if (cont.attrs.transparent()) return deserialize_transparent(cont, params);
    if (const syntax::Type* from = cont.attrs.type_from()) return deserialize_from(*from);
    if (const syntax::Type* try_from = cont.attrs.type_try_from()) return deserialize_try_from(*try_from);
    if (const auto* data = cont.data.enum_data()) {
        // An enum marked as a field or variant identifier reads a key instead of its own tagged
        // content, so it needs a different body.
        if (cont.attrs.identifier() == IdentifierKind::NotIdentifier) {
            return deserialize_enum(params, data->variants, cont.attrs);
        }
        return deserialize_custom_identifier(params, data->variants, cont.attrs);
    }
    // No `Ctxt` is passed in here, so this state cannot be reported at the user's item and is
    // thrown instead.
    if (cont.attrs.identifier() != IdentifierKind::NotIdentifier) {
        throw std::logic_error("a struct marked as an identifier");
    }
    const auto& data = *cont.data.struct_data();
    switch (data.style) {
        case Style::Struct: return deserialize_struct(params, data.fields, cont.attrs, StructForm::struct_());
        // A newtype struct shares the tuple body and is passed on with its single field.
        case Style::Tuple:
        case Style::Newtype: return deserialize_tuple(params, data.fields, cont.attrs, TupleForm::tuple());
        case Style::Unit: return deserialize_unit_struct(params, cont.attrs);
    }
    throw std::logic_error("unknown struct style");
}

}  // namespace tarvo::de
