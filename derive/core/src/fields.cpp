#include "fields.hpp"

#include <stdexcept>
#include <string>

#include "syntax/error.hpp"
#include "syntax/data.hpp"
#include "tokens/template.hpp"

namespace tarvo {

using internals::Style;
using tokens::Span;
using tokens::TokenStream;

Span field_span(const internals::Field& field) {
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

tokens::Ident field_binding(size_t index, Span span) { return tokens::Ident("__field" + std::to_string(index), span); }

TokenStream member_access(const tokens::Ident& base, const internals::Field& field, const internals::Member& member) {
    const Span span = field_span(field);
    tokens::Ident located = base;
    located.span = Span::call_site_located_at(span);
    TokenStream member_tokens = tokens::tokens_of(member);
    if (member.index()) member_tokens.front().set_span(span);
    static const tokens::Template access_tpl("#base.#member");
    return access_tpl.expand({{"base", located}, {"member", std::move(member_tokens)}}, span);
}

const internals::Field& transparent_field(const internals::Container& container) {
    const auto* data = container.data.struct_data();
    if (!data) throw std::logic_error("internal error: entered unreachable code");
    for (const auto& field : data->fields) {
        if (field.attrs.transparent()) return field;
    }
    throw std::logic_error("no transparent field in a transparent struct");
}

TokenStream mut_if(bool flag) {
    if (!flag) return {};
    return {tokens::Ident("mut")};
}

Style effective_style(const internals::Variant& variant, internals::Derive direction) {
    if (variant.style != Style::Newtype) return variant.style;
    const internals::attr::Field& only = variant.fields.front().attrs;
    const bool skipped = direction == internals::Derive::Serialize ? only.skip_serializing() : only.skip_deserializing();
    return skipped ? Style::Unit : Style::Newtype;
}

}  // namespace tarvo
