// The entry of the serialize generator: the model, the preconditions, the facts every body
// reads, the choice of body and the impl around it.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "fragment.hpp"
#include "internals/ast.hpp"
#include "syntax/error.hpp"
#include "syntax/generics.hpp"

namespace tarvo::ser {

using internals::Container;
using internals::Style;

// What every serialize body of one invocation reads.
struct Parameters {
    // `self`, or `__self` in the inherent function of a remote container.
    tokens::Ident self_var;
    // The type's path in type position and in expression position.
    syntax::Path this_type;
    syntax::Path this_value;
    // The container's generics with explicit and inferred bounds.
    syntax::Generics generics;
    bool is_remote = false;
    bool is_packed = false;

    static Parameters new_(const Container& container);
    // The identifier of the last segment of `this_type`, as written (with `r#`).
    std::string type_name() const;
};

// The generated impl wrapped in its constant, or every error of the item.
std::variant<tokens::TokenStream, syntax::Error> expand_derive_serialize(syntax::DeriveInput& input);

// Containers that can never be serialized.
void precondition(const internals::Ctxt& ctxt, const Container& container);

syntax::Generics build_generics(const Container& container);
bool needs_serialize_bound(const internals::attr::Field& field, const internals::attr::Variant* variant);

Fragment serialize_body(const Container& container, const Parameters& params);
Fragment serialize_transparent(const Container& container, const Parameters& params);
Fragment serialize_into(const Parameters& params, const syntax::Type& into_type);
Fragment serialize_unit_struct(const internals::attr::Container& attrs);
Fragment serialize_newtype_struct(const Parameters& params, const internals::Field& field,
                                  const internals::attr::Container& attrs);

// An expression that is a reference to the field's value.
tokens::TokenStream get_member(const Parameters& params, const internals::Field& field,
                               const internals::Member& member);
// `mut` when `flag` is set.
tokens::TokenStream mut_if(bool flag);
// A newtype variant whose field is skipped counts as a unit variant.
Style effective_style(const internals::Variant& variant);

// The span that field-level calls carry, so a missing impl is reported at the field.
tokens::Span field_span(const internals::Field& field);

}  // namespace tarvo::ser
