// Attribute combinations that cannot work, found on the finished model.
#pragma once

#include "internals/ast.hpp"
#include "internals/ctxt.hpp"

namespace tarvo::internals::check {

// Reports every problem to `ctxt`; may mark the field of a transparent container.
void check(const Ctxt& ctxt, Container& container, Derive derive);

}  // namespace tarvo::internals::check
