/*
 * Answers questions about a parsed attribute from its path and the direct tokens of its list,
 * without descending into nested groups, so `2` in `packed(2)` is never examined.
 */
#include "syntax/attr.hpp"

namespace tarvo::syntax {

bool attr_is(const Attribute& attr, std::string_view name) { return attr.path().is_ident(name); }

bool attr_is_bare(const Attribute& attr, std::string_view name) { return attr.meta.is_path() && attr_is(attr, name); }

std::vector<Ident> top_level_idents(const Attribute& attr) {
    std::vector<Ident> idents;
    if (const MetaList* list = attr.meta.list()) {
        for (const tokens::TokenTree& t : list->tokens) {
            if (const Ident* i = t.ident()) idents.push_back(*i);
        }
    }
    return idents;
}

}  // namespace tarvo::syntax
