/*
 * Checks the lexer through tables of input text and expected result, followed by single tests for
 * limits, positions and spans. Successful results are flattened by `describe` into one string, so
 * a case compares token kinds, grouping and joint spacing at once, while error cases compare the
 * message and the place it points to. `lex_source` gives tokens their own handles into a table of
 * positions, whereas `lex_with_span` puts one given span on them, and both entry points are
 * covered.
 */
#include <gtest/gtest.h>

#include <string>

#include "tokens/lexer.hpp"
#include "tokens_describe.hpp"

namespace tarvo::tokens {
namespace {

using testing::describe;

// A lex error becomes part of the returned text, so an unexpected one shows up in the failed
// comparison together with its message.
std::string lex_described(std::string_view text) {
    SourceLexResult result = lex_source(text);
    if (auto* error = std::get_if<LexError>(&result)) return "error: " + error->message;
    return describe(std::get<Lexed>(result).tokens);
}

// Input that lexes after all is recorded as a failure and a default error is returned, so the
// caller's comparisons still run.
LexError lex_error(std::string_view text) {
    SourceLexResult result = lex_source(text);
    if (auto* error = std::get_if<LexError>(&result)) return *error;
    ADD_FAILURE() << "lexed without error: " << text;
    return {};
}

struct LexCase {
    // Used as the suffix of the generated test's name, so it has to be unique within its suite and
    // made of letters, digits and underscores.
    const char* name;
    std::string input;
    std::string expected;
};

class LexTable : public ::testing::TestWithParam<LexCase> {};

TEST_P(LexTable, GroupsTokensAsTheCompilerDoes) {
    EXPECT_EQ(lex_described(GetParam().input), GetParam().expected) << GetParam().input;
}

// A dot belongs to a number only if neither another dot nor an identifier follows: `1.` is one
// literal, but `1..2` gives `1`, two dots and `2`, and `1.foo()` is a method call. In `x.0.1` the
// lexer takes `0.1` as a float, which leaves splitting the tuple indices to the parser. Letters
// such as `b` or `br` start a literal only when a quote or a raw delimiter follows.
INSTANTIATE_TEST_SUITE_P(
    Literals, LexTable,
    ::testing::Values(
        LexCase{"integers_in_every_base", "0x1F 0o17 0b1010 1_000u64 0x1Fu8 0xABCDEFi32 0 7usize",
                "`0x1F` `0o17` `0b1010` `1_000u64` `0x1Fu8` `0xABCDEFi32` `0` `7usize`"},
        LexCase{"floats", "1.0 1e10 1.5e-3f32 2E+5 2.5E10f64 1_0.0_1 1f32 1e_3",
                "`1.0` `1e10` `1.5e-3f32` `2E+5` `2.5E10f64` `1_0.0_1` `1f32` `1e_3`"},
        LexCase{"trailing_dot_is_a_float", "(1.) 1. ;", "( `1.` ) `1.` ;"},
        LexCase{"range_is_not_a_float", "1..2 1..=2", "`1` .~ . `2` `1` .~ .~ = `2`"},
        LexCase{"method_call_is_not_a_float", "1.foo() 1._x", "`1` . foo ( ) `1` . _x"},
        LexCase{"tuple_index_lexes_as_float", "x.0.1", "x . `0.1`"},
        LexCase{"chars_and_bytes", R"('a' '\'' '\\' '\n' '\u{1F600}' 'é' '"' b'x' b'\x7f' b'\'')",
                R"(`'a'` `'\''` `'\\'` `'\n'` `'\u{1F600}'` `'é'` `'"'` `b'x'` `b'\x7f'` `b'\''`)"},
        LexCase{"strings", "\"a\\\"b\" \"two\nlines\" \"\\\\\" \"x\"suffix \"\"",
                "`\"a\\\"b\"` `\"two\nlines\"` `\"\\\\\"` `\"x\"suffix` `\"\"`"},
        LexCase{"raw_strings", R"-(r"a\" r#"a"b"# r##"a"#b"## r#""#)-",
                R"-(`r"a\"` `r#"a"b"#` `r##"a"#b"##` `r#""#`)-"},
        LexCase{"byte_and_c_strings", R"(b"bytes" br"raw" br#"x"y"# c"c" cr"c" cr##"c"##)",
                R"(`b"bytes"` `br"raw"` `br#"x"y"#` `c"c"` `cr"c"` `cr##"c"##`)"},
        LexCase{"prefix_letters_alone_are_identifiers", "b c r br cr bx", "b c r br cr bx"}),
    [](const auto& info) { return std::string(info.param.name); });

// A lifetime becomes two tokens, a joint `'` and an identifier, while `'b'` with its closing quote
// is one literal. The `&` in `&'a` counts as alone although the quote follows it directly.
INSTANTIATE_TEST_SUITE_P(
    IdentifiersAndLifetimes, LexTable,
    ::testing::Values(
        LexCase{"raw_identifiers", "r#type r#match r#a1", "r#type r#match r#a1"},
        LexCase{"underscores_and_unicode", "_ __x a1 é 日本 Ωmega", "_ __x a1 é 日本 Ωmega"},
        LexCase{"lifetimes", "'a 'static '_ 'r#a", "'~ a '~ static '~ _ '~ r#a"},
        LexCase{"punct_before_lifetime_is_alone", "&'a T <'a>", "& '~ a T < '~ a >"},
        LexCase{"lifetime_then_char", "'a 'b'", "'~ a `'b'`"}),
    [](const auto& info) { return std::string(info.param.name); });

// A punct is joint only when another punct character follows at once, so `+=` gives `+~ =` and the
// last character of an operator is alone. Whitespace, comments, groups and literals end the run.
// In `Vec<Vec<u8>>,` both `>` are joint, because the second is followed by the comma.
INSTANTIATE_TEST_SUITE_P(
    Punctuation, LexTable,
    ::testing::Values(
        LexCase{"compound_operators_are_joint_sequences", "+= -> => :: ..= <<= && ||",
                "+~ = -~ > =~ > :~ : .~ .~ = <~ <~ = &~ & |~ |"},
        LexCase{"whitespace_separates", "a + = b", "a + = b"},
        LexCase{"comment_separates", "+/**/= +// x\n=", "+ = + ="},
        LexCase{"punct_before_group_or_literal_is_alone", "!() -1 #[a]", "! ( ) - `1` # [ a ]"},
        LexCase{"all_punct_characters", "= < > ! ~ + - * / % ^ & | @ . , ; : # $ ?",
                "= < > ! ~ + - * / % ^ & | @ . , ; : # $ ?"},
        LexCase{"groups", "#[derive(A)] struct S { a: Vec<Vec<u8>>, }",
                "# [ derive ( A ) ] struct S { a : Vec < Vec < u8 >~ >~ , }"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Comments, LexTable,
    ::testing::Values(
        LexCase{"line_comment", "a // c d\nb", "a b"},
        LexCase{"nested_block_comment", "a /* x /* y */ z */ b", "a b"},
        LexCase{"plain_comments_that_look_like_doc", "////x\n/***/ /**/ /*** x */ a", "a"},
        LexCase{"outer_line_doc", "/// hi\nx", "# [ doc = `\" hi\"` ] x"},
        LexCase{"inner_line_doc", "//! in", "# ! [ doc = `\" in\"` ]"},
        LexCase{"outer_block_doc", "/** b */", "# [ doc = `\" b \"` ]"},
        LexCase{"inner_block_doc", "/*! c /* d */ */", "# ! [ doc = `\" c /* d */ \"` ]"},
        LexCase{"doc_text_is_escaped", "/// a \"q\" \\ it's\ttab\r\n", "# [ doc = `\" a \\\"q\\\" \\\\ it\\'s\\ttab\"` ]"},
        LexCase{"multi_line_block_doc", "/**\n * x\n */", "# [ doc = `\"\\n * x\\n \"` ]"},
        LexCase{"empty_doc", "///\n", "# [ doc = `\"\"` ]"}),
    [](const auto& info) { return std::string(info.param.name); });

// `#!` opens a shebang line only when it is not the start of an inner attribute, hence the
// `#![allow(x)]` case. There `#` is joint with `!`, unlike the `#` made from an inner doc comment,
// which is alone.
INSTANTIATE_TEST_SUITE_P(
    FileHeader, LexTable,
    ::testing::Values(
        LexCase{"shebang_line_is_skipped", "#!/usr/bin/env run\nfn", "fn"},
        LexCase{"inner_attribute_is_not_a_shebang", "#![allow(x)]", "#~ ! [ allow ( x ) ]"},
        LexCase{"byte_order_mark_is_skipped", "\xEF\xBB\xBFstruct", "struct"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* name;
    std::string input;
    std::string message;
    std::string position;  // LINE:COLUMN, 1-based column
};

class LexErrorTable : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(LexErrorTable, ReportsMessageAndPosition) {
    LexError error = lex_error(GetParam().input);
    EXPECT_EQ(error.message, GetParam().message);
    // The expected text has a 1-based column, while the lexer's own columns start at 0, so the
    // conversion is part of what is tested.
    EXPECT_EQ(to_rustc_position(error.position), GetParam().position);
}

// Unterminated input is reported where the construct began, not at the end of the text: the string
// in `x "abc` at 1:3 and the open brace at 1:1. Raw string errors point just after the `r`.
// Columns count code points: on the line `"é" 😀` the last character is at column 5, although it is
// the sixth byte. Invalid UTF-8 is accepted inside a comment but not in an identifier.
INSTANTIATE_TEST_SUITE_P(
    Errors, LexErrorTable,
    ::testing::Values(
        ErrorCase{"unterminated_string", "x \"abc", "unterminated double quote string", "1:3"},
        ErrorCase{"unterminated_block_comment", "a\n /* x /* y */", "unterminated block comment", "2:2"},
        ErrorCase{"unterminated_raw_string", "r#\"abc\"", "unterminated raw string", "1:2"},
        ErrorCase{"unterminated_char", "'\\x", "unterminated character literal", "1:1"},
        ErrorCase{"empty_char", "''", "empty character literal", "1:1"},
        ErrorCase{"long_char", "'ab'", "character literal may only contain one codepoint", "1:1"},
        ErrorCase{"lifetime_with_digit", "'1a", "lifetimes cannot start with a number", "1:1"},
        ErrorCase{"mismatched_delimiter", "(a]", "mismatched closing delimiter: `]`", "1:3"},
        ErrorCase{"unexpected_close", "a\n)", "unexpected closing delimiter: `)`", "2:1"},
        ErrorCase{"unclosed_delimiter", "{ (a) ", "unclosed delimiter", "1:1"},
        ErrorCase{"no_digits", "0x_ ", "no valid digits found for number", "1:1"},
        ErrorCase{"reserved_raw_identifier", "r#self", "`self` cannot be a raw identifier", "1:1"},
        ErrorCase{"bad_raw_delimiter", "r#%", "found invalid character; only `#` is allowed in raw string delimitation",
                  "1:2"},
        ErrorCase{"too_many_hashes", "r" + std::string(256, '#') + "\"x\"" + std::string(256, '#'),
                  "too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols", "1:2"},
        ErrorCase{"unknown_character_counts_code_points", "ab\n\"é\" 😀", "unknown start of token: 😀", "2:5"},
        ErrorCase{"backslash", "a \\ b", "unknown start of token: \\", "1:3"},
        ErrorCase{"control_character", "a \x01", "unknown start of token: \"\\u{1}\"", "1:3"},
        ErrorCase{"invalid_utf8", "a \xFF", "invalid UTF-8 in source text", "1:3"},
        ErrorCase{"invalid_utf8_in_comment_is_fine_but_not_in_identifiers", "// \xFF\nab\xC3", "invalid UTF-8 in source text",
                  "2:3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LexNesting, AcceptsTheLimitAndRejectsOneMore) {
    // Exactly `kMaxNesting` open brackets must still lex, so the limit itself is allowed.
    std::string at_limit = std::string(kMaxNesting, '(') + std::string(kMaxNesting, ')');
    EXPECT_TRUE(std::holds_alternative<Lexed>(lex_source(at_limit)));

    std::string past = std::string(kMaxNesting + 1, '[') + std::string(kMaxNesting + 1, ']');
    LexError error = lex_error(past);
    EXPECT_EQ(error.message, "tokens nested too deeply");
    // Offsets start at 0, so this is the bracket numbered `kMaxNesting + 1`, the first one beyond
    // the limit.
    EXPECT_EQ(error.offset, kMaxNesting);

    // A doc comment's brackets are one more level.
    std::string doc_inside = std::string(kMaxNesting, '(') + "/// d\n" + std::string(kMaxNesting, ')');
    EXPECT_EQ(lex_error(doc_inside).message, "tokens nested too deeply");
}

TEST(LexNesting, HugeInputsGiveErrorsNotCrashes) {
    // Deep enough that recursing once per level without a limit could exhaust the stack.
    constexpr size_t kHuge = 100000;
    EXPECT_EQ(lex_error(std::string(kHuge, '(')).message, "tokens nested too deeply");
    // Closing brackets need no depth at all: the first one already has nothing to close.
    EXPECT_EQ(lex_error(std::string(kHuge, ')')).message, "unexpected closing delimiter: `)`");
    std::string comments;
    // Block comments nest, so this opens 100000 levels. The expected error is the unterminated
    // comment, not the nesting limit, which applies to token groups.
    for (size_t i = 0; i < kHuge; ++i) comments += "/*";
    EXPECT_EQ(lex_error(comments).message, "unterminated block comment");

    // The other entry point has to enforce the same limit.
    SpanLexResult in_literal = lex_with_span(std::string(kHuge, '{'), Span::from_handle(1));
    ASSERT_TRUE(std::holds_alternative<LexError>(in_literal));
    EXPECT_EQ(std::get<LexError>(in_literal).message, "tokens nested too deeply");
}

// A raw string whose body is full of near-miss terminators must still be scanned once.
TEST(LexRawString, ManyFalseTerminators) {
    // With two hashes as delimiter, each `"#` in the body looks like the end until the next
    // character turns out to be a quote. Only the final `"##` closes the string.
    std::string body;
    for (int i = 0; i < 50000; ++i) body += "\"#";
    std::string text = "r##\"" + body + "\"##";
    EXPECT_EQ(lex_described(text), "`" + text + "`");
}

// Each token has its own handle; positions give 1-based lines and 0-based columns in code points.
TEST(LexPositions, EveryTokenHasItsRange) {
    SourceLexResult result = lex_source("fn é() {}\n  'a /// d\n");
    ASSERT_TRUE(std::holds_alternative<Lexed>(result));
    const Lexed& lexed = std::get<Lexed>(result);
    // Handles start at 1 and the table at 0, hence the subtraction. `at` throws for a handle
    // outside the table instead of reading past it.
    auto range = [&](Span s) { return lexed.positions.at(s.handle() - 1); };
    auto text = [&](Span s) {
        SourceRange r = range(s);
        return std::to_string(r.start.line) + ":" + std::to_string(r.start.column) + "-" +
               std::to_string(r.end.line) + ":" + std::to_string(r.end.column);
    };
    const TokenStream& t = lexed.tokens;
    ASSERT_EQ(t.size(), 8u);  // fn é () {} ' a # [doc]
    EXPECT_EQ(text(t[0].span()), "1:0-1:2");
    EXPECT_EQ(text(t[1].span()), "1:3-1:4");
    // A group has three ranges: the whole from 1:4 to 1:6, and one column for each of its
    // brackets.
    const Group& parens = *t[2].group();
    EXPECT_EQ(text(parens.span), "1:4-1:6");
    EXPECT_EQ(text(parens.span_open), "1:4-1:5");
    EXPECT_EQ(text(parens.span_close), "1:5-1:6");
    EXPECT_EQ(text(t[4].span()), "2:2-2:3");  // the quote of the lifetime
    EXPECT_EQ(text(t[5].span()), "2:3-2:4");
    // The first line takes 11 bytes with its newline, then come two spaces and the quote, which
    // puts `a` at byte 14. Counted in code points it would be 13.
    EXPECT_EQ(range(t[5].span()).start_offset, 14u);  // bytes: `é` takes two
    // The doc comment's tokens all carry the comment's span.
    EXPECT_EQ(text(t[6].span()), "2:5-2:10");
    EXPECT_EQ(t[7].span(), t[6].span());
    // Index 2 in the doc group is the string literal, after `doc` and `=`.
    EXPECT_EQ(t[7].group()->stream[2].span(), t[6].span());
    // The quote has the 0-based column 2, which becomes 3 in this format.
    EXPECT_EQ(to_rustc_position(range(t[4].span()).start), "2:3");

    std::vector<uint32_t> handles;
    for (const TokenTree& tree : t) handles.push_back(tree.span().handle());
    // A group uses up three handles, for the whole and its two brackets, so the numbers go from 3
    // to 6 and from 6 to 9. The two top-level tokens of the doc comment share handle 11.
    EXPECT_EQ(handles, (std::vector<uint32_t>{1, 2, 3, 6, 9, 10, 11, 11}));
}

TEST(LexWithSpan, EveryTokenCarriesTheGivenSpan) {
    const Span span = Span::from_handle(42);
    SpanLexResult result = lex_with_span("T: Clone + 'a, [u8; 2]: Copy /// d", span);
    ASSERT_TRUE(std::holds_alternative<TokenStream>(result));
    // The list holds pointers into `result`, which must stay alive and unchanged during the walk.
    // No stream is copied.
    std::vector<const TokenStream*> pending{&std::get<TokenStream>(result)};
    size_t count = 0;
    while (!pending.empty()) {
        const TokenStream* stream = pending.back();
        pending.pop_back();
        for (const TokenTree& tree : *stream) {
            ++count;
            EXPECT_EQ(tree.span(), span);
            if (const Group* g = tree.group()) {
                EXPECT_EQ(g->span_open, span);
                EXPECT_EQ(g->span_close, span);
                pending.push_back(&g->stream);
            }
        }
    }
    // Twelve tokens are at the top level, counting the lifetime as two and the doc comment as `#`
    // and a group. The groups `[u8; 2]` and `[doc = ...]` add three each. The exact total shows
    // that the walk entered both.
    EXPECT_EQ(count, 18u);
}

}  // namespace
}  // namespace tarvo::tokens
