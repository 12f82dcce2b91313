#include "internals/attr_values.hpp"

#include "syntax/parse.hpp"
#include "syntax/visit.hpp"
#include "tokens/lexer.hpp"
#include "tokens/literal.hpp"

namespace tarvo::internals::attr {

void to_tokens(const LitStr& lit, tokens::TokenStream& out) { out.push_back(lit.lit); }

namespace {

// Lexes the literal's content with the literal's span on every token and parses it with
// `parse`; nothing when either fails.
template <class Parse>
auto parse_content(const LitStr& s, Parse parse) -> std::optional<decltype(parse(tokens::TokenStream{}))> {
    tokens::SpanLexResult lexed = tokens::lex_with_span(s.value, s.lit.span);
    const auto* stream = std::get_if<tokens::TokenStream>(&lexed);
    if (!stream) return std::nullopt;
    try {
        return parse(*stream);
    } catch (const syntax::Error&) {
        return std::nullopt;
    }
}

// The parser's own message about predicates that did not parse.
std::string parse_failure_message(const tokens::SpanLexResult& lexed) {
    if (const auto* err = std::get_if<tokens::LexError>(&lexed)) return err->message;
    try {
        syntax::parse_where_predicates(std::get<tokens::TokenStream>(lexed));
    } catch (const syntax::Error& err) {
        return err.messages().front().text;
    }
    return "failed to parse where predicates";
}

}  // namespace

std::optional<LitStr> get_lit_str(const Ctxt& cx, Symbol attr_name, const MetaItem& meta) {
    return get_lit_str2(cx, attr_name, attr_name, meta);
}

std::optional<LitStr> get_lit_str2(const Ctxt& cx, Symbol attr_name, Symbol meta_item_name, const MetaItem& meta) {
    syntax::ParseStream& input = meta.value();
    size_t start = input.position();
    syntax::Expr expr = syntax::parse_expr(input);
    const syntax::Expr& value = syntax::ungroup(expr);
    if (const auto* lit = value.as<syntax::ExprLit>(); lit && tokens::is_string_literal(lit->lit)) {
        std::string_view suffix = tokens::literal_suffix(lit->lit);
        if (!suffix.empty()) {
            cx.error_spanned_by(lit->lit, "unexpected suffix `" + std::string(suffix) + "` on string literal");
        }
        std::optional<std::string> content = tokens::string_literal_value(lit->lit);
        return LitStr{lit->lit, content.value_or("")};
    }
    cx.error_spanned_by(input.tokens_since(start), "expected tarvo " + attr_name.to_string() + " attribute to be a string: `" +
                                  meta_item_name.to_string() + " = \"...\"`");
    return std::nullopt;
}

std::optional<syntax::Path> parse_lit_into_path(const Ctxt& cx, Symbol attr_name, const MetaItem& meta) {
    std::optional<LitStr> s = get_lit_str(cx, attr_name, meta);
    if (!s) return std::nullopt;
    auto path = parse_content(*s, [](const tokens::TokenStream& t) { return syntax::parse_path(t); });
    if (!path) cx.error_spanned_by(*s, "failed to parse path: " + tokens::debug_string(s->value));
    return path;
}

std::optional<syntax::ExprPath> parse_lit_into_expr_path(const Ctxt& cx, Symbol attr_name, const MetaItem& meta) {
    std::optional<LitStr> s = get_lit_str(cx, attr_name, meta);
    if (!s) return std::nullopt;
    auto path = parse_content(*s, [](const tokens::TokenStream& t) { return syntax::parse_expr_path(t); });
    if (!path) cx.error_spanned_by(*s, "failed to parse path: " + tokens::debug_string(s->value));
    return path;
}

std::optional<syntax::Type> parse_lit_into_ty(const Ctxt& cx, Symbol attr_name, const MetaItem& meta) {
    std::optional<LitStr> s = get_lit_str(cx, attr_name, meta);
    if (!s) return std::nullopt;
    auto ty = parse_content(*s, [](const tokens::TokenStream& t) { return syntax::parse_type(t); });
    if (!ty) {
        cx.error_spanned_by(*s, "failed to parse type: " + attr_name.to_string() + " = " +
                                    tokens::debug_string(s->value));
    }
    return ty;
}

WherePredicates parse_lit_into_where(const Ctxt& cx, Symbol attr_name, Symbol meta_item_name, const MetaItem& meta) {
    std::optional<LitStr> s = get_lit_str2(cx, attr_name, meta_item_name, meta);
    if (!s) return {};
    auto predicates = parse_content(*s, [](const tokens::TokenStream& t) {
        auto list = syntax::parse_where_predicates(t);
        return WherePredicates(list.begin(), list.end());
    });
    if (!predicates) {
        cx.error_spanned_by(*s, parse_failure_message(tokens::lex_with_span(s->value, s->lit.span)));
        return {};
    }
    return *predicates;
}

std::optional<WherePredicates> read_where(const Ctxt& cx, Symbol attr_name, Symbol meta_item_name,
                                          const MetaItem& meta) {
    return parse_lit_into_where(cx, attr_name, meta_item_name, meta);
}

LifetimeSet parse_lit_into_lifetimes(const Ctxt& cx, const MetaItem& meta) {
    std::optional<LitStr> s = get_lit_str(cx, symbol::BORROW, meta);
    if (!s) return {};
    auto lifetimes = parse_content(*s, [](const tokens::TokenStream& t) { return syntax::parse_lifetimes(t); });
    if (!lifetimes) {
        cx.error_spanned_by(*s, "failed to parse borrowed lifetimes: " + tokens::debug_string(s->value));
        return {};
    }
    LifetimeSet set;
    for (const syntax::Lifetime& lifetime : *lifetimes) {
        if (!set.insert(lifetime).second) {
            cx.error_spanned_by(*s, "duplicate borrowed lifetime `" + lifetime.to_string() + "`");
        }
    }
    if (set.empty()) cx.error_spanned_by(*s, "at least one lifetime must be borrowed");
    return set;
}

Renames get_renames(const Ctxt& cx, Symbol attr_name, const MetaItem& meta) {
    SerAndDe<LitStr> sides = get_ser_and_de<LitStr>(cx, attr_name, meta, get_lit_str2);
    std::optional<LitStr> ser = sides.ser.at_most_one();
    std::optional<LitStr> de = sides.de.at_most_one();
    return {std::move(ser), std::move(de)};
}

std::pair<std::optional<LitStr>, std::vector<LitStr>> get_multiple_renames(const Ctxt& cx, const MetaItem& meta) {
    SerAndDe<LitStr> sides = get_ser_and_de<LitStr>(cx, symbol::RENAME, meta, get_lit_str2);
    std::optional<LitStr> ser = sides.ser.at_most_one();
    return {std::move(ser), sides.de.take()};
}

std::pair<std::optional<WherePredicates>, std::optional<WherePredicates>> get_where_predicates(const Ctxt& cx,
                                                                                            const MetaItem& meta) {
    SerAndDe<WherePredicates> sides = get_ser_and_de<WherePredicates>(cx, symbol::BOUND, meta, read_where);
    std::optional<WherePredicates> ser = sides.ser.at_most_one();
    std::optional<WherePredicates> de = sides.de.at_most_one();
    return {std::move(ser), std::move(de)};
}

}  // namespace tarvo::internals::attr
