// The parsers over whole token streams: parse one piece and require the end.
#include "syntax/parse_internal.hpp"

namespace tarvo::syntax {

namespace {

// Runs one stream parser from the first token and then requires that it used up the input: if
// `parse` stops after `A` in `A B`, `expect_end` rejects `B` instead of dropping it.
template <class Parse>
auto parse_whole(const TokenStream& tokens, Parse parse) {
    // Declared before `input`, which is built on it, so that it is destroyed after the stream.
    ParseContext context;
    ParseStream input(tokens, Span::call_site(), context);
    auto result = parse(input);
    input.expect_end();
    return result;
}

}  // namespace

Type parse_type(const TokenStream& tokens) {
    // The lambda picks the `ParseStream` overload; the bare name `parse_type` is overloaded and
    // could not be deduced as a template argument.
    return parse_whole(tokens, [](ParseStream& in) { return parse_type(in); });
}

Path parse_path(const TokenStream& tokens) {
    return parse_whole(tokens, [](ParseStream& in) { return parse_type_path(in); });
}

ExprPath parse_expr_path(const TokenStream& tokens) {
    return parse_whole(tokens, [](ParseStream& in) { return parse_expr_path(in); });
}

Expr parse_expr(const TokenStream& tokens) {
    return parse_whole(tokens, [](ParseStream& in) { return parse_expr(in); });
}

Punctuated<WherePredicate> parse_where_predicates(const TokenStream& tokens) {
    // Empty input gives an empty list, since the list loop tests for the end first.
    return parse_whole(tokens, [](ParseStream& in) { return detail::parse_where_predicate_list(in); });
}

Punctuated<Lifetime, Plus> parse_lifetimes(const TokenStream& tokens) {
    return parse_whole(tokens, [](ParseStream& in) { return detail::parse_lifetime_list(in); });
}

Lifetime parse_lifetime(const TokenStream& tokens) {
    return parse_whole(tokens, [](ParseStream& in) { return in.parse_lifetime(); });
}

Generics parse_generics(const TokenStream& tokens) {
    return parse_whole(tokens, [](ParseStream& in) {
        // The stream overload stops after `>`, so the where clause has to be read separately, and
        // after it.
        Generics g = parse_generics(in);
        g.where_clause = parse_where_clause(in);
        return g;
    });
}

}  // namespace tarvo::syntax
