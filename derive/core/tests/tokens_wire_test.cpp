/*
 * Checks the byte format in which token streams are passed, in both directions. `encode` writes
 * one record per token, while `encode_output` may also write runs of text, slices of the input and
 * string contents. `decode` reads all of these back and returns a stream, an error value or a
 * too-deep result. The tests either send trees through both sides and compare them, or compare the
 * bytes with a buffer built by hand, so that a matching mistake on both sides would show. The last
 * tests feed in broken, cut and very deep buffers.
 */
#include <gtest/gtest.h>

#include <string>

#include "tokens/lexer.hpp"
#include "tokens/wire.hpp"
#include "tokens_describe.hpp"

namespace tarvo::tokens {
namespace {

// No input stream is passed on, so a buffer that contains a slice is an error when read through
// this helper.
Decoded decode_bytes(const std::string& bytes) {
    return decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Builds buffers by hand, record by record.
struct Bytes {
    std::string data;
    Bytes& u8(uint8_t v) { data += char(v); return *this; }
    // The lowest byte goes first: 900, which is 0x384, becomes 84 03 00 00 in hex.
    Bytes& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) data += char((v >> (8 * i)) & 0xFF);
        return *this;
    }
    // The length counts bytes, not characters, and no terminator follows: `é` has length 2.
    Bytes& text(const std::string& s) { u32(uint32_t(s.size())); data += s; return *this; }
    // Tag, span, raw flag, length, then the bytes. An identifier of one letter thus takes 1 + 4 +
    // 1 + 4 + 1 = 11 bytes.
    Bytes& ident(const std::string& s, uint32_t span = 0, uint8_t raw = 0) { return u8(0).u32(span).u8(raw).text(s); }
    // A spacing of 1 means joint and 0 means alone.
    Bytes& punct(char c, uint8_t spacing = 0, uint32_t span = 0) { return u8(1).u32(span).u8(uint8_t(c)).u8(spacing); }
    Bytes& literal(const std::string& s, uint32_t span = 0) { return u8(2).u32(span).text(s); }
    // Holds what stands between the quotes of a string literal, without the quotes; `literal`
    // above holds the full source text instead.
    Bytes& string(const std::string& contents, uint32_t span = 0) { return u8(7).u32(span).text(contents); }
    // A group has three spans, for the whole and for its two delimiters. They are written with the
    // same value here, so a test that needs different ones writes the fields itself.
    Bytes& open(uint8_t delimiter = 0, uint32_t span = 0) { return u8(3).u8(delimiter).u32(span).u32(span).u32(span); }
    Bytes& close() { return u8(4); }
    // A run has no span field; its tokens read back with the call-site span.
    Bytes& run(const std::string& s) { return u8(5).text(s); }
    // `first` is the span handle of the first input token to repeat, and `count` is how many
    // tokens follow from there, itself included.
    Bytes& slice(uint32_t first, uint32_t count) { return u8(6).u32(first).u32(count); }
};

// A stream or a too-deep result gives a fixed text, so a caller that looks for part of an error
// message fails with a readable reason.
std::string decode_error(const std::string& bytes) {
    Decoded decoded = decode_bytes(bytes);
    if (auto* error = std::get_if<DecodeError>(&decoded)) return error->message;
    return "decoded without error";
}

TEST(Wire, RoundTripKeepsEveryTreeSpacingAndSpan) {
    auto lexed = std::get<Lexed>(lex_source(
        "#[doc = \"x\"] pub struct S<'a, T: Clone> { r#type: &'a [u8; 2], b: (T, \"é\"), c: {} } x += 1"));
    TokenStream tokens = std::move(lexed.tokens);
    // The invisible group is added by hand, with different values for its three spans so that they
    // can be told apart.
    tokens.push_back(Group{Delimiter::None, {Ident("inv", Span::from_handle(900))}, Span::from_handle(901),
                           Span::from_handle(902), Span::from_handle(903)});
    Decoded decoded = decode_bytes(encode(tokens));
    ASSERT_TRUE(std::holds_alternative<TokenStream>(decoded));
    EXPECT_TRUE(testing::same_trees(std::get<TokenStream>(decoded), tokens));
    // `same_trees` answers just yes or no; comparing the descriptions as well puts the difference
    // into the failure output.
    EXPECT_EQ(testing::describe(std::get<TokenStream>(decoded)), testing::describe(tokens));
}

TEST(Wire, EncodesTheDocumentedLayout) {
    TokenStream tokens{Ident("ab", Span::from_handle(1), true), Punct{'+', Spacing::Joint, Span::from_handle(2)},
                       Group{Delimiter::Bracket, {Literal{"1", Span::from_handle(6)}}, Span::from_handle(3),
                             Span::from_handle(4), Span::from_handle(5)}};
    Bytes expected;
    // In order: the raw identifier (12 bytes), the joint `+` (7), the opening of the bracket group
    // with spans 3, 4 and 5 (14), the literal inside it (10) and the close (1), 44 bytes in all.
    // The contents of a group stand between its open and close records, with no count ahead of
    // them.
    expected.ident("ab", 1, 1).u8(1).u32(2).u8('+').u8(1).u8(3).u8(2).u32(3).u32(4).u32(5).u8(2).u32(6).text("1").close();
    EXPECT_EQ(encode(tokens), expected.data);
}

// The format has no header, so zero bytes are a complete buffer, and the null pointer must not be
// read.
TEST(Wire, EmptyBufferIsAnEmptyStream) {
    Decoded decoded = decode(nullptr, 0);
    ASSERT_TRUE(std::holds_alternative<TokenStream>(decoded));
    EXPECT_TRUE(std::get<TokenStream>(decoded).empty());
}

// Gives all tokens the call-site span, which makes them candidates for text in the output. A text
// that does not lex makes `std::get` throw.
TokenStream at_call_site(std::string_view text) { return std::get<TokenStream>(lex_with_span(text, Span::call_site())); }

// The core's output reads back as the same trees, runs of text included (read here by our
// lexer, which splits and joins tokens as the compiler's does).
struct OutputCase {
    const char* name;
    TokenStream tokens;
};

class WireOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(WireOutput, ReadsBackAsTheSameTrees) {
    const TokenStream& tokens = GetParam().tokens;
    Decoded decoded = decode_bytes(encode_output(tokens));
    // The streamed message is evaluated just when the assertion fails, so taking the error out of
    // a good result does not happen.
    ASSERT_TRUE(std::holds_alternative<TokenStream>(decoded)) << std::get<DecodeError>(decoded).message;
    EXPECT_EQ(testing::describe(std::get<TokenStream>(decoded)), testing::describe(tokens));
    EXPECT_TRUE(testing::same_trees(std::get<TokenStream>(decoded), tokens));
}

TokenStream with(std::initializer_list<TokenTree> trees) { return TokenStream(trees); }

// The first three streams are lexed at the call site and can go as text. The next two are built by
// hand from trees that text would change: `//` would start a comment, and the literal `1 + 2`
// would come back as three tokens. The last two carry other spans, which a run of text could not
// keep.
INSTANTIATE_TEST_SUITE_P(
    Streams, WireOutput,
    ::testing::Values(
        OutputCase{"operators_and_lifetimes",
                   at_call_site("impl<'a, 'static> X for &'a T where T: ::a::B<'a> { fn f() -> u8 { a <<= 1 ..= 2; "
                                "x => y, !== &&& || |x| #[a] #![b] $c } }")},
        OutputCase{"literals", at_call_site("1 1.0f32 1e3 0x1Fu8 'c' b'x' \"s\" b\"s\" c\"s\" r#\"s\"# br\"s\" "
                                            "cr#\"s\"# \"a\\\"b\" 1u8.max")},
        OutputCase{"nested_groups", at_call_site("{ ( [ a ] , { } ) } [ ] ( )")},
        // What text cannot say goes as records: a joint punct before a word or a group, `//`,
        // a `'` that starts no lifetime, a negative number, a raw identifier, an invisible group.
        OutputCase{"spacing_text_cannot_say",
                   with({Punct{'#', Spacing::Joint, {}}, Ident("a"), Punct{'/', Spacing::Joint, {}}, Punct{'/', Spacing::Alone, {}},
                         Punct{'/', Spacing::Joint, {}}, Punct{'*', Spacing::Alone, {}}, Punct{'&', Spacing::Joint, {}},
                         Punct{'\'', Spacing::Joint, {}}, Ident("a"), Punct{'\'', Spacing::Alone, {}}, Ident("b"),
                         Punct{'-', Spacing::Joint, {}},
                         Group::with_span(Delimiter::Parenthesis, {}, {}), Punct{':', Spacing::Joint, {}}})},
        OutputCase{"leaves_text_cannot_say",
                   with({Literal{"-1", {}}, Ident("type", {}, true), Literal{"1 + 2", {}},
                         Group::with_span(Delimiter::None, at_call_site("a + b"), {})})},
        OutputCase{"shared_spans", std::get<TokenStream>(lex_with_span("a::b<'c> -> &d", Span::from_handle(6)))},
        // Input spans split runs, at any depth; groups with input spans keep all three.
        OutputCase{"input_spans",
                   with({Ident("a"), Ident("b", Span::from_handle(4)), Punct{':', Spacing::Joint, {}},
                         Punct{':', Spacing::Joint, Span::from_handle(5)}, Punct{':', Spacing::Alone, Span::from_handle(5)},
                         Group::with_span(Delimiter::Brace,
                                          with({Ident("c"), Ident("d", Span::call_site_located_at(Span::from_handle(2))),
                                                Group{Delimiter::Bracket, at_call_site("e f"), Span::from_handle(7),
                                                      Span::from_handle(8), Span::from_handle(9)},
                                                Punct{'\'', Spacing::Joint, {}}, Ident("g", Span::from_handle(3))}),
                                          {}),
                         Ident("h")})}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs of a few leaves go as records: for the bridge, a parse costs more than a few tokens.
// Tokens with an input span go one by one, those that share a span too; a string literal
// that `Literal::string` writes back the same goes as its contents.
TEST(Wire, OutputSendsCallSiteTreesAsTextAndInputSpansAsRecords) {
    TokenStream tokens = at_call_site("a :: b :: c :: d ( e ) & 'f y");
    // Index 10 is the group `(e)`, after `a`, `b`, `c`, `d` and six colons. The new `x` has its
    // own span and so splits the text into two runs.
    tokens.insert(tokens.begin() + 10, Ident("x", Span::from_handle(2)));
    TokenStream shared = std::get<TokenStream>(lex_with_span("-> ::e<'f>", Span::from_handle(9)));
    // These nine tokens go in before the final `y`, which is thereby cut off from the run in front
    // of it.
    tokens.insert(tokens.end() - 1, shared.begin(), shared.end());
    // Of the four string literals just this one goes as contents. The others have an escape, a
    // character outside ASCII or a raw prefix, and are sent as full literals.
    tokens.push_back(Literal{"\"s t'\"", Span::from_handle(3)});
    tokens.push_back(Literal{"\"a\\\"b\"", Span::from_handle(3)});
    tokens.push_back(Literal{"\"\xC3\xA9\"", Span::from_handle(3)});
    tokens.push_back(Literal{"r\"s\"", Span::from_handle(3)});
    Bytes expected;
    expected.run("a :: b :: c :: d ").ident("x", 2).run("(e ) & 'f ");
    expected.punct('-', 1, 9).punct('>', 0, 9).punct(':', 1, 9).punct(':', 0, 9).ident("e", 9);
    // The spacing of `<` before a quote is taken from the lexer's own result, so the expected
    // bytes do not fix that choice here.
    expected.punct('<', shared[5].punct()->spacing == Spacing::Joint, 9).punct('\'', 1, 9).ident("f", 9);
    // `y` has the call-site span but stands alone, too short for a run, so it goes as a record.
    expected.punct('>', 0, 9).ident("y");
    expected.string("s t'", 3).literal("\"a\\\"b\"", 3).literal("\"\xC3\xA9\"", 3).literal("r\"s\"", 3);
    EXPECT_EQ(encode_output(tokens), expected.data);

    Decoded decoded = decode_bytes(expected.data);
    ASSERT_TRUE(std::holds_alternative<TokenStream>(decoded));
    EXPECT_TRUE(testing::same_trees(std::get<TokenStream>(decoded), tokens));
}

// What repeats the input's tokens, spans and spacing included, goes back as slices of it;
// a token of the input that the core changed, or that stands out of order, does not.
TEST(Wire, OutputRefersToTheInputsTokensItRepeats) {
    TokenStream input = std::get<Lexed>(lex_source("struct S { a: Option<T>, b: u8 }")).tokens;
    const TokenStream& fields = input[2].group()->stream;  // handles 5 to 14
    TokenStream output = at_call_site("x");
    // Four neighbours of the input, handles 7 to 10, with nothing changed, so a single slice can
    // stand for them.
    output.insert(output.end(), fields.begin() + 2, fields.begin() + 6);  // Option < T >
    output.push_back(fields[0]);                                           // a, out of order
    Ident renamed = *fields[7].ident();
    // The copy keeps span 12 but no longer has the input's text. A slice would bring back `b`, so
    // an identifier record is needed.
    renamed.text = "c";
    output.push_back(renamed);
    // The parentheses are new, but the `u8` inside is the input's own token, so a slice may also
    // stand inside a group record.
    output.push_back(Group::with_span(Delimiter::Parenthesis, {fields[9]}, Span::from_handle(3)));

    Bytes expected;
    // `x` goes as a record, being too short for a run. `slice(7, 4)` is `Option < T >`, and
    // `slice(5, 1)` is `a`, separate because 5 does not follow 10. The renamed `c` keeps span 12,
    // and `slice(14, 1)` is the `u8` in the new group.
    expected.ident("x").slice(7, 4).slice(5, 1).ident("c", 12).open(0, 3).slice(14, 1).close();
    EXPECT_EQ(encode_output(output, input), expected.data);

    std::string bytes = encode_output(output, input);
    // A slice holds just handles, so the reader must be given the same input the writer had. The
    // last check decodes the same bytes without it and gets an error.
    Decoded decoded = decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &input);
    ASSERT_TRUE(std::holds_alternative<TokenStream>(decoded));
    EXPECT_TRUE(testing::same_trees(std::get<TokenStream>(decoded), output));
    EXPECT_NE(decode_error(bytes).find("slice names no input token"), std::string::npos);
}

// Whether a leaf goes as text is worked out once for the whole output, in depth-first order;
// the leaves of a group written as text and those of a slice are passed over without being
// looked at, and what follows them must still be judged by its own tokens.
TEST(Wire, OutputJudgesTheLeavesAfterTextGroupsAndSlicesByTheirOwnSpans) {
    TokenStream input = std::get<Lexed>(lex_source("struct S { a: u8, }")).tokens;
    const TokenStream& fields = input[2].group()->stream;  // a : u8 ,
    TokenStream output = at_call_site("x (y z w)");
    // The first three fields, `a`, `:` and `u8`, make one slice. The comma is held back for later,
    // so that a second slice follows a group sent as records.
    output.insert(output.end(), fields.begin(), fields.begin() + 3);
    // Eight call-site leaves right after the slice: they must form a run of their own, whatever
    // was decided for the tokens before them.
    TokenStream tail = at_call_site("p q r s t u v w");
    output.insert(output.end(), tail.begin(), tail.end());
    output.push_back(Ident("n", Span::from_handle(40)));
    // The group has an input span and goes as a record. Its two leaves are at the call site but
    // too few for a run, so they become records as well.
    output.push_back(Group::with_span(Delimiter::Brace, at_call_site("a b"), Span::from_handle(41)));
    output.insert(output.end(), fields.begin() + 3, fields.end());
    output.push_back(Ident("m", Span::from_handle(42)));

    Bytes expected;
    // The expected slices take their handles from the input tokens, so this test does not depend
    // on how the lexer numbers them.
    expected.run("x (y z w ) ").slice(fields[0].span().handle(), 3).run("p q r s t u v w ").ident("n", 40);
    expected.open(1, 41).ident("a").ident("b").close().slice(fields[3].span().handle(), 1).ident("m", 42);
    std::string bytes = encode_output(output, input);
    EXPECT_EQ(bytes, expected.data);

    Decoded decoded = decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &input);
    ASSERT_TRUE(std::holds_alternative<TokenStream>(decoded));
    EXPECT_TRUE(testing::same_trees(std::get<TokenStream>(decoded), output));
}

// Deep trees at the call site go as records below the depth a run may nest, so that neither
// side recurses that deep.
TEST(Wire, DeepCallSiteTreesReadBack) {
    TokenStream stream = at_call_site("x");
    for (size_t i = 0; i < 1000; ++i) {
        // Wraps the stream in one more bracket group per pass. A thousand levels are still within
        // what `decode` accepts, as the assertion below requires a stream.
        TokenStream outer;
        outer.push_back(Group::with_span(Delimiter::Bracket, std::move(stream), {}));
        stream = std::move(outer);
    }
    Decoded decoded = decode_bytes(encode_output(stream));
    ASSERT_TRUE(std::holds_alternative<TokenStream>(decoded));
    EXPECT_TRUE(testing::same_trees(std::get<TokenStream>(decoded), stream));
}

struct MalformedCase {
    const char* name;
    std::string bytes;
    std::string message_part;
};

class WireMalformed : public ::testing::TestWithParam<MalformedCase> {};

// Broken bytes must come back as a `DecodeError` value; an exception would fail the test.
TEST_P(WireMalformed, IsAnErrorValue) {
    std::string message = decode_error(GetParam().bytes);
    EXPECT_NE(message.find(GetParam().message_part), std::string::npos) << message;
}

// Positions count from zero: the identifier `a` fills bytes 0 to 10, so the unknown tag after it
// is at byte 11. In `length_past_the_end` the largest 32-bit length is given with no bytes behind
// it, so the length has to be checked against what is left before it is used. `truncated_span`
// ends after one of the four span bytes.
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
        MalformedCase{"truncated_span", Bytes().u8(1).u8(0).data, "truncated punct"},
        MalformedCase{"run_that_does_not_lex", Bytes().run("a \"b").data, "run does not lex"},
        MalformedCase{"string_with_a_quote", Bytes().string("a\"b").data, "string contents with a quote"},
        MalformedCase{"string_with_a_backslash", Bytes().string("a\\n").data, "string contents with a quote"},
        MalformedCase{"string_not_ascii", Bytes().string("\xC3\xA9").data, "string contents with a quote"},
        MalformedCase{"truncated_string", Bytes().u8(7).u32(0).u32(5).data, "truncated string"}),
    [](const auto& info) { return std::string(info.param.name); });

