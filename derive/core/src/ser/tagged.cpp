/*
 * Builds the Rust code that serializes enum variants under internal and adjacent tagging, and
 * struct variants written as a map. The two tagged entry points let a variant's `serialize_with`
 * path decide first and otherwise switch on its effective style, handing tuple and struct bodies
 * to shared helpers. The generated code expects `__serializer` in scope and evaluates to the
 * serializer's result. Where a body must be passed as one value, the code declares a local wrapper
 * type that borrows the variant's bindings and runs the body inside its own `serialize`.
 */
#include "ser/tagged.hpp"

#include <stdexcept>

#include "fields.hpp"
#include "ser/structs.hpp"
#include "syntax/expressions.hpp"
#include "tokens/literal.hpp"
#include "tokens/template.hpp"
#include "wrapper_generics.hpp"

namespace tarvo::ser {

using internals::Field;
using internals::Style;
using internals::Variant;
using tokens::Template;
using tokens::TokenStream;

namespace attr = internals::attr;

namespace {

// The unit variant of both tagged representations: a struct named after the container that
// holds only the tag entry, whose value is the variant's name (internally tagged) or the
// variant as a whole (adjacently tagged).
Fragment serialize_tag_only(const std::string& type_name, const std::string& tag, TokenStream tag_value) {
    // The length is 1 because the tag is the only entry. `tag_value` goes straight into the value
    // argument of `serialize_field`, which takes a reference, so callers pass an expression that
    // already is one, such as `"name"` or `&1u64`.
    static const Template unit_tpl(R"(
        let mut __struct = _tarvo::Serializer::serialize_struct(__serializer, #type_name, 1)?;
        _tarvo::ser::SerializeStruct::serialize_field(&mut __struct, #tag, #tag_value)?;
        _tarvo::ser::SerializeStruct::end(__struct)
    )");
    return Fragment::block(unit_tpl.expand({
        {"type_name", tokens::lit_str(type_name)},
        {"tag", tokens::lit_str(tag)},
        {"tag_value", std::move(tag_value)},
    }));
}

// The types of all fields, for the `data` tuple of a wrapper type.
std::vector<TokenStream> field_types(const Fields& fields) {
    std::vector<TokenStream> types;
    types.reserve(fields.size());
    // Skipped fields are included, because the `data` tuple is matched by position against the
    // bindings; leaving one out would pair later bindings with the wrong types.
    for (const Field& field : fields) types.push_back(tokens::tokens_of(*field.ty));
    return types;
}

// The tag value of the variant, written as `#tag_value` where the name string goes.
TokenStream variant_tag_tokens(const Variant& variant) {
    // A number or bool tag replaces the name entirely. With a tag of 1 the slot receives `&1u64`,
    // otherwise the serialized name as a string literal.
    if (std::optional<TokenStream> value = serialize_tag_value(variant)) return std::move(*value);
    return {tokens::lit_str(variant.attrs.name().serialize_name())};
}

}  // namespace

// Gives nothing when the variant has no such value, which callers take as the signal to use the
// variant's name or its unit variant form.
std::optional<TokenStream> serialize_tag_value(const Variant& variant) {
    const attr::TagValue* value = variant.attrs.serialize_value();
    if (!value) return std::nullopt;
    // The generated serialize calls take values by reference, so a number or bool needs the `&`. A
    // string literal is already a reference and is written without one.
    TokenStream out{tokens::punct('&')};
    if (value->kind == attr::TagValue::Kind::Bool) {
        out.push_back(tokens::ident(value->boolean ? "true" : "false"));
    } else if (value->negative) {
        // The sign is a token of its own and the literal holds only the magnitude: a negative
        // value with magnitude 5 becomes `&`, `-`, `5i64`.
        out.push_back(tokens::punct('-'));
        out.push_back(tokens::Literal{std::to_string(value->magnitude) + "i64", {}});
    } else {
        out.push_back(tokens::lit_u64(value->magnitude));
    }
    return out;
}

// Returns a copy of the stored tokens, so the form stays usable after the call.
TokenStream StructVariantForm::variant_tag() const {
    if (tag_value) return *tag_value;
    return {tokens::lit_str(variant_name)};
}

Fragment serialize_internally_tagged_variant(const Parameters& params, const Variant& variant,
                                             const attr::Container& container_attrs, const std::string& tag) {
    const std::string& type_name = container_attrs.name().serialize_name();
    const std::string& variant_name = variant.attrs.name().serialize_name();
    // These two literals carry the identifiers from the Rust source, while `type_name` and
    // `variant_name` carry the serialized names, so the pairs can differ when a name is changed by
    // an attribute.
    const tokens::Literal enum_ident_str = tokens::lit_str(params.type_name());
    const tokens::Literal variant_ident_str = tokens::lit_str(tokens::ident_string(variant.ident));

    // Checked before the style, so the function at this path receives the variant whatever its
    // shape. A tuple variant with such a path therefore does not reach the exception at the end.
    if (const syntax::ExprPath* path = variant.attrs.serialize_with()) {
        static const Template with_tpl(R"(
            _tarvo::__private::ser::serialize_tagged_newtype(
                __serializer, #enum_ident_str, #variant_ident_str, #tag, #variant_name, #ser,
            )
        )");
        return Fragment::expr(with_tpl.expand({
            {"enum_ident_str", enum_ident_str},
            {"variant_ident_str", variant_ident_str},
            {"tag", tokens::lit_str(tag)},
            {"variant_name", variant_tag_tokens(variant)},
            {"ser", wrap_serialize_variant_with(params, *path, variant)},
        }));
    }

    // The effective style decides here, not the style as written. The newtype case reads
    // `fields.front()`, so that style must come only with a variant that has a field.
    switch (effective_style(variant, internals::Derive::Serialize)) {
        case Style::Unit: return serialize_tag_only(type_name, tag, variant_tag_tokens(variant));
        case Style::Newtype: {
            const Field& field = variant.fields.front();
            // The function path is expanded separately with the field's span, so that a compile
            // error about this call, such as a missing `Serialize` implementation, points at the
            // field instead of the derive.
            static const Template func_tpl("_tarvo::__private::ser::serialize_tagged_newtype");
            static const Template newtype_tpl(R"(
                #func(__serializer, #enum_ident_str, #variant_ident_str, #tag, #variant_name, #field_expr,)
            )");
            return Fragment::expr(newtype_tpl.expand({
                {"func", func_tpl.expand({}, field_span(field))},
                {"enum_ident_str", enum_ident_str},
                {"variant_ident_str", variant_ident_str},
                {"tag", tokens::lit_str(tag)},
                {"variant_name", variant_tag_tokens(variant)},
                {"field_expr", newtype_variant_field_expr(params, field)},
            }));
        }
        // The body is a struct named after the container, with the variant's name or its number or
        // bool tag carried in the form as the value of the tag entry.
        case Style::Struct:
            return serialize_struct_variant(
                StructVariantForm::internally_tagged(tag, variant_name, serialize_tag_value(variant)), params,
                variant.fields, type_name);
        // A tuple has no keys among which a tag entry could be placed, so this case leaves the
        // switch and throws.
        case Style::Tuple: break;
    }
    throw std::logic_error("tuple variants cannot be internally tagged");
}

// Writes a struct of two entries, the tag and the content, except for a unit variant, which has
// the tag alone. Newtype variants pass their field as the content directly; the remaining shapes
// go through the `__AdjacentlyTagged` wrapper.
Fragment serialize_adjacently_tagged_variant(const Parameters& params, const Variant& variant,
                                             const attr::Container& container_attrs, uint32_t variant_index,
                                             const std::string& tag, const std::string& content) {
    const std::string& type_name = container_attrs.name().serialize_name();
    const std::string& variant_name = variant.attrs.name().serialize_name();

    static const Template variant_value_tpl(R"(
        &_tarvo::__private::ser::AdjacentlyTaggedEnumVariant {
            enum_name: #type_name,
            variant_index: #variant_index,
            variant_name: #variant_name,
        }
    )");
    // A number or bool tag is written as itself rather than as a unit variant.
    std::optional<TokenStream> tag_value = serialize_tag_value(variant);
    // Moved into exactly one template on each path: the unit and newtype cases return with it, and
    // the other paths use it in the wrapper template at the end.
    TokenStream variant_value = tag_value ? std::move(*tag_value)
                                          : variant_value_tpl.expand({
                                                {"type_name", tokens::lit_str(type_name)},
                                                {"variant_index", tokens::lit_u32(variant_index)},
                                                {"variant_name", tokens::lit_str(variant_name)},
                                            });

    // Holds the body of the wrapper's `serialize`. The paths that do not return early set it,
    // which the dereference in the final expansion relies on.
    std::optional<Fragment> inner;
    if (const syntax::ExprPath* path = variant.attrs.serialize_with()) {
        static const Template with_tpl("_tarvo::Serialize::serialize(#ser, __serializer)");
        // `__serializer` here is the parameter of the wrapper's `serialize` method, not the one of
        // the enclosing function, because this text is placed inside that method.
        inner = Fragment::expr(with_tpl.expand({{"ser", wrap_serialize_variant_with(params, *path, variant)}}));
    } else {
        switch (effective_style(variant, internals::Derive::Serialize)) {
            // Returns before the wrapper is built, so a unit variant has no content entry and its
            // struct has length 1 rather than 2.
            case Style::Unit: return serialize_tag_only(type_name, tag, std::move(variant_value));
            case Style::Newtype: {
                const Field& field = variant.fields.front();
                // Only this call carries the field's span, since it is the one that depends on the
                // field's type; the tag call keeps the template's ordinary span.
                static const Template func_tpl("_tarvo::ser::SerializeStruct::serialize_field");
                static const Template newtype_tpl(R"(
                    let mut __struct = _tarvo::Serializer::serialize_struct(__serializer, #type_name, 2)?;
                    _tarvo::ser::SerializeStruct::serialize_field(&mut __struct, #tag, #variant_value)?;
                    #func(&mut __struct, #content, #field_expr)?;
                    _tarvo::ser::SerializeStruct::end(__struct)
                )");
                return Fragment::block(newtype_tpl.expand({
                    {"type_name", tokens::lit_str(type_name)},
                    {"tag", tokens::lit_str(tag)},
                    {"variant_value", std::move(variant_value)},
                    {"func", func_tpl.expand({}, field_span(field))},
                    {"content", tokens::lit_str(content)},
                    {"field_expr", newtype_variant_field_expr(params, field)},
                }));
            }
            case Style::Tuple:
                // Untagged, because the outer struct has already written the tag; a tagged form
                // would write it again inside the content.
                inner = serialize_tuple_variant(TupleVariantForm::untagged(), params, variant.fields);
                break;
            case Style::Struct:
                inner = serialize_struct_variant(StructVariantForm::untagged(), params, variant.fields, variant_name);
                break;
        }
    }

    // These bindings fill `data` and are unpacked again under the same names inside the wrapper,
    // so there must be one for each field, in field order, to agree with `field_types`.
    std::vector<TokenStream> fields_ident = variant_bindings(variant);
    // The lifetime `'__a` is needed only when `data` borrows something. With no bindings `data` is
    // `()`, and Rust rejects a struct that declares a lifetime it does not use.
    const WrapperGenerics wrapper_generics(params.generics, !fields_ident.empty());
    const auto split = syntax::split_for_impl(params.generics);
    const auto wrapper_split = wrapper_generics.split();

    // The comma after each repeated item keeps a single field a tuple: one binding `a` gives
    // `(a,)`, not the parenthesized `(a)`. `phantom` mentions the container's type so that generic
    // parameters absent from this variant's fields still count as used. Unpacking `self.data`
    // copies the tuple out of `&self`, which works because it holds only shared references.
    static const Template body(R"(
        #[doc(hidden)]
        struct __AdjacentlyTagged #wrapper_generics #where_clause {
            data: (#(&'__a #fields_ty,)*),
            phantom: _tarvo::__private::PhantomData<#this_type #ty_generics>,
        }

        impl #wrapper_impl_generics _tarvo::Serialize for __AdjacentlyTagged #wrapper_ty_generics #where_clause {
            fn serialize<__S>(&self, __serializer: __S) -> _tarvo::__private::Result<__S::Ok, __S::Error>
            where
                __S: _tarvo::Serializer,
            {
                #[allow(unused_variables)]
                let (#(#fields_ident,)*) = self.data;
                #inner
            }
        }

        let mut __struct = _tarvo::Serializer::serialize_struct(__serializer, #type_name, 2)?;
        _tarvo::ser::SerializeStruct::serialize_field(&mut __struct, #tag, #variant_value)?;
        _tarvo::ser::SerializeStruct::serialize_field(&mut __struct, #content, &__AdjacentlyTagged {
            data: (#(#fields_ident,)*),
            phantom: _tarvo::__private::PhantomData::<#this_type #ty_generics>,
        })?;
        _tarvo::ser::SerializeStruct::end(__struct)
    )");
    // The wrapper's declaration takes the impl form of the generics, since a declaration needs the
    // parameters with their bounds; the type form, with bare names, serves where the wrapper is
    // mentioned.
    return Fragment::block(body.expand({
        {"wrapper_generics", wrapper_split.impl_generics},
        {"wrapper_impl_generics", wrapper_split.impl_generics},
        {"wrapper_ty_generics", wrapper_split.ty_generics},
        {"where_clause", split.where_clause},
        {"fields_ty", field_types(variant.fields)},
        {"this_type", params.this_type},
        {"ty_generics", split.ty_generics},
        {"fields_ident", std::move(fields_ident)},
        {"inner", Stmts{*inner}},
        {"type_name", tokens::lit_str(type_name)},
        {"tag", tokens::lit_str(tag)},
        {"variant_value", std::move(variant_value)},
        {"content", tokens::lit_str(content)},
    }));
}

Fragment serialize_struct_variant_with_flatten(const StructVariantForm& form, const Parameters& params,
                                               const Fields& fields, const std::string& name) {
    // The field statements are generated once for the map state and are the same in the three
    // forms; what differs is how the map is opened and what precedes the fields. The length is
    // passed as `None`, as the number of entries a flattened field adds is known only at run time.
    std::vector<TokenStream> serialize_fields = serialize_struct_visitor(fields, params, true, StructTrait::SerializeMap);
    // When all fields are skipped no statement changes the state, and a `mut` would then draw an
    // unused warning in the user's crate.
    TokenStream let_mut = mut_if(any_serialized(fields));

    switch (form.kind) {
        // `serialize_newtype_variant` takes the content as one serializable value, so the map is
        // written from the `serialize` of a local wrapper that borrows the fields.
        case StructVariantForm::ExternallyTagged: {
            std::vector<TokenStream> members;
            members.reserve(fields.size());
            // Field names serve as the binding names. For fields `a: A` and `b: B`, `data` has
            // type `(&'__a A, &'__a B,)`, is filled with `(a, b,)` and is unpacked into the same
            // names, which the field statements then use.
            for (const Field& field : fields) members.push_back(tokens::tokens_of(field.member));
            const WrapperGenerics wrapper_generics(params.generics, true);
            const auto split = syntax::split_for_impl(params.generics);
            const auto wrapper_split = wrapper_generics.split();

            // The attribute covers the bindings of skipped fields, which the map does not use.
            static const Template external_tpl(R"(
                #[doc(hidden)]
                struct __EnumFlatten #wrapper_generics #where_clause {
                    data: (#(&'__a #fields_ty,)*),
                    phantom: _tarvo::__private::PhantomData<#this_type #ty_generics>,
                }

                impl #wrapper_impl_generics _tarvo::Serialize for __EnumFlatten #wrapper_ty_generics #where_clause {
                    fn serialize<__S>(&self, __serializer: __S) -> _tarvo::__private::Result<__S::Ok, __S::Error>
                    where
                        __S: _tarvo::Serializer,
                    {
                        #[allow(unused_variables)]
                        let (#(#members,)*) = self.data;
                        let #let_mut __tarvo_state = _tarvo::Serializer::serialize_map(
                            __serializer, _tarvo::__private::None)?;
                        #(#serialize_fields)*
                        _tarvo::ser::SerializeMap::end(__tarvo_state)
                    }
                }

                _tarvo::Serializer::serialize_newtype_variant(
                    __serializer, #name, #variant_index, #variant_name,
                    &__EnumFlatten {
                        data: (#(#members,)*),
                        phantom: _tarvo::__private::PhantomData::<#this_type #ty_generics>,
                    })
            )");
            return Fragment::block(external_tpl.expand({
                {"wrapper_generics", wrapper_split.impl_generics},
                {"wrapper_impl_generics", wrapper_split.impl_generics},
                {"wrapper_ty_generics", wrapper_split.ty_generics},
                {"where_clause", split.where_clause},
                {"fields_ty", field_types(fields)},
                {"this_type", params.this_type},
                {"ty_generics", split.ty_generics},
                {"members", std::move(members)},
                {"let_mut", std::move(let_mut)},
                {"serialize_fields", std::move(serialize_fields)},
                {"name", tokens::lit_str(name)},
                {"variant_index", tokens::lit_u32(form.variant_index)},
                {"variant_name", tokens::lit_str(form.variant_name)},
            }));
        }
        case StructVariantForm::InternallyTagged: {
            // The tag entry is always written, so the state is always used.
            static const Template internal_tpl(R"(
                let mut __tarvo_state = _tarvo::Serializer::serialize_map(__serializer, _tarvo::__private::None)?;
                _tarvo::ser::SerializeMap::serialize_entry(&mut __tarvo_state, #tag, #variant_name,)?;
                #(#serialize_fields)*
                _tarvo::ser::SerializeMap::end(__tarvo_state)
            )");
            // `variant_tag()` supplies the value, so a number or bool tag appears here as itself.
            // `let_mut` is not passed, because this template writes `mut` outright.
            return Fragment::block(internal_tpl.expand({
                {"tag", tokens::lit_str(form.tag)},
                {"variant_name", form.variant_tag()},
                {"serialize_fields", std::move(serialize_fields)},
            }));
        }
        // Only the fields are written, directly into the caller's serializer, so neither `name`
        // nor the variant's name appears in the output.
        case StructVariantForm::Untagged: {
            static const Template untagged_tpl(R"(
                let #let_mut __tarvo_state = _tarvo::Serializer::serialize_map(__serializer, _tarvo::__private::None)?;
                #(#serialize_fields)*
                _tarvo::ser::SerializeMap::end(__tarvo_state)
            )");
            return Fragment::block(untagged_tpl.expand({
                {"let_mut", std::move(let_mut)},
                {"serialize_fields", std::move(serialize_fields)},
            }));
        }
    }
    // The cases above all return, so this is reached only with a kind that the switch does not
    // handle.
    throw std::logic_error("unknown struct variant form");
}

}  // namespace tarvo::ser
