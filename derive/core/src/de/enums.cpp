/*
 * Builds the Rust code that deserializes an enum, going from the list of variants to one body. The
 * list is split at the first `untagged` variant, the container's tag selects a builder for the
 * tagged part, and the externally tagged builder is implemented here. Its generated code reads a
 * `__Field` identifier, matches on it and lets the chosen arm consume `__variant`. The match arms
 * and `__Field` are built by separate functions that must agree on names, so both name a variant
 * by its position in the slice and leave out those skipped for deserializing.
 */
#include "de/enums.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "de/adjacently_tagged.hpp"
#include "de/identifier.hpp"
#include "de/internally_tagged.hpp"
#include "de/map.hpp"
#include "de/seq.hpp"
#include "de/untagged.hpp"
#include "de/visitor.hpp"
#include "fields.hpp"
#include "syntax/expressions.hpp"
#include "tokens/literal.hpp"
#include "tokens/template.hpp"

namespace tarvo::de {

using internals::Field;
using internals::Style;
using internals::Variant;
using tokens::Template;
using tokens::TokenStream;

namespace attr = internals::attr;

// Splits by position, not by attribute: everything from the first `untagged` variant onward joins
// the untagged part, so such variants have to come last. For A, B, C with only C untagged, `split`
// is 2: A and B form the tagged attempt, and C is tried after it.
Fragment deserialize_enum(const Parameters& params, VariantSlice variants, const attr::Container& cattrs) {
    const auto first_untagged =
        std::find_if(variants.begin(), variants.end(), [](const Variant& v) { return v.attrs.untagged(); });
    if (first_untagged == variants.end()) return deserialize_homogeneous_enum(params, variants, cattrs);
    const auto split = static_cast<size_t>(first_untagged - variants.begin());
    // The tagged variants are tried first, also when there are none.
    Fragment tagged = deserialize_homogeneous_enum(params, variants.first(split), cattrs);
    return deserialize_untagged_enum_after(params, variants.subspan(split), cattrs, into_expr(std::move(tagged)));
}

// External tagging is what remains when no other test matches, so a new representation needs its
// own test above the last return, or it would be built as externally tagged without notice.
Fragment deserialize_homogeneous_enum(const Parameters& params, VariantSlice variants, const attr::Container& cattrs) {
    const attr::TagType& tag = cattrs.tag();
    if (const auto* internal = tag.internal()) {
        return deserialize_internally_tagged_enum(params, variants, cattrs, internal->tag);
    }
    if (const auto* adjacent = tag.adjacent()) {
        return deserialize_adjacently_tagged_enum(params, variants, cattrs, adjacent->tag, adjacent->content);
    }
    if (tag.is_untagged()) return deserialize_untagged_enum(params, variants, cattrs);
    return deserialize_externally_tagged_enum(params, variants, cattrs);
}

// A skipped variant gives no arm but still uses up its index: if the second of three is skipped,
// the arms name `field_i(0)` and `field_i(2)`. `prepare_enum_variant_enum` counts the same way;
// renumbering in only one of them would pair names with the wrong variants.
std::vector<TokenStream> variant_arms(VariantSlice variants, const Template& arm,
                                      internals::FunctionRef<Fragment(const Variant&)> body) {
    std::vector<TokenStream> arms;
    for (size_t i = 0; i < variants.size(); ++i) {
        if (variants[i].attrs.skip_deserializing()) continue;
        Fragment block = body(variants[i]);
        arms.push_back(arm.expand({{"variant_name", field_i(i)}, {"block", into_match(std::move(block))}}));
    }
    return arms;
}

// Must stay in step with `prepare_enum_variant_enum`: this is true exactly when the `values` list
// there ends up non-empty.
bool has_tag_values(VariantSlice variants) {
    return std::any_of(variants.begin(), variants.end(), [](const Variant& variant) {
        return !variant.attrs.skip_deserializing() && !variant.attrs.value_aliases().empty();
    });
}

// One pass over the variants gathers the text identifiers, the names for `VARIANTS`, the `other`
// fallback and the number or bool tags. Whether any tag value was found then decides which kind of
// identifier is generated.
VariantEnum prepare_enum_variant_enum(VariantSlice variants, const attr::Container& cattrs) {
    IdentifierList identifiers;
    std::vector<TokenStream> names;
    std::optional<TokenStream> fallthrough;
    std::vector<TagValueEntry> values;
    for (size_t i = 0; i < variants.size(); ++i) {
        const Variant& variant = variants[i];
        if (variant.attrs.skip_deserializing()) continue;
        // The entry points into the variant's own alias list, so `variants` must outlive
        // `identifiers`; both are used only within this call.
        identifiers.push_back({variant.attrs.name().deserialize_name(), field_i(i), &variant.attrs.aliases()});
        // Only the primary name is listed, not the aliases. A variant whose identifier entry is
        // erased further down still keeps its name in `VARIANTS`.
        names.push_back({tokens::lit_str(variant.attrs.name().deserialize_name())});
        // The first `other` variant wins. `identifiers.back()` is the entry just pushed for this
        // same variant, so this step has to follow that push.
        if (variant.attrs.other() && !fallthrough) {
            static const Template other_tpl("_tarvo::__private::Ok(__Field::#other)");
            fallthrough = other_tpl.expand({{"other", identifiers.back().ident}});
        }
        // A value repeated within one variant gets one pattern; across variants the checks
        // have reported it.
        const size_t first_of_variant = values.size();
        for (const attr::TagValue& value : variant.attrs.value_aliases()) {
            // The search starts at this variant's own values. If earlier variants left two entries
            // and this one lists 3 and 3, `first_of_variant` is 2: the first 3 finds an empty
            // range and is added, the second finds entry 2 and is dropped.
            const bool repeated = std::any_of(values.begin() + static_cast<std::ptrdiff_t>(first_of_variant),
                                              values.end(),
                                              [&](const TagValueEntry& entry) { return entry.value->same_value(value); });
            if (!repeated) values.push_back({&value, identifiers.back().ident});
        }
    }
    static const Template variants_tpl("#[doc(hidden)] const VARIANTS: &'static [&'static str] = &[#(#names),*];");
    TokenStream variants_const = variants_tpl.expand({{"names", std::move(names)}});
    if (!values.empty()) {
        // A variant read only by a value has no text to match.
        std::erase_if(identifiers, [](const IdentifierEntry& entry) { return entry.aliases->empty(); });
        // `fallthrough` was expanded inside the loop, so it survives even if the entry of the
        // `other` variant has just been erased.
        Fragment visitor = deserialize_tag_value_identifier(identifiers, values, fallthrough);
        return VariantEnum{std::move(variants_const), into_stmts(std::move(visitor))};
    }
    Fragment visitor = deserialize_generated_identifier(identifiers, cattrs, true, std::nullopt, fallthrough);
    return VariantEnum{std::move(variants_const), into_stmts(std::move(visitor))};
}

Fragment deserialize_externally_tagged_enum(const Parameters& params, VariantSlice variants,
                                            const attr::Container& cattrs) {
    static const Template arm_tpl("(__Field::#variant_name, __variant) => #block");
    // The arm pattern binds `__variant`, the name that all the variant bodies below read from.
    std::vector<TokenStream> arms = variant_arms(variants, arm_tpl, [&](const Variant& variant) {
        return deserialize_externally_tagged_variant(params, variant, cattrs);
    });
    TokenStream match_variant;
    // This covers an enum with no variants as well as one whose variants are all skipped. A
    // `match` without arms has Rust's never type, so it fits whatever value `visit_enum` returns.
    if (arms.empty()) {
        // `__Field` has no case: reading the identifier can only fail.
        static const Template impossible_tpl(R"(
            _tarvo::__private::Result::map(
                _tarvo::de::EnumAccess::variant::<__Field>(__data),
                |(__impossible, _)| match __impossible {})
        )");
        match_variant = impossible_tpl.expand();
    } else {
        // The arms are joined without a separator, so the text from `into_match` must itself end
        // each arm properly.
        static const Template match_tpl("match _tarvo::de::EnumAccess::variant(__data)? { #(#variant_arms)* }");
        match_variant = match_tpl.expand({{"variant_arms", std::move(arms)}});
    }

    static const Template visit_enum_tpl(R"(
        fn visit_enum<__A>(self, __data: __A) -> _tarvo::__private::Result<Self::Value, __A::Error>
        where
            __A: _tarvo::de::EnumAccess<#delife>,
        {
            #match_variant
        }
    )");
    static const Template body_tpl(R"(
        #variant_visitor
        #visitor
        #variants_const
        _tarvo::Deserializer::deserialize_enum(__deserializer, #type_name, VARIANTS, #visitor_value,)
    )");
    VariantEnum variant_enum = prepare_enum_variant_enum(variants, cattrs);
    // Two names are in use: the expecting text is built from `params.type_name()`, while
    // `deserialize_enum` is given the container's deserialize name.
    const std::string expecting = expecting_or(cattrs, "enum " + params.type_name());
    TokenStream visit_enum =
        visit_enum_tpl.expand({{"delife", params.borrowed.de_lifetime()}, {"match_variant", std::move(match_variant)}});
    return Fragment::block(body_tpl.expand({
        {"variant_visitor", std::move(variant_enum.variant_visitor)},
        {"visitor", visitor_declaration(params, expecting, std::move(visit_enum))},
        {"variants_const", std::move(variant_enum.variants_const)},
        {"type_name", tokens::lit_str(cattrs.name().deserialize_name())},
        {"visitor_value", visitor_value(params)},
    }));
}

// The variant's own function takes precedence over its style, so even a unit variant with
// `deserialize_with` is read through `newtype_variant`, with `()` as the function's value type.
Fragment deserialize_externally_tagged_variant(const Parameters& params, const Variant& variant,
                                               const attr::Container& cattrs) {
    if (const syntax::ExprPath* path = variant.attrs.deserialize_with()) {
        static const Template with_tpl(R"(
            #wrapper
            _tarvo::__private::Result::map(
                _tarvo::de::VariantAccess::newtype_variant::<#wrapper_ty>(__variant), #unwrap_fn)
        )");
        VariantWith with = wrap_deserialize_variant_with(params, variant, *path);
        return Fragment::block(with_tpl.expand({
            {"wrapper", std::move(with.wrapper)},
            {"wrapper_ty", std::move(with.wrapper_ty)},
            {"unwrap_fn", std::move(with.unwrap_fn)},
        }));
    }
    switch (variant.style) {
        case Style::Unit: {
            static const Template unit_tpl(R"(
                _tarvo::de::VariantAccess::unit_variant(__variant)?;
                _tarvo::__private::Ok(#this_value::#variant_ident)
            )");
            return Fragment::block(
                unit_tpl.expand({{"this_value", params.this_value}, {"variant_ident", variant.ident}}));
        }
        case Style::Newtype:
            // `fields.front()` relies on the Newtype style meaning that the variant has a field.
            return deserialize_externally_tagged_newtype_variant(variant.ident, params, variant.fields.front(),
                                                                 cattrs);
        case Style::Tuple:
            return deserialize_tuple(params, variant.fields, cattrs, TupleForm::externally_tagged(variant.ident));
        case Style::Struct:
            return deserialize_struct(params, variant.fields, cattrs, StructForm::externally_tagged(variant.ident));
    }
    // Reached only if `style` holds none of the four values. With no `default` label, a compiler
    // can warn when a new style is left out of the switch.
    throw std::logic_error("unknown variant style");
}

// Tests for a skipped field before looking at `deserialize_with`, so a skipped field's custom
// function is never called.
Fragment deserialize_externally_tagged_newtype_variant(const tokens::Ident& variant_ident, const Parameters& params,
                                                       const Field& field, const attr::Container& cattrs) {
    // With its only field skipped, the variant has no content to read. It is therefore read as a
    // unit variant, and the field gets the expression for a missing value.
    if (field.attrs.skip_deserializing()) {
        static const Template skipped_tpl(R"(
            _tarvo::de::VariantAccess::unit_variant(__variant)?;
            _tarvo::__private::Ok(#this_value::#variant_ident(#default))
        )");
        Fragment missing = expr_is_missing(field, cattrs);
        return Fragment::block(skipped_tpl.expand({
            {"this_value", params.this_value},
            {"variant_ident", variant_ident},
            {"default", into_expr(std::move(missing))},
        }));
    }
    // `newtype_variant` takes a type rather than a function, so the custom function is reached
    // through a generated wrapper type, and the closure takes the field out of `value`.
    if (const syntax::ExprPath* path = field.attrs.deserialize_with()) {
        static const Template with_tpl(R"(
            #wrapper
            _tarvo::__private::Result::map(
                _tarvo::de::VariantAccess::newtype_variant::<#wrapper_ty>(__variant),
                |__wrapper| #this_value::#variant_ident(__wrapper.value))
        )");
        DeserializeWith with = wrap_deserialize_field_with(params, *field.ty, *path);
        return Fragment::block(with_tpl.expand({
            {"wrapper", std::move(with.wrapper)},
            {"wrapper_ty", std::move(with.wrapper_ty)},
            {"this_value", params.this_value},
            {"variant_ident", variant_ident},
        }));
    }
    // The access call points at the field, where a type without the trait is reported.
    static const Template func_tpl("_tarvo::de::VariantAccess::newtype_variant::<#field_ty>");
    static const Template map_tpl("_tarvo::__private::Result::map(#func(__variant), #this_value::#variant_ident)");
    // A tuple variant's name is also a function in Rust, so it is passed to `map` directly. No
    // wrapper items have to be declared here, so a plain expression is enough.
    return Fragment::expr(map_tpl.expand({
        {"func", func_tpl.expand({{"field_ty", *field.ty}}, field_span(field))},
        {"this_value", params.this_value},
        {"variant_ident", variant_ident},
    }));
}

namespace {

// `(A, B)`: the types of every field of the variant; one field gives `(A)`, which is `A`.
TokenStream variant_value_type(const Variant& variant) {
    std::vector<TokenStream> field_tys;
    field_tys.reserve(variant.fields.size());
    for (const Field& field : variant.fields) field_tys.push_back(tokens::tokens_of(*field.ty));
    // There is no trailing comma: `(A,)` would be a one-element tuple, and
    // `unwrap_to_variant_closure` uses a single field's value without indexing. A variant with no
    // fields gives `()`.
    static const Template tuple_tpl("(#(#field_tys),*)");
    return tuple_tpl.expand({{"field_tys", std::move(field_tys)}});
}

}  // namespace

// The function's value type comes from `variant_value_type`, and the closure takes that same value
// apart, so the two must agree on its shape.
VariantWith wrap_deserialize_variant_with(const Parameters& params, const Variant& variant,
                                          const syntax::ExprPath& deserialize_with) {
    DeserializeWith with = wrap_deserialize_with(params, variant_value_type(variant), deserialize_with);
    return VariantWith{std::move(with.wrapper), std::move(with.wrapper_ty),
                       unwrap_to_variant_closure(params, variant, true)};
}

// For a struct variant `V` with members a and b, the wrapped form is `|__wrap| T::V { a:
// __wrap.value.0, b: __wrap.value.1 }`, where `T` stands for `this_value`. Without the wrapper,
// the accesses are `__wrap.0` and `__wrap.1`.
TokenStream unwrap_to_variant_closure(const Parameters& params, const Variant& variant, bool with_wrapper) {
    static const Template wrap_arg_tpl("__wrap");
    static const Template typed_arg_tpl("__wrap: #value_ty");
    static const Template wrapper_value_tpl("__wrap.value");
    // The unwrapped form spells out the argument's type, because Rust must know a closure
    // argument's type before it can resolve an access such as `__wrap.0`.
    TokenStream arg = with_wrapper ? wrap_arg_tpl.expand()
                                   : typed_arg_tpl.expand({{"value_ty", variant_value_type(variant)}});
    TokenStream wrapper = with_wrapper ? wrapper_value_tpl.expand() : wrap_arg_tpl.expand();

    std::vector<TokenStream> field_access;
    std::vector<TokenStream> members;
    for (size_t i = 0; i < variant.fields.size(); ++i) {
        // Tuple indexes must be bare numbers: `__wrap.0` is valid Rust, while a suffixed
        // `__wrap.0usize` is not.
        field_access.push_back({tokens::lit_unsuffixed(i)});
        members.push_back(tokens::tokens_of(variant.fields[i].member));
    }
    // The value is the one field's own, or a tuple whose n-th element is the n-th field.
    static const Template one_member_tpl("{ #member: #wrapper }");
    static const Template members_tpl("{ #(#members: #wrapper.#field_access),* }");
    static const Template elements_tpl("(#(#wrapper.#field_access),*)");
    static const Template one_element_tpl("(#wrapper)");
    TokenStream fields;
    switch (variant.style) {
        case Style::Struct:
            // A single field arrives as the bare value, so indexing it would be wrong. A struct
            // variant with no fields takes the other branch and gives empty braces.
            if (variant.fields.size() == 1) {
                fields = one_member_tpl.expand({{"member", std::move(members.front())}, {"wrapper", wrapper}});
            } else {
                fields = members_tpl.expand(
                    {{"members", std::move(members)}, {"wrapper", wrapper}, {"field_access", std::move(field_access)}});
            }
            break;
        // This case indexes even when there is just one field, so it relies on one-field variants
        // having the Newtype style.
        case Style::Tuple:
            fields = elements_tpl.expand({{"wrapper", wrapper}, {"field_access", std::move(field_access)}});
            break;
        case Style::Newtype: fields = one_element_tpl.expand({{"wrapper", wrapper}}); break;
        // `fields` stays empty, so the closure body is just the variant's path.
        case Style::Unit: break;
    }
    static const Template closure_tpl("|#arg| #this_value::#variant_ident #fields");
    return closure_tpl.expand({
        {"arg", std::move(arg)},
        {"this_value", params.this_value},
        {"variant_ident", variant.ident},
        {"fields", std::move(fields)},
    });
}

}  // namespace tarvo::de
