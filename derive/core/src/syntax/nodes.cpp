#include "syntax/nodes.hpp"

namespace tarvo::syntax {

Path Path::from_ident(Ident ident) {
    Path path;
    path.push_ident(std::move(ident));
    return path;
}

void Path::push_ident(Ident ident) {
    segments.push(PathSegment{std::move(ident), PathArguments{}});
}

const Ident* Path::get_ident() const {
    if (leading_colon || segments.size() != 1 || segments.trailing_punct()) return nullptr;
    const PathSegment& seg = segments.front();
    return seg.arguments.is_none() ? &seg.ident : nullptr;
}

WhereClause& Generics::make_where_clause() {
    if (!where_clause) where_clause.emplace();
    return *where_clause;
}

Punctuated<Field>* Fields::list() {
    if (auto* n = named()) return &n->named;
    if (auto* u = unnamed()) return &u->unnamed;
    return nullptr;
}

const Punctuated<Field>* Fields::list() const {
    if (const auto* n = named()) return &n->named;
    if (const auto* u = unnamed()) return &u->unnamed;
    return nullptr;
}

}  // namespace tarvo::syntax
