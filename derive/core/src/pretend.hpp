// Statements that mention every field and every variant of a remote container's local
// mirror inside code that never runs. The generated functions work on the remote type, so
// without them the mirror would look unused; and since they name the mirror's own fields
// and variants, they keep the mirror's declarations in use however the remote type drifts.
#pragma once

#include <vector>

#include "internals/ast.hpp"
#include "tokens/token.hpp"

namespace tarvo {

// `#pretend_fields #pretend_variants`.
tokens::TokenStream pretend_used(const internals::Container& container, bool is_packed);

// By the container's data: enums, and structs with fields (named or by position).
tokens::TokenStream pretend_fields_used(const internals::Container& container, bool is_packed);
// Binds every field by name through a reference to the struct.
tokens::TokenStream pretend_fields_used_struct(const internals::Container& container,
                                               const std::vector<internals::Field>& fields);
// Binds no field by reference (a packed field cannot be borrowed) and takes each field's
// address instead.
tokens::TokenStream pretend_fields_used_struct_packed(const internals::Container& container,
                                                      const std::vector<internals::Field>& fields);
// One pattern per variant with fields, binding them by name or position.
tokens::TokenStream pretend_fields_used_enum(const internals::Container& container,
                                             const std::vector<internals::Variant>& variants);

// For an enum, one statement per variant that builds it; nothing for a struct.
tokens::TokenStream pretend_variants_used(const internals::Container& container);

}  // namespace tarvo
