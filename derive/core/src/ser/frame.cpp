#include "ser/frame.hpp"

#include <stdexcept>

#include "bound.hpp"
#include "dummy.hpp"
#include "internals/receiver.hpp"
#include "ser/enums.hpp"
#include "ser/structs.hpp"
#include "syntax/items.hpp"
#include "syntax/split_generics.hpp"
#include "tokens/literal.hpp"
#include "tokens/template.hpp"

namespace tarvo::ser {

using internals::Ctxt;
using internals::attr::IdentifierKind;
using tokens::Binding;
using tokens::Template;
using tokens::TokenStream;

namespace attr = internals::attr;

Parameters Parameters::new_(const Container& container) {
    Parameters params;
    params.is_remote = container.attrs.remote() != nullptr;
    params.self_var = tokens::Ident(params.is_remote ? "__self" : "self");
    params.this_type = syntax::Path::from_ident(container.ident);
    params.this_value = syntax::Path::from_ident(container.ident);
    params.is_packed = container.attrs.is_packed();
    params.generics = build_generics(container);
    return params;
}

std::string Parameters::type_name() const { return tokens::ident_string(this_type.segments.back().ident); }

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

// Remote containers (and with them field getters, which the checks allow only there) come
// with the type paths and the unused-item statements; until then they get a plain error
// rather than wrong code.
void report_unsupported(const Ctxt& ctxt, const Container& container) {
    if (container.attrs.remote()) {
        ctxt.error_spanned_by(*container.original, "Tarvo cannot derive Serialize for remote types yet");
    }
}

TokenStream impl_for_local(const Container& container, const Parameters& params, const Fragment& body) {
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
        {"body", Stmts{body}},
    });
}

}  // namespace

std::variant<TokenStream, syntax::Error> expand_derive_serialize(syntax::DeriveInput& input) {
    internals::replace_receiver(input);
    Ctxt ctxt;
    std::optional<Container> container = Container::from_ast(ctxt, input, internals::Derive::Serialize);
    if (!container) return *std::move(ctxt).check();
    precondition(ctxt, *container);
    report_unsupported(ctxt, *container);
    if (auto errors = std::move(ctxt).check()) return *std::move(errors);

    Parameters params = Parameters::new_(*container);
    Fragment body = serialize_body(*container, params);
    TokenStream impl = impl_for_local(*container, params, body);
    return dummy::wrap_in_const(container->attrs.custom_tarvo_path(), std::move(impl));
}

syntax::Generics build_generics(const Container& container) {
    syntax::Generics generics = bound::without_defaults(*container.generics);
    generics = bound::with_where_predicates_from_fields(container, generics, &attr::Field::ser_bound);
    generics = bound::with_where_predicates_from_variants(container, generics, &attr::Variant::ser_bound);
    if (const attr::WherePredicates* predicates = container.attrs.ser_bound()) {
        return bound::with_where_predicates(generics, *predicates);
    }
    static const syntax::Path serialize_trait = [] {
        syntax::Path path = syntax::Path::from_ident(tokens::Ident("_tarvo"));
        path.push_ident(tokens::Ident("Serialize"));
        return path;
    }();
    return bound::with_bound(container, generics, needs_serialize_bound, serialize_trait);
}

bool needs_serialize_bound(const attr::Field& field, const attr::Variant* variant) {
    if (field.skip_serializing() || field.serialize_with() || field.ser_bound()) return false;
    if (variant && (variant->skip_serializing() || variant->serialize_with() || variant->ser_bound())) return false;
    return true;
}

Fragment serialize_body(const Container& container, const Parameters& params) {
    if (container.attrs.transparent()) return serialize_transparent(container, params);
    if (const syntax::Type* into = container.attrs.type_into()) return serialize_into(params, *into);
    if (const auto* data = container.data.enum_data()) return serialize_enum(params, data->variants, container.attrs);
    const auto& data = *container.data.struct_data();
    switch (data.style) {
        case Style::Struct: return serialize_struct(params, data.fields, container.attrs);
        case Style::Tuple: return serialize_tuple_struct(params, data.fields, container.attrs);
        case Style::Newtype: return serialize_newtype_struct(params, data.fields.front(), container.attrs);
        case Style::Unit: return serialize_unit_struct(container.attrs);
    }
    throw std::logic_error("unknown struct style");
}

