// Outer attributes.
#include "syntax/attributes.hpp"

#include "syntax/parse_internal.hpp"
#include "syntax/print_internal.hpp"

namespace tarvo::syntax {

using namespace detail;

TARVO_SYNTAX_TAGGED_NODE_DEFAULTS(Meta);

// ---------------------------------------------------------------------------------------
// Parsing

namespace {

// The inside of `#[...]`: a path, then nothing, a delimited group, or `= expr`.
Meta parse_meta(ParseStream& input) {
    Meta meta;
    meta.path = parse_mod_style_path(input);
    if (input.is_empty()) return meta;
    const tokens::TokenTree* t = input.peek();
    // A group without delimiters is not an argument list, so it falls through to the checks below
    // and ends in the error.
    if (const tokens::Group* g = t->group(); g && g->delimiter != Delimiter::None) {
        const tokens::Group& group = *input.next().group();
        meta.args.set(MetaList{group.delimiter, Delim::of(group), group.stream});
        // Nothing may follow the group: `#[a(b) c]` is rejected here.
        input.expect_end();
        return meta;
    }
    if (input.peek_punct('=')) {
        MetaNameValue nv;
        nv.eq_token = input.parse_punct<'='>();
        // Remembers the first token after `=`, so the value can be taken again as raw tokens if
        // the expression does not reach the end.
        size_t start = input.position();
        nv.value = parse_expr(input);
        // Tokens past a `,` are kept with the value, as the attribute wrote them.
        if (!input.is_empty()) {
            // For `#[a = 1, b]` the expression parser stops after `1`. Rewinding first makes the
            // verbatim value `1, b`, where taking only the rest would lose the `1`.
            input.reset(start);
            nv.value = Expr(ExprVerbatim{input.take_rest()});
        }
        meta.args.set(std::move(nv));
        return meta;
    }
    throw input.error("expected `=`, parentheses or the end of the attribute");
}

// The meta is parsed into the attribute being returned rather than assigned to a default one.
Attribute parse_one_attribute(ParseStream& input) {
    Pound pound_token = input.parse_punct<'#'>();
    if (input.peek_punct('!')) throw input.error("inner attributes are not allowed here");
    const tokens::Group& group = input.parse_group(Delimiter::Bracket);
    ParseStream inner = input.enter(group);
    // A macro that substitutes a whole `meta` fragment wraps it in an invisible group. It is
    // unwrapped only when it is the sole content of the brackets, and its delimiters are kept in
    // the attribute so that printing can restore the group.
    if (inner.peek_group(Delimiter::None) && group.stream.size() == 1) {
        const tokens::Group& meta_group = inner.parse_group(Delimiter::None);
        ParseStream meta = inner.enter(meta_group);
        return Attribute{pound_token, Delim::of(group), parse_meta(meta), Delim::of(meta_group)};
    }
    return Attribute{pound_token, Delim::of(group), parse_meta(inner), std::nullopt};
}

}  // namespace

std::vector<Attribute> parse_outer_attributes(ParseStream& input) {
    // Stops at the first token that is not `#`, so an item without attributes gives an empty
    // vector and leaves the input where it was.
    std::vector<Attribute> attrs;
    while (input.peek_punct('#')) attrs.push_back(parse_one_attribute(input));
    return attrs;
}

Attribute parse_attribute(const TokenStream& tokens) {
    return parse_whole(tokens, [](ParseStream& in) { return parse_one_attribute(in); });
}

// ---------------------------------------------------------------------------------------
// Printing

void to_tokens(const Meta& node, TokenStream& out) {
    to_tokens(node.path, out);
    if (const auto* list = node.list()) {
        // The group is rebuilt with the spans it was parsed with, so compiler messages still point
        // at the user's source.
        out.push_back(tokens::Group{list->delimiter, list->tokens, list->delim.span, list->delim.open,
                                    list->delim.close});
    }
    if (const auto* nv = node.name_value()) {
        to_tokens(nv->eq_token, out);
        to_tokens(nv->value, out);
    }
}

void to_tokens(const Attribute& node, TokenStream& out) {
    to_tokens(node.pound_token, out);
    TokenStream inner;
    // Mirrors the parser: the meta goes into an invisible group only if one was recorded, and is
    // otherwise printed directly inside the brackets.
    print_in_optional_group(Delimiter::None, node.meta_group, inner,
                            [&node](TokenStream& o) { to_tokens(node.meta, o); });
    print_group(Delimiter::Bracket, node.bracket, std::move(inner), out);
}

// ---------------------------------------------------------------------------------------
// Questions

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
