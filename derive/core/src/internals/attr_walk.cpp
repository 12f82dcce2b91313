/*
 * Finds the tarvo attributes in a list, runs a handler over their items, and offers readers that
 * move one item's value into slots the caller owns. Syntax errors thrown by a handler or reader
 * are caught per attribute and passed to the Ctxt, so a broken attribute does not stop the ones
 * after it. Problems with a value are reported directly and leave its slot unset or, for bounds,
 * holding an empty list.
 */
#include "internals/attr_walk.hpp"

#include "internals/symbol.hpp"

namespace tarvo::internals::attr {

namespace {

// True for `#[tarvo()]`, which is skipped. `#[tarvo]` and `#[tarvo[]]` are not matched and go on
// to parse_nested_meta, which rejects what is not a parenthesized list.
bool is_empty_list(const syntax::Attribute& attr) {
    const syntax::MetaList* list = attr.meta.list();
    return list && list->delimiter == tokens::Delimiter::Parenthesis && list->tokens.empty();
}

// The path as its tokens print, without spaces: `a :: b` is `a::b`.
std::string path_text(const syntax::Path& path) {
    std::string text = path.leading_colon ? "::" : "";
    bool first = true;
    for (const syntax::PathSegment& segment : path.segments) {
        if (!first) text += "::";
        first = false;
        // Keeps the prefix, so the message for `r#rename` shows why it was not taken as `rename`.
        if (segment.ident.raw) text += "r#";
        text += segment.ident.text;
    }
    return text;
}

// With `report` false an unknown rule still gives nullopt, just without a message.
std::optional<RenameRule> parse_rule(const Ctxt& cx, const LitStr& lit, bool report) {
    std::optional<RenameRule> rule = RenameRule::from_str(lit.value);
    if (!rule && report) cx.error_spanned_by(lit, case_::ParseError(lit.value).to_string());
    return rule;
}

}  // namespace

void walk_tarvo_attrs(const Ctxt& cx, const std::vector<syntax::Attribute>& attrs,
                      FunctionRef<void(MetaItem&)> handler) {
    for (const syntax::Attribute& attr : attrs) {
        if (!attr.path().is_ident(symbol::TARVO.text()) || is_empty_list(attr)) continue;
        // The try sits inside the loop. In `#[tarvo(skip, bogus, other)]` the throw at `bogus`
        // keeps `skip`, drops `other`, and the next attribute is still walked.
        try {
            parse_nested_meta(attr, handler);
        } catch (syntax::Error& err) {
            cx.syntax_error(std::move(err));
        }
    }
}

// Builds the error without raising it; the caller has to throw it.
syntax::Error unknown_attribute(const MetaItem& meta, std::string_view place) {
    return syntax::Error::spanning(meta.path_tokens(), "unknown tarvo " + std::string(place) + " attribute `" +
                                                           path_text(meta.path()) + "`");
}

std::pair<std::optional<RenameRule>, std::optional<RenameRule>> read_rename_rules(const Ctxt& cx, Symbol keyword,
                                                                                  const MetaItem& meta) {
    // Both sides of `= "rule"` hold the same literal: one message is enough.
    bool one_name = meta.input().peek_punct('=');
    // Consumes the `=`, so the peek above has to come first.
    auto [ser, de] = get_renames(cx, keyword, meta);
    std::optional<RenameRule> ser_rule = ser ? parse_rule(cx, *ser, true) : std::nullopt;
    // With `rename_all = "bad"` the serialize side has already reported the literal. In the
    // parenthesized form the two literals are separate and both are checked aloud.
    std::optional<RenameRule> de_rule = de ? parse_rule(cx, *de, !one_name) : std::nullopt;
    return {ser_rule, de_rule};
}

void read_with(const Ctxt& cx, const MetaItem& meta, Attr<syntax::ExprPath>& serialize_with,
               Attr<syntax::ExprPath>& deserialize_with) {
    std::optional<syntax::ExprPath> path = parse_lit_into_expr_path(cx, symbol::WITH, meta);
    if (!path) return;
    // Copied because the same path is moved into `de` below. `with = "m"` yields `m::serialize`
    // and `m::deserialize`.
    syntax::ExprPath ser = *path;
    ser.path.push_ident(tokens::Ident("serialize"));
    syntax::ExprPath de = std::move(*path);
    de.path.push_ident(tokens::Ident("deserialize"));
    serialize_with.set(meta.path_tokens(), std::move(ser));
    deserialize_with.set(meta.path_tokens(), std::move(de));
}

void read_renames(const Ctxt& cx, const MetaItem& meta, Attr<std::string>& ser_name, Attr<std::string>& de_name,
                  VecAttr<std::string>& de_aliases) {
    auto [ser, de] = get_multiple_renames(cx, meta);
    // A second `rename` item is a duplicate here, yet its deserialize names are still added below.
    if (ser) ser_name.set(meta.path_tokens(), ser->value);
    for (const LitStr& name : de) {
        // The first name becomes the main one; it also goes into the aliases, like those after it.
        de_name.set_if_none(name.value);
        de_aliases.insert(meta.path_tokens(), name.value);
    }
}

void read_alias(const Ctxt& cx, const MetaItem& meta, VecAttr<std::string>& de_aliases) {
    if (auto alias = get_lit_str(cx, symbol::ALIAS, meta)) de_aliases.insert(meta.path_tokens(), alias->value);
}

void read_bound(const Ctxt& cx, const MetaItem& meta, Attr<WherePredicates>& ser_bound,
                Attr<WherePredicates>& de_bound) {
    auto [ser, de] = get_where_predicates(cx, meta);
    // A side that was not given leaves its slot alone, so `bound(serialize = "T: A")` and a later
    // `bound(deserialize = "T: B")` combine without a duplicate.
    ser_bound.set_opt(meta.path_tokens(), std::move(ser));
    de_bound.set_opt(meta.path_tokens(), std::move(de));
}

}  // namespace tarvo::internals::attr
