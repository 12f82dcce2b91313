#include "internals/attr_walk.hpp"

#include "internals/symbol.hpp"

namespace tarvo::internals::attr {

namespace {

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
        if (segment.ident.raw) text += "r#";
        text += segment.ident.text;
    }
    return text;
}

std::optional<RenameRule> parse_rule(const Ctxt& cx, const LitStr& lit, bool report) {
    auto rule = RenameRule::from_str(lit.value);
    if (const auto* err = std::get_if<case_::ParseError>(&rule)) {
        if (report) cx.error_spanned_by(lit, err->to_string());
        return std::nullopt;
    }
    return std::get<RenameRule>(rule);
}

}  // namespace

void walk_tarvo_attrs(const Ctxt& cx, const std::vector<syntax::Attribute>& attrs,
                      const std::function<void(MetaItem&)>& handler) {
    for (const syntax::Attribute& attr : attrs) {
        if (!attr.path().is_ident(symbol::TARVO.text()) || is_empty_list(attr)) continue;
        try {
            parse_nested_meta(attr, handler);
        } catch (syntax::Error& err) {
            cx.syntax_error(std::move(err));
        }
    }
}

syntax::Error unknown_attribute(const MetaItem& meta, std::string_view place) {
    return syntax::Error::spanning(meta.path_tokens(), "unknown tarvo " + std::string(place) + " attribute `" +
                                                           path_text(meta.path()) + "`");
}

std::pair<std::optional<RenameRule>, std::optional<RenameRule>> read_rename_rules(const Ctxt& cx, Symbol keyword,
                                                                                  const MetaItem& meta) {
    // Both sides of `= "rule"` hold the same literal: one message is enough.
    bool one_name = meta.input().peek_punct("=");
    auto [ser, de] = get_renames(cx, keyword, meta);
    std::optional<RenameRule> ser_rule = ser ? parse_rule(cx, *ser, true) : std::nullopt;
    std::optional<RenameRule> de_rule = de ? parse_rule(cx, *de, !one_name) : std::nullopt;
    return {ser_rule, de_rule};
}

std::optional<std::pair<syntax::ExprPath, syntax::ExprPath>> read_with(const Ctxt& cx, const MetaItem& meta) {
    std::optional<syntax::ExprPath> path = parse_lit_into_expr_path(cx, symbol::WITH, meta);
    if (!path) return std::nullopt;
    syntax::ExprPath ser = *path;
    ser.path.push_ident(tokens::Ident("serialize"));
    syntax::ExprPath de = std::move(*path);
    de.path.push_ident(tokens::Ident("deserialize"));
    return std::pair{std::move(ser), std::move(de)};
}

}  // namespace tarvo::internals::attr
