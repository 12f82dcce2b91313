/*
 * Turns the value after an item's `=` into a string, and where needed into the path, type,
 * predicates or lifetimes spelled inside it. The readers of string values go through get_lit_str2,
 * which consumes the value from the item's stream; parse_content then runs a parser over the
 * decoded text. Bad content is reported to the Ctxt and yields an empty result, while a syntax
 * error in the stream is thrown through these functions to the walker. The rename and bound
 * readers first split the value into serialize and deserialize sides with get_ser_and_de, then
 * settle how many values a side may hold.
 */
#include "internals/attr_values.hpp"

#include "syntax/expressions.hpp"
#include "syntax/generics.hpp"
#include "syntax/parse_str.hpp"
#include "syntax/types.hpp"
#include "syntax/visit.hpp"
#include "tokens/literal.hpp"

namespace tarvo::internals::attr {

// Makes a LitStr usable as the object of error_spanned_by, so a message about the content points
// at the literal in the attribute.
void to_tokens(const LitStr& lit, tokens::TokenStream& out) { out.push_back(lit.lit); }

namespace {

// The literal's content parsed with the literal's span on every token, or the parser's message.
template <class T>
struct Parsed {
    // Empty exactly when the parser threw; `error` then holds its first message.
    std::optional<T> value;
    std::string error;
};

// `T` is whatever the parser returns. Catching here matters: a syntax::Error from inside the
// string would otherwise reach walk_tarvo_attrs and end the whole attribute, though the stream
// itself is already past the literal and can go on.
template <class Parse>
auto parse_content(const LitStr& s, Parse parse) {
    using T = decltype(parse(s.value, s.lit.span));
    try {
        return Parsed<T>{parse(s.value, s.lit.span), {}};
    } catch (const syntax::Error& err) {
        return Parsed<T>{std::nullopt, err.messages().front().text};
    }
}

}  // namespace

// The keyword doubles as the key shown in the message, which fits `name = "..."` but not a key
// nested in parentheses.
std::optional<LitStr> get_lit_str(const Ctxt& cx, Symbol attr_name, const MetaItem& meta) {
    return get_lit_str2(cx, attr_name, attr_name, meta);
}

namespace {

// The string a `name = "..."` gives, with a message for a suffix.
LitStr lit_str_of(const Ctxt& cx, const tokens::Literal& lit) {
    std::string_view suffix = tokens::literal_suffix(lit);
    // A suffix is reported but does not reject the literal: `"a"u8` gives a message and still
    // yields `a`.
    if (!suffix.empty()) cx.error_spanned_by(lit, "unexpected suffix `" + std::string(suffix) + "` on string literal");
    std::optional<std::string> content = tokens::string_literal_value(lit);
    return LitStr{lit, content.value_or("")};
}

}  // namespace

std::optional<LitStr> get_lit_str2(const Ctxt& cx, Symbol attr_name, Symbol meta_item_name, const MetaItem& meta) {
    syntax::ParseStream& input = meta.value();
    // The usual value, a string literal that ends the item, is the whole expression: no
    // operator or postfix begins with `,`. Anything else is parsed as an expression.
    const tokens::TokenTree* first = input.peek();
    const tokens::TokenTree* after = input.peek(1);
    // In `rename = "x", other` the literal is followed by `,` and taken directly; `"x".y` has a
    // `.` there and goes to the expression parser.
    if (first && first->literal() && tokens::is_string_literal(*first->literal()) && (!after || after->is_punct(','))) {
        return lit_str_of(cx, *input.next().literal());
    }
    // Remembered so the message below can cover the whole value: for `rename = 1 + 2` it spans all
    // three tokens, not just the first.
    size_t start = input.position();
    syntax::Expr expr = syntax::parse_expr(input);
    const syntax::Expr& value = syntax::ungroup(expr);
    if (const auto* lit = value.as<syntax::ExprLit>(); lit && tokens::is_string_literal(lit->lit)) {
        return lit_str_of(cx, lit->lit);
    }
    // For `rename(serialize = 1)` the two names differ, and the text reads: expected tarvo rename
    // attribute to be a string: `serialize = "..."`. The expression has been consumed by now, so
    // the walk can continue with the next item.
    cx.error_spanned_by(input.tokens_since(start), "expected tarvo " + attr_name.to_string() + " attribute to be a string: `" +
                                  meta_item_name.to_string() + " = \"...\"`");
    return std::nullopt;
}

std::optional<syntax::Path> parse_lit_into_path(const Ctxt& cx, Symbol attr_name, const MetaItem& meta) {
    std::optional<LitStr> s = get_lit_str(cx, attr_name, meta);
    // Empty here means get_lit_str2 has already reported the value, so no second message is added.
    // The other parse_lit_into functions rely on the same rule.
    if (!s) return std::nullopt;
    auto path = parse_content(*s, syntax::parse_str_path);
    if (!path.value) cx.error_spanned_by(*s, "failed to parse path: " + tokens::debug_string(s->value));
    return std::move(path.value);
}

std::optional<syntax::ExprPath> parse_lit_into_expr_path(const Ctxt& cx, Symbol attr_name, const MetaItem& meta) {
    std::optional<LitStr> s = get_lit_str(cx, attr_name, meta);
    if (!s) return std::nullopt;
    auto path = parse_content(*s, syntax::parse_str_expr_path);
    if (!path.value) cx.error_spanned_by(*s, "failed to parse path: " + tokens::debug_string(s->value));
    return std::move(path.value);
}

std::optional<syntax::Type> parse_lit_into_ty(const Ctxt& cx, Symbol attr_name, const MetaItem& meta) {
    std::optional<LitStr> s = get_lit_str(cx, attr_name, meta);
    if (!s) return std::nullopt;
    auto ty = parse_content(*s, syntax::parse_str_type);
    if (!ty.value) {
        cx.error_spanned_by(*s, "failed to parse type: " + attr_name.to_string() + " = " +
                                    tokens::debug_string(s->value));
    }
    return std::move(ty.value);
}

WherePredicates parse_lit_into_where(const Ctxt& cx, Symbol attr_name, Symbol meta_item_name, const MetaItem& meta) {
    std::optional<LitStr> s = get_lit_str2(cx, attr_name, meta_item_name, meta);
    if (!s) return {};
    auto predicates = parse_content(*s, syntax::parse_str_where_predicates);
    if (!predicates.value) {
        // Passes on the parser's own message, unlike the path and type readers, which quote the
        // string instead.
        cx.error_spanned_by(*s, predicates.error);
        return {};
    }
    return WherePredicates(predicates.value->begin(), predicates.value->end());
}

// Gives parse_lit_into_where the ValueReader signature. The result holds a list even after a
// reported problem, so a failed `bound` still occupies its slot, and a later `bound` counts as a
// duplicate.
std::optional<WherePredicates> read_where(const Ctxt& cx, Symbol attr_name, Symbol meta_item_name,
                                          const MetaItem& meta) {
    return parse_lit_into_where(cx, attr_name, meta_item_name, meta);
}

LifetimeSet parse_lit_into_lifetimes(const Ctxt& cx, const MetaItem& meta) {
    std::optional<LitStr> s = get_lit_str(cx, symbol::BORROW, meta);
    if (!s) return {};
    auto lifetimes = parse_content(*s, syntax::parse_str_lifetimes);
    if (!lifetimes.value) {
        cx.error_spanned_by(*s, "failed to parse borrowed lifetimes: " + tokens::debug_string(s->value));
        return {};
    }
    LifetimeSet set;
    for (const syntax::Lifetime& lifetime : *lifetimes.value) {
        // For `'a + 'a` the second insert fails and is reported, and the set stays `{'a}`.
        if (!set.insert(lifetime).second) {
            cx.error_spanned_by(*s, "duplicate borrowed lifetime `" + lifetime.to_string() + "`");
        }
    }
    // Reached only when the string parsed, so this concerns a list with no lifetimes, not one that
    // was already reported.
    if (set.empty()) cx.error_spanned_by(*s, "at least one lifetime must be borrowed");
    return set;
}

// Both sides take one name. `rename_all(serialize = "a", serialize = "b")` is reported at the
// second key, and the serialize side then comes back empty rather than as `a`.
Renames get_renames(const Ctxt& cx, Symbol attr_name, const MetaItem& meta) {
    SerAndDe<LitStr> sides = get_ser_and_de<LitStr>(cx, attr_name, meta, get_lit_str2);
    std::optional<LitStr> ser = sides.ser.at_most_one();
    std::optional<LitStr> de = sides.de.at_most_one();
    return {std::move(ser), std::move(de)};
}

std::pair<std::optional<LitStr>, std::vector<LitStr>> get_multiple_renames(const Ctxt& cx, const MetaItem& meta) {
    SerAndDe<LitStr> sides = get_ser_and_de<LitStr>(cx, symbol::RENAME, meta, get_lit_str2);
    std::optional<LitStr> ser = sides.ser.at_most_one();
    // Repeating `deserialize` is legal here: `rename(deserialize = "a", deserialize = "b")`
    // returns both names in that order.
    return {std::move(ser), sides.de.take()};
}

// A side that was not mentioned is nullopt, which differs from the empty list left by a value that
// failed to parse.
std::pair<std::optional<WherePredicates>, std::optional<WherePredicates>> get_where_predicates(const Ctxt& cx,
                                                                                            const MetaItem& meta) {
    SerAndDe<WherePredicates> sides = get_ser_and_de<WherePredicates>(cx, symbol::BOUND, meta, read_where);
    std::optional<WherePredicates> ser = sides.ser.at_most_one();
    std::optional<WherePredicates> de = sides.de.at_most_one();
    return {std::move(ser), std::move(de)};
}

}  // namespace tarvo::internals::attr
