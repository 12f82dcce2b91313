/*
 * Builds, as token streams, the Rust code that reads tuple-like values and sequences.
 * deserialize_tuple gets a visitor body from deserialize_seq, wraps it with visit_seq_method, adds
 * a newtype method for a one-field tuple struct, and ends with the call that hands the visitor to
 * the deserializer. Inside a body the order matters: `__default` is bound first, then the field
 * values in sequence order, and the result is constructed last, since a field value may refer to
 * `__default`. The functions are tied together by such local names in the generated code, so
 * renaming one means changing each template that mentions it.
 */
#include "de/seq.hpp"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "de/identifier.hpp"
#include "de/visitor.hpp"
#include "fields.hpp"
#include "syntax/expressions.hpp"
#include "syntax/types.hpp"
#include "tokens/literal.hpp"
#include "tokens/template.hpp"

namespace tarvo::de {

using internals::Field;
using tokens::Template;
using tokens::TokenStream;

namespace attr = internals::attr;

namespace {

// A skipped field takes nothing from the input, so this count, not fields.size(), goes into the
// length message and the element count given to the deserializer. Three fields with one skipped
// give 2.
size_t count_read(const Fields& fields) {
    size_t count = 0;
    for (const Field& field : fields) count += field.attrs.skip_deserializing() ? 0 : 1;
    return count;
}

// "... with 1 element" or "... with N elements", unless the container names its own text.
std::string length_message(const attr::Container& cattrs, const std::string& expecting, size_t count) {
    // A text set on the container replaces the whole message, so no element count is appended to
    // it.
    if (cattrs.expecting()) return *cattrs.expecting();
    if (count == 1) return expecting + " with 1 element";
    return expecting + " with " + std::to_string(count) + " elements";
}

// The value of a field whose default applies, or nothing when only the runtime can decide.
std::optional<TokenStream> default_value(const Field& field, const attr::Container& cattrs) {
    static const Template default_tpl("_tarvo::__private::Default::default()");
    static const Template path_tpl("#path()");
    // The order of the tests is the precedence: the field's own default wins, in whichever of its
    // three forms, and the container's default is consulted only when the field has none. A path
    // becomes the call `path()`, while an expression is inserted as it stands.
    const attr::Default& field_default = field.attrs.default_();
    if (field_default.is_default()) return default_tpl.expand({}, field_span(field));
    if (const syntax::ExprPath* path = field_default.path()) return path_tpl.expand({{"path", *path}});
    if (const TokenStream* value = field_default.expr()) return *value;
    // Both forms below name the local `__default`, so the statement from let_container_default has
    // to come earlier in the same generated method.
    if (!cattrs.default_().is_none()) {
        // The default is a value of the remote type, whose private fields only the getter reads.
        static const Template getter_tpl("#getter(&__default)");
        if (const syntax::ExprPath* getter = field.attrs.getter()) return getter_tpl.expand({{"getter", *getter}});
        return member_access(tokens::Ident("__default"), field, field.member);
    }
    // Neither the field nor the container has a default. expr_is_missing then turns to the runtime
    // or an error, and expr_is_missing_seq reports an invalid length.
    return std::nullopt;
}

// One element of the sequence: its value, or the absent value when the sequence has ended.
TokenStream element_value(const Parameters& params, const Field& field, TokenStream if_none) {
    // The generated `next_element` call can fail or find the end of the sequence, and the two are
    // kept apart: `?` passes an error on at once, while `None` selects `if_none`. That may be a
    // plain value or a `return`, which fits the match arm because a returning expression coerces
    // to the field's type.
    static const Template next_tpl("_tarvo::de::SeqAccess::next_element::<#field_ty>");
    static const Template call_tpl("#read(&mut __seq)?");
    // The braces give the wrapper a scope of its own. Several fields of one body can each declare
    // a `__DeserializeWith`, and without the block those items would clash. The closure then takes
    // the bare value out of the wrapper.
    static const Template with_tpl(R"({
        #wrapper
        _tarvo::__private::Option::map(
            _tarvo::de::SeqAccess::next_element::<#wrapper_ty>(&mut __seq)?,
            |__wrap| __wrap.value)
    })");
    static const Template match_tpl(R"(
        match #visit {
            _tarvo::__private::Some(__value) => __value,
            _tarvo::__private::None => #if_none,
        }
    )");
    return match_tpl.expand({
        {"visit", read_field_value(params, field, next_tpl, call_tpl, with_tpl)},
        {"if_none", std::move(if_none)},
    });
}

}  // namespace

