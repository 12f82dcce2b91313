// What every serialize body of one invocation reads, and how a body reaches a field.
#pragma once

#include <string>

#include "internals/ast.hpp"
#include "syntax/generics.hpp"
#include "tokens/token.hpp"

namespace tarvo::ser {

using internals::Container;
using internals::Style;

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

syntax::Generics build_generics(const Container& container);
bool needs_serialize_bound(const internals::attr::Field& field, const internals::attr::Variant* variant);

// An expression that is a reference to the field's value: read through the field's
// getter when it has one, and for a remote container constrained to the field's type.
tokens::TokenStream get_member(const Parameters& params, const internals::Field& field,
                               const internals::Member& member);
// The same for a field of a variant, bound by reference in the arm's pattern.
tokens::TokenStream get_bound_field(const Parameters& params, const internals::Field& field,
                                    tokens::TokenStream binding);
// `constrain::<#ty>(#reference)`: fixes the type of a reference into a remote value to the
// type the mirror's field declares.
tokens::TokenStream constrain_to_field_type(const internals::Field& field, tokens::TokenStream reference);

}  // namespace tarvo::ser
