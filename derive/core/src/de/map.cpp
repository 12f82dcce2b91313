/*
 * Generates the code that reads a struct, or a variant with named fields, from a map.
 * deserialize_struct assembles the whole body: the `__Field` identifier, a visitor, the `FIELDS`
 * list and the call that starts the reading, chosen by the form. deserialize_map fills in
 * `visit_map`: a loop stores values in optional slots, then absent fields are resolved, flattened
 * fields read what was collected, and the value is built. The pieces meet only through names in
 * the generated text, such as `__fieldN`, `__collect` and `__map`, so a name changed in one
 * template must change in all of them.
 */
#include "de/map.hpp"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "de/identifier.hpp"
#include "de/visitor.hpp"
#include "fields.hpp"
#include "tokens/literal.hpp"
#include "tokens/template.hpp"

namespace tarvo::de {

using internals::Field;
using tokens::Template;
using tokens::TokenStream;

namespace attr = internals::attr;

namespace {

// A flattened field has no key of its own, so it gets neither a slot nor an arm; it is read from
// the collected entries after the loop.
bool is_read_from_map(const Field& field) { return !field.attrs.skip_deserializing() && !field.attrs.flatten(); }

// `__Field::__fieldN => { duplicate check; slot = Some(value); }`.
TokenStream value_arm(const Parameters& params, const Field& field, const tokens::Ident& name) {
    // The three templates are handed to read_field_value, which puts the reading expression
    // together: a path typed with the field's type, a call of such a path, and a form that reads
    // through a wrapper type and takes its `value`.
    static const Template next_tpl("_tarvo::de::MapAccess::next_value::<#field_ty>");
    static const Template call_tpl("#read(&mut __map)?");
    static const Template with_tpl(R"({
        #wrapper
        match _tarvo::de::MapAccess::next_value::<#wrapper_ty>(&mut __map) {
            _tarvo::__private::Ok(__wrapper) => __wrapper.value,
            _tarvo::__private::Err(__err) => {
                return _tarvo::__private::Err(__err);
            }
        }
    })");
    // The check comes before the value is read, so a repeated key fails at once. All aliases of a
    // field lead to the same case, so a name followed by its alias is a duplicate as well, and the
    // error shows the deserialize name rather than the key that was met.
    static const Template arm_tpl(R"(
        __Field::#name => {
            if _tarvo::__private::Option::is_some(&#name) {
                return _tarvo::__private::Err(<__A::Error as _tarvo::de::Error>::duplicate_field(#deser_name));
            }
            #name = _tarvo::__private::Some(#visit);
        }
    )");
    return arm_tpl.expand({
        {"name", name},
        {"deser_name", tokens::lit_str(field.attrs.name().deserialize_name())},
        {"visit", read_field_value(params, field, next_tpl, call_tpl, with_tpl)},
    });
}

// What happens to a key that names no field read here.
TokenStream ignored_arm(const attr::Container& cattrs) {
    // The key is kept along with its value, because a flattened field still has to match it by
    // name later.
    static const Template collect_tpl(R"(
        __Field::__other(__name) => {
            __collect.push(__name, _tarvo::de::MapAccess::next_value(&mut __map)?);
        }
    )");
    static const Template skip_tpl(R"(
        _ => {
            let _ = _tarvo::de::MapAccess::next_value::<_tarvo::de::IgnoredAny>(&mut __map)?;
        }
    )");
    // Flattening is tested before `deny_unknown_fields`: a key unknown here may belong to a
    // flattened field, so the refusal has to wait for leftover_check.
    if (cattrs.has_flatten()) return collect_tpl.expand();
    if (cattrs.deny_unknown_fields()) return {};  // the identifier already rejected the key
    return skip_tpl.expand();
}

// A struct with `tag` writes the tag as its first entry. Under `deny_unknown_fields` the
// identifier knows that key as `__tag`, so the struct reads its own output; its value is
// skipped, as it is without the attribute.
const std::string* own_tag_key(const attr::Container& cattrs, const StructForm& form) {
    // Variants are left out, since their tag belongs to the enum and is handled before their
    // fields are read. Without `deny_unknown_fields` the tag needs no case of its own, because the
    // ignored or collected keys take it in.
    if (form.kind != StructForm::Struct || !cattrs.deny_unknown_fields()) return nullptr;
    const attr::TagType::Internal* internal = cattrs.tag().internal();
    return internal ? &internal->tag : nullptr;
}

// The value is read and dropped so that the loop can go on to the next key.
TokenStream own_tag_arm() {
    static const Template tag_tpl(R"(
        __Field::__tag => {
            let _ = _tarvo::de::MapAccess::next_value::<_tarvo::de::IgnoredAny>(&mut __map)?;
        }
    )");
    return tag_tpl.expand();
}

TokenStream key_loop(const Parameters& params, const Fields& fields, const attr::Container& cattrs,
                     bool skips_own_tag) {
    // Stays true for a struct without fields. A flattened field makes it false unless it is
    // skipped, so the loop that collects its entries is kept.
    bool all_skipped = true;
    for (const Field& field : fields) all_skipped = all_skipped && field.attrs.skip_deserializing();
    // A known own tag gives `__Field` one case, and a match without arms would then not compile.
    // Such a struct takes the loop below, with the `__tag` arm alone if all its fields are
    // skipped.
    if (cattrs.deny_unknown_fields() && all_skipped && !skips_own_tag) {
        // `__Field` has no case at all: only an empty map is accepted.
        static const Template empty_tpl(R"(
            _tarvo::__private::Option::map(
                _tarvo::de::MapAccess::next_key::<__Field>(&mut __map)?,
                |__impossible| match __impossible {});
        )");
        return empty_tpl.expand();
    }
    std::vector<TokenStream> value_arms;
    // The index runs over all fields, so it agrees with the numbering used by the identifier and
    // the slots: if the second of three fields is skipped, the arms are `__field0` and `__field2`.
    for (size_t i = 0; i < fields.size(); ++i) {
        if (is_read_from_map(fields[i])) value_arms.push_back(value_arm(params, fields[i], field_i(i)));
    }
    static const Template loop_tpl(R"(
        while let _tarvo::__private::Some(__key) = _tarvo::de::MapAccess::next_key::<__Field>(&mut __map)? {
            match __key {
                #(#value_arms)*
                #ignored_arm
            }
        }
    )");
    // Under `deny_unknown_fields` there is no wildcard arm, so the match is exhaustive only if
    // `__tag` has its own.
    if (skips_own_tag) value_arms.push_back(own_tag_arm());
    return loop_tpl.expand({{"value_arms", std::move(value_arms)}, {"ignored_arm", ignored_arm(cattrs)}});
}

// The entries no flattened field read go back to the map being read, which is itself a
// flattened field's when this struct is flattened; with `deny_unknown_fields` they are
// unknown fields.
TokenStream leftover_check(const attr::Container& cattrs) {
    static const Template hand_back_tpl("_tarvo::__private::de::FlatEntries::hand_back(&__collect, &mut __map);");
    static const Template check_tpl("_tarvo::__private::de::FlatEntries::deny_unknown::<__A::Error>(&__collect)?;");
    // Handing back comes first, so that an enclosing map gets the entries before any of them is
    // reported as unknown.
    TokenStream out = hand_back_tpl.expand();
    if (cattrs.deny_unknown_fields()) tokens::extend(out, check_tpl.expand());
    return out;
}

}  // namespace

