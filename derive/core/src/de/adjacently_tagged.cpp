/*
 * Generates the body that deserializes an enum written as a map with a tag key and a content key,
 * or as a sequence of the tag and then the content. The main function builds small token fragments
 * once and splices them into visit_map and visit_seq, so the fragments depend on names such as
 * `__map`, `__deserializer` and `__ret` being in scope where they land. When the tag comes first,
 * the content is read straight through `__Seed`; when the content comes first, it is buffered
 * until the tag says which variant it belongs to. The same variant arms serve both paths.
 */
#include "de/adjacently_tagged.hpp"

#include <utility>
#include <vector>

#include "de/identifier.hpp"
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

// The value when the map holds the tag but no content: a unit variant (or a newtype whose
// only field is skipped, which is written as one) needs none, a newtype variant is given the
// runtime's absent value of its field type, and any other variant fails.
TokenStream adjacent_missing_content(const Parameters& params, VariantSlice variants, const attr::Container& cattrs,
                                     const tokens::Literal& content) {
    // Names `__A`, the type parameter of visit_map, so the result can be spliced only into that
    // method.
    static const Template error_tpl(
        "_tarvo::__private::Err(<__A::Error as _tarvo::de::Error>::missing_field(#content))");
    TokenStream missing_content = error_tpl.expand({{"content", content}});
    static const Template unit_arm_tpl("__Field::#variant_index => _tarvo::__private::Ok(#value),");
    // The whole call points at the field: the type it infers is the field's, and a field type
    // without the trait is reported there rather than at the derive.
    static const Template call_tpl("_tarvo::__private::de::missing_field(#content)");
    static const Template newtype_arm_tpl("__Field::#variant_index => #call.map(#this_value::#variant_ident),");
    static const Template fallthrough_tpl("_ => #missing_content");
    std::vector<TokenStream> arms;
    TokenStream fallthrough;
    // The index is the position in the whole slice, skipped variants included: with A, a skipped B
    // and C, the arm of C is built from field_i(2). Counting just the emitted arms would name the
    // wrong case.
    for (size_t i = 0; i < variants.size(); ++i) {
        const Variant& variant = variants[i];
        if (variant.attrs.skip_deserializing()) continue;
        const Style style = effective_style(variant, internals::Derive::Deserialize);
        if (style == Style::Unit) {
            arms.push_back(unit_arm_tpl.expand(
                {{"variant_index", field_i(i)}, {"value", unit_variant_value(params, variant, cattrs)}}));
        } else if (style == Style::Newtype && !variant.attrs.deserialize_with() &&
                   !variant.fields.front().attrs.deserialize_with()) {
            arms.push_back(newtype_arm_tpl.expand({
                {"variant_index", field_i(i)},
                {"call", call_tpl.expand({{"content", content}}, field_span(variant.fields.front()))},
                {"this_value", params.this_value},
                {"variant_ident", variant.ident},
            }));
        } else {
            // May be set several times to the same tokens; one `_` arm covers all these variants.
            // If there are none it stays empty, and the match ends with the arms of the variants
            // themselves.
            fallthrough = fallthrough_tpl.expand({{"missing_content", missing_content}});
        }
    }
    // With no variant that can do without content, the error needs no match on `__field` around
    // it.
    if (arms.empty()) return missing_content;
    static const Template match_tpl("match __field { #(#arms)* #fallthrough }");
    return match_tpl.expand({{"arms", std::move(arms)}, {"fallthrough", std::move(fallthrough)}});
}

