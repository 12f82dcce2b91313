// Attribute combinations that cannot work, found on the finished model.
#pragma once

#include <string>

#include "internals/ast.hpp"
#include "internals/ctxt.hpp"

namespace tarvo::internals::check {

// Runs every check in its fixed order; each reports and returns, none stops the others.
// Marks the field that carries the value of a transparent container.
void check(const Ctxt& ctxt, Container& container, Derive derive);

// A field as messages name it: "`name`" or "#0".
std::string member_message(const Member& member);

// Whether the field can carry the value of a transparent container in this direction.
bool allow_transparent(const Field& field, Derive derive);

}  // namespace tarvo::internals::check
