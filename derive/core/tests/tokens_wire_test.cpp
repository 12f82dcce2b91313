#include <gtest/gtest.h>

#include <string>

#include "tokens/lexer.hpp"
#include "tokens/wire.hpp"
#include "tokens_describe.hpp"

namespace tarvo::tokens {
namespace {

Decoded decode_bytes(const std::string& bytes) {
    return decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Builds buffers by hand, record by record.
struct Bytes {
    std::string data;
    Bytes& u8(uint8_t v) { data += char(v); return *this; }
    Bytes& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) data += char((v >> (8 * i)) & 0xFF);
        return *this;
    }
    Bytes& text(const std::string& s) { u32(uint32_t(s.size())); data += s; return *this; }
    Bytes& ident(const std::string& s, uint32_t span = 0, uint8_t raw = 0) { return u8(0).u32(span).u8(raw).text(s); }
    Bytes& punct(char c, uint8_t spacing = 0) { return u8(1).u32(0).u8(uint8_t(c)).u8(spacing); }
    Bytes& open(uint8_t delimiter = 0, uint32_t span = 0) { return u8(3).u8(delimiter).u32(span).u32(span).u32(span); }
    Bytes& close() { return u8(4); }
};

std::string decode_error(const std::string& bytes) {
    Decoded decoded = decode_bytes(bytes);
    if (auto* error = std::get_if<DecodeError>(&decoded)) return error->message;
    return "decoded without error";
}

TEST(Wire, RoundTripKeepsEveryTreeSpacingAndSpan) {
    auto lexed = std::get<Lexed>(lex_source(
        "#[doc = \"x\"] pub struct S<'a, T: Clone> { r#type: &'a [u8; 2], b: (T, \"é\"), c: {} } x += 1"));
    TokenStream tokens = std::move(lexed.tokens);
    tokens.push_back(Group{Delimiter::None, {Ident("inv", Span::from_handle(900))}, Span::from_handle(901),
                           Span::from_handle(902), Span::from_handle(903)});
    Decoded decoded = decode_bytes(encode(tokens));
    ASSERT_TRUE(std::holds_alternative<TokenStream>(decoded));
    EXPECT_TRUE(testing::same_trees(std::get<TokenStream>(decoded), tokens));
    EXPECT_EQ(testing::describe(std::get<TokenStream>(decoded)), testing::describe(tokens));
}

TEST(Wire, EncodesTheDocumentedLayout) {
    TokenStream tokens{Ident("ab", Span::from_handle(1), true), Punct{'+', Spacing::Joint, Span::from_handle(2)},
                       Group{Delimiter::Bracket, {Literal{"1", Span::from_handle(6)}}, Span::from_handle(3),
                             Span::from_handle(4), Span::from_handle(5)}};
    Bytes expected;
    expected.ident("ab", 1, 1).u8(1).u32(2).u8('+').u8(1).u8(3).u8(2).u32(3).u32(4).u32(5).u8(2).u32(6).text("1").close();
    EXPECT_EQ(encode(tokens), expected.data);
}

TEST(Wire, EmptyBufferIsAnEmptyStream) {
    Decoded decoded = decode(nullptr, 0);
    ASSERT_TRUE(std::holds_alternative<TokenStream>(decoded));
    EXPECT_TRUE(std::get<TokenStream>(decoded).empty());
}

struct MalformedCase {
    const char* name;
    std::string bytes;
    std::string message_part;
};

class WireMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(WireMalformed, IsAnErrorValue) {
    std::string message = decode_error(GetParam().bytes);
    EXPECT_NE(message.find(GetParam().message_part), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Buffers, WireMalformed,
    ::testing::Values(
        MalformedCase{"unknown_tag", Bytes().ident("a").u8(9).data, "unknown tag 9 at byte 11"},
        MalformedCase{"unknown_delimiter", Bytes().open(4).close().data, "unknown delimiter 4"},
        MalformedCase{"bad_spacing", Bytes().punct('+', 2).data, "spacing"},
        MalformedCase{"bad_raw_flag", Bytes().ident("a", 0, 2).data, "raw flag"},
        MalformedCase{"letter_as_punct", Bytes().punct('a').data, "not a punctuation character"},
        MalformedCase{"close_without_open", Bytes().close().data, "group close without an open group"},
        MalformedCase{"unclosed_group", Bytes().open().ident("a").data, "unclosed group"},
        MalformedCase{"length_past_the_end", Bytes().u8(2).u32(0).u32(0xFFFFFFFF).data, "truncated literal"},
        MalformedCase{"ident_not_utf8", Bytes().ident("a\xFF").data, "not UTF-8"},
        MalformedCase{"empty_ident", Bytes().ident("").data, "empty"},
        MalformedCase{"truncated_span", Bytes().u8(1).u8(0).data, "truncated punct"}),
    [](const auto& info) { return std::string(info.param.name); });

// Inside one group, every cut of a valid buffer is an error, never a crash or a partial result.
TEST(Wire, EveryTruncationIsAnError) {
    auto lexed = std::get<Lexed>(lex_source("{ r#a 'b \"c\" (d, [e]) }"));
    std::string full = encode(lexed.tokens);
    for (size_t cut = 1; cut < full.size(); ++cut) {
        EXPECT_TRUE(std::holds_alternative<DecodeError>(decode_bytes(full.substr(0, cut)))) << "cut at " << cut;
    }
}

TEST(Wire, NestingPastTheLimitNamesTheTooDeepGroup) {
    Bytes at_limit;
    for (uint32_t depth = 1; depth <= kMaxNesting; ++depth) at_limit.open(0, depth);
    for (uint32_t depth = 1; depth <= kMaxNesting; ++depth) at_limit.close();
    EXPECT_TRUE(std::holds_alternative<TokenStream>(decode_bytes(at_limit.data)));

    Bytes past;
    for (uint32_t depth = 1; depth <= 100000; ++depth) past.open(1, depth);
    Decoded decoded = decode_bytes(past.data);
    ASSERT_TRUE(std::holds_alternative<TooDeep>(decoded));
    EXPECT_EQ(std::get<TooDeep>(decoded).span, Span::from_handle(kMaxNesting + 1));
}

TEST(Wire, EncodingDeepTreesDoesNotRecurse) {
    constexpr size_t kDepth = kMaxNesting + 1;
    TokenStream stream;
    for (size_t i = 0; i < kDepth; ++i) {
        TokenStream outer;
        outer.push_back(Group::with_span(Delimiter::Brace, std::move(stream), {}));
        stream = std::move(outer);
    }
    std::string bytes = encode(stream);
    EXPECT_EQ(bytes.size(), kDepth * (1 + 1 + 12 + 1));
    EXPECT_TRUE(std::holds_alternative<TooDeep>(decode_bytes(bytes)));
}

}  // namespace
}  // namespace tarvo::tokens
