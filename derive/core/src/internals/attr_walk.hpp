// What the three record builders share: walking the `tarvo` attributes of one place, the
// unknown-keyword error, rename rules read from a value, and the keywords that fill the same
// slots wherever they are written.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internals/attr_meta.hpp"
#include "internals/attr_values.hpp"
#include "internals/ctxt.hpp"
#include "internals/function_ref.hpp"

namespace tarvo::internals::attr {

// Walks every `#[tarvo(...)]` among `attrs` with `handler`; `#[tarvo()]` is skipped, and a
// syntax error ends only the attribute it is in.
void walk_tarvo_attrs(const Ctxt& cx, const std::vector<syntax::Attribute>& attrs,
                      FunctionRef<void(MetaItem&)> handler);

// "unknown tarvo {place} attribute `a::b`", spanning the path.
syntax::Error unknown_attribute(const MetaItem& meta, std::string_view place);

// `rename_all` and `rename_all_fields`: the rule of each given side; an unknown rule name is
// reported at its literal, once for the one-name form.
std::pair<std::optional<RenameRule>, std::optional<RenameRule>> read_rename_rules(const Ctxt& cx, Symbol keyword,
                                                                                  const MetaItem& meta);

// `with = "module"` on a variant or field: the module's `serialize` and `deserialize`
// functions.
void read_with(const Ctxt& cx, const MetaItem& meta, Attr<syntax::ExprPath>& serialize_with,
               Attr<syntax::ExprPath>& deserialize_with);

// `rename` on a variant or field: the serialize name at most once; every deserialize name
// becomes an alias, and the first of them the deserialize name.
void read_renames(const Ctxt& cx, const MetaItem& meta, Attr<std::string>& ser_name, Attr<std::string>& de_name,
                  VecAttr<std::string>& de_aliases);

// `alias = "..."` on a variant or field.
void read_alias(const Ctxt& cx, const MetaItem& meta, VecAttr<std::string>& de_aliases);

// `bound`: the predicates of each side it gives.
void read_bound(const Ctxt& cx, const MetaItem& meta, Attr<WherePredicates>& ser_bound,
                Attr<WherePredicates>& de_bound);

}  // namespace tarvo::internals::attr