// Names bound by one chunk are not yet visible to the values of that same chunk, because they
// belong to a single `let`. Values must therefore not refer to the patterns bound here; what they
// need, such as `__default` or `__seq`, has to be in scope beforehand. An empty list yields no
// tokens.
TokenStream let_each(std::vector<TokenStream> patterns, std::vector<TokenStream> types,
                     std::vector<TokenStream> values) {
    // The chunk bounds below come from values.size() alone and are applied to the other vectors
    // too, so unequal lengths would run past an end or drop items. An empty `types` is allowed and
    // selects the form without annotation.
    if (patterns.size() != values.size() || (!types.empty() && types.size() != values.size())) {
        throw std::logic_error("let_each: patterns, types and values differ in number");
    }
    // The comma after each item matters for a chunk of one: `(x,)` is a tuple, whereas `(x)` is
    // only a parenthesised expression.
    static const Template typed_tpl("let (#(#pattern,)*): (#(#type,)*) = (#(#value,)*);");
    static const Template untyped_tpl("let (#(#pattern,)*) = (#(#value,)*);");
    // Moves the items out and leaves emptied streams behind. That works because the ranges of the
    // loop never overlap, so no item is taken twice.
    auto chunk = [](std::vector<TokenStream>& items, size_t start, size_t end) {
        return std::vector<TokenStream>(std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(start)),
                                        std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(end)));
    };
    TokenStream out;
    // With 130 values the ranges are 0 to 64, 64 to 128 and 128 to 130, which gives three `let`
    // statements. They are appended in that order, and Rust evaluates tuple elements left to
    // right, so elements are still read from the sequence in field order.
    for (size_t start = 0; start < values.size(); start += kTupleChunk) {
        const size_t end = std::min(values.size(), start + kTupleChunk);
        if (types.empty()) {
            untyped_tpl.expand_into(out,
                                    {{"pattern", chunk(patterns, start, end)}, {"value", chunk(values, start, end)}});
        } else {
            typed_tpl.expand_into(out, {{"pattern", chunk(patterns, start, end)},
                                        {"type", chunk(types, start, end)},
                                        {"value", chunk(values, start, end)}});
        }
    }
    return out;
}

TokenStream read_field_value(const Parameters& params, const Field& field, const Template& read,
                             const Template& call, const Template& with_read) {
    // The access call selects what to read by type, so a function cannot be passed to it directly.
    // The wrapper type stands in, and `with_read` must both declare it and unwrap its `value`.
    if (const syntax::ExprPath* path = field.attrs.deserialize_with()) {
        DeserializeWith with = wrap_deserialize_field_with(params, *field.ty, *path);
        return with_read.expand({{"wrapper", std::move(with.wrapper)}, {"wrapper_ty", std::move(with.wrapper_ty)}});
    }
    // Only the inner `read` part carries the field's span; what `call` adds around it, such as the
    // argument and the `?`, does not.
    return call.expand({{"read", read.expand({{"field_ty", *field.ty}}, field_span(field))}});
}

// The annotation `Self::Value` fixes the type that `Default::default()` has to produce, and it
// resolves only inside a method of the generated visitor. The statement must precede the field
// values, since default_value may have them read from `__default`.
TokenStream let_container_default(const attr::Container& cattrs) {
    static const Template default_tpl("let __default: Self::Value = _tarvo::__private::Default::default();");
    static const Template path_tpl("let __default: Self::Value = #path();");
    const attr::Default& container_default = cattrs.default_();
    if (container_default.is_default()) return default_tpl.expand();
    if (const syntax::ExprPath* path = container_default.path()) return path_tpl.expand({{"path", *path}});
    if (const TokenStream* value = container_default.expr()) {
        static const Template value_tpl("let __default: Self::Value = #value;");
        return value_tpl.expand({{"value", *value}});
    }
    // A container without a default gets no statement, matching default_value, which mentions
    // `__default` only when the container has one.
    return {};
}

