/*
 * Generates the serialize body of an enum as one match on the value. serialize_enum numbers the
 * variants by position and hands each to serialize_variant, which writes the pattern and then
 * picks a body by the tagging in force. The bodies reach the fields through the names the pattern
 * has bound, so pattern and body must take those names from the same helpers. The tuple and struct
 * builders are shared between taggings; a form object tells them which header to write and which
 * serializer trait to use.
 */
#include "ser/enums.hpp"

#include <stdexcept>
#include <utility>

#include "fields.hpp"
#include "ser/tagged.hpp"
#include "syntax/expressions.hpp"
#include "syntax/types.hpp"
#include "tokens/literal.hpp"
#include "tokens/template.hpp"

namespace tarvo::ser {

using internals::Field;
using internals::Style;
using internals::Variant;
using tokens::Template;
using tokens::TokenStream;

namespace attr = internals::attr;

// Gives the names under which a variant's fields are visible in its match arm. A named field goes
// by its own name; a positional one gets a name made from its index, since `0` cannot be a
// variable. serialize_variant puts these names in the pattern and wrap_serialize_variant_with uses
// them in the body, so a change here reaches both.
std::vector<TokenStream> variant_bindings(const Variant& variant) {
    std::vector<TokenStream> bindings;
    bindings.reserve(variant.fields.size());
    for (size_t i = 0; i < variant.fields.size(); ++i) {
        const Field& field = variant.fields[i];
        if (field.member.named()) {
            bindings.push_back(tokens::tokens_of(field.member));
        } else {
            // The span of the field goes into the binding, so an error about the generated
            // variable is shown at that field.
            bindings.push_back({field_binding(i, field_span(field))});
        }
    }
    return bindings;
}

// Works for one-field variants only: it uses binding 0, the same name and span that the newtype
// pattern in serialize_variant introduces. A `serialize_with` on the field wraps the expression in
// a value, so callers can pass the result on as something to serialize in either case.
TokenStream newtype_variant_field_expr(const Parameters& params, const Field& field) {
    TokenStream field_expr = get_bound_field(params, field, {field_binding(0, field_span(field))});
    if (const syntax::ExprPath* path = field.attrs.serialize_with()) {
        return wrap_serialize_field_with(params, *field.ty, *path, std::move(field_expr));
    }
    return field_expr;
}

Fragment serialize_enum(const Parameters& params, const Variants& variants, const attr::Container& container_attrs) {
    // The index is emitted as a u32 literal. This check comes before the loop so that the cast
    // there cannot wrap and give two variants the same index.
    if (static_cast<uint64_t>(variants.size()) > uint64_t{UINT32_MAX}) {
        throw std::logic_error("assertion failed: variants.len() as u64 <= u64::from(u32::max_value())");
    }
    std::vector<TokenStream> arms;
    // The extra slot is for the catch-all arm below.
    arms.reserve(variants.size() + 1);
    for (size_t i = 0; i < variants.size(); ++i) {
        arms.push_back(serialize_variant(params, variants[i], static_cast<uint32_t>(i), container_attrs));
    }
    // A non-exhaustive remote enum can hold variants its local mirror does not list. This arm
    // turns them into a serialization error at run time. It matches anything, so it has to come
    // after the arms for the known variants.
    if (params.is_remote && container_attrs.non_exhaustive()) {
        static const Template unrecognized(R"(
            ref unrecognized => _tarvo::__private::Err(_tarvo::ser::Error::custom(
                _tarvo::__private::ser::CannotSerializeVariant(unrecognized))),
        )");
        arms.push_back(unrecognized.expand());
    }

    // Matching on the dereferenced place moves nothing, because the arms bind with `ref`. An enum
    // without variants gives an empty match, which Rust accepts for a type that has no values.
    static const Template match_tpl("match *#self_var { #(#arms)* }");
    return Fragment::expr(match_tpl.expand({{"self_var", params.self_var}, {"arms", std::move(arms)}}));
}

// Builds one whole arm. The pattern follows the style the variant was declared with, since it must
// fit the Rust type, while the bodies built further down go by effective_style, which may differ
// from it.
TokenStream serialize_variant(const Parameters& params, const Variant& variant, uint32_t variant_index,
                              const attr::Container& container_attrs) {
    // A skipped variant still needs an arm, or the match would not be exhaustive. The arm binds no
    // field and returns an error; for variant `B` of a type named `E` the text is `the enum
    // variant E::B cannot be serialized`. Returning here also means that the tagging and any
    // `serialize_with` on the variant play no part.
    if (variant.attrs.skip_serializing()) {
        static const Template struct_pat("{ .. }");
        static const Template tuple_pat("(..)");
        // Stays empty for a unit variant, whose pattern is the bare path.
        TokenStream fields_pat;
        switch (variant.style) {
            case Style::Struct: fields_pat = struct_pat.expand(); break;
            case Style::Tuple:
            case Style::Newtype: fields_pat = tuple_pat.expand(); break;
            case Style::Unit: break;
        }
        static const Template skipped(
            "#this_value::#variant_ident #fields_pat => "
            "_tarvo::__private::Err(_tarvo::ser::Error::custom(#msg)),");
        const std::string msg = "the enum variant " + params.type_name() + "::" + tokens::ident_string(variant.ident) +
                                " cannot be serialized";
        return skipped.expand({
            {"this_value", params.this_value},
            {"variant_ident", variant.ident},
            {"fields_pat", std::move(fields_pat)},
            {"msg", tokens::lit_str(msg)},
        });
    }

    TokenStream case_;
    switch (variant.style) {
        case Style::Unit: {
            static const Template unit_pat("#this_value::#variant_ident");
            case_ = unit_pat.expand({{"this_value", params.this_value}, {"variant_ident", variant.ident}});
            break;
        }
        case Style::Newtype: {
            static const Template newtype_pat("#this_value::#variant_ident(ref #binding)");
            // There is exactly one field, so front() is valid, and index 0 matches what
            // newtype_variant_field_expr asks for.
            case_ = newtype_pat.expand({{"this_value", params.this_value},
                                        {"variant_ident", variant.ident},
                                        {"binding", field_binding(0, field_span(variant.fields.front()))}});
            break;
        }
        case Style::Tuple: {
            static const Template tuple_pat("#this_value::#variant_ident(#(ref #binding),*)");
            case_ = tuple_pat.expand({{"this_value", params.this_value},
                                      {"variant_ident", variant.ident},
                                      {"binding", variant_bindings(variant)}});
            break;
        }
        case Style::Struct: {
            // Uses the shorthand form, as in `E::V { ref a, ref b }`, so the variables have the
            // names of the fields. This works because variant_bindings returns named members
            // unchanged.
            static const Template struct_pat("#this_value::#variant_ident { #(ref #member),* }");
            case_ = struct_pat.expand({{"this_value", params.this_value},
                                       {"variant_ident", variant.ident},
                                       {"member", variant_bindings(variant)}});
            break;
        }
    }

    const attr::TagType& tag = container_attrs.tag();
    // The order of the tests decides. `untagged` on the variant wins over the container's tagging,
    // so in an enum with an internal tag such a variant is written without it. External tagging is
    // what remains when no other kind applies.
    Fragment body = [&] {
        if (variant.attrs.untagged() || tag.is_untagged()) {
            return serialize_untagged_variant(params, variant, container_attrs);
        }
        if (const auto* internal = tag.internal()) {
            return serialize_internally_tagged_variant(params, variant, container_attrs, internal->tag);
        }
        if (const auto* adjacent = tag.adjacent()) {
            return serialize_adjacently_tagged_variant(params, variant, container_attrs, variant_index,
                                                       adjacent->tag, adjacent->content);
        }
        return serialize_externally_tagged_variant(params, variant, variant_index, container_attrs);
    }();

    // The template that joins the arms puts no comma between them, so into_match has to return a
    // body that can be followed directly by the next arm.
    static const Template arm("#case => #body");
    return arm.expand({{"case", std::move(case_)}, {"body", into_match(std::move(body))}});
}

// Passes the type name, the index and the variant name to the serializer, which decides how to
// write them. The names are the serialize names from the attributes, not the Rust identifiers, so
// renames take effect here.
Fragment serialize_externally_tagged_variant(const Parameters& params, const Variant& variant,
                                             uint32_t variant_index, const attr::Container& container_attrs) {
    const std::string& type_name = container_attrs.name().serialize_name();
    const std::string& variant_name = variant.attrs.name().serialize_name();

    // Tested before the style: with `serialize_with` the variant is written as a newtype variant
    // whatever its number of fields. For `V(A, B)` the wrapper stands for both fields and is the
    // single payload.
    if (const syntax::ExprPath* path = variant.attrs.serialize_with()) {
        static const Template with_tpl(R"(
            _tarvo::Serializer::serialize_newtype_variant(
                __serializer, #type_name, #variant_index, #variant_name, #ser,
            )
        )");
        return Fragment::expr(with_tpl.expand({
            {"type_name", tokens::lit_str(type_name)},
            {"variant_index", tokens::lit_u32(variant_index)},
            {"variant_name", tokens::lit_str(variant_name)},
            {"ser", wrap_serialize_variant_with(params, *path, variant)},
        }));
    }

    // Asks for the style as it stands for serializing, so the call made here need not have the
    // shape of the declared variant.
    switch (effective_style(variant, internals::Derive::Serialize)) {
        case Style::Unit: {
            static const Template unit_tpl(
                "_tarvo::Serializer::serialize_unit_variant(__serializer, #type_name, #variant_index, "
                "#variant_name,)");
            return Fragment::expr(unit_tpl.expand({
                {"type_name", tokens::lit_str(type_name)},
                {"variant_index", tokens::lit_u32(variant_index)},
                {"variant_name", tokens::lit_str(variant_name)},
            }));
        }
        case Style::Newtype: {
            const Field& field = variant.fields.front();
            static const Template func_tpl("_tarvo::Serializer::serialize_newtype_variant");
            static const Template newtype_tpl(
                "#func(__serializer, #type_name, #variant_index, #variant_name, #field_expr,)");
            // The function path carries the field's span, so a trait bound the field's type does
            // not meet is reported at the field rather than at the derive.
            return Fragment::expr(newtype_tpl.expand({
                {"func", func_tpl.expand({}, field_span(field))},
                {"type_name", tokens::lit_str(type_name)},
                {"variant_index", tokens::lit_u32(variant_index)},
                {"variant_name", tokens::lit_str(variant_name)},
                {"field_expr", newtype_variant_field_expr(params, field)},
            }));
        }
        case Style::Tuple:
            return serialize_tuple_variant(TupleVariantForm::externally_tagged(type_name, variant_index, variant_name),
                                           params, variant.fields);
        // The type name travels beside the form, because the struct builder needs it for the other
        // taggings as well.
        case Style::Struct:
            return serialize_struct_variant(StructVariantForm::externally_tagged(variant_index, variant_name), params,
                                            variant.fields, type_name);
    }
    // Reached only by a value outside the four styles; without it the function could end with no
    // result.
    throw std::logic_error("unknown variant style");
}

// Writes the content alone: neither index nor variant name goes to the serializer, so two variants
// with equal content give the same output. It serves wholly untagged enums and single variants
// marked `untagged`.
Fragment serialize_untagged_variant(const Parameters& params, const Variant& variant,
                                    const attr::Container& container_attrs) {
    // The wrapper is itself serializable, so the whole variant becomes one plain value, whatever
    // its number of fields.
    if (const syntax::ExprPath* path = variant.attrs.serialize_with()) {
        static const Template with_tpl("_tarvo::Serialize::serialize(#ser, __serializer)");
        return Fragment::expr(with_tpl.expand({{"ser", wrap_serialize_variant_with(params, *path, variant)}}));
    }

    switch (effective_style(variant, internals::Derive::Serialize)) {
        case Style::Unit: {
            static const Template unit_tpl("_tarvo::Serializer::serialize_unit(__serializer)");
            return Fragment::expr(unit_tpl.expand());
        }
        // Hands `__serializer` to the field's own impl, so nothing shows that an enum was around
        // it.
        case Style::Newtype: {
            const Field& field = variant.fields.front();
            static const Template func_tpl("_tarvo::Serialize::serialize");
            static const Template newtype_tpl("#func(#field_expr, __serializer)");
            return Fragment::expr(newtype_tpl.expand({
                {"func", func_tpl.expand({}, field_span(field))},
                {"field_expr", newtype_variant_field_expr(params, field)},
            }));
        }
        case Style::Tuple: return serialize_tuple_variant(TupleVariantForm::untagged(), params, variant.fields);
        // No variant name is available to the serializer here, so the struct is announced under
        // the container's name.
        case Style::Struct:
            return serialize_struct_variant(StructVariantForm::untagged(), params, variant.fields,
                                            container_attrs.name().serialize_name());
    }
    throw std::logic_error("unknown variant style");
}

// Opens a state, writes the fields and ends it. The trait chosen first must be the one behind the
// opening call and the `end` call of the same form, since the generated statements call its
// methods on `__tarvo_state`; a mismatch would give code that does not compile.
Fragment serialize_tuple_variant(const TupleVariantForm& form, const Parameters& params, const Fields& fields) {
    const TupleTrait tuple_trait = form.kind == TupleVariantForm::ExternallyTagged
                                       ? TupleTrait::SerializeTupleVariant
                                       : TupleTrait::SerializeTuple;
    std::vector<TokenStream> serialize_stmts = serialize_tuple_struct_visitor(fields, params, true, tuple_trait);
    // With no field to write, nothing changes the state, and a `mut` there would draw an
    // unused-mut warning in the user's crate.
    TokenStream let_mut = mut_if(any_serialized(fields));
    // The length is needed by the opening call, before any field is written. The callback tells
    // serialized_len how to refer to field i: by the variable the match arm has bound.
    TokenStream len = serialized_len(0, fields,
                                     [](const Field& field, size_t i) { return TokenStream{field_binding(i, field_span(field))}; });

    if (form.kind == TupleVariantForm::ExternallyTagged) {
        static const Template external_tpl(R"(
            let #let_mut __tarvo_state = _tarvo::Serializer::serialize_tuple_variant(
                __serializer, #type_name, #variant_index, #variant_name, #len)?;
            #(#serialize_stmts)*
            _tarvo::ser::SerializeTupleVariant::end(__tarvo_state)
        )");
        return Fragment::block(external_tpl.expand({
            {"let_mut", std::move(let_mut)},
            {"type_name", tokens::lit_str(form.type_name)},
            {"variant_index", tokens::lit_u32(form.variant_index)},
            {"variant_name", tokens::lit_str(form.variant_name)},
            {"len", std::move(len)},
            {"serialize_stmts", std::move(serialize_stmts)},
        }));
    }
    // The untagged form opens a plain tuple, which takes a length but no names.
    static const Template untagged_tpl(R"(
        let #let_mut __tarvo_state = _tarvo::Serializer::serialize_tuple(__serializer, #len)?;
        #(#serialize_stmts)*
        _tarvo::ser::SerializeTuple::end(__tarvo_state)
    )");
    return Fragment::block(untagged_tpl.expand({
        {"let_mut", std::move(let_mut)},
        {"len", std::move(len)},
        {"serialize_stmts", std::move(serialize_stmts)},
    }));
}

// Same scheme as the tuple builder, with three forms. `name` is the type name for the opening
// call; tag, index and variant name come from the form, and only the fields of the form that
// belong to its kind are read.
Fragment serialize_struct_variant(const StructVariantForm& form, const Parameters& params, const Fields& fields,
                                  const std::string& name) {
    // One flattened field diverts the whole variant to the other builder before anything is built
    // here, so the code below deals only with fields that are not flattened.
    for (const Field& field : fields) {
        if (field.attrs.flatten()) return serialize_struct_variant_with_flatten(form, params, fields, name);
    }

    // The internally tagged and untagged forms both open a plain struct, so they share a trait;
    // only the external form has a variant state of its own.
    const StructTrait struct_trait = form.kind == StructVariantForm::ExternallyTagged
                                         ? StructTrait::SerializeStructVariant
                                         : StructTrait::SerializeStruct;
    std::vector<TokenStream> serialize_fields = serialize_struct_visitor(fields, params, true, struct_trait);
    TokenStream let_mut = mut_if(any_serialized(fields));
    // The internally tagged form writes the tag entry before the fields.
    const size_t counted = form.kind == StructVariantForm::InternallyTagged ? 1 : 0;
    // With three fields and none skipped, the internally tagged form announces four entries and
    // the other two forms three. The count has to agree with what is written, as some serializers
    // rely on it. Fields are named by their member, which is also the name the struct pattern
    // binds.
    TokenStream len = serialized_len(counted, fields,
                                     [](const Field& field, size_t) { return tokens::tokens_of(field.member); });

    switch (form.kind) {
        case StructVariantForm::ExternallyTagged: {
            static const Template external_tpl(R"(
                let #let_mut __tarvo_state = _tarvo::Serializer::serialize_struct_variant(
                    __serializer, #name, #variant_index, #variant_name, #len,
                )?;
                #(#serialize_fields)*
                _tarvo::ser::SerializeStructVariant::end(__tarvo_state)
            )");
            return Fragment::block(external_tpl.expand({
                {"let_mut", std::move(let_mut)},
                {"name", tokens::lit_str(name)},
                {"variant_index", tokens::lit_u32(form.variant_index)},
                {"variant_name", tokens::lit_str(form.variant_name)},
                {"len", std::move(len)},
                {"serialize_fields", std::move(serialize_fields)},
            }));
        }
        case StructVariantForm::InternallyTagged: {
            // The tag entry is always written, so the state is always used.
            static const Template internal_tpl(R"(
                let mut __tarvo_state = _tarvo::Serializer::serialize_struct(
                    __serializer, #name, #len,
                )?;
                _tarvo::ser::SerializeStruct::serialize_field(&mut __tarvo_state, #tag, #variant_name,)?;
                #(#serialize_fields)*
                _tarvo::ser::SerializeStruct::end(__tarvo_state)
            )");
            // `let_mut` is left out of this expansion, as the template has a fixed `mut`. The
            // variant name comes from variant_tag() as tokens, not as a string literal made here.
            return Fragment::block(internal_tpl.expand({
                {"name", tokens::lit_str(name)},
                {"len", std::move(len)},
                {"tag", tokens::lit_str(form.tag)},
                {"variant_name", form.variant_tag()},
                {"serialize_fields", std::move(serialize_fields)},
            }));
        }
        case StructVariantForm::Untagged: {
            static const Template untagged_tpl(R"(
                let #let_mut __tarvo_state = _tarvo::Serializer::serialize_struct(__serializer, #name, #len,)?;
                #(#serialize_fields)*
                _tarvo::ser::SerializeStruct::end(__tarvo_state)
            )");
            return Fragment::block(untagged_tpl.expand({
                {"let_mut", std::move(let_mut)},
                {"name", tokens::lit_str(name)},
                {"len", std::move(len)},
                {"serialize_fields", std::move(serialize_fields)},
            }));
        }
    }
    // Reached only if the form holds a kind outside the three cases above.
    throw std::logic_error("unknown struct variant form");
}

// Turns all fields of the variant into one serializable value for the user's function. Types and
// bindings are gathered in the same field order, so entry i of one list belongs to entry i of the
// other; a unit variant gives two empty lists. The types are passed as pointers into the model,
// which must outlive the call.
TokenStream wrap_serialize_variant_with(const Parameters& params, const syntax::ExprPath& path,
                                        const Variant& variant) {
    std::vector<const syntax::Type*> field_types;
    field_types.reserve(variant.fields.size());
    for (const Field& field : variant.fields) field_types.push_back(field.ty);
    return wrap_serialize_with(params, path, field_types, variant_bindings(variant));
}

}  // namespace tarvo::ser
