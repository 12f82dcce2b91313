// The nesting limit: deep input gets an error, never a stack overflow.
#include <gtest/gtest.h>

#include <string>

#include "syntax/items.hpp"
#include "syntax/parse_str.hpp"
#include "syntax_support.hpp"
#include "tokens/template.hpp"

namespace tarvo::syntax {
namespace {

using tokens::Punct;
using tokens::Spacing;
using tokens::Span;
using tokens::TokenStream;

// Levels of nesting, far past the 60 that must still parse.
constexpr size_t kDeep = 100000;

// Spacing is Alone, so a run of `>` stays a row of separate tokens and is not joined into `>>`.
Punct punct(char c, uint32_t handle) { return Punct{c, Spacing::Alone, Span::from_handle(handle)}; }

// `Vec<Vec<...<u8>...>>`, `depth` levels, built without recursion.
TokenStream nested_vec(size_t depth) {
    TokenStream out;
    // Handles number the tokens from 1, so a handle tells the token's place. `Vec` and `<` of
    // level n, counted from 0, are 2n + 1 and 2n + 2, and `u8` is 2 * depth + 1.
    uint32_t handle = 1;
    for (size_t i = 0; i < depth; ++i) {
        out.push_back(Ident("Vec", Span::from_handle(handle++)));
        out.push_back(punct('<', handle++));
    }
    out.push_back(Ident("u8", Span::from_handle(handle++)));
    for (size_t i = 0; i < depth; ++i) out.push_back(punct('>', handle++));
    return out;
}

std::string repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

// Exactly one message is required: giving up at the limit must not add an error for each level
// that is unwound.
void expect_nesting_error(const Error& err) {
    ASSERT_EQ(err.messages().size(), 1u);
    EXPECT_NE(err.messages()[0].text.find("nesting limit exceeded"), std::string::npos) << err.messages()[0].text;
}

TEST(NestingLimit, RealisticDepthParses) {
    TokenStream tokens = nested_vec(60);
    Type t = parse_type(tokens);
    EXPECT_EQ(testing::first_difference(tokens, tokens::tokens_of(t)), "");
}

TEST(NestingLimit, DeepTypeTokensGiveAnErrorAtTheOffendingToken) {
    TokenStream tokens = nested_vec(kDeep);
    try {
        parse_type(tokens);
        FAIL() << "parsed";
    } catch (const Error& err) {
        expect_nesting_error(err);
        // Somewhere inside the nesting, not at its start or the end of input.
        EXPECT_GT(err.messages()[0].start.handle(), 2u);
        // Handle 2 is the outermost `<` and 2 * kDeep is the innermost one. An error between them
        // means that the parser stopped on the way down.
        EXPECT_LT(err.messages()[0].start.handle(), 2 * kDeep);
    }
}

TEST(NestingLimit, DeepReferencesInAnItem) {
    TokenStream item = testing::lex("struct S { a: X }");
    TokenStream& fields = item[2].group()->stream;
    TokenStream deep;
    // Every `&` gets the same handle, so the test need not know at which level the limit is
    // reached.
    for (size_t i = 0; i < kDeep; ++i) deep.push_back(punct('&', 7));
    deep.push_back(Ident("u8"));
    // The fields are `a`, `:` and `X`; index 2 is the type, which the long run of references
    // replaces.
    fields.erase(fields.begin() + 2);
    fields.insert(fields.begin() + 2, deep.begin(), deep.end());
    try {
        parse_derive_input(item);
        FAIL() << "parsed";
    } catch (const Error& err) {
        expect_nesting_error(err);
        EXPECT_EQ(err.messages()[0].start.handle(), 7u);
    }
}

// None of these inputs has brackets within brackets, but the tree still gets deep: `1 + 1 + 1`
// nests to the left as `(1 + 1) + 1`, so each further link adds a level. Field accesses and casts
// wrap what precedes them in the same way, and prefixes wrap what follows.
TEST(NestingLimit, LongExpressionChainsAndPrefixes) {
    for (const std::string& len : {repeat("1 + ", kDeep) + "1", repeat("- ", kDeep) + "1", "x" + repeat(".a", kDeep),
                                   "x" + repeat(" as u8", kDeep)}) {
        try {
            // Tokens read from a string have no position of their own, so errors are expected at
            // the span passed in.
            parse_str_type("[u8; " + len + "]", Span::from_handle(3));
            // ADD_FAILURE lets the remaining inputs run, and only the first 20 characters are
            // shown because the strings are huge.
            ADD_FAILURE() << "parsed " << len.substr(0, 20);
        } catch (const Error& err) {
            expect_nesting_error(err);
            EXPECT_EQ(err.messages()[0].start.handle(), 3u);
        }
    }
}

// Covers type arguments, slices and the parenthesised arguments of a bound. Only the number of
// messages and their span are checked, not the wording; both ends must be the literal that held
// the text.
TEST(NestingLimit, DeepStringContent) {
    Span literal = Span::from_handle(42);
    for (const std::string& content : {repeat("Vec<", kDeep) + "u8" + repeat(">", kDeep),
                                       repeat("[", kDeep) + "u8" + repeat("]", kDeep),
                                       "T: " + repeat("Fn(", kDeep) + repeat(")", kDeep)}) {
        try {
            parse_str_where_predicates(content, literal);
            ADD_FAILURE() << "parsed " << content.substr(0, 20);
        } catch (const Error& err) {
            ASSERT_EQ(err.messages().size(), 1u);
            EXPECT_EQ(err.messages()[0].start, literal);
            EXPECT_EQ(err.messages()[0].end, literal);
        }
    }
}

}  // namespace
}  // namespace tarvo::syntax
