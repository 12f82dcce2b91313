// Deserialize bodies that need no visitor: the one field of a transparent struct, and the
// value of another type converted by `from` or `try_from`.
#pragma once

#include "de/parameters.hpp"
#include "fragment.hpp"
#include "internals/ast.hpp"
#include "syntax/common.hpp"

namespace tarvo::de {

Fragment deserialize_transparent(const Container& container, const Parameters& params);
Fragment deserialize_from(const syntax::Type& type_from);
Fragment deserialize_try_from(const syntax::Type& type_try_from);

}  // namespace tarvo::de
