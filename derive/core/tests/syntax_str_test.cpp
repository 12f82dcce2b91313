// Parsing the content of a string literal: every token carries the literal's span.
#include <gtest/gtest.h>

#include "syntax/generics.hpp"
#include "syntax/parse_str.hpp"
#include "syntax_support.hpp"
#include "tokens/template.hpp"

namespace tarvo::syntax {
namespace {

using tokens::Span;

const Span kLiteral = Span::from_handle(77);

// Every token, group delimiters included, has the literal's span.
void expect_all_spans(const tokens::TokenStream& stream) {
    // A group has no text of its own, so its two delimiters are checked one by one before its
    // contents are visited.
    for (const tokens::TokenTree& t : stream) {
        if (const tokens::Group* g = t.group()) {
            EXPECT_EQ(g->span_open, kLiteral);
            EXPECT_EQ(g->span_close, kLiteral);
            expect_all_spans(g->stream);
        } else {
            EXPECT_EQ(t.span(), kLiteral) << tokens::to_string(t);
        }
    }
}

// The spans are read from the printed nodes, not from the lexed text. This also covers the tokens
// that nodes store for punctuation, such as `::` and the angle brackets.
TEST(ParseStr, EveryKindCarriesTheLiteralSpan) {
    expect_all_spans(tokens::tokens_of(parse_str_path("a::b::C<T>", kLiteral)));
    expect_all_spans(tokens::tokens_of(parse_str_expr_path("<T as U>::f::<u8>", kLiteral)));
    expect_all_spans(tokens::tokens_of(parse_str_type("Option<&'a [u8; 4]>", kLiteral)));
    // The comma at the end closes the second predicate and does not start a third, so the count is
    // 2. The `+` in `Tr<'a> + ?Sized` separates bounds within the first.
    Punctuated<WherePredicate> predicates = parse_str_where_predicates("T: Tr<'a> + ?Sized, 'a: 'b,", kLiteral);
    EXPECT_EQ(predicates.size(), 2u);
    expect_all_spans(tokens::tokens_of(predicates));
    Punctuated<Lifetime, Plus> lifetimes = parse_str_lifetimes("'a + 'b", kLiteral);
    ASSERT_EQ(lifetimes.size(), 2u);
    EXPECT_EQ(lifetimes[1].to_string(), "'b");
    expect_all_spans(tokens::tokens_of(lifetimes));
}

// A list may have no elements, so empty text is a valid result here and not an unexpected end of
// input.
TEST(ParseStr, EmptyListsAreEmpty) {
    EXPECT_TRUE(parse_str_where_predicates("", kLiteral).empty());
    EXPECT_TRUE(parse_str_lifetimes("", kLiteral).empty());
}

TEST(ParseStr, ErrorsPointAtTheLiteral) {
    // Takes the parser as an argument, so one check serves all five kinds. Both ends of the error
    // are compared, because a position within the content would mean nothing to the user, who only
    // sees the literal.
    auto expect_error_at_literal = [](auto parse, const char* content) {
        try {
            parse(content);
            ADD_FAILURE() << "parsed: " << content;
        } catch (const Error& err) {
            ASSERT_EQ(err.messages().size(), 1u);
            EXPECT_EQ(err.messages()[0].start, kLiteral) << content;
            EXPECT_EQ(err.messages()[0].end, kLiteral) << content;
        }
    };
    auto type = [](const char* c) { return parse_str_type(c, kLiteral); };
    auto path = [](const char* c) { return parse_str_path(c, kLiteral); };
    auto expr_path = [](const char* c) { return parse_str_expr_path(c, kLiteral); };
    auto where = [](const char* c) { return parse_str_where_predicates(c, kLiteral); };
    auto lifetimes = [](const char* c) { return parse_str_lifetimes(c, kLiteral); };
    expect_error_at_literal(type, "Vec<");     // end of input
    expect_error_at_literal(type, "u8 u8");    // left over
    expect_error_at_literal(type, "\"open");   // a lex error
    expect_error_at_literal(path, "a::");
    expect_error_at_literal(expr_path, "f<T>");  // no turbofish in an expression
    // These two lack a part of the syntax: predicates are separated by commas and not by `;`, and
    // a type alone, without `:` and bounds, is no predicate.
    expect_error_at_literal(where, "T: A; U: B");
    expect_error_at_literal(where, "T");
    // A lifetime needs its apostrophe, and two of them need a `+` in between.
    expect_error_at_literal(lifetimes, "a");
    expect_error_at_literal(lifetimes, "'a 'b");
}

// Directly after the `<` no argument has been read, so only `>` is named as expected. A comma
// would be possible only after an argument, as in the message for `Vec<u8`.
TEST(ParseStr, EndOfInputMessage) {
    try {
        parse_str_type("Vec<", kLiteral);
        FAIL();
    } catch (const Error& err) {
        EXPECT_EQ(err.messages()[0].text, "unexpected end of input, expected `>`");
    }
}

}  // namespace
}  // namespace tarvo::syntax
