// What the three record builders share: walking the `tarvo` attributes of one place, the
// unknown-keyword error, and rename rules read from a value.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internals/attr_meta.hpp"
#include "internals/attr_values.hpp"
#include "internals/ctxt.hpp"

namespace tarvo::internals::attr {

// Walks every `#[tarvo(...)]` among `attrs` with `handler`; `#[tarvo()]` is skipped, and a
// syntax error ends only the attribute it is in.
void walk_tarvo_attrs(const Ctxt& cx, const std::vector<syntax::Attribute>& attrs,
                      const std::function<void(MetaItem&)>& handler);

// "unknown tarvo {place} attribute `a::b`", spanning the path.
syntax::Error unknown_attribute(const MetaItem& meta, std::string_view place);

// `rename_all` and `rename_all_fields`: the rule of each given side; an unknown rule name is
// reported at its literal, once for the one-name form.
std::pair<std::optional<RenameRule>, std::optional<RenameRule>> read_rename_rules(const Ctxt& cx, Symbol keyword,
                                                                                  const MetaItem& meta);

// `with = "module"`: the module's `serialize` and `deserialize` functions.
std::optional<std::pair<syntax::ExprPath, syntax::ExprPath>> read_with(const Ctxt& cx, const MetaItem& meta);

}  // namespace tarvo::internals::attr
