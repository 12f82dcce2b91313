// The derive entry points, the collector and the const wrapper, driven from source text.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "dummy.hpp"
#include "fragment.hpp"
#include "internals/ctxt.hpp"
#include "lib.hpp"
#include "syntax/paths.hpp"
#include "tokens/lexer.hpp"
#include "tokens/printer.hpp"
#include "tokens/template.hpp"
#include "tokens/wire.hpp"
#include "tokens_describe.hpp"

namespace {

using tarvo::Derive;
using tarvo::tokens::Lexed;
using tarvo::tokens::Span;
using tarvo::tokens::TokenStream;

// Lexes the source of a test. It throws on a lexing error instead of recording a failure, so a
// broken fixture ends the test at once and nothing is checked against empty tokens. The result
// also keeps the source positions that `at` and `end_at` look up.
Lexed lex_fixture(std::string_view text) {
    auto result = tarvo::tokens::lex_source(text);
    if (auto* error = std::get_if<tarvo::tokens::LexError>(&result)) {
        throw std::runtime_error("fixture does not lex: " + error->message);
    }
    return std::get<Lexed>(std::move(result));
}

// The printed tokens without any white space, so that expectations do not depend on the
// printer's spacing.
std::string printed(const TokenStream& tokens) {
    std::string text;
    for (char c : tarvo::tokens::to_string(tokens)) {
        if (c != ' ' && c != '\n') text += c;
    }
    return text;
}
// Gives an expectation the same form as `printed`, so the two can be compared as plain strings.
// Spaces inside string literals vanish as well, on both sides, which is why even error texts have
// to pass through here before a search.
std::string squeezed(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ') out += c;
    }
    return out;
}

// The generated code as text, failing the test on errors.
std::string expand_ok(Derive derive, std::string_view item) {
    // The expansion holds either an error or the tokens. After a failure the empty text makes the
    // caller's searches fail too, rather than reading the wrong alternative.
    auto expansion = tarvo::expand(derive, lex_fixture(item).tokens);
    if (auto* error = std::get_if<tarvo::syntax::Error>(&expansion)) {
        ADD_FAILURE() << "unexpected error: " << error->messages().front().text;
        return {};
    }
    return printed(std::get<TokenStream>(expansion));
}

// Where a span handle points in the fixture, as `line:column` (column from 0).
std::string at(const Lexed& lexed, Span span) {
    // Handles count from 1 and the position table from 0, so handle 1 is entry 0. The call site
    // has no entry and must be dealt with before the lookup; `at` on the table throws for a handle
    // beyond its end.
    if (span.is_call_site()) return "call site";
    auto pos = lexed.positions.at(span.handle() - 1).start;
    return std::to_string(pos.line) + ":" + std::to_string(pos.column);
}
// The end of a span is exclusive: it names the column just past the last character.
std::string end_at(const Lexed& lexed, Span span) {
    if (span.is_call_site()) return "call site";
    auto pos = lexed.positions.at(span.handle() - 1).end;
    return std::to_string(pos.line) + ":" + std::to_string(pos.column);
}

TEST(Entry, UnitStructGetsOneConstWithTheImportAndTheImpl) {
    std::string code = expand_ok(Derive::Serialize, "struct Unit;");
    // Exactly one anonymous constant, opening with the runtime import.
    EXPECT_EQ(code.find(squeezed("const _ : () =")), code.rfind(squeezed("const _ : () =")));
    EXPECT_NE(code.find(squeezed("# [allow (unused_extern_crates , clippy :: useless_attribute)] extern crate tarvo as _tarvo ;")),
              std::string::npos)
        << code;
    // The import has to come before the impl that uses the name `_tarvo`.
    EXPECT_LT(code.find(squeezed("extern crate tarvo")), code.find(squeezed("# [automatically_derived]")));
    EXPECT_NE(code.find(squeezed("impl _tarvo :: Serialize for Unit {")), std::string::npos) << code;
    EXPECT_NE(code.find(squeezed("_tarvo :: Serializer :: serialize_unit_struct (__serializer , \"Unit\")")),
              std::string::npos)
        << code;
}