Fragment serialize_transparent(const Container& container, const Parameters& params) {
    const auto* data = container.data.struct_data();
    if (!data) throw std::logic_error("internal error: entered unreachable code");
    const internals::Field* transparent = nullptr;
    for (const auto& field : data->fields) {
        if (field.attrs.transparent()) {
            transparent = &field;
            break;
        }
    }
    if (!transparent) throw std::logic_error("no transparent field in a transparent struct");

    static const Template call_tpl("#path(&#self_var.#member, __serializer)");
    static const Template serialize_path("_tarvo::Serialize::serialize");
    TokenStream path = transparent->attrs.serialize_with()
                           ? tokens::tokens_of(*transparent->attrs.serialize_with())
                           : serialize_path.expand({}, field_span(*transparent));
    return Fragment::block(call_tpl.expand({
        {"path", std::move(path)},
        {"self_var", params.self_var},
        {"member", transparent->member},
    }));
}

Fragment serialize_into(const Parameters& params, const syntax::Type& into_type) {
    static const Template into_tpl(R"(
        _tarvo::Serialize::serialize(
            &_tarvo::__private::Into::<#into_type>::into(_tarvo::__private::Clone::clone(#self_var)),
            __serializer)
    )");
    return Fragment::block(into_tpl.expand({{"into_type", into_type}, {"self_var", params.self_var}}));
}

Fragment serialize_unit_struct(const attr::Container& attrs) {
    static const Template unit_tpl("_tarvo::Serializer::serialize_unit_struct(__serializer, #type_name)");
    return Fragment::expr(unit_tpl.expand({{"type_name", tokens::lit_str(attrs.name().serialize_name())}}));
}

Fragment serialize_newtype_struct(const Parameters& params, const internals::Field& field,
                                  const attr::Container& attrs) {
    TokenStream field_expr = get_member(params, field, internals::Member{size_t{0}});
    if (const syntax::ExprPath* path = field.attrs.serialize_with()) {
        field_expr = wrap_serialize_field_with(params, *field.ty, *path, std::move(field_expr));
    }
    static const Template func_tpl("_tarvo::Serializer::serialize_newtype_struct");
    static const Template call_tpl("#func(__serializer, #type_name, #field_expr)");
    return Fragment::expr(call_tpl.expand({
        {"func", func_tpl.expand({}, field_span(field))},
        {"type_name", tokens::lit_str(attrs.name().serialize_name())},
        {"field_expr", std::move(field_expr)},
    }));
}

TokenStream get_member(const Parameters& params, const internals::Field& field, const internals::Member& member) {
    if (field.attrs.getter()) throw std::logic_error("getter is only allowed for remote impls");
    if (params.is_remote) throw std::logic_error("remote containers are not generated yet");
    // The expression points at the field, so that a field type without the trait is reported
    // there; `self` still resolves at the derive, which inside a declarative macro is where
    // the method's `self` is.
    const tokens::Span span = field_span(field);
    tokens::Ident self_var = params.self_var;
    self_var.span = tokens::Span::call_site_located_at(span);
    TokenStream member_tokens = tokens::tokens_of(member);
    if (member.index()) member_tokens.front().set_span(span);
    static const Template packed_tpl("&{#self_var.#member}");
    static const Template direct_tpl("&#self_var.#member");
    return (params.is_packed ? packed_tpl : direct_tpl)
        .expand({{"self_var", self_var}, {"member", std::move(member_tokens)}}, span);
}

TokenStream mut_if(bool flag) {
    if (!flag) return {};
    return {tokens::Ident("mut")};
}

Style effective_style(const internals::Variant& variant) {
    if (variant.style == Style::Newtype && variant.fields.front().attrs.skip_serializing()) return Style::Unit;
    return variant.style;
}

tokens::Span field_span(const internals::Field& field) {
    if (field.original->ident) return field.original->ident->span;
    // An unnamed field is spanned at the first token of its type. A plain path type starts
    // with its first segment's identifier; only other types are printed to find it, since
    // the bodies ask for the span several times per field.
    const auto* path = field.ty->as<syntax::TypePath>();
    if (path && !path->qself && !path->path.leading_colon && !path->path.segments.empty()) {
        return path->path.segments.front().ident.span;
    }
    return syntax::first_span(tokens::tokens_of(*field.ty));
}

}  // namespace tarvo::ser
