/*
 * Builds the body that reads an enum whose tag sits among the data of the variant it names. Each
 * match arm gets its body from deserialize_internally_tagged_variant, and the finished arms go
 * into one of two templates, depending on whether some variant is the default for input without a
 * tag. Both templates rebind `__deserializer` to the input without its tag before the match, so
 * the same arms fit either one.
 */
#include "de/internally_tagged.hpp"

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "de/identifier.hpp"
#include "de/map.hpp"
#include "de/untagged.hpp"
#include "de/visitor.hpp"
#include "fields.hpp"
#include "tokens/literal.hpp"
#include "tokens/template.hpp"

namespace tarvo::de {

using internals::Style;
using internals::Variant;
using tokens::Template;
using tokens::TokenStream;

namespace attr = internals::attr;

namespace {

// The variant read when the tag is absent: the checks allow one, read by its tag.
std::optional<size_t> default_variant_index(VariantSlice variants) {
    // A skipped variant has no case in `__Field`, so it is passed over even when marked as the
    // default. The index counts skipped variants too, as `field_i` expects: with the first of
    // three skipped and the third the default, the result is 2 and the case is `__field2`.
    for (size_t i = 0; i < variants.size(); ++i) {
        if (variants[i].attrs.default_variant() && !variants[i].attrs.skip_deserializing()) return i;
    }
    return std::nullopt;
}

}  // namespace

Fragment deserialize_internally_tagged_enum(const Parameters& params, VariantSlice variants,
                                            const attr::Container& cattrs, const std::string& tag) {
    // The arms name `__deserializer` only as text; it means whatever binds that name around the
    // match, not the argument of the outer function.
    static const Template deserializer_tpl("__deserializer");
    static const Template arm_tpl("__Field::#variant_name => #block");
    std::vector<TokenStream> arms = variant_arms(variants, arm_tpl, [&](const Variant& variant) {
        return deserialize_internally_tagged_variant(params, variant, cattrs, deserializer_tpl.expand());
    });
    // The tag is read through `__Field` wherever it stands; the rest of the input is buffered
    // (or, when the input is buffered already, viewed without the tag) and read again by the
    // variant the tag names.
    static const Template body_tpl(R"(
        #variant_visitor
        #variants_const
        _tarvo::__private::de::deserialize_internally_tagged(
            __deserializer,
            _tarvo::__private::de::TaggedContentVisitor::<__Field>::new(#tag, #expecting),
            |__tag, __deserializer| match __tag {
                #(#variant_arms)*
            },
        )
    )");
    // Must get the same slice as the arms above, since the `__Field` declared here has to contain
    // the cases those arms match.
    VariantEnum variant_enum = prepare_enum_variant_enum(variants, cattrs);
    tokens::Literal expecting = tokens::lit_str(expecting_or(cattrs, "internally tagged enum " + params.type_name()));
    // The absent tag is turned into the default variant's own case, so it passes through the same
    // match as a tag that was present. The content is replayed with `__D::Error`, which keeps the
    // errors of the arms in the type the body returns.
    if (std::optional<size_t> absent = default_variant_index(variants)) {
        // Without a tag the input is the default variant's.
        static const Template default_body_tpl(R"(
            #variant_visitor
            #variants_const
            let (__tag, __content) = _tarvo::Deserializer::deserialize_any(
                __deserializer,
                _tarvo::__private::attr::TaggedContentOrDefaultVisitor::<__Field>::new(
                    #tag, #expecting, __Field::#absent))?;
            let __deserializer = _tarvo::__private::de::ContentDeserializer::<__D::Error>::new(__content);
            match __tag {
                #(#variant_arms)*
            }
        )");
        // Moves the arms, the enum pieces and the expecting text out; the expansion after this
        // block relies on this branch having returned.
        return Fragment::block(default_body_tpl.expand({
            {"variant_visitor", std::move(variant_enum.variant_visitor)},
            {"variants_const", std::move(variant_enum.variants_const)},
            {"tag", tokens::lit_str(tag)},
            {"expecting", std::move(expecting)},
            {"absent", field_i(*absent)},
            {"variant_arms", std::move(arms)},
        }));
    }
    return Fragment::block(body_tpl.expand({
        {"variant_visitor", std::move(variant_enum.variant_visitor)},
        {"variants_const", std::move(variant_enum.variants_const)},
        {"tag", tokens::lit_str(tag)},
        {"expecting", std::move(expecting)},
        {"variant_arms", std::move(arms)},
    }));
}

Fragment deserialize_internally_tagged_variant(const Parameters& params, const Variant& variant,
                                               const attr::Container& cattrs, TokenStream deserializer) {
    // Tested before the style, because a variant with its own function is read by that function
    // whatever its fields look like.
    if (variant.attrs.deserialize_with()) {
        return deserialize_untagged_variant(params, variant, cattrs, std::move(deserializer));
    }
    switch (effective_style(variant, internals::Derive::Deserialize)) {
        case Style::Unit: {
            // Besides the tag, nothing may be left.
            static const Template unit_tpl(R"(
                _tarvo::Deserializer::deserialize_any(
                    #deserializer,
                    _tarvo::__private::de::InternallyTaggedUnitVisitor::new(#type_name, #variant_name))?;
                _tarvo::__private::Ok(#value)
            )");
            return Fragment::block(read_unit_variant(unit_tpl, params, variant, cattrs, std::move(deserializer)));
        }
        // With the tag gone nothing marks the variant any more, so its one field is read from all
        // that remains, exactly as in an untagged enum. `front()` relies on a newtype variant
        // having a field.
        case Style::Newtype:
            return deserialize_untagged_newtype_variant(variant.ident, params, variant.fields.front(), deserializer);
        case Style::Struct:
            return deserialize_struct(params, variant.fields, cattrs,
                                      StructForm::internally_tagged(variant.ident, std::move(deserializer)));
        // Leaves the switch for the throw below: no body can be built for a tuple variant, and the
        // earlier checks are expected to have rejected it.
        case Style::Tuple: break;
    }
    throw std::logic_error("internal error: entered unreachable code: checked in tarvo_derive_internals");
}

}  // namespace tarvo::de