TEST(Entry, NewtypeStructCallsTheNewtypeMethodWithMemberZero) {
    std::string code = expand_ok(Derive::Serialize, "struct Meters(f64);");
    // A tuple struct's member is reached by its index, so the generated expression is `self.0` and
    // not a name.
    EXPECT_NE(code.find(squeezed("serialize_newtype_struct (__serializer , \"Meters\" , & self . 0)")), std::string::npos)
        << code;
    // Packed structs copy the field out before taking a reference.
    code = expand_ok(Derive::Serialize, "#[repr(C, packed)] struct P(u16);");
    // Rust refuses a reference to a field of a packed struct that may be unaligned. The inner
    // block copies the value into a temporary, and the reference is taken to that.
    EXPECT_NE(code.find(squeezed("& { self . 0 }")), std::string::npos) << code;
}

TEST(Entry, GenericsOfTheItemReachTheImplHeader) {
    std::string code = expand_ok(Derive::Serialize, "struct S<'a, 'b: 'a>(&'a &'b str) where 'b: 'static;");
    // The lifetime bound `'b: 'a` stays in the impl's parameter list but is left out of the type's
    // arguments, where Rust does not allow bounds. The where clause is carried over as written.
    EXPECT_NE(code.find(squeezed("impl < 'a , 'b : 'a > _tarvo :: Serialize for S < 'a , 'b > where 'b : 'static {")),
              std::string::npos)
        << code;
}

TEST(Entry, UnionIsRejectedOverTheWholeItemAndNothingElse) {
    // The item is spread over two lines so that the start and end of the error cannot be mixed up.
    // The second line is 17 characters long, so its closing brace is at column 16 and the
    // exclusive end is `2:17`.
    Lexed lexed = lex_fixture("#[doc = \"x\"]\nunion U { a: u8 }");
    auto expansion = tarvo::expand(Derive::Serialize, lexed.tokens);
    auto* error = std::get_if<tarvo::syntax::Error>(&expansion);
    // Assertions that stop the test are used for the pointer and the count, because the lines
    // after them dereference the error and take its first message.
    ASSERT_NE(error, nullptr);
    ASSERT_EQ(error->messages().size(), 1u);
    const auto& message = error->messages().front();
    EXPECT_EQ(message.text, "Tarvo does not support derive for unions");
    EXPECT_EQ(at(lexed, message.start), "1:0");      // the `#` of the first attribute
    EXPECT_EQ(end_at(lexed, message.end), "2:17");  // past the closing brace

    // As tokens: one compile_error! invocation and no code.
    std::string tokens = printed(tarvo::derive_serialize(lexed.tokens));
    EXPECT_EQ(tokens, squeezed(":: core :: compile_error ! { \"Tarvo does not support derive for unions\" }"));
}

TEST(Entry, DeserializeReportsTheModelsErrorsFirst) {
    auto expansion = tarvo::expand(Derive::Deserialize, lex_fixture("union U { a: u8 }").tokens);
    auto* error = std::get_if<tarvo::syntax::Error>(&expansion);
    ASSERT_NE(error, nullptr);
    ASSERT_EQ(error->messages().size(), 1u);
    EXPECT_EQ(error->messages()[0].text, "Tarvo does not support derive for unions");

    // The model's own problems come before the generator's preconditions.
    expansion = tarvo::expand(Derive::Deserialize, lex_fixture("#[tarvo(rename = 5)] struct S { a: [u8] }").tokens);
    // The assignment above replaced the value that `error` pointed into, so the pointer must be
    // fetched again before it is used.
    error = std::get_if<tarvo::syntax::Error>(&expansion);
    ASSERT_NE(error, nullptr);
    // The number given to `rename` breaks the attribute rule, and the unsized `[u8]` in the last
    // field breaks a condition of the generator. Both are reported, so the first problem does not
    // hide the second.
    ASSERT_EQ(error->messages().size(), 2u);
    EXPECT_EQ(error->messages()[0].text, "expected tarvo rename attribute to be a string: `rename = \"...\"`");
    EXPECT_EQ(error->messages()[1].text, "cannot deserialize a dynamically sized struct");
}

TEST(Entry, ParseFailureIsTheWholeOutput) {
    std::string tokens = printed(tarvo::derive_serialize(lex_fixture("fn f() {}").tokens));
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // test that the output begins with the error.
    EXPECT_EQ(tokens.rfind(squeezed(":: core :: compile_error !"), 0), 0u) << tokens;
    EXPECT_EQ(tokens.find(squeezed("impl")), std::string::npos) << tokens;
}

