// Small helpers every part of the model shares.
#pragma once

#include "syntax/expressions.hpp"
#include "syntax/types.hpp"

namespace tarvo::internals {

// Looks through the invisible groups around a type (how a type arrives through a macro
// variable) and returns the innermost type that is not such a group.
using syntax::ungroup;

}  // namespace tarvo::internals
