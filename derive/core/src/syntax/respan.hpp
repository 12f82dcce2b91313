// Copies of nodes whose every token carries one span, as generated code needs when it
// stands in for a token of the input (a `Self` replaced by the container's type).
#pragma once

#include "syntax/common.hpp"

namespace tarvo::syntax {

// The node printed, every token given `span`, and parsed again. A node that does not print
// to valid syntax is a fault of the plug-in (`std::logic_error`).
Type respanned(const Type& ty, Span span);
Path respanned(const Path& path, Span span);

}  // namespace tarvo::syntax
