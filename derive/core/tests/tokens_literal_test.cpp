/*
 * Checks the functions that read literal text and those that build it. The reading side decodes
 * string values, splits off suffixes and recognises string literals, driven mostly by tables. The
 * building side is then tied to it by a round trip: a built string must lex as one token and
 * decode to the value it came from.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tokens/lexer.hpp"
#include "tokens/literal.hpp"

namespace tarvo::tokens {
namespace {

struct ValueCase {
    std::string literal;
    // Empty when the literal is not a plain or raw string, or when its text is malformed. That
    // differs from a present but empty string.
    std::optional<std::string> value;
};

class StringLiteralValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(StringLiteralValue, DecodesEscapesOrRefuses) {
    EXPECT_EQ(string_literal_value(Literal{GetParam().literal, {}}), GetParam().value) << GetParam().literal;
}

INSTANTIATE_TEST_SUITE_P(
    Literals, StringLiteralValue,
    ::testing::Values(
        ValueCase{R"("abc")", "abc"},
        ValueCase{R"("a\nb\r\t\\\0\'\"")", std::string("a\nb\r\t\\\0'\"", 9)},
        ValueCase{R"("\x41\x7F\u{1F600}\u{e9}\u{1_0000}")", "A\x7F\xF0\x9F\x98\x80\xC3\xA9\xF0\x90\x80\x80"},
        ValueCase{"\"line \\\n     next \\\r\n\tlast\"", "line next last"},
        ValueCase{"\"crlf\r\nline\"", "crlf\nline"},
        ValueCase{R"("T: Clone")", "T: Clone"},
        ValueCase{R"("x"suffix)", "x"},
        ValueCase{R"(r"a\n")", "a\\n"},
        ValueCase{R"-(r#"a"b"#)-", "a\"b"},
        ValueCase{R"-(r##"a"#b"##)-", "a\"#b"},
        ValueCase{R"(b"x")", std::nullopt},
        ValueCase{R"(c"x")", std::nullopt},
        ValueCase{R"(br"x")", std::nullopt},
        ValueCase{"'a'", std::nullopt},
        ValueCase{"1", std::nullopt},
        ValueCase{R"("\q")", std::nullopt},
        ValueCase{R"("\x80")", std::nullopt},
        ValueCase{R"("\u{D800}")", std::nullopt},
        ValueCase{R"("\u{110000}")", std::nullopt},
        ValueCase{R"("\u{}")", std::nullopt},
        ValueCase{R"("\u41")", std::nullopt},
        ValueCase{"\"unterminated", std::nullopt}));

struct SuffixCase {
    std::string literal;
    std::string suffix;
};

class LiteralSuffix : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(LiteralSuffix, IsWhatFollowsTheBody) {
    EXPECT_EQ(literal_suffix(Literal{GetParam().literal, {}}), GetParam().suffix) << GetParam().literal;
}

// Letters that can be digits belong to the number: `0x1F` has no suffix because `F` is a hex
// digit, but in `0xABCDEFi32` the `i` ends the digits. The `e` of `1e10` is an exponent, whereas
// the `f` in `1f64` starts a suffix. In `b'\''u8` the escaped quote must not be taken for the
// closing one.
INSTANTIATE_TEST_SUITE_P(
    Literals, LiteralSuffix,
    ::testing::Values(SuffixCase{R"("x"abc)", "abc"}, SuffixCase{R"("x")", ""}, SuffixCase{"5u8", "u8"},
                      SuffixCase{"0x1F", ""}, SuffixCase{"0x1Fu8", "u8"}, SuffixCase{"0xABCDEFi32", "i32"},
                      SuffixCase{"0b1010i8", "i8"}, SuffixCase{"1_000u64", "u64"}, SuffixCase{"1e10", ""},
                      SuffixCase{"1.5e-3f32", "f32"}, SuffixCase{"1f64", "f64"}, SuffixCase{"1.", ""},
                      SuffixCase{"-1i32", "i32"}, SuffixCase{R"-(r#"x"#s)-", "s"}, SuffixCase{"'a'c", "c"},
                      SuffixCase{R"(b'\''u8)", "u8"}, SuffixCase{R"(c"x"y)", "y"}, SuffixCase{R"-(br#"x"#z)-", "z"}));

// A suffix does not change the answer, but a byte or C string prefix does.
TEST(IsStringLiteral, PlainAndRawOnly) {
    for (const char* yes : {R"("x")", R"(r"x")", R"-(r#"x"#)-", R"("x"s)"}) {
        EXPECT_TRUE(is_string_literal(Literal{yes, {}})) << yes;
    }
    for (const char* no : {R"(b"x")", R"(br"x")", R"(c"x")", R"(cr"x")", "'x'", "1", "b'x'"}) {
        EXPECT_FALSE(is_string_literal(Literal{no, {}})) << no;
    }
}

TEST(DebugString, PrintsLikeTheDebugFormatOfStr) {
    EXPECT_EQ(debug_string("a b"), R"("a b")");
    EXPECT_EQ(debug_string("q\"\\'"), R"("q\"\\'")");
    EXPECT_EQ(debug_string(std::string("\n\r\t\0", 4)), R"("\n\r\t\0")");
    EXPECT_EQ(debug_string("\x01\x1F\x7F\xC2\x85"), R"("\u{1}\u{1f}\u{7f}\u{85}")");
    EXPECT_EQ(debug_string("é日本😀"), "\"é日本😀\"");
}

// What the builders make must lex as one literal and decode to the value it was built from.
TEST(LiteralBuilders, StringsRoundTripThroughLexerAndDecoder) {
    // The third value has an embedded zero, so its length of 7 is given explicitly.
    for (std::string value : {std::string("plain"), std::string("q\"b\\s"), std::string("nl\nt\t\0x", 7),
                              std::string("\x01\x7F"), std::string("é😀'"), std::string()}) {
        Literal literal = lit_str(value, Span::from_handle(4));
        EXPECT_EQ(literal.span, Span::from_handle(4));
        EXPECT_EQ(string_literal_value(literal), value);
        SpanLexResult lexed = lex_with_span(literal.text, {});
        ASSERT_TRUE(std::holds_alternative<TokenStream>(lexed)) << literal.text;
        // Fatal, because the next line reads the first token. One token also shows that no quote
        // in the value ended the literal early.
        ASSERT_EQ(std::get<TokenStream>(lexed).size(), 1u);
        EXPECT_EQ(std::get<TokenStream>(lexed)[0].literal()->text, literal.text);
    }
}

TEST(LiteralBuilders, IntegersCarryTheSuffixTheRuntimeExpects) {
    EXPECT_EQ(lit_usize(2).text, "2usize");
    EXPECT_EQ(lit_u32(7).text, "7u32");
    EXPECT_EQ(lit_u64(0).text, "0u64");
    // The largest 64-bit value must be printed in full, without wrapping to a negative number.
    EXPECT_EQ(lit_unsuffixed(18446744073709551615u).text, "18446744073709551615");
}

// The quote rules are the reverse of those for strings: `'` is escaped and `"` is not. The
// argument is a code point, so 0xE9 comes out as `é` in UTF-8 and not as a single byte.
TEST(LiteralBuilders, CharsAreEscaped) {
    EXPECT_EQ(lit_char('a').text, "'a'");
    EXPECT_EQ(lit_char('\'').text, R"('\'')");
    EXPECT_EQ(lit_char('"').text, R"('"')");
    EXPECT_EQ(lit_char('\\').text, R"('\\')");
    EXPECT_EQ(lit_char('\n').text, R"('\n')");
    EXPECT_EQ(lit_char(0x7F).text, R"('\u{7f}')");
    EXPECT_EQ(lit_char(0xE9).text, "'é'");
}

// The `r#` prefix is removed from the text and kept as a flag, so code comparing `text` sees
// `type`. `rust` shows that a leading `r` alone is not a prefix.
TEST(IdentBuilder, RawPrefixMakesARawIdentifier) {
    Ident raw = ident("r#type", Span::from_handle(2));
    EXPECT_EQ(raw.text, "type");
    EXPECT_TRUE(raw.raw);
    EXPECT_EQ(raw.span, Span::from_handle(2));
    EXPECT_FALSE(ident("rust").raw);
    EXPECT_EQ(ident("rust").text, "rust");
}

}  // namespace
}  // namespace tarvo::tokens