// Sorts the fields into three groups in one pass. Skipped fields have only a value expression,
// flattened ones are read from `__collect`, and the others get a slot and a final value. `members`
// and `values` grow together for every field, because the result template pairs them by position.
Fragment deserialize_map(const TokenStream& type_path, const Parameters& params, const Fields& fields,
                         const attr::Container& cattrs, bool skips_own_tag) {
    std::vector<TokenStream> slots;
    std::vector<TokenStream> slot_types;
    std::vector<TokenStream> final_values;
    std::vector<TokenStream> flattened;
    std::vector<TokenStream> flattened_types;
    std::vector<TokenStream> flattened_values;
    std::vector<TokenStream> members;
    std::vector<TokenStream> values;
    static const Template slot_type_tpl("_tarvo::__private::Option<#field_ty>");
    // Unwraps a slot into a variable of the same name, which shadows the `Option`. From there on
    // `__field0` is the plain value, as the construction expects.
    static const Template final_tpl(R"(
        match #name {
            _tarvo::__private::Some(#name) => #name,
            _tarvo::__private::None => #missing
        }
    )");
    static const Template flatten_tpl(
        "#func(_tarvo::__private::de::FlatMapDeserializer::new(&__collect, &__map))?");
    static const Template deserialize_path("_tarvo::de::Deserialize::deserialize");
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& field = fields[i];
        const tokens::Ident name = field_i(i);
        members.push_back(tokens::tokens_of(field.member));
        // No variable is bound for a skipped field; the expression for its missing value stands
        // directly in the constructed value.
        if (field.attrs.skip_deserializing()) {
            Fragment missing = expr_is_missing(field, cattrs);
            values.push_back(into_expr(std::move(missing)));
            continue;
        }
        values.push_back(construction_value(params, field, name));
        if (field.attrs.flatten()) {
            // A custom function takes the place of `Deserialize::deserialize` and is called with
            // the same flat map deserializer. The default path carries the field's span, so that
            // compile errors about its type point at the field.
            TokenStream func = field.attrs.deserialize_with() ? tokens::tokens_of(*field.attrs.deserialize_with())
                                                              : deserialize_path.expand({}, field_span(field));
            flattened.push_back({name});
            flattened_types.push_back(tokens::tokens_of(*field.ty));
            flattened_values.push_back(flatten_tpl.expand({{"func", std::move(func)}}));
            continue;
        }
        slots.push_back({name});
        slot_types.push_back(slot_type_tpl.expand({{"field_ty", *field.ty}}));
        Fragment missing = expr_is_missing(field, cattrs);
        final_values.push_back(final_tpl.expand({{"name", name}, {"missing", into_match(std::move(missing))}}));
    }

    TokenStream collect;
    if (cattrs.has_flatten()) {
        static const Template collect_tpl(R"(
            let mut __collect = _tarvo::__private::de::FlatEntries::new();
        )");
        collect = collect_tpl.expand();
    }
    static const Template result_tpl("#type_path { #(#member: #value),* }");
    TokenStream result =
        result_tpl.expand({{"type_path", type_path}, {"member", std::move(members)}, {"value", std::move(values)}});

    static const Template mut_tpl("mut #slot");
    static const Template none_tpl("_tarvo::__private::None");
    // The slots are copied here and counted for `nones` before the final bindings take the vector
    // by move; swapping these steps would leave the `let mut` list empty.
    std::vector<TokenStream> mut_slots;
    mut_slots.reserve(slots.size());
    for (const TokenStream& slot : slots) mut_slots.push_back(mut_tpl.expand({{"slot", slot}}));
    std::vector<TokenStream> nones(slots.size(), none_tpl.expand());
    TokenStream let_slots = let_each(std::move(mut_slots), std::move(slot_types), std::move(nones));
    // No types are passed: each final variable takes its type from the match on its slot.
    TokenStream let_finals = let_each(std::move(slots), {}, std::move(final_values));

    // The order matters. The container default precedes the final values and the result, which
    // hold the expressions for missing fields. Flattened fields come after the loop, since
    // `__collect` is filled there, and before the leftover check, which judges what they did not
    // take and borrows `__map` mutably.
    static const Template body_tpl(R"(
        #let_slots
        #collect
        #key_loop
        #let_default
        #let_finals
        #let_flattened
        #leftover_check
        _tarvo::__private::Ok(#result)
    )");
    return Fragment::block(body_tpl.expand({
        {"let_slots", std::move(let_slots)},
        {"collect", std::move(collect)},
        {"key_loop", key_loop(params, fields, cattrs, skips_own_tag)},
        {"let_default", let_container_default(cattrs)},
        {"let_finals", std::move(let_finals)},
        {"let_flattened", let_each(std::move(flattened), std::move(flattened_types), std::move(flattened_values))},
        {"leftover_check", cattrs.has_flatten() ? leftover_check(cattrs) : TokenStream{}},
        {"result", finished_value(params, std::move(result))},
    }));
}

