/*
 * Defines the special members of the variant nodes in one place, along with the few methods of
 * paths, generics and fields that are not inline in the header. The path and where clause helpers
 * build on default-constructed parts, and the lookups return pointers or references into the node
 * itself, so a result lasts only as long as the part it points to.
 */
#include "syntax/nodes.hpp"

#include <memory>

namespace tarvo::syntax {

// Assignment rebuilds the node in place from a copy or by moving, rather than using the
// variant's own assignment, which would compile the memberwise assignment of every kind and
// everything they hold; at run time both cost the same.
#define TARVO_SYNTAX_VARIANT_NODE_DEFAULTS(Node)           \
    Node::Node() = default;                                \
    Node::Node(const Node&) = default;                     \
    Node::Node(Node&&) noexcept = default;                 \
    Node::~Node() = default;                               \
    Node& Node::operator=(const Node& other) {             \
        if (this != &other) *this = Node(other);           \
        return *this;                                      \
    }                                                      \
    Node& Node::operator=(Node&& other) noexcept {         \
        if (this != &other) {                              \
            std::destroy_at(this);                         \
            std::construct_at(this, std::move(other));     \
        }                                                  \
        return *this;                                      \
    }

// The nodes contain each other, so these expansions need every type from the header complete. A
// node declared with TARVO_SYNTAX_VARIANT_NODE but not listed here fails to link once it is used.
TARVO_SYNTAX_VARIANT_NODE_DEFAULTS(PathArguments)
TARVO_SYNTAX_VARIANT_NODE_DEFAULTS(Expr)
TARVO_SYNTAX_VARIANT_NODE_DEFAULTS(Meta)
TARVO_SYNTAX_VARIANT_NODE_DEFAULTS(TypeParamBound)
TARVO_SYNTAX_VARIANT_NODE_DEFAULTS(Type)
TARVO_SYNTAX_VARIANT_NODE_DEFAULTS(GenericArgument)
TARVO_SYNTAX_VARIANT_NODE_DEFAULTS(GenericParam)
TARVO_SYNTAX_VARIANT_NODE_DEFAULTS(WherePredicate)
TARVO_SYNTAX_VARIANT_NODE_DEFAULTS(Visibility)
TARVO_SYNTAX_VARIANT_NODE_DEFAULTS(Fields)
TARVO_SYNTAX_VARIANT_NODE_DEFAULTS(Data)

Path Path::from_ident(Ident ident) {
    Path path;
    path.push_ident(std::move(ident));
    return path;
}

void Path::push_ident(Ident ident) {
    // push fills in a missing `::` after the previous segment, so adding `b` to `a` gives `a::b`;
    // the new last segment has no separator.
    segments.push(PathSegment{std::move(ident), PathArguments{}});
}

const Ident* Path::get_ident() const {
    // The size test also rejects an empty path before front() is reached. `::a`, `a::b` and `a::`
    // all give null here, and `a<T>` does below.
    if (leading_colon || segments.size() != 1 || segments.trailing_punct()) return nullptr;
    const PathSegment& seg = segments.front();
    return seg.arguments.is_none() ? &seg.ident : nullptr;
}

WhereClause& Generics::make_where_clause() {
    // A new clause starts with no predicates; an existing one is returned with its predicates
    // intact.
    if (!where_clause) where_clause.emplace();
    return *where_clause;
}

Punctuated<Field>* Fields::list() {
    if (auto* n = named()) return &n->named;
    if (auto* u = unnamed()) return &u->unnamed;
    return nullptr;
}

// Fields::size() goes through this overload and turns the null of a unit list into 0.
const Punctuated<Field>* Fields::list() const {
    if (const auto* n = named()) return &n->named;
    if (const auto* u = unnamed()) return &u->unnamed;
    return nullptr;
}

}  // namespace tarvo::syntax
