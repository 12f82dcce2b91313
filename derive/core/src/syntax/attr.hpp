// Questions the model asks of an item's other attributes (`repr`, `non_exhaustive`).
#pragma once

#include <string_view>
#include <vector>

#include "syntax/nodes.hpp"

namespace tarvo::syntax {

// Whether the attribute's path is the single identifier `name` (`#[repr(...)]`).
bool attr_is(const Attribute& attr, std::string_view name);
// Whether the attribute is the bare path `name`, without arguments (`#[non_exhaustive]`).
bool attr_is_bare(const Attribute& attr, std::string_view name);
// The identifiers at the top level of the attribute's list: `C`, `packed` for
// `#[repr(C, packed(2))]`; none when the attribute is not a list.
std::vector<Ident> top_level_idents(const Attribute& attr);

}  // namespace tarvo::syntax
