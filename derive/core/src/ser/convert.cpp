/*
 * Builds serialize bodies that make a single call and open no serializer state of their own:
 * `__serializer` is passed straight on with the inner field or the converted value.
 */
#include "ser/convert.hpp"

#include "fields.hpp"
#include "syntax/types.hpp"
#include "tokens/template.hpp"

namespace tarvo::ser {

using tokens::Template;
using tokens::TokenStream;

Fragment serialize_transparent(const Container& container, const Parameters& params) {
    const internals::Field* transparent = &transparent_field(container);
    static const Template call_tpl("#path(#field_expr, __serializer)");
    static const Template direct_tpl("&#self_var.#member");
    static const Template serialize_path("_tarvo::Serialize::serialize");
    // Either path is called with the value and the serializer, so one call template fits both. The
    // default path takes the field's span, so that a compile error about it points at the field.
    TokenStream path = transparent->attrs.serialize_with()
                           ? tokens::tokens_of(*transparent->attrs.serialize_with())
                           : serialize_path.expand({}, field_span(*transparent));
    // A remote field is reached like every other remote field: through its getter when it
    // is private, and constrained to the mirror's type.
    TokenStream field_expr = params.is_remote ? get_member(params, *transparent, transparent->member)
                                              : direct_tpl.expand({{"self_var", params.self_var},
                                                                   {"member", transparent->member}});
    return Fragment::block(call_tpl.expand({{"path", std::move(path)}, {"field_expr", std::move(field_expr)}}));
}

// `into` consumes its argument while the body has only a reference to the value, so the value is
// cloned first and its type must implement Clone. The converted temporary lives until the call
// returns.
Fragment serialize_into(const Parameters& params, const syntax::Type& into_type) {
    static const Template into_tpl(R"(
        _tarvo::Serialize::serialize(
            &_tarvo::__private::Into::<#into_type>::into(_tarvo::__private::Clone::clone(#self_var)),
            __serializer)
    )");
    return Fragment::block(into_tpl.expand({{"into_type", into_type}, {"self_var", params.self_var}}));
}

}  // namespace tarvo::ser
