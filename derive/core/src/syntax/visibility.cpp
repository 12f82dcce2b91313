// Visibility.
#include "syntax/visibility.hpp"

#include "syntax/parse_internal.hpp"
#include "syntax/print_internal.hpp"

namespace tarvo::syntax {

using namespace detail;

TARVO_SYNTAX_TAGGED_NODE_DEFAULTS(Visibility);

namespace {

// `pub(crate)`, `pub(self)`, `pub(super)`: the one keyword inside the parentheses.
bool is_restricted_keyword(const tokens::Group& group) {
    // Exactly one token is required, so the type in `pub (crate::A)`, whose group holds more than
    // `crate`, is not taken for a restriction.
    if (group.stream.size() != 1) return false;
    const tokens::TokenTree& t = group.stream.front();
    return t.is_ident("crate") || t.is_ident("self") || t.is_ident("super");
}

// An inherited visibility matches neither branch and so prints nothing.
void print_visibility(const Visibility& node, TokenStream& out) {
    if (const auto* p = node.node.get_if<VisPublic>()) print_keyword("pub", p->pub_token, out);
    if (const auto* r = node.node.get_if<VisRestricted>()) {
        print_keyword("pub", r->pub_token, out);
        TokenStream inner;
        if (r->in_token) print_keyword("in", *r->in_token, inner);
        to_tokens(r->path, inner);
        print_group(Delimiter::Parenthesis, r->paren, std::move(inner), out);
    }
}

}  // namespace

// Leaves the input untouched when no visibility starts here and returns the default, inherited
// node, so callers need not check for `pub` first.
Visibility parse_visibility(ParseStream& input) {
    // `$vis:vis` arrives as an invisible group holding the visibility, or nothing.
    if (input.peek_group(Delimiter::None)) {
        const tokens::Group& group = *input.peek()->group();
        // An invisible group that starts with something else, such as a type, belongs to a later
        // parser and must stay unconsumed.
        bool visibility = group.stream.empty() || group.stream.front().is_ident("pub");
        if (visibility) {
            input.next();
            ParseStream inner = input.enter(group);
            // The recursion covers an empty group, which comes back inherited but with `group`
            // set, and a group within a group. `expect_end` then rejects tokens left after the
            // visibility.
            Visibility vis = parse_visibility(inner);
            inner.expect_end();
            vis.group = Delim::of(group);
            return vis;
        }
    }
    Visibility vis;
    if (!input.peek_ident("pub")) return vis;
    Span pub = input.parse_keyword("pub");
    const tokens::TokenTree* t = input.peek();
    const tokens::Group* group = t ? t->group() : nullptr;
    if (group && group->delimiter == Delimiter::Parenthesis) {
        // The parentheses are consumed only once their contents prove to be a restriction. In a
        // tuple field such as `pub (A, B)` they are the type, so the code falls through to plain
        // `pub` and leaves the group for the next parser.
        if (is_restricted_keyword(*group)) {
            input.next();
            VisRestricted r{pub, Delim::of(*group), std::nullopt, {}};
            ParseStream inner = input.enter(*group);
            r.path.push_ident(inner.parse_any_ident());
            vis.node.set(std::move(r));
            return vis;
        }
        if (!group->stream.empty() && group->stream.front().is_ident("in")) {
            input.next();
            VisRestricted r{pub, Delim::of(*group), std::nullopt, {}};
            ParseStream inner = input.enter(*group);
            r.in_token = inner.parse_keyword("in");
            r.path = parse_mod_style_path(inner);
            inner.expect_end();
            vis.node.set(std::move(r));
            return vis;
        }
    }
    vis.node.set(VisPublic{pub});
    return vis;
}

void to_tokens(const Visibility& node, TokenStream& out) {
    print_in_optional_group(Delimiter::None, node.group, out, [&node](TokenStream& o) { print_visibility(node, o); });
}

}  // namespace tarvo::syntax
