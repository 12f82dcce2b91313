/*
 * Generates Rust bodies that pass `__deserializer` straight to one other deserialize call and
 * convert its result, so no visitor is declared. The transparent body reads a single field and
 * fills the others with values that need no input. The two conversion bodies read a different type
 * and put the result through `From` or `TryFrom`. All three return a block that expects
 * `__deserializer` to be in scope.
 */
#include "de/convert.hpp"

#include <vector>

#include "de/visitor.hpp"
#include "fields.hpp"
#include "syntax/expressions.hpp"
#include "syntax/types.hpp"
#include "tokens/template.hpp"

namespace tarvo::de {

using tokens::Template;
using tokens::TokenStream;

Fragment deserialize_transparent(const Container& container, const Parameters& params) {
    const internals::Field& transparent = transparent_field(container);
    // The pointer is dereferenced unchecked, so the container must hold struct data.
    const auto& fields = container.data.struct_data()->fields;
    std::vector<TokenStream> assignments;
    assignments.reserve(fields.size());
    static const Template assign_tpl("#member: #value");
    static const Template default_tpl("_tarvo::__private::Default::default()");
    static const Template path_tpl("#path()");
    static const Template phantom_tpl("_tarvo::__private::PhantomData");
    for (const internals::Field& field : fields) {
        TokenStream value;
        // Fields are compared by address, so `transparent_field` has to return a reference to the
        // element inside `fields`; a copy would match nothing and `__transparent` would never be
        // used.
        if (&field == &transparent) {
            value = construction_value(params, field, tokens::Ident("__transparent"));
        } else if (field.attrs.default_().is_default()) {
            value = default_tpl.expand();
        } else if (const syntax::ExprPath* path = field.attrs.default_().path()) {
            // The path names a function, so `make` becomes the call `make()`.
            value = path_tpl.expand({{"path", *path}});
        } else if (const TokenStream* written = field.attrs.default_().expr()) {
            value = *written;
        } else {
            value = phantom_tpl.expand();  // the checks leave only `PhantomData` without a default
        }
        assignments.push_back(assign_tpl.expand({{"member", field.member}, {"value", std::move(value)}}));
    }
    static const Template deserialize_path("_tarvo::Deserialize::deserialize");
    // Without a custom function, the call takes the field's span, so a type lacking `Deserialize`
    // is reported at that field.
    TokenStream path = transparent.attrs.deserialize_with()
                           ? tokens::tokens_of(*transparent.attrs.deserialize_with())
                           : deserialize_path.expand({}, field_span(transparent));
    static const Template value_tpl("#type_path { #(#assignments),* }");
    static const Template body_tpl(R"(
        _tarvo::__private::Result::map(#path(__deserializer), |__transparent| #value)
    )");
    TokenStream value =
        value_tpl.expand({{"type_path", construction_path(params, nullptr)}, {"assignments", std::move(assignments)}});
    return Fragment::block(body_tpl.expand({
        {"path", std::move(path)},
        {"value", finished_value(params, std::move(value))},
    }));
}

Fragment deserialize_from(const syntax::Type& type_from) {
    static const Template from_tpl(R"(
        _tarvo::__private::Result::map(
            <#type_from as _tarvo::Deserialize>::deserialize(__deserializer),
            _tarvo::__private::From::from)
    )");
    return Fragment::block(from_tpl.expand({{"type_from", type_from}}));
}

// Uses `and_then` where `deserialize_from` uses `map`, because this conversion can itself fail;
// `Error::custom` turns its error into the deserializer's error type.
Fragment deserialize_try_from(const syntax::Type& type_try_from) {
    static const Template try_from_tpl(R"(
        _tarvo::__private::Result::and_then(
            <#type_try_from as _tarvo::Deserialize>::deserialize(__deserializer),
            |v| _tarvo::__private::TryFrom::try_from(v).map_err(_tarvo::de::Error::custom))
    )");
    return Fragment::block(try_from_tpl.expand({{"type_try_from", type_try_from}}));
}

}  // namespace tarvo::de