// The next key that is the tag or the content, or none at the end of the map. Other keys are
// skipped with their values, unless unknown keys are denied, which the key seed then does.
TokenStream next_relevant_key(const attr::Container& cattrs, const tokens::Literal& tag,
                              const tokens::Literal& content) {
    static const Template tag_or_content_tpl("#field_visitor_ty { tag: #tag, content: #content, }");
    static const Template denying_ty_tpl("_tarvo::__private::de::TagOrContentFieldVisitor");
    static const Template skipping_ty_tpl("_tarvo::__private::de::TagContentOtherFieldVisitor");
    static const Template next_key_tpl("_tarvo::de::MapAccess::next_key_seed(&mut __map, #tag_or_content)?");
    // Reads just the key. Whoever receives a tag or content key must read its value, or reject the
    // input, before asking for another key.
    TokenStream next_key = next_key_tpl.expand({{"tag_or_content", tag_or_content_tpl.expand({
        {"field_visitor_ty", (cattrs.deny_unknown_fields() ? denying_ty_tpl : skipping_ty_tpl).expand()},
        {"tag", tag},
        {"content", content},
    })}});
    // The denying visitor yields an optional TagOrContentField directly, the same type that the
    // loop below leaves in `__rk`, so the callers' match arms fit both forms.
    if (cattrs.deny_unknown_fields()) return next_key;
    // With tag `t`, the keys `x`, `t` run like this: `x` is Other, so its value is read as
    // IgnoredAny and the loop continues; `t` sets `__rk` to the tag and breaks with its value
    // still unread. If the map ends first, `__rk` stays None. The braces make the whole loop one
    // expression that can stand after `match`.
    static const Template skipping_tpl(R"({
        let mut __rk : _tarvo::__private::Option<_tarvo::__private::de::TagOrContentField> = _tarvo::__private::None;
        while let _tarvo::__private::Some(__k) = #next_key {
            match __k {
                _tarvo::__private::de::TagContentOtherField::Other => {
                    let _ = _tarvo::de::MapAccess::next_value::<_tarvo::de::IgnoredAny>(&mut __map)?;
                    continue;
                },
                _tarvo::__private::de::TagContentOtherField::Tag => {
                    __rk = _tarvo::__private::Some(_tarvo::__private::de::TagOrContentField::Tag);
                    break;
                }
                _tarvo::__private::de::TagContentOtherField::Content => {
                    __rk = _tarvo::__private::Some(_tarvo::__private::de::TagOrContentField::Content);
                    break;
                }
            }
        }
        __rk
    })");
    return skipping_tpl.expand({{"next_key", std::move(next_key)}});
}

// `struct __Seed` that reads the content of the variant its `field` names.
TokenStream adjacent_seed(const Parameters& params, const std::vector<TokenStream>& arms) {
    // The `__Seed` literals in the map and sequence bodies fill this field along with `marker` and
    // `lifetime`, so the type that marker_type declares must have all three.
    static const Template field_tpl("field: __Field,");
    static const Template seed_trait_tpl("_tarvo::de::DeserializeSeed");
    static const Template deserialize_tpl(R"(
        fn deserialize<__D>(self, __deserializer: __D) -> _tarvo::__private::Result<Self::Value, __D::Error>
        where
            __D: _tarvo::Deserializer<#delife>,
        {
            match self.field {
                #(#variant_arms)*
            }
        }
    )");
    return marker_type(params, tokens::Ident("__Seed"), field_tpl.expand(), seed_trait_tpl.expand(),
                       deserialize_tpl.expand({{"delife", params.borrowed.de_lifetime()}, {"variant_arms", arms}}));
}

}  // namespace

