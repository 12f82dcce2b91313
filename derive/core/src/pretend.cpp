/*
 * Generates matches on `None` whose patterns and constructor calls mention the mirror's fields and
 * variants, so the code is compiled but never executed. pretend_used joins two halves: the field
 * patterns, picked by kind of container and wrapped by pretend_match, then the constructor
 * statements of pretend_variants_used. Both halves need members and placeholders in the same field
 * order, since the templates pair them by position.
 */
#include "pretend.hpp"

#include <string>

#include "syntax/split_generics.hpp"
#include "tokens/template.hpp"

namespace tarvo {

using internals::Container;
using internals::Field;
using internals::Style;
using internals::Variant;
using tokens::Template;
using tokens::TokenStream;

namespace {

// `__v0`, `__v1`, ...: one fresh binding per field.
std::vector<TokenStream> pretend_placeholders(size_t count) {
    std::vector<TokenStream> out;
    out.reserve(count);
    // The position alone makes the name: three fields give `__v0`, `__v1` and `__v2`, and two
    // calls with the same count agree.
    for (size_t i = 0; i < count; ++i) out.push_back({tokens::Ident("__v" + std::to_string(i))});
    return out;
}

// Keeps declaration order, so entry i goes with placeholder i when a template repeats over both
// lists.
std::vector<TokenStream> pretend_members(const std::vector<Field>& fields) {
    std::vector<TokenStream> out;
    out.reserve(fields.size());
    for (const Field& field : fields) out.push_back(tokens::tokens_of(field.member));
    return out;
}

// The mirror's own parameters as arguments, `<'a, T>`, or nothing.
syntax::TypeGenerics pretend_type_generics(const Container& container) {
    return syntax::TypeGenerics{container.generics};
}

// `match None::<&#type_ident #ty_generics> { #(#arms)* _ => {} }`: arms that never run, whose
// patterns name the mirror's fields.
TokenStream pretend_match(const Container& container, std::vector<TokenStream> arms) {
    // The scrutinee holds a reference, so the field patterns bind by reference and move nothing
    // out. The `_` arm takes `None` and whatever the arms leave out, which keeps the match
    // exhaustive even with no arms.
    static const Template match_tpl(R"(
        match _tarvo::__private::None::<&#type_ident #ty_generics> {
            #(#arms)*
            _ => {}
        }
    )");
    return match_tpl.expand({
        {"type_ident", container.ident},
        {"ty_generics", pretend_type_generics(container)},
        {"arms", std::move(arms)},
    });
}

}  // namespace

TokenStream pretend_used(const Container& container, bool is_packed) {
    TokenStream out = pretend_fields_used(container, is_packed);
    tokens::extend(out, pretend_variants_used(container));
    return out;
}

TokenStream pretend_fields_used(const Container& container, bool is_packed) {
    // Packing matters for structs alone; the enum branch returns without looking at is_packed.
    if (const auto* data = container.data.enum_data()) return pretend_fields_used_enum(container, data->variants);
    // Tuple fields are named by position (`S { 0: __v0 }`): unread, they would be warned
    // about as much as named ones.
    const auto& data = *container.data.struct_data();
    if (data.fields.empty()) return {};
    if (is_packed) return pretend_fields_used_struct_packed(container, data.fields);
    return pretend_fields_used_struct(container, data.fields);
}

TokenStream pretend_fields_used_struct(const Container& container, const std::vector<Field>& fields) {
    // For `struct S { a: A, b: B }` the arm's pattern is `Some(S { a: __v0, b: __v1 })`.
    static const Template arm_tpl(R"(
        _tarvo::__private::Some(#type_ident { #(#members: #placeholders),* }) => {}
    )");
    return pretend_match(container, {arm_tpl.expand({
                                        {"type_ident", container.ident},
                                        {"members", pretend_members(fields)},
                                        {"placeholders", pretend_placeholders(fields.size())},
                                    })});
}

TokenStream pretend_fields_used_struct_packed(const Container& container, const std::vector<Field>& fields) {
    // `__v` keeps the reference to the whole struct while the field patterns are `_`, which bind
    // nothing. `addr_of!` then forms a raw pointer with no reference in between, as a reference to
    // a misaligned field is not allowed.
    static const Template arm_tpl(R"(
        _tarvo::__private::Some(__v @ #type_ident { #(#members: _),* }) => {
            #(let _ = _tarvo::__private::ptr::addr_of!(__v.#members);)*
        }
    )");
    return pretend_match(container,
                         {arm_tpl.expand({{"type_ident", container.ident}, {"members", pretend_members(fields)}})});
}

TokenStream pretend_fields_used_enum(const Container& container, const std::vector<Variant>& variants) {
    static const Template arm_tpl(R"(
        _tarvo::__private::Some(#type_ident::#variant_ident { #(#members: #placeholders),* }) => {}
    )");
    std::vector<TokenStream> arms;
    // Tuple and newtype variants too, their fields named by position (`E::V { 0: __v0 }`).
    for (const Variant& variant : variants) {
        // Such a variant has no field to name; the `_` arm of pretend_match covers it, and
        // pretend_variants_used still mentions it.
        if (variant.fields.empty()) continue;
        arms.push_back(arm_tpl.expand({
            {"type_ident", container.ident},
            {"variant_ident", variant.ident},
            {"members", pretend_members(variant.fields)},
            {"placeholders", pretend_placeholders(variant.fields.size())},
        }));
    }
    return pretend_match(container, std::move(arms));
}

TokenStream pretend_variants_used(const Container& container) {
    const auto* data = container.data.enum_data();
    if (!data) return {};
    static const Template turbofish_tpl("::#ty_generics");
    TokenStream turbofish;
    // Without parameters the `::` has to go too, or it would stand alone after the variant's name.
    if (!container.generics->params.empty()) {
        turbofish = turbofish_tpl.expand({{"ty_generics", pretend_type_generics(container)}});
    }
    static const Template struct_pat("{ #(#members: #placeholders),* }");
    static const Template tuple_pat("(#(#placeholders),*)");
    // The tuple pattern introduces variables without needing values for them; their types are
    // inferred from the constructor. The comma after each placeholder matters: one field gives the
    // tuple `(__v0,)` rather than a parenthesised name, and a unit variant gives `()`.
    static const Template statement_tpl(R"(
        match _tarvo::__private::None {
            _tarvo::__private::Some((#(#placeholders,)*)) => {
                let _ = #type_ident::#variant_ident #turbofish #pat;
            }
            _ => {}
        }
    )");
    TokenStream out;
    for (const Variant& variant : data->variants) {
        // Used twice: copied into the constructor's arguments, then moved into the tuple pattern,
        // so both sides carry the same names.
        std::vector<TokenStream> placeholders = pretend_placeholders(variant.fields.size());
        TokenStream pat;
        switch (variant.style) {
            case Style::Struct:
                pat = struct_pat.expand({{"members", pretend_members(variant.fields)}, {"placeholders", placeholders}});
                break;
            case Style::Tuple:
            case Style::Newtype: pat = tuple_pat.expand({{"placeholders", placeholders}}); break;
            case Style::Unit: break;
        }
        statement_tpl.expand_into(out, {
                                           {"placeholders", std::move(placeholders)},
                                           {"type_ident", container.ident},
                                           {"variant_ident", variant.ident},
                                           {"turbofish", turbofish},
                                           {"pat", std::move(pat)},
                                       });
    }
    return out;
}

}  // namespace tarvo
