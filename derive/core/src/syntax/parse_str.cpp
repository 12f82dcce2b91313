/*
 * Turns the text of a string literal into syntax nodes. Each public parser hands its grammar
 * function to parse_content, which lexes the text with lex_str, runs the function on a fresh
 * stream and demands that nothing is left over. One span serves for the tokens and for the end of
 * input.
 */
#include "syntax/parse_str.hpp"

#include "syntax/expressions.hpp"
#include "syntax/generics.hpp"
#include "syntax/parse_internal.hpp"
#include "syntax/paths.hpp"
#include "syntax/types.hpp"
#include "tokens/lexer.hpp"

namespace tarvo::syntax {

namespace {

// Parses the whole content; "unexpected end of input" points at the literal too.
template <class Parse>
auto parse_content(std::string_view content, Span span, Parse parse) {
    TokenStream tokens = lex_str(content, span);
    // The stream points to `tokens` and `context`, so both must outlive it.
    ParseContext context;
    ParseStream input(tokens, span, context);
    auto result = parse(input);
    // Without this, `a b` would pass as the path `a`, since the path parser stops at the first
    // token it cannot use.
    input.expect_end();
    return result;
}

}  // namespace

TokenStream lex_str(std::string_view content, Span span) {
    tokens::SpanLexResult lexed = tokens::lex_with_span(content, span);
    // A LexError carries a message that is rethrown as a syntax error, so callers handle one error
    // type.
    if (auto* err = std::get_if<tokens::LexError>(&lexed)) throw Error(span, err->message);
    return std::get<TokenStream>(std::move(lexed));
}

Path parse_str_path(std::string_view content, Span span) {
    return parse_content(content, span, [](ParseStream& in) { return parse_type_path(in); });
}

ExprPath parse_str_expr_path(std::string_view content, Span span) {
    return parse_content(content, span, [](ParseStream& in) { return parse_expr_path(in); });
}

Type parse_str_type(std::string_view content, Span span) {
    return parse_content(content, span, [](ParseStream& in) { return parse_type(in); });
}

Punctuated<WherePredicate> parse_str_where_predicates(std::string_view content, Span span) {
    return parse_content(content, span, [](ParseStream& in) { return detail::parse_where_predicate_list(in); });
}

Punctuated<Lifetime, Plus> parse_str_lifetimes(std::string_view content, Span span) {
    return parse_content(content, span, [](ParseStream& in) { return detail::parse_lifetime_list(in); });
}

}  // namespace tarvo::syntax
