/*
 * Tells which form the value after an item's `=` has, and reads it as a variant tag, a name or a
 * default. peek_value_form parses the value on trial and rewinds the stream; read_name_value and
 * read_default_value then pick a reader by that form, which goes over the same tokens again and
 * consumes them. Literals are judged by their source text, and tags and expression defaults keep
 * the tokens they were written with. Strings and unrecognised forms go to the string readers.
 */
#include "internals/attr_literals.hpp"

#include <cctype>
#include <string_view>

#include "syntax/expressions.hpp"
#include "tokens/literal.hpp"

namespace tarvo::internals::attr {

TARVO_SYNTAX_TAGGED_NODE_DEFAULTS(NameValue);
TARVO_SYNTAX_FROM_KIND_DEFINITION(NameValue)

namespace {

// Finer than ValueForm: literal_of accepts a minus sign before Integer and Float but not before
// Char or Byte, while classify merges the last three into OtherLiteral.
enum class LiteralKind { String, Integer, Float, Char, Byte, Other };

// Literal kinds by their first characters; suffixes do not change the kind.
LiteralKind literal_kind(const tokens::Literal& lit) {
    std::string_view text = lit.text;
    if (tokens::is_string_literal(lit)) return LiteralKind::String;
    if (text.empty()) return LiteralKind::Other;
    if (text[0] == '\'') return LiteralKind::Char;
    if (text.starts_with("b'")) return LiteralKind::Byte;
    if (!std::isdigit(static_cast<unsigned char>(text[0]))) return LiteralKind::Other;  // b"", c"", br""
    // This must come before the scan below, which would take the `f` of `0x1f` for the mark of a
    // float.
    if (text.starts_with("0x") || text.starts_with("0o") || text.starts_with("0b")) return LiteralKind::Integer;
    for (char c : text) {
        // Catches `1.5`, `1e3` and `1f32`.
        if (c == '.' || c == 'e' || c == 'E' || c == 'f') return LiteralKind::Float;
        // Without this stop, `7usize` would run on to the `e` in its suffix and count as a float.
        if (c == 'i' || c == 'u') break;  // the suffix of an integer
    }
    return LiteralKind::Integer;
}

// The value of an integer literal (`1_000`, `0xff_u8`), or nothing past 64 bits.
std::optional<uint64_t> integer_value(std::string_view text) {
    unsigned base = 10;
    if (text.starts_with("0x")) base = 16;
    if (text.starts_with("0o")) base = 8;
    if (text.starts_with("0b")) base = 2;
    // If the prefix stayed, the loop would read its `0`, stop at the `x` and give 0 for `0xff`.
    if (base != 10) text.remove_prefix(2);
    uint64_t value = 0;
    for (char c : text) {
        if (c == '_') continue;
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) {
            digit = static_cast<unsigned>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        } else {
            break;  // the suffix
        }
        if (digit >= base) break;
        // Tests before multiplying, as the product could wrap. For 18446744073709551615 the last
        // step has value 1844674407370955161 and digit 5; the bound is the same number, so it
        // passes. With a last digit of 6 the bound drops by one and the result is nothing.
        if (value > (UINT64_MAX - digit) / base) return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

// Looks for a lone identifier in a verbatim expression, not for a literal node. read_tag_value
// relies on this shape when it takes the front token.
bool is_bool_expr(const syntax::Expr& expr) {
    const auto* verbatim = expr.as<syntax::ExprVerbatim>();
    return verbatim && verbatim->tokens.size() == 1 &&
           (verbatim->tokens.front().is_ident("true") || verbatim->tokens.front().is_ident("false"));
}

// Accepts a parenthesis node as well as a verbatim expression made of one parenthesis group. What
// is inside does not matter yet; read_default_value looks at that through holds_one_expression.
bool is_parenthesized(const syntax::Expr& expr) {
    if (expr.as<syntax::ExprParen>()) return true;
    const auto* verbatim = expr.as<syntax::ExprVerbatim>();
    if (!verbatim || verbatim->tokens.size() != 1) return false;
    const tokens::Group* group = verbatim->tokens.front().group();
    return group && group->delimiter == tokens::Delimiter::Parenthesis;
}

// A literal, or `-` before a number literal.
const tokens::Literal* literal_of(const syntax::Expr& expr, bool& negative) {
    // `negative` ends up true only together with a non-null result. The returned pointer refers
    // into `expr`, which must stay alive while it is used.
    negative = false;
    if (const auto* lit = expr.as<syntax::ExprLit>()) return &lit->lit;
    const auto* unary = expr.as<syntax::ExprUnary>();
    if (!unary || unary->op.ch != '-') return nullptr;
    const auto* lit = syntax::ungroup(*unary->expr).as<syntax::ExprLit>();
    if (!lit) return nullptr;
    LiteralKind kind = literal_kind(lit->lit);
    if (kind != LiteralKind::Integer && kind != LiteralKind::Float) return nullptr;
    negative = true;
    return &lit->lit;
}

ValueForm classify(const syntax::Expr& expr) {
    if (is_bool_expr(expr)) return ValueForm::Bool;
    if (is_parenthesized(expr)) return ValueForm::Parenthesized;
    bool negative = false;
    const tokens::Literal* lit = literal_of(expr, negative);
    if (!lit) return ValueForm::Other;
    switch (literal_kind(*lit)) {
        case LiteralKind::String: return ValueForm::String;
        case LiteralKind::Integer: return ValueForm::Integer;
        case LiteralKind::Float:
        case LiteralKind::Char:
        case LiteralKind::Byte: return ValueForm::OtherLiteral;
        // Byte strings and C strings end here and are left to the string readers.
        case LiteralKind::Other: break;
    }
    return ValueForm::Other;
}

// Something, and no comma at the top level: not `()`, not a tuple.
bool holds_one_expression(const tokens::Group& group) {
    // The stream shows nested groups as single tokens, so `(f(a, b))` passes: its comma lies
    // inside the inner group.
    if (group.stream.empty()) return false;
    for (const tokens::TokenTree& token : group.stream) {
        if (const tokens::Punct* punct = token.punct(); punct && punct->ch == ',') return false;
    }
    return true;
}

// Consumes `= expr`: the expression and the tokens it was written with.
std::pair<syntax::Expr, tokens::TokenStream> take_value(const MetaItem& meta) {
    syntax::ParseStream& input = meta.value();
    // Taken after value() has consumed the `=`, so the returned tokens start with the value
    // itself.
    size_t start = input.position();
    syntax::Expr expr = syntax::parse_expr(input);
    return {std::move(expr), input.tokens_since(start)};
}

}  // namespace

ValueForm peek_value_form(const MetaItem& meta) {
    syntax::ParseStream& input = meta.input();
    // The stream is shared with the real reader, so the position before the `=` is restored on
    // success and on a parse error alike.
    const size_t before = input.position();
    if (!input.peek_punct('=')) return ValueForm::Other;
    ValueForm form = ValueForm::Other;
    try {
        auto [expr, written] = take_value(meta);
        form = classify(syntax::ungroup(expr));
    } catch (const syntax::Error&) {
        form = ValueForm::Other;  // the reader that follows reports it
    }
    input.reset(before);
    return form;
}

void report_tag_value_misplaced(const Ctxt& cx, const tokens::TokenStream& value) {
    cx.error_spanned_by(value, "number and bool names can only be used as variant tags of an enum with "
                               "#[tarvo(tag = \"...\")]");
}

// Expects a value that peek_value_form called Integer or Bool, and consumes it whether or not the
// number fits.
std::optional<TagValue> read_tag_value(const Ctxt& cx, const MetaItem& meta) {
    auto [expr, written] = take_value(meta);
    const syntax::Expr& value = syntax::ungroup(expr);
    TagValue tag;
    tag.tokens = std::move(written);
    if (is_bool_expr(value)) {
        tag.kind = TagValue::Kind::Bool;
        tag.boolean = value.as<syntax::ExprVerbatim>()->tokens.front().is_ident("true");
        return tag;
    }
    const tokens::Literal* lit = literal_of(value, tag.negative);
    std::optional<uint64_t> magnitude = lit ? integer_value(lit->text) : std::nullopt;
    // The sign decides the range: `-9223372036854775808` has magnitude 2^63 and is accepted, one
    // further is not, and without a minus the whole unsigned range is open.
    const uint64_t limit = tag.negative ? uint64_t{1} << 63 : UINT64_MAX;
    if (!magnitude || *magnitude > limit) {
        cx.error_spanned_by(tag.tokens, "a number tag must fit in 64 bits");
        return std::nullopt;
    }
    tag.magnitude = *magnitude;
    if (tag.magnitude == 0) tag.negative = false;  // `-0` is `0`
    return tag;
}

std::optional<NameValue> read_name_value(const Ctxt& cx, Symbol attr_name, Symbol meta_item_name,
                                         const MetaItem& meta) {
    ValueForm form = peek_value_form(meta);
    if (form == ValueForm::Integer || form == ValueForm::Bool) {
        // A number out of range is already reported and consumed, so it is not offered to the
        // string reader as well.
        if (std::optional<TagValue> tag = read_tag_value(cx, meta)) return NameValue{std::move(*tag)};
        return std::nullopt;
    }
    if (std::optional<LitStr> lit = get_lit_str2(cx, attr_name, meta_item_name, meta)) {
        return NameValue{std::move(*lit)};
    }
    return std::nullopt;
}

std::optional<Default> read_default_value(const Ctxt& cx, const MetaItem& meta) {
    switch (peek_value_form(meta)) {
        case ValueForm::Integer:
        case ValueForm::Bool:
        // Kept as tokens and never evaluated, so a minus sign or a suffix, as in `-1_000i64`,
        // survives.
        case ValueForm::OtherLiteral: return Default{Default::Expr{take_value(meta).second}};
        case ValueForm::Parenthesized: {
            // The parentheses around one expression only delimit it in the attribute; an
            // invisible group keeps the precedence without an `unused_parens` warning in
            // generated code. `()` and `(a, b)` are values of their own and stay as written.
            tokens::TokenStream written = take_value(meta).second;
            if (written.size() == 1) {
                // For `(a + b)` the single token is the parenthesis group, with no comma at its
                // top level, so its delimiter becomes invisible. A value that arrived wrapped in
                // an invisible group fails the delimiter test and is left alone.
                if (tokens::Group* group = written.front().group();
                    group && group->delimiter == tokens::Delimiter::Parenthesis && holds_one_expression(*group)) {
                    group->delimiter = tokens::Delimiter::None;
                }
            }
            return Default{Default::Expr{std::move(written)}};
        }
        case ValueForm::String:
        case ValueForm::Other: break;
    }
    // The peek has rewound the stream, so this reader still finds the `=` and the whole value.
    if (auto path = parse_lit_into_expr_path(cx, symbol::DEFAULT, meta)) {
        return Default{Default::Path{std::move(*path)}};
    }
    return std::nullopt;
}

}  // namespace tarvo::internals::attr
