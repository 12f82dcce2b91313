// How generated code of either direction names and reaches the fields of the model.
#pragma once

#include <cstddef>

#include "internals/ast.hpp"
#include "tokens/token.hpp"

namespace tarvo {

// The span that field-level calls carry, so that a missing impl is reported at the field:
// a named field's identifier, else the first token of its type.
tokens::Span field_span(const internals::Field& field);

// `__field0`, `__field1`, ...: the local that holds a field's value, or the binding of an
// unnamed field in a variant's pattern.
tokens::Ident field_binding(size_t index, tokens::Span span);

// `#base.#member`, pointing at the field so that an error about the expression is shown
// there, while `base` (`self`, `__default`) still resolves at the derive, which inside a
// declarative macro is where the local is declared.
tokens::TokenStream member_access(const tokens::Ident& base, const internals::Field& field,
                                  const internals::Member& member);

// The one field of a transparent struct that carries the value (the checks mark it). Anything
// else reaching here is a fault of the plug-in.
const internals::Field& transparent_field(const internals::Container& container);

// `mut` when `flag` is set.
tokens::TokenStream mut_if(bool flag);

// A variant's shape as one direction sees it: a newtype variant whose only field that
// direction skips counts as a unit variant.
internals::Style effective_style(const internals::Variant& variant, internals::Derive direction);

}  // namespace tarvo
