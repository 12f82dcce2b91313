/*
 * Generates the code that reads an enum without a tag by trying its variants one after another on
 * the same buffered input. deserialize_untagged_enum_after emits one attempt per variant that is
 * not skipped, in the order of the slice, and the first success returns, so that order decides
 * between variants that would accept the same input. Unit variants are answered by a direct
 * question to the runtime, and the others get their attempt body from
 * deserialize_untagged_variant, which chooses by the variant's function or effective style. An
 * optional first attempt can be placed ahead of them.
 */
#include "de/untagged.hpp"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "de/map.hpp"
#include "de/seq.hpp"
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

Fragment deserialize_untagged_enum(const Parameters& params, VariantSlice variants, const attr::Container& cattrs) {
    return deserialize_untagged_enum_after(params, variants, cattrs, std::nullopt);
}

// `first_attempt`, when given, is an expression producing a `Result`, and it runs before the
// variants. If neither it nor a variant succeeds, or if the variants are all skipped and there is
// no first attempt, control reaches the `fail` call at the end of the body.
Fragment deserialize_untagged_enum_after(const Parameters& params, VariantSlice variants,
                                         const attr::Container& cattrs,
                                         const std::optional<TokenStream>& first_attempt) {
    static const Template deserializer_tpl("__deserializer");
    // The attempt's body sits in a closure, so an early `return` or a `?` inside it ends only that
    // attempt and the next variant still gets its turn.
    static const Template attempt_tpl(R"(
        if let _tarvo::__private::Some(__ok) = __attempts.attempt(#name, || #attempt) {
            return _tarvo::__private::Ok(__ok);
        }
    )");
    // A unit variant only asks whether the buffered input is unit: the runtime answers from
    // the buffer and, when it is not, makes the attempt's error only if the enum's message
    // needs it, since most inputs are some other variant's.
    static const Template unit_attempt_tpl(R"(
        if __attempts.attempt_unit(#name, #type_name, #variant_name) {
            return _tarvo::__private::Ok(#value);
        }
    )");
    std::vector<TokenStream> attempts;
    for (const Variant& variant : variants) {
        // A skipped variant produces no attempt, so it can neither match nor add its name to those
        // tried.
        if (variant.attrs.skip_deserializing()) continue;
        TokenStream name{tokens::lit_str(tokens::ident_string(variant.ident))};
        // The function is checked first: a variant with its own function must be read by it even
        // if its style is unit, and the shortcut would bypass that function.
        if (!variant.attrs.deserialize_with() &&
            effective_style(variant, internals::Derive::Deserialize) == Style::Unit) {
            attempts.push_back(unit_attempt_tpl.expand({
                {"name", std::move(name)},
                {"type_name", tokens::lit_str(params.type_name())},
                {"variant_name", tokens::lit_str(tokens::ident_string(variant.ident))},
                {"value", unit_variant_value(params, variant, cattrs)},
            }));
            continue;
        }
        // The name `__deserializer` refers here to the parameter of the closure in the body
        // template, which shadows the outer deserializer already handed to the runtime.
        Fragment attempt = deserialize_untagged_variant(params, variant, cattrs, deserializer_tpl.expand());
        attempts.push_back(attempt_tpl.expand({{"name", std::move(name)}, {"attempt", into_expr(std::move(attempt))}}));
    }
    // Stays empty without a first attempt, so its placeholder in the body expands to nothing.
    TokenStream first;
    if (first_attempt) {
        // A closure of its own, so that each `?` of the tagged body leaves only it.
        static const Template first_tpl(R"(
            if let _tarvo::__private::Some(__ok) =
                __attempts.attempt_tagged(|| -> _tarvo::__private::Result<_, __D::Error> { #expr })
            {
                return _tarvo::__private::Ok(__ok);
            }
        )");
        first = first_tpl.expand({{"expr", *first_attempt}});
    }
    // The input is read once (a buffered input is borrowed, not read again); every attempt
    // replays the same buffer through a copy of the borrowing deserializer, and the runtime
    // skips the attempts it already saw fail on this part of the buffer; when every attempt
    // fails, the message lists why each did.
    static const Template body_tpl(R"(
        _tarvo::__private::de::deserialize_untagged(__deserializer, |__deserializer, __attempts| {
            #first
            #(#attempts)*
            _tarvo::__private::Err(__attempts.fail(#fallthrough_msg))
        })
    )");
    // A text set on the container takes the place of this default message.
    const std::string fallthrough_msg =
        expecting_or(cattrs, "data did not match any variant of untagged enum " + params.type_name());
    return Fragment::block(body_tpl.expand({
        {"first", std::move(first)},
        {"attempts", std::move(attempts)},
        {"fallthrough_msg", tokens::lit_str(fallthrough_msg)},
    }));
}

// Expects a variant that takes no data from the input. One declared as Newtype still has a field
// to fill, so the field's absent value becomes the constructor argument: a variant V whose field
// has a plain default gives `V(Default::default())` under the enum's path, whereas a true unit
// variant gives just the path.
TokenStream unit_variant_value(const Parameters& params, const Variant& variant, const attr::Container& cattrs) {
    static const Template unit_tpl("#this_value::#variant_ident");
    static const Template skipped_tpl("#this_value::#variant_ident(#default)");
    if (variant.style != Style::Newtype) {
        return unit_tpl.expand({{"this_value", params.this_value}, {"variant_ident", variant.ident}});
    }
    Fragment missing = expr_is_missing(variant.fields.front(), cattrs);
    return skipped_tpl.expand({
        {"this_value", params.this_value},
        {"variant_ident", variant.ident},
        {"default", into_expr(std::move(missing))},
    });
}

// The caller's template decides how the input is checked, and this function supplies the names and
// the value. The template can refer to `#deserializer`, `#type_name`, `#variant_name` and
// `#value`.
TokenStream read_unit_variant(const Template& unit_tpl, const Parameters& params, const Variant& variant,
                              const attr::Container& cattrs, TokenStream deserializer) {
    return unit_tpl.expand({
        {"deserializer", std::move(deserializer)},
        {"type_name", tokens::lit_str(params.type_name())},
        {"variant_name", tokens::lit_str(tokens::ident_string(variant.ident))},
        {"value", unit_variant_value(params, variant, cattrs)},
    });
}

// Returns code that evaluates to a `Result` of the enum and consumes `deserializer` once. An error
// is handed back as a value or by an early return, so the code belongs in a closure or function
// whose failure the surroundings can handle.
Fragment deserialize_untagged_variant(const Parameters& params, const Variant& variant,
                                      const attr::Container& cattrs, TokenStream deserializer) {
    // The function reads the variant's content as a whole, so its result still has to be turned
    // into the variant. The closure does that on success, and an error passes through `map`
    // unchanged.
    if (const syntax::ExprPath* path = variant.attrs.deserialize_with()) {
        static const Template with_tpl("_tarvo::__private::Result::map(#path(#deserializer), #unwrap_fn)");
        return Fragment::block(with_tpl.expand({
            {"path", *path},
            {"deserializer", std::move(deserializer)},
            {"unwrap_fn", unwrap_to_variant_closure(params, variant, false)},
        }));
    }
    switch (effective_style(variant, internals::Derive::Deserialize)) {
        // deserialize_untagged_enum_after handles such variants through `attempt_unit` and does
        // not come here for them; this branch serves direct calls. The visitor yields only `()`,
        // so the variant's value, including a default for a skipped field, is built after the
        // check succeeds.
        case Style::Unit: {
            static const Template unit_tpl(R"(
                match _tarvo::Deserializer::deserialize_any(
                    #deserializer,
                    _tarvo::__private::de::UntaggedUnitVisitor::new(#type_name, #variant_name),
                ) {
                    _tarvo::__private::Ok(()) => _tarvo::__private::Ok(#value),
                    _tarvo::__private::Err(__err) => _tarvo::__private::Err(__err),
                }
            )");
            return Fragment::expr(read_unit_variant(unit_tpl, params, variant, cattrs, std::move(deserializer)));
        }
        case Style::Newtype:
            return deserialize_untagged_newtype_variant(variant.ident, params, variant.fields.front(), deserializer);
        case Style::Tuple:
            return deserialize_tuple(params, variant.fields, cattrs,
                                     TupleForm::untagged(variant.ident, std::move(deserializer)));
        case Style::Struct:
            return deserialize_struct(params, variant.fields, cattrs,
                                      StructForm::untagged(variant.ident, std::move(deserializer)));
    }
    // The cases above return, so this line is reached only by a style value outside the four they
    // name.
    throw std::logic_error("unknown variant style");
}

// The variant's constructor is passed to `map` as a function, so it wraps the field's value on
// success and leaves an error as it is. No visitor is needed, since the field reads the
// deserializer directly.
Fragment deserialize_untagged_newtype_variant(const tokens::Ident& variant_ident, const Parameters& params,
                                              const Field& field, const TokenStream& deserializer) {
    if (const syntax::ExprPath* path = field.attrs.deserialize_with()) {
        // The annotation fixes the success type to the field's type, which a generic function may
        // need for inference, and leaves the error type to be inferred.
        static const Template with_tpl(R"(
            let __value: _tarvo::__private::Result<#field_ty, _> = #path(#deserializer);
            _tarvo::__private::Result::map(__value, #this_value::#variant_ident)
        )");
        return Fragment::block(with_tpl.expand({
            {"field_ty", *field.ty},
            {"path", *path},
            {"deserializer", deserializer},
            {"this_value", params.this_value},
            {"variant_ident", variant_ident},
        }));
    }
    // The call points at the field, where a type without the trait is reported.
    static const Template func_tpl("<#field_ty as _tarvo::Deserialize>::deserialize");
    static const Template map_tpl("_tarvo::__private::Result::map(#func(#deserializer), #this_value::#variant_ident)");
    return Fragment::expr(map_tpl.expand({
        {"func", func_tpl.expand({{"field_ty", *field.ty}}, field_span(field))},
        {"deserializer", deserializer},
        {"this_value", params.this_value},
        {"variant_ident", variant_ident},
    }));
}

}  // namespace tarvo::de