Fragment deserialize_adjacently_tagged_enum(const Parameters& params, VariantSlice variants,
                                            const attr::Container& cattrs, const std::string& tag_name,
                                            const std::string& content_name) {
    const tokens::Literal tag = tokens::lit_str(tag_name);
    const tokens::Literal content = tokens::lit_str(content_name);
    // Supplies the `__Field` type that the arms match on and the VARIANTS constant that the tag
    // seed names; both are emitted ahead of the visitor that uses them.
    VariantEnum variant_enum = prepare_enum_variant_enum(variants, cattrs);

    // Built once, emitted in `__Seed` and after buffered content: each reads the
    // `__deserializer` in scope there.
    static const Template deserializer_tpl("__deserializer");
    static const Template arm_tpl("__Field::#variant_name => #block");
    const std::vector<TokenStream> arms = variant_arms(variants, arm_tpl, [&](const Variant& variant) {
        return deserialize_untagged_variant(params, variant, cattrs, deserializer_tpl.expand());
    });

    // The seed has no value of `__Field` to hold, so PhantomData carries the type. VARIANTS
    // resolves to the constant emitted in the same body.
    static const Template variant_seed_tpl(R"(
        _tarvo::__private::de::AdjacentlyTaggedEnumVariantSeed::<__Field> {
            enum_name: #rust_name,
            variants: VARIANTS,
            fields_enum: _tarvo::__private::PhantomData
        }
    )");
    static const Template variant_from_map_tpl("_tarvo::de::MapAccess::next_value_seed(&mut __map, #variant_seed)?");
    // A number or bool tag is no unit variant: `__Field` reads it as the value it is.
    static const Template tag_value_from_map_tpl("_tarvo::de::MapAccess::next_value::<__Field>(&mut __map)?");
    // One expression for reading the tag's value, used both when the tag comes first and when it
    // follows the content. It ends in `?`, so a tag that cannot be read returns from visit_map at
    // once.
    const TokenStream variant_from_map =
        has_tag_values(variants)
            ? tag_value_from_map_tpl.expand()
            : variant_from_map_tpl.expand(
                  {{"variant_seed", variant_seed_tpl.expand({{"rust_name", tokens::lit_str(params.type_name())}})}});
    // Spliced in at each point where the map body wants a key, so skipping or denying unknown keys
    // works the same before, between and after the two relevant ones.
    const TokenStream next_key = next_relevant_key(cattrs, tag, content);

    // Runs once both tag and content have been read, with the value in `__ret`. A further tag or
    // content key can only be a repeat: `t`, `c`, `t` ends in duplicate_field for `t`. Reaching
    // None also means that the map has been read to its end.
    static const Template remaining_tpl(R"(
        match #next_relevant_key {
            _tarvo::__private::Some(_tarvo::__private::de::TagOrContentField::Tag) => {
                _tarvo::__private::Err(<__A::Error as _tarvo::de::Error>::duplicate_field(#tag))
            }
            _tarvo::__private::Some(_tarvo::__private::de::TagOrContentField::Content) => {
                _tarvo::__private::Err(<__A::Error as _tarvo::de::Error>::duplicate_field(#content))
            }
            _tarvo::__private::None => _tarvo::__private::Ok(__ret),
        }
    )");
    const TokenStream visit_remaining_keys =
        remaining_tpl.expand({{"next_relevant_key", next_key}, {"tag", tag}, {"content", content}});

    TokenStream finish_content_then_tag;
    if (arms.empty()) {
        // `__Field` has no case: reading the tag can only fail.
        static const Template impossible_tpl("match #variant_from_map {}");
        // A match without arms is accepted for a type without cases and fits whatever result type
        // the surrounding arm needs, so no `__ret` and no check of the remaining keys are written.
        finish_content_then_tag = impossible_tpl.expand({{"variant_from_map", variant_from_map}});
    } else {
        // The tag is read first, as the value matched on; the chosen arm then reads the buffered
        // content through the `__deserializer` declared just before this fragment. The `?` takes
        // the value out of the arm's result, so the remaining keys are checked only after a
        // successful read.
        static const Template finish_tpl(R"(
            let __ret = match #variant_from_map { #(#variant_arms)* }?;
            #visit_remaining_keys
        )");
        finish_content_then_tag = finish_tpl.expand({
            {"variant_from_map", variant_from_map},
            {"variant_arms", arms},
            {"visit_remaining_keys", visit_remaining_keys},
        });
    }

    // With tag `t` and content `c`, `{t, c}` reads the content directly through `__Seed`, and `{c,
    // t}` holds it in `__content` until the tag is known. `{t}` alone goes to missing_content,
    // which may still succeed, while `{c}` alone and an empty map report the tag as missing. A
    // second `c` before any `t` is a duplicate and fails without its value being read.
    static const Template map_body_tpl(R"(
        match #next_relevant_key {
            _tarvo::__private::Some(_tarvo::__private::de::TagOrContentField::Tag) => {
                let __field = #variant_from_map;
                match #next_relevant_key {
                    _tarvo::__private::Some(_tarvo::__private::de::TagOrContentField::Tag) => {
                        _tarvo::__private::Err(<__A::Error as _tarvo::de::Error>::duplicate_field(#tag))
                    }
                    _tarvo::__private::Some(_tarvo::__private::de::TagOrContentField::Content) => {
                        let __ret = _tarvo::de::MapAccess::next_value_seed(
                            &mut __map,
                            __Seed {
                                field: __field,
                                marker: _tarvo::__private::PhantomData,
                                lifetime: _tarvo::__private::PhantomData,
                            },
                        )?;
                        #visit_remaining_keys
                    }
                    _tarvo::__private::None => #missing_content
                }
            }
            _tarvo::__private::Some(_tarvo::__private::de::TagOrContentField::Content) => {
                let __content = _tarvo::de::MapAccess::next_value::<_tarvo::__private::de::Content>(&mut __map)?;
                match #next_relevant_key {
                    _tarvo::__private::Some(_tarvo::__private::de::TagOrContentField::Tag) => {
                        let __deserializer = _tarvo::__private::de::ContentDeserializer::<__A::Error>::within(
                            __content, _tarvo::__private::de::map_stack_limit(&__map));
                        #finish_content_then_tag
                    }
                    _tarvo::__private::Some(_tarvo::__private::de::TagOrContentField::Content) => {
                        _tarvo::__private::Err(<__A::Error as _tarvo::de::Error>::duplicate_field(#content))
                    }
                    _tarvo::__private::None => {
                        _tarvo::__private::Err(<__A::Error as _tarvo::de::Error>::missing_field(#tag))
                    }
                }
            }
            _tarvo::__private::None => {
                _tarvo::__private::Err(<__A::Error as _tarvo::de::Error>::missing_field(#tag))
            }
        }
    )");
    // The sequence form: the tag, read through `__Field` itself, then the content.
    static const Template seq_body_tpl(R"(
        match _tarvo::de::SeqAccess::next_element(&mut __seq)? {
            _tarvo::__private::Some(__field) => {
                match _tarvo::de::SeqAccess::next_element_seed(
                    &mut __seq,
                    __Seed {
                        field: __field,
                        marker: _tarvo::__private::PhantomData,
                        lifetime: _tarvo::__private::PhantomData,
                    },
                )? {
                    _tarvo::__private::Some(__ret) => _tarvo::__private::Ok(__ret),
                    _tarvo::__private::None => {
                        _tarvo::__private::Err(_tarvo::de::Error::invalid_length(1, &self))
                    }
                }
            }
            _tarvo::__private::None => {
                _tarvo::__private::Err(_tarvo::de::Error::invalid_length(0, &self))
            }
        }
    )");
    // Both methods take `self` because the sequence body passes `&self` to invalid_length as the
    // description of what was expected. The number there is how many elements were found: 0 for an
    // empty sequence, 1 for a tag alone. Unlike the map form, a sequence with a tag alone fails
    // even for a unit variant.
    static const Template methods_tpl(R"(
        fn visit_map<__A>(self, mut __map: __A) -> _tarvo::__private::Result<Self::Value, __A::Error>
        where
            __A: _tarvo::de::MapAccess<#delife>,
        {
            #map_body
        }

        fn visit_seq<__A>(self, mut __seq: __A) -> _tarvo::__private::Result<Self::Value, __A::Error>
        where
            __A: _tarvo::de::SeqAccess<#delife>,
        {
            #seq_body
        }
    )");
    // The shared fragments are passed by copy because several templates use them; what is used
    // once is moved.
    TokenStream map_body = map_body_tpl.expand({
        {"next_relevant_key", next_key},
        {"variant_from_map", variant_from_map},
        {"tag", tag},
        {"content", content},
        {"visit_remaining_keys", visit_remaining_keys},
        {"missing_content", adjacent_missing_content(params, variants, cattrs, content)},
        {"finish_content_then_tag", std::move(finish_content_then_tag)},
    });
    TokenStream methods = methods_tpl.expand({
        {"delife", params.borrowed.de_lifetime()},
        {"map_body", std::move(map_body)},
        {"seq_body", seq_body_tpl.expand()},
    });

    // The helper types and constants are declared inside the generated block, ahead of the call
    // that uses them. The `__deserializer` in the last line is the one of the surrounding
    // function, not the one that the variant arms read. FIELDS lists the tag and the content, the
    // two keys of the outer map, and not the fields of any variant.
    static const Template body_tpl(R"(
        #variant_visitor
        #variants_const
        #seed
        #visitor
        #[doc(hidden)]
        const FIELDS: &'static [&'static str] = &[#tag, #content];
        _tarvo::Deserializer::deserialize_struct(__deserializer, #type_name, FIELDS, #visitor_value,)
    )");
    // The default text uses the type's name, while deserialize_struct below is given the
    // deserialize name from the attributes, so the two can differ for a renamed container.
    const std::string expecting = expecting_or(cattrs, "adjacently tagged enum " + params.type_name());
    return Fragment::block(body_tpl.expand({
        {"variant_visitor", std::move(variant_enum.variant_visitor)},
        {"variants_const", std::move(variant_enum.variants_const)},
        {"seed", adjacent_seed(params, arms)},
        {"visitor", visitor_declaration(params, expecting, std::move(methods))},
        {"tag", tag},
        {"content", content},
        {"type_name", tokens::lit_str(cattrs.name().deserialize_name())},
        {"visitor_value", visitor_value(params)},
    }));
}

}  // namespace tarvo::de
