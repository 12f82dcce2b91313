// Serialize bodies that hand the value to another type's impl: the one field of a
// transparent struct, or the value converted by `into`.
#pragma once

#include "fragment.hpp"
#include "internals/ast.hpp"
#include "ser/parameters.hpp"
#include "syntax/common.hpp"

namespace tarvo::ser {

Fragment serialize_transparent(const Container& container, const Parameters& params);
Fragment serialize_into(const Parameters& params, const syntax::Type& into_type);

}  // namespace tarvo::ser