// Any form other than Struct must carry a variant, because the expecting text dereferences it even
// when the container supplies its own. A variant `Circle` of `Shape` gives "struct variant
// Shape::Circle".
Fragment deserialize_struct(const Parameters& params, const Fields& fields, const attr::Container& cattrs,
                            const StructForm& form) {
    const TokenStream type_path = construction_path(params, form.variant);
    const std::string expecting = expecting_or(
        cattrs, form.kind == StructForm::Struct
                    ? "struct " + params.type_name()
                    : "struct variant " + params.type_name() + "::" + tokens::ident_string(*form.variant));
    const IdentifierList identifiers = field_identifiers(fields);
    const std::string* own_tag = own_tag_key(cattrs, form);
    // The `__tag` entry holds a pointer to this set, so the set has to live until the identifier
    // has been generated.
    const std::set<std::string> own_tag_names = own_tag ? std::set<std::string>{*own_tag} : std::set<std::string>{};
    // Copied only for the rare struct that knows its own tag.
    IdentifierList with_own_tag;
    if (own_tag) {
        with_own_tag = identifiers;
        // The last argument makes the entry match by name only, so formats that send field indices
        // see the same numbering as without the tag.
        with_own_tag.push_back({*own_tag, tokens::Ident("__tag"), &own_tag_names, true});
    }
    Fragment field_visitor = deserialize_field_identifier(own_tag ? with_own_tag : identifiers, cattrs);
    const SplitWithDeLifetime split = split_with_de_lifetime(params);
    const syntax::Lifetime delife = params.borrowed.de_lifetime();

    TokenStream visit_seq;
    // A flattened field finds its entries by key, and a sequence has none, so with flattening only
    // a map is accepted. Untagged variants accept only a map too.
    if (form.kind != StructForm::Untagged && !cattrs.has_flatten()) {
        Fragment seq_body = deserialize_seq(type_path, params, fields, true, cattrs, expecting);
        visit_seq = visit_seq_method(params, fields, std::move(seq_body));
    }
    // The flag comes from the same pointer that added the `__tag` entry; if the two disagreed, the
    // generated match would lack an arm or name a case that does not exist.
    Fragment visit_map = deserialize_map(type_path, params, fields, cattrs, own_tag != nullptr);
    static const Template methods_tpl(R"(
        #visit_seq
        #[inline]
        fn visit_map<__A>(self, mut __map: __A) -> _tarvo::__private::Result<Self::Value, __A::Error>
        where
            __A: _tarvo::de::MapAccess<#delife>,
        {
            #visit_map
        }
    )");
    TokenStream methods = methods_tpl.expand(
        {{"visit_seq", std::move(visit_seq)}, {"delife", delife}, {"visit_map", into_stmts(std::move(visit_map))}});

    TokenStream visitor_seed;
    // A flattening variant is read with `newtype_variant_seed`, which needs a seed and not just a
    // visitor, so the visitor implements both and passes itself on.
    if (form.kind == StructForm::ExternallyTagged && cattrs.has_flatten()) {
        static const Template seed_tpl(R"(
            impl #de_impl_generics _tarvo::de::DeserializeSeed<#delife> for __Visitor #de_ty_generics #where_clause {
                type Value = #this_type #ty_generics;
                fn deserialize<__D>(self, __deserializer: __D) -> _tarvo::__private::Result<Self::Value, __D::Error>
                where
                    __D: _tarvo::Deserializer<#delife>,
                {
                    _tarvo::__private::de::deserialize_flattening(__deserializer, self)
                }
            }
        )");
        visitor_seed = seed_tpl.expand({
            {"de_impl_generics", split.de_impl_generics},
            {"delife", delife},
            {"de_ty_generics", split.de_ty_generics},
            {"where_clause", split.where_clause},
            {"this_type", params.this_type},
            {"ty_generics", split.ty_generics},
        });
    }

    TokenStream fields_stmt;
    // With flattening the full set of keys is not known here, so no list is emitted, and the calls
    // chosen below for that case do not mention `FIELDS`.
    if (!cattrs.has_flatten()) {
        std::vector<TokenStream> names;
        // Goes through the plain identifiers, so the struct's own tag is not listed as a field.
        // Every accepted text is, in set order: a field `width` with the alias `w` adds "w" and
        // then "width".
        for (const IdentifierEntry& entry : identifiers) {
            for (const std::string& alias : *entry.aliases) names.push_back({tokens::lit_str(alias)});
        }
        static const Template fields_tpl("#[doc(hidden)] const FIELDS: &'static [&'static str] = &[ #(#names),* ];");
        fields_stmt = fields_tpl.expand({{"names", std::move(names)}});
    }

    // This is the name given to the format, which a rename changes, while the expecting text uses
    // the type's identifier: `Point` renamed to "pt" passes "pt" but still expects "struct Point".
    const tokens::Literal type_name = tokens::lit_str(cattrs.name().deserialize_name());
    TokenStream value = visitor_value(params);
    TokenStream dispatch;
    switch (form.kind) {
        case StructForm::Struct:
            if (cattrs.has_flatten()) {
                // Through the runtime, which tells the flattened fields whether the format is
                // meant for people.
                static const Template map_tpl(
                    "_tarvo::__private::de::deserialize_flattening(__deserializer, #visitor_value)");
                dispatch = map_tpl.expand({{"visitor_value", std::move(value)}});
            } else {
                static const Template struct_tpl(
                    "_tarvo::Deserializer::deserialize_struct(__deserializer, #type_name, FIELDS, #visitor_value)");
                dispatch = struct_tpl.expand({{"type_name", type_name}, {"visitor_value", std::move(value)}});
            }
            break;
        case StructForm::ExternallyTagged:
            if (cattrs.has_flatten()) {
                static const Template seed_call_tpl(
                    "_tarvo::de::VariantAccess::newtype_variant_seed(__variant, #visitor_value)");
                dispatch = seed_call_tpl.expand({{"visitor_value", std::move(value)}});
            } else {
                static const Template variant_tpl(
                    "_tarvo::de::VariantAccess::struct_variant(__variant, FIELDS, #visitor_value)");
                dispatch = variant_tpl.expand({{"visitor_value", std::move(value)}});
            }
            break;
        case StructForm::InternallyTagged:
        case StructForm::Untagged: {
            // The input was already taken from its enum, so the deserializer comes from the form
            // and is asked for whatever it holds.
            static const Template any_tpl("_tarvo::Deserializer::deserialize_any(#deserializer, #visitor_value)");
            dispatch = any_tpl.expand({{"deserializer", form.deserializer}, {"visitor_value", std::move(value)}});
            break;
        }
    }

    static const Template body_tpl(R"(
        #field_visitor
        #visitor
        #visitor_seed
        #fields_stmt
        #dispatch
    )");
    return Fragment::block(body_tpl.expand({
        {"field_visitor", into_stmts(std::move(field_visitor))},
        {"visitor", visitor_declaration(params, expecting, std::move(methods))},
        {"visitor_seed", std::move(visitor_seed)},
        {"fields_stmt", std::move(fields_stmt)},
        {"dispatch", std::move(dispatch)},
    }));
}

}  // namespace tarvo::de
