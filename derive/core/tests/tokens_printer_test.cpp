/*
 * Checks the text the printer makes from token trees. One parameterised suite starts from source
 * text, lexes it, prints it and lexes the result, so it tests the printer against the lexer. The
 * other starts from trees built by hand and pins the exact output, which shows where spaces go.
 * Two single tests cover printing one tree and printing a very deep nest.
 */
#include <gtest/gtest.h>

#include <string>

#include "tokens/lexer.hpp"
#include "tokens/printer.hpp"
#include "tokens_describe.hpp"

namespace tarvo::tokens {
namespace {

using testing::describe;
using testing::lexed;

class PrinterRoundTrip : public ::testing::TestWithParam<std::string> {};

// Printing and lexing again gives the same trees, spacing included.
TEST_P(PrinterRoundTrip, LexesBackToTheSameTokens) {
    // The comparison is between descriptions of the two streams, not between strings: the printer
    // picks its own spaces, so the printed text may differ from the parameter.
    TokenStream first = lexed(GetParam());
    std::string printed = to_string(first);
    EXPECT_EQ(describe(lexed(printed)), describe(first)) << "printed as: " << printed;
}

// Test names come from the index because gtest accepts just letters, digits and underscores in
// them, and these texts are full of other characters.
INSTANTIATE_TEST_SUITE_P(
    Items, PrinterRoundTrip,
    ::testing::Values(
        "#[derive(Serialize)] pub(crate) struct S<'a, T: Clone + 'a = u8> where T: Default { a: &'a T, }",
        "impl<'de, T> Trait<'de> for X<T> where for<'b> &'b T: Into<u8> {}",
        "fn f() -> Result<(), ()> { x += 1; y <<= 2; z ..= 3; a::<b>(); 'l: loop { break 'l; } }",
        "enum E { A = 1 << 3, B = -1, C = !0 & 0x1Fu8 }",
        "const N: [u8; 2 + 3] = [b'x', b'\\''; 5]; let s = \"x\\\"y\" ; r#\"a\"#; br##\"b\"##; c\"c\";",
        "let x = 1.0e10f64 + 1. + 2..3 + x.0.1 + 1.foo();",
        "r#type r#match 'r#a _ __x é",
        "/// doc \"quoted\"\n//! inner\nstruct D;",
        "a / / b ; a/*c*//b; a - -1 ; & & x ; && x",
        "'a' '\\'' 'b 'c'",
        "$x @ ~ ? # ! : ; , . = < > + - * / % ^ & | ==> => -> :: |= ^="),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Joint says that the next punct follows without a gap; after a `'` it also ties the quote to the
// identifier of a lifetime.
Punct joint(char c) { return Punct{c, Spacing::Joint, {}}; }
Punct alone(char c) { return Punct{c, Spacing::Alone, {}}; }

struct PrintCase {
    const char* name;
    TokenStream tokens;
    std::string expected;
};

class PrinterOutput : public ::testing::TestWithParam<PrintCase> {};

// Trees built by code, including spacings the lexer never produces.
TEST_P(PrinterOutput, NeverGluesTokens) { EXPECT_EQ(to_string(GetParam().tokens), GetParam().expected); }

// A space is kept where two tokens would lex as one: `1` and `u8` without it would read back as
// the literal `1u8`, and two joint slashes would open a comment. A joint `'` hugs an identifier,
// even one inside an invisible group, but not a literal. A comma hugs an identifier, yet stands
// apart after the punct `&`.
INSTANTIATE_TEST_SUITE_P(
    Built, PrinterOutput,
    ::testing::Values(
        PrintCase{"identifiers", {Ident("a"), Ident("b"), Ident("type", {}, true)}, "a b r#type"},
        PrintCase{"literal_then_identifier", {Literal{"1", {}}, Ident("u8"), Literal{"\"x\"", {}}, Ident("y")}, "1 u8 \"x\" y"},
        PrintCase{"literal_then_dot", {Literal{"1", {}}, alone('.'), Ident("max")}, "1 . max"},
        PrintCase{"lifetime", {joint('\''), Ident("a"), joint('\''), Ident("b", {}, true)}, "'a 'r#b"},
        PrintCase{"quote_joint_before_non_identifier", {joint('\''), Literal{"1", {}}}, "' 1"},
        PrintCase{"slashes_never_open_a_comment", {joint('/'), joint('/'), joint('/'), alone('*')}, "/ / / *"},
        PrintCase{"alone_puncts_stay_apart", {alone('+'), alone('='), alone('&'), alone(',')}, "+ = & ,"},
        PrintCase{"commas_hug_what_they_follow", {Ident("a"), alone(','), Ident("b"), alone(';')}, "a, b;"},
        PrintCase{"groups", {Ident("f"), Group::with_span(Delimiter::Parenthesis, {Ident("x")}, {}),
                             Group::with_span(Delimiter::Brace, {}, {}),
                             Group::with_span(Delimiter::Bracket, {Literal{"1", {}}}, {})},
                  "f (x) {} [1]"},
        PrintCase{"invisible_groups_print_their_contents",
                  {Ident("a"), Group::with_span(Delimiter::None, {Ident("b"), alone('+')}, {}), Ident("c")},
                  "a b + c"},
        PrintCase{"lifetime_inside_invisible_group",
                  {joint('\''), Group::with_span(Delimiter::None, {Ident("a")}, {})}, "'a"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Printer, SingleTree) {
    TokenTree tree = Group::with_span(Delimiter::Bracket, {Ident("doc"), alone('='), Literal{"\"x\"", {}}}, {});
    EXPECT_EQ(to_string(tree), "[doc = \"x\"]");
}

// Deeper than anything the lexer accepts: the printer does not recurse.
TEST(Printer, DeepNestingDoesNotRecurse) {
    constexpr size_t kDepth = 5000;
    TokenStream stream{Ident("x")};
    for (size_t i = 0; i < kDepth; ++i) {
        TokenStream outer;
        // Moving the stream in avoids copying the whole nest on each pass; `stream` is then given
        // a new value before it is used again.
        outer.push_back(Group::with_span(Delimiter::Parenthesis, std::move(stream), {}));
        stream = std::move(outer);
    }
    EXPECT_EQ(to_string(stream), std::string(kDepth, '(') + "x" + std::string(kDepth, ')'));
}

}  // namespace
}  // namespace tarvo::tokens
