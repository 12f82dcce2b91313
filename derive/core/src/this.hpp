// The paths through which generated code names the type it works on: the container itself,
// or for a `remote` container the type it mirrors.
#pragma once

#include "internals/ast.hpp"
#include "syntax/common.hpp"

namespace tarvo {

// Type position: the identifier, or the `remote` path without a `::` before any `<...>`.
syntax::Path this_type(const internals::Container& container);
// Expression and pattern position: the identifier, or the `remote` path with a `::` before
// every `<...>` (spanned like its `<`).
syntax::Path this_value(const internals::Container& container);

}  // namespace tarvo
