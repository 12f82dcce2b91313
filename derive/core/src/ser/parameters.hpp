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

// An expression that is a reference to the field's value.
tokens::TokenStream get_member(const Parameters& params, const internals::Field& field,
                               const internals::Member& member);

}  // namespace tarvo::ser