// Tries the defaults first, so the runtime call and the error are generated only for a field that
// has none. The result is an expression in each case, even when that expression is a `return`.
Fragment expr_is_missing(const Field& field, const attr::Container& cattrs) {
    if (std::optional<TokenStream> value = default_value(field, cattrs)) return Fragment::expr(std::move(*value));
    const tokens::Literal name = tokens::lit_str(field.attrs.name().deserialize_name());
    if (!field.attrs.deserialize_with()) {
        // The whole call points at the field: the type it infers is the field's, and a field
        // type without the trait is reported there rather than at the derive.
        static const Template call_tpl("_tarvo::__private::de::missing_field(#name)");
        static const Template try_tpl("#call?");
        return Fragment::expr(try_tpl.expand({{"call", call_tpl.expand({{"name", name}}, field_span(field))}}));
    }
    // A value read through a function has no absent form the runtime could offer.
    static const Template error_tpl(
        "return _tarvo::__private::Err(<__A::Error as _tarvo::de::Error>::missing_field(#name))");
    // This form leaves the enclosing generated method and names `__A::Error`, so it can only be
    // placed where a type parameter `__A` with an `Error` type is in scope, as in `visit_seq`.
    return Fragment::expr(error_tpl.expand({{"name", name}}));
}

TokenStream expr_is_missing_seq(size_t index, const Field& field, const attr::Container& cattrs,
                                const std::string& expecting) {
    // Shares default_value with expr_is_missing, so a short sequence and an absent map entry fall
    // back to the same default.
    if (std::optional<TokenStream> value = default_value(field, cattrs)) return std::move(*value);
    // `index` is the number of elements already read, which is the length the input turned out to
    // have. If three fields are read and the input stops after two, the third yields
    // `invalid_length(2, ...)` with a text ending in "with 3 elements". The error type is inferred
    // from the return type of the enclosing method.
    static const Template error_tpl(
        "return _tarvo::__private::Err(_tarvo::de::Error::invalid_length(#index, &#expecting))");
    return error_tpl.expand({{"index", tokens::lit_usize(index)}, {"expecting", tokens::lit_str(expecting)}});
}

// Collects four parallel lists with one entry per field, skipped ones included: the value to bind,
// the member name, the variable, and the expression that goes into the constructor. `members` is
// used only when `is_struct` is set.
Fragment deserialize_seq(const TokenStream& type_path, const Parameters& params, const Fields& fields,
                         bool is_struct, const attr::Container& cattrs, const std::string& expecting) {
    const std::string message = length_message(cattrs, expecting, count_read(fields));
    std::vector<TokenStream> values;
    std::vector<TokenStream> members;
    std::vector<TokenStream> vars;
    std::vector<TokenStream> built;
    values.reserve(fields.size());
    members.reserve(fields.size());
    vars.reserve(fields.size());
    built.reserve(fields.size());
    // Counts the elements taken from the input, whereas `i` counts fields and names the variables.
    // For fields a, b and c with b skipped, c is bound to field_i(2) but reports index 1 when
    // absent, and the message asks for 2 elements.
    size_t index_in_seq = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& field = fields[i];
        // No `next_element` call is generated here, so the next field that is read receives the
        // element following the previous read one.
        if (field.attrs.skip_deserializing()) {
            Fragment missing = expr_is_missing(field, cattrs);
            values.push_back(into_expr(std::move(missing)));
        } else {
            values.push_back(element_value(params, field, expr_is_missing_seq(index_in_seq, field, cattrs, message)));
            index_in_seq += 1;
        }
        members.push_back(tokens::tokens_of(field.member));
        vars.push_back({field_i(i)});
        built.push_back(construction_value(params, field, field_i(i)));
    }

    static const Template struct_tpl("#type_path { #(#member: #var),* }");
    static const Template tuple_tpl("#type_path(#(#var),*)");
    // By this point the variables hold the finished reads, so the constructor expression takes
    // nothing more from the sequence.
    TokenStream result = is_struct ? struct_tpl.expand({{"type_path", type_path}, {"member", members}, {"var", built}})
                                   : tuple_tpl.expand({{"type_path", type_path}, {"var", built}});
    static const Template body_tpl(R"(
        #let_default
        #let_fields
        _tarvo::__private::Ok(#result)
    )");
    return Fragment::block(body_tpl.expand({
        {"let_default", let_container_default(cattrs)},
        {"let_fields", let_each(std::move(vars), {}, std::move(values))},
        {"result", finished_value(params, std::move(result))},
    }));
}