// Inside one group, every cut of a valid buffer is an error, never a crash or a partial result.
TEST(Wire, EveryTruncationIsAnError) {
    // The single outer group matters: its close is the last byte, so any shorter buffer leaves it
    // open. With two trees at the top level, a cut between them would be a valid buffer.
    auto lexed = std::get<Lexed>(lex_source("{ r#a 'b \"c\" (d, [e]) }"));
    std::string full = encode(lexed.tokens);
    // Starts at 1 because a cut at 0 leaves the empty buffer, which is a valid empty stream.
    for (size_t cut = 1; cut < full.size(); ++cut) {
        EXPECT_TRUE(std::holds_alternative<DecodeError>(decode_bytes(full.substr(0, cut)))) << "cut at " << cut;
    }
}

TEST(Wire, NestingPastTheLimitNamesTheTooDeepGroup) {
    Bytes at_limit;
    // Each group has its depth as its span, so a reported span tells at which level the reader
    // stopped.
    for (uint32_t depth = 1; depth <= kMaxNesting; ++depth) at_limit.open(0, depth);
    for (uint32_t depth = 1; depth <= kMaxNesting; ++depth) at_limit.close();
    EXPECT_TRUE(std::holds_alternative<TokenStream>(decode_bytes(at_limit.data)));

    Bytes past;
    // None of these groups is closed, yet the result must be the depth limit and not an unclosed
    // group: the reader has to stop at the first group past the limit, without going through the
    // rest.
    for (uint32_t depth = 1; depth <= 100000; ++depth) past.open(1, depth);
    Decoded decoded = decode_bytes(past.data);
    ASSERT_TRUE(std::holds_alternative<TooDeep>(decoded));
    EXPECT_EQ(std::get<TooDeep>(decoded).span, Span::from_handle(kMaxNesting + 1));
}

TEST(Wire, EncodingDeepTreesDoesNotRecurse) {
    // One level more than `decode` accepts. `encode` has no such limit and writes all of it; the
    // refusal comes on reading.
    constexpr size_t kDepth = kMaxNesting + 1;
    TokenStream stream;
    for (size_t i = 0; i < kDepth; ++i) {
        TokenStream outer;
        outer.push_back(Group::with_span(Delimiter::Brace, std::move(stream), {}));
        stream = std::move(outer);
    }
    std::string bytes = encode(stream);
    // Each group takes 15 bytes: tag, delimiter, three spans of four bytes, and the close. The
    // innermost group is empty, so nothing else adds to the size.
    EXPECT_EQ(bytes.size(), kDepth * (1 + 1 + 12 + 1));
    EXPECT_TRUE(std::holds_alternative<TooDeep>(decode_bytes(bytes)));
}

}  // namespace
}  // namespace tarvo::tokens
