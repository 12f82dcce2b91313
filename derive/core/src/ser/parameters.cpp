/*
 * Gathers what the serialize bodies of one container share, and builds the expressions through
 * which they reach a field. `Parameters::new_` settles the receiver name, type paths and bounds
 * once. `get_member` then starts from the receiver, while `get_bound_field` takes a binding that a
 * match pattern already made. For a remote container both pass their result through
 * `constrain_to_field_type`.
 */
#include "ser/parameters.hpp"

#include <stdexcept>

#include "bound.hpp"
#include "fields.hpp"
#include "syntax/generics.hpp"
#include "this.hpp"
#include "tokens/template.hpp"

namespace tarvo::ser {

using tokens::Template;
using tokens::TokenStream;

namespace attr = internals::attr;

Parameters Parameters::new_(const Container& container) {
    Parameters params;
    params.is_remote = container.attrs.remote() != nullptr;
    // The name must match the receiver in the generated function's signature, because the field
    // expressions are built from it.
    params.self_var = tokens::Ident(params.is_remote ? "__self" : "self");
    params.this_type = tarvo::this_type(container);
    params.this_value = tarvo::this_value(container);
    params.is_packed = container.attrs.is_packed();
    params.generics = build_generics(container);
    return params;
}

// Needs a path with at least one segment. For a path `a::B` the result is `B`.
std::string Parameters::type_name() const { return tokens::ident_string(this_type.segments.back().ident); }

syntax::Generics build_generics(const Container& container) {
    // Rust rejects parameter defaults on an impl, so they are dropped before any predicate is
    // added.
    syntax::Generics generics = bound::without_defaults(*container.generics);
    generics = bound::with_where_predicates_from_fields(container, generics, &attr::Field::ser_bound);
    generics = bound::with_where_predicates_from_variants(container, generics, &attr::Variant::ser_bound);
    // A container bound replaces inference: the early return leaves out the `Serialize` bounds
    // below but keeps the predicates already collected from fields and variants.
    if (const attr::WherePredicates* predicates = container.attrs.ser_bound()) {
        return bound::with_where_predicates(generics, *predicates);
    }
    static const syntax::Path serialize_trait = [] {
        syntax::Path path = syntax::Path::from_ident(tokens::Ident("_tarvo"));
        path.push_ident(tokens::Ident("Serialize"));
        return path;
    }();
    return bound::with_bound(container, generics, needs_serialize_bound, serialize_trait);
}

// Filter for the inferred bounds. A field is exempt when it is not written, goes through a custom
// function, or states its own bound, and the same three reasons on its variant exempt it too. A
// null `variant` leaves the decision to the field alone.
bool needs_serialize_bound(const attr::Field& field, const attr::Variant* variant) {
    if (field.skip_serializing() || field.serialize_with() || field.ser_bound()) return false;
    if (variant && (variant->skip_serializing() || variant->serialize_with() || variant->ser_bound())) return false;
    return true;
}

TokenStream get_member(const Parameters& params, const internals::Field& field, const internals::Member& member) {
    // The braces copy the value out of a packed struct before borrowing it, because Rust refuses a
    // reference to an unaligned field. The field's type must therefore be `Copy`.
    static const Template packed_tpl("&{#access}");
    static const Template direct_tpl("&#access");
    static const Template getter_tpl("&#getter(#self_var)");
    const tokens::Span span = field_span(field);
    TokenStream reference;
    if (const syntax::ExprPath* getter = field.attrs.getter()) {
        // A getter is called with the remote receiver, so one on a local container breaks an
        // invariant of the generator and is not reported as a user error.
        if (!params.is_remote) throw std::logic_error("getter is only allowed for remote impls");
        reference = getter_tpl.expand({{"getter", *getter}, {"self_var", params.self_var}}, span);
    } else {
        reference = (params.is_packed ? packed_tpl : direct_tpl)
                        .expand({{"access", member_access(params.self_var, field, member)}}, span);
    }
    if (!params.is_remote) return reference;
    return constrain_to_field_type(field, std::move(reference));
}

TokenStream get_bound_field(const Parameters& params, const internals::Field& field, TokenStream binding) {
    if (!params.is_remote) return binding;
    return constrain_to_field_type(field, std::move(binding));
}

TokenStream constrain_to_field_type(const internals::Field& field, TokenStream reference) {
    // The remote type's field (or the getter's result) must have the type the mirror
    // declares; the call is where a mirror that drifted fails, at its field.
    static const Template constrain_tpl("_tarvo::__private::ser::constrain::<#ty>(#reference)");
    return constrain_tpl.expand({{"ty", *field.ty}, {"reference", std::move(reference)}}, field_span(field));
}

}  // namespace tarvo::ser