TEST(Ctxt, ThreeProblemsComeOutInReportOrderEachAtItsSpan) {
    Lexed lexed = lex_fixture("a b c");
    tarvo::internals::Ctxt ctxt;
    // The second token is reported before the first, so the expected order can come from the order
    // of the reports and not from the positions in the source. The third report has no tokens to
    // point at and falls back to the call site.
    ctxt.error_spanned_by(lexed.tokens[1], "second token");
    ctxt.error_spanned_by(lexed.tokens[0], "first token");
    ctxt.error_spanned_by(TokenStream{}, "no tokens at all");
    // `check` is called on a moved collector because it ends the collector's use: it hands over
    // the gathered errors, and the collector may then be destroyed quietly.
    auto error = std::move(ctxt).check();
    ASSERT_TRUE(error.has_value());
    ASSERT_EQ(error->messages().size(), 3u);
    EXPECT_EQ(error->messages()[0].text, "second token");
    EXPECT_EQ(at(lexed, error->messages()[0].start), "1:2");
    EXPECT_EQ(error->messages()[1].text, "first token");
    EXPECT_EQ(at(lexed, error->messages()[1].start), "1:0");
    EXPECT_EQ(at(lexed, error->messages()[2].start), "call site");

    TokenStream tokens = error->to_compile_error();
    std::string text = printed(tokens);
    size_t count = 0;
    // Each search starts one character after the previous match, so the loop counts the matches
    // and stops when none is left.
    for (size_t at = text.find(squeezed("compile_error")); at != std::string::npos; at = text.find(squeezed("compile_error"), at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 3u) << text;
    EXPECT_LT(text.find(squeezed("second token")), text.find(squeezed("first token")));
}

TEST(Ctxt, NothingReportedChecksClean) {
    tarvo::internals::Ctxt ctxt;
    EXPECT_FALSE(std::move(ctxt).check().has_value());
}

TEST(Ctxt, ForgettingToCheckIsAFaultButNotWhileUnwinding) {
    // The fault is raised when `ctxt` goes out of scope at the end of the lambda, so it comes from
    // the destructor. A destructor that is not declared to allow exceptions would end the program
    // here instead.
    auto forget = [] {
        tarvo::internals::Ctxt ctxt;
        ctxt.error_spanned_by(TokenStream{}, "never checked");
    };
    try {
        forget();
        FAIL() << "an unchecked collector was discarded silently";
    } catch (const std::logic_error& fault) {
        EXPECT_STREQ(fault.what(), "forgot to check for errors");
    }

    // While another failure unwinds, the open collector goes quietly.
    try {
        // Here the destructor runs while the runtime error is already on its way to the handler.
        // An exception that escapes a destructor during unwinding makes C++ call `std::terminate`,
        // so the collector must stay silent and let the first failure arrive unchanged.
        tarvo::internals::Ctxt ctxt;
        throw std::runtime_error("the first failure");
    } catch (const std::runtime_error& first) {
        EXPECT_STREQ(first.what(), "the first failure");
    }
}

TEST(WrapInConst, CustomRuntimePathReplacesTheExternCrate) {
    auto path = tarvo::syntax::parse_path(lex_fixture("my::rt").tokens);
    // The import differs but the alias is `_tarvo` in both forms, so code placed inside the
    // constant does not depend on which one was used. The body is left empty because the wrapper
    // alone is under test.
    std::string text = printed(tarvo::dummy::wrap_in_const(&path, {}));
    EXPECT_NE(text.find(squeezed("use my :: rt as _tarvo ;")), std::string::npos) << text;
    EXPECT_EQ(text.find(squeezed("extern crate")), std::string::npos) << text;
    EXPECT_NE(text.find(squeezed("# [doc (hidden)] # [allow (non_upper_case_globals , unused_attributes , "
                        "unused_qualifications)] const _ : () = {")),
              std::string::npos)
        << text;
}

TEST(Fragment, EachPlaceDecidesThePunctuation) {
    // Spans of the user's tokens, so that a printer that dropped or replaced them shows.
    TokenStream body = tarvo::tokens::testing::lexed("x . f ( )", Span::from_handle(7));
    auto expr = tarvo::Fragment::expr(body);
    auto block = tarvo::Fragment::block(body);
    struct Case {
        // The table refers to the two fragments and does not copy them, so they must outlive it.
        // The same tokens give different text by place: as an expression a block needs braces, as
        // statements it needs none, and as a match arm a bare expression needs a comma after it
        // where a braced block does not.
        const tarvo::Fragment& fragment;
        std::string as_expr, as_stmts, as_arm;
    } cases[] = {
        {expr, "x.f()", "x.f()", "x.f() ,"},
        {block, "{ x.f() }", "x.f()", "{ x.f() }"},
    };
    for (const auto& c : cases) {
        const TokenStream stmts = tarvo::tokens::tokens_of(tarvo::Stmts{c.fragment});
        const TokenStream arm = tarvo::tokens::tokens_of(tarvo::Match{c.fragment});
        EXPECT_EQ(printed(tarvo::tokens::tokens_of(tarvo::Expr{c.fragment})), squeezed(c.as_expr));
        EXPECT_EQ(printed(stmts), squeezed(c.as_stmts));
        EXPECT_EQ(printed(arm), squeezed(c.as_arm));
        // The forms that take the fragment's tokens print the same trees with the same spans.
        EXPECT_TRUE(tarvo::tokens::testing::same_trees(tarvo::into_stmts(tarvo::Fragment(c.fragment)), stmts))
            << c.as_stmts;
        // The forms that take over a fragment's tokens are given a copy, so the fragment in the
        // table is left intact for the other checks.
        EXPECT_TRUE(tarvo::tokens::testing::same_trees(tarvo::into_match(tarvo::Fragment(c.fragment)), arm))
            << c.as_arm;
    }
}

// Runs the Serialize derive through the C interface. The output is copied before the buffer is
// freed, because `out.data` must not be read afterwards. Code and fault messages come back in the
// same buffer, so the caller needs `status` to tell them apart.
std::string call_derive(const std::string& buffer, uint32_t* status) {
    TarvoBuffer out;
    *status = tarvo_derive(0, reinterpret_cast<const uint8_t*>(buffer.data()), buffer.size(), &out);
    std::string bytes(reinterpret_cast<const char*>(out.data), out.len);
    tarvo_buffer_free(&out);
    return bytes;
}

TEST(CAbi, FaultsComeBackAsMessagesNeverAsAborts) {
    uint32_t status = 0;
    // The escape ends before the `g`, which is not a hexadecimal digit, so the buffer starts with
    // the single byte 7 followed by plain text.
    std::string message = call_derive(std::string("\x07garbage"), &status);
    EXPECT_EQ(status, TARVO_FAULT);
    EXPECT_NE(message.find("malformed token buffer"), std::string::npos) << message;
}

TEST(CAbi, TooDeepInputBecomesACompileError) {
    // An item followed by 100000 nested empty groups, all at the call site.
    auto shallow = lex_fixture("struct S;").tokens;
    // The groups are appended as raw bytes to an encoded item, which works because the stream
    // simply continues after its last token.
    std::string buffer = tarvo::tokens::encode(shallow);
    std::string opens, closes;
    for (int i = 0; i < 100000; ++i) {
        // The length 14 has to be given, since the literal contains zero bytes and a string built
        // without a length would end at the first of them. 100,000 openings of 14 bytes and as
        // many closings of one byte add about 1.5 MB.
        opens += std::string("\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 14);
        closes += "\x04";
    }
    uint32_t status = 0;
    std::string output = call_derive(buffer + opens + closes, &status);
    // Input nested too deeply is an error in the user's code and not a fault of the call, so the
    // status is still OK and the message arrives as tokens to be compiled.
    ASSERT_EQ(status, TARVO_OK);
    auto decoded = tarvo::tokens::decode(reinterpret_cast<const uint8_t*>(output.data()), output.size());
    ASSERT_TRUE(std::holds_alternative<TokenStream>(decoded));
    EXPECT_NE(printed(std::get<TokenStream>(decoded)).find(squeezed("tokens nested too deeply")), std::string::npos);
}

TEST(CAbi, OneRoundTripThroughTheWireFormat) {
    uint32_t status = 0;
    const TokenStream input = lex_fixture("struct Unit;").tokens;
    std::string output = call_derive(tarvo::tokens::encode(input), &status);
    ASSERT_EQ(status, TARVO_OK);
    // The output refers back to the input's tokens it repeats.
    auto decoded = tarvo::tokens::decode(reinterpret_cast<const uint8_t*>(output.data()), output.size(), &input);
    ASSERT_TRUE(std::holds_alternative<TokenStream>(decoded));
    EXPECT_NE(printed(std::get<TokenStream>(decoded)).find(squeezed("serialize_unit_struct")), std::string::npos);
}

}  // namespace