// `fields` must be the list that `body` was built from. If the two disagreed on whether a field is
// read, the body could use `__seq` while the parameter is `_`, and the generated code would not
// compile.
TokenStream visit_seq_method(const Parameters& params, const Fields& fields, Fragment&& body) {
    static const Template seq_param_tpl("mut __seq");
    static const Template unused_param_tpl("_");
    static const Template method_tpl(R"(
        #[inline]
        fn visit_seq<__A>(self, #seq_param: __A) -> _tarvo::__private::Result<Self::Value, __A::Error>
        where
            __A: _tarvo::de::SeqAccess<#delife>,
        {
            #body
        }
    )");
    // With no field to read, a parameter named `mut __seq` would be unused and draw warnings in
    // the user's crate, hence the `_`.
    return method_tpl.expand({
        {"seq_param", (count_read(fields) != 0 ? seq_param_tpl : unused_param_tpl).expand()},
        {"delife", params.borrowed.de_lifetime()},
        {"body", into_stmts(std::move(body))},
    });
}

// Works on the deserializer `__e` itself rather than on a sequence, so the field's type or
// function consumes it directly. The value is bound to `__field0`, the name that field_i(0) must
// agree with in the result.
TokenStream deserialize_newtype_struct(const TokenStream& type_path, const Parameters& params, const Field& field,
                                       const attr::Container& cattrs) {
    TokenStream read;
    // The default statement is needed in this branch only, because a field that is read never
    // falls back here. Content that cannot be read fails at the first `?`, before a default is
    // computed.
    if (field.attrs.skip_deserializing()) {
        // The content is still there: it is read and dropped, and the field takes its default.
        static const Template ignore_tpl(R"(
            let _ = <_tarvo::de::IgnoredAny as _tarvo::Deserialize>::deserialize(__e)?;
            #let_default
            let __field0: #field_ty = #missing;
        )");
        Fragment missing = expr_is_missing(field, cattrs);
        read = ignore_tpl.expand({
            {"let_default", let_container_default(cattrs)},
            {"field_ty", *field.ty},
            {"missing", into_expr(std::move(missing))},
        });
    } else {
        TokenStream value;
        // No `__DeserializeWith` wrapper is needed: a deserializer is at hand, so the function can
        // be called on it. The annotated `let` below pins the function's result to the field's
        // type.
        if (const syntax::ExprPath* path = field.attrs.deserialize_with()) {
            static const Template with_tpl("#path(__e)?");
            value = with_tpl.expand({{"path", *path}});
        } else {
            static const Template func_tpl("<#field_ty as _tarvo::Deserialize>::deserialize");
            static const Template call_tpl("#func(__e)?");
            value = call_tpl.expand({{"func", func_tpl.expand({{"field_ty", *field.ty}}, field_span(field))}});
        }
        static const Template let_tpl("let __field0: #field_ty = #value;");
        read = let_tpl.expand({{"field_ty", *field.ty}, {"value", std::move(value)}});
    }
    static const Template result_tpl("#type_path(#value)");
    static const Template method_tpl(R"(
        #[inline]
        fn visit_newtype_struct<__E>(self, __e: __E) -> _tarvo::__private::Result<Self::Value, __E::Error>
        where
            __E: _tarvo::Deserializer<#delife>,
        {
            #read
            _tarvo::__private::Ok(#result)
        }
    )");
    return method_tpl.expand({
        {"delife", params.borrowed.de_lifetime()},
        {"read", std::move(read)},
        {"result",
         finished_value(params, result_tpl.expand({{"type_path", type_path},
                                                   {"value", construction_value(params, field, field_i(0))}}))},
    });
}

// The visitor implements `visit_unit` alone and returns the struct's value without reading
// anything.
Fragment deserialize_unit_struct(const Parameters& params, const attr::Container& cattrs) {
    static const Template method_tpl(R"(
        #[inline]
        fn visit_unit<__E>(self) -> _tarvo::__private::Result<Self::Value, __E>
        where
            __E: _tarvo::de::Error,
        {
            _tarvo::__private::Ok(#this_value)
        }
    )");
    static const Template body_tpl(R"(
        #visitor
        _tarvo::Deserializer::deserialize_unit_struct(__deserializer, #type_name, #visitor_value,)
    )");
    // The message uses the name of the Rust type, while the deserializer below is given the
    // container's deserialize name; the two can differ.
    const std::string expecting = expecting_or(cattrs, "unit struct " + params.type_name());
    return Fragment::block(body_tpl.expand({
        {"visitor",
         visitor_declaration(params, expecting, method_tpl.expand({{"this_value", params.this_value}}))},
        {"type_name", tokens::lit_str(cattrs.name().deserialize_name())},
        {"visitor_value", visitor_value(params)},
    }));
}

// Serves three callers' forms with one visitor; only the final dispatch call and the wording of
// the message depend on `form.kind`. For the kinds other than Tuple, `form.variant` must be set,
// as it is dereferenced for the message.
Fragment deserialize_tuple(const Parameters& params, const Fields& fields, const attr::Container& cattrs,
                           const TupleForm& form) {
    // Elements are matched by position, so there are no keys that a flattened field could collect.
    // Such a field is a broken precondition and stops generation.
    for (const Field& field : fields) {
        if (field.attrs.flatten()) throw std::logic_error("a flattened field in a tuple body");
    }
    const size_t field_count = count_read(fields);
    const TokenStream type_path = construction_path(params, form.variant);
    const std::string expecting = expecting_or(
        cattrs, form.kind == TupleForm::Tuple
                    ? "tuple struct " + params.type_name()
                    : "tuple variant " + params.type_name() + "::" + tokens::ident_string(*form.variant));
    // Counts declared fields, not read ones. A struct of one skipped field is still a newtype,
    // while a struct of two with one skipped stays a tuple struct of count 1. A one-field variant
    // is not treated as a newtype here either.
    const bool is_newtype = form.kind == TupleForm::Tuple && fields.size() == 1;

    TokenStream visit_newtype_struct;
    if (is_newtype) visit_newtype_struct = deserialize_newtype_struct(type_path, params, fields.front(), cattrs);
    // `expecting` is passed on without a count; deserialize_seq appends it for the length error,
    // while the visitor below keeps the plain text. For a struct Pair that is "tuple struct Pair
    // with 2 elements" against "tuple struct Pair".
    Fragment seq_body = deserialize_seq(type_path, params, fields, false, cattrs, expecting);
    TokenStream methods = std::move(visit_newtype_struct);
    // A newtype visitor thus has both methods, so the deserializer may present either the bare
    // content or a sequence.
    tokens::extend(methods, visit_seq_method(params, fields, std::move(seq_body)));

    const tokens::Literal type_name = tokens::lit_str(cattrs.name().deserialize_name());
    const tokens::Literal count = tokens::lit_usize(field_count);
    TokenStream dispatch;
    switch (form.kind) {
        case TupleForm::Tuple:
            if (is_newtype) {
                static const Template newtype_tpl(
                    "_tarvo::Deserializer::deserialize_newtype_struct(__deserializer, #type_name, #visitor_value)");
                dispatch = newtype_tpl.expand({{"type_name", type_name}, {"visitor_value", visitor_value(params)}});
            } else {
                static const Template tuple_struct_tpl(
                    "_tarvo::Deserializer::deserialize_tuple_struct(__deserializer, #type_name, #count, "
                    "#visitor_value)");
                dispatch = tuple_struct_tpl.expand(
                    {{"type_name", type_name}, {"count", count}, {"visitor_value", visitor_value(params)}});
            }
            break;
        // `__variant` is not declared in this body; the code around it has to bind the variant
        // access under that name.
        case TupleForm::ExternallyTagged: {
            static const Template variant_tpl(
                "_tarvo::de::VariantAccess::tuple_variant(__variant, #count, #visitor_value)");
            dispatch = variant_tpl.expand({{"count", count}, {"visitor_value", visitor_value(params)}});
            break;
        }
        // The deserializer expression comes from the form, so the caller decides which one the
        // attempt consumes.
        case TupleForm::Untagged: {
            static const Template untagged_tpl(
                "_tarvo::Deserializer::deserialize_tuple(#deserializer, #count, #visitor_value)");
            dispatch = untagged_tpl.expand(
                {{"deserializer", form.deserializer}, {"count", count}, {"visitor_value", visitor_value(params)}});
            break;
        }
    }
    static const Template body_tpl("#visitor #dispatch");
    return Fragment::block(body_tpl.expand({
        {"visitor", visitor_declaration(params, expecting, std::move(methods))},
        {"dispatch", std::move(dispatch)},
    }));
}

// An item declared inside a Rust function cannot use the generics of its surroundings, so the
// wrapper declares the container's parameters and the deserializer lifetime again. The returned
// type names them in the same way, and both parts must be used in one scope.
DeserializeWith wrap_deserialize_with(const Parameters& params, const TokenStream& value_ty,
                                      const syntax::ExprPath& path) {
    // Rust rejects a struct with a parameter that no field mentions. The value's type may use only
    // some of them, so `phantom` covers the container's generics and `lifetime` the deserializer
    // lifetime. Neither holds data.
    static const Template wrapper_tpl(R"(
        #[doc(hidden)]
        struct __DeserializeWith #de_impl_generics #where_clause {
            value: #value_ty,
            phantom: _tarvo::__private::PhantomData<#this_type #ty_generics>,
            lifetime: _tarvo::__private::PhantomData<&#delife ()>,
        }

        impl #de_impl_generics _tarvo::Deserialize<#delife> for __DeserializeWith #de_ty_generics #where_clause {
            fn deserialize<__D>(__deserializer: __D) -> _tarvo::__private::Result<Self, __D::Error>
            where
                __D: _tarvo::Deserializer<#delife>,
            {
                _tarvo::__private::Ok(__DeserializeWith {
                    value: #path(__deserializer)?,
                    phantom: _tarvo::__private::PhantomData,
                    lifetime: _tarvo::__private::PhantomData,
                })
            }
        }
    )");
    static const Template wrapper_ty_tpl("__DeserializeWith #de_ty_generics");
    const SplitWithDeLifetime split = split_with_de_lifetime(params);
    return DeserializeWith{
        wrapper_tpl.expand({
            {"de_impl_generics", split.de_impl_generics},
            {"where_clause", split.where_clause},
            {"value_ty", value_ty},
            {"this_type", params.this_type},
            {"ty_generics", split.ty_generics},
            {"delife", params.borrowed.de_lifetime()},
            {"de_ty_generics", split.de_ty_generics},
            {"path", path},
        }),
        wrapper_ty_tpl.expand({{"de_ty_generics", split.de_ty_generics}}),
    };
}

DeserializeWith wrap_deserialize_field_with(const Parameters& params, const syntax::Type& field_ty,
                                            const syntax::ExprPath& path) {
    return wrap_deserialize_with(params, tokens::tokens_of(field_ty), path);
}

}  // namespace tarvo::de
