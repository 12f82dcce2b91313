// Visibility: `pub`, `pub(crate)`, `pub(self)`, `pub(super)`, `pub(in a::b)`, or nothing,
// possibly inside the invisible group of a `$vis:vis`.
#pragma once

#include <optional>
#include <variant>

#include "syntax/common.hpp"
#include "syntax/paths.hpp"

namespace tarvo::syntax {

// `pub(crate)`, `pub(self)`, `pub(super)`, `pub(in a::b)`.
struct VisRestricted {
    Span pub_token;
    Delim paren;
    std::optional<Span> in_token;
    Path path;
};

struct VisPublic {
    Span pub_token;
};

enum class VisibilityKind : unsigned char { Inherited, Public, Restricted };

struct Visibility {
    Tagged<VisibilityKind, std::monostate, VisPublic, VisRestricted> node;  // monostate: inherited
    // The invisible group a visibility from a macro variable (`$vis:vis`) arrives in; it may
    // be empty (inherited).
    std::optional<Delim> group;

    TARVO_SYNTAX_TAGGED_NODE(Visibility);

    VisibilityKind kind() const { return node.kind(); }
    bool is_inherited() const { return node.kind() == VisibilityKind::Inherited; }
};

Visibility parse_visibility(ParseStream& input);

void to_tokens(const Visibility& node, TokenStream& out);

}  // namespace tarvo::syntax
