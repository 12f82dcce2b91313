// Error values: spans from printed nodes, combining, and the compile_error! tokens.
#include <gtest/gtest.h>

#include "syntax/error.hpp"
#include "syntax/items.hpp"
#include "syntax_support.hpp"
#include "tokens/printer.hpp"

namespace tarvo::syntax {
namespace {

using testing::find_span;
using testing::lex;
using tokens::Span;

TEST(ErrorNewSpanned, RunsFromTheFirstToTheLastPrintedToken) {
    tokens::TokenStream input = lex("struct S { a: Vec<u8>, b: [u8; 4] }");
    DeriveInput item = parse_derive_input(input);
    const Punctuated<Field>& fields = item.data.struct_data()->fields.named()->named;

    Error a = Error::new_spanned(fields[0], "a");
    EXPECT_EQ(a.messages()[0].start, find_span(input, "a"));
    // Angle brackets are plain punctuation rather than a group, so the last token of field `a` is
    // the `>` that closes `Vec<u8>`.
    EXPECT_EQ(a.messages()[0].end, find_span(input, ">"));

    // A group at either end contributes its opening and closing delimiter.
    Error b = Error::new_spanned(fields[1].ty, "b");
    EXPECT_EQ(b.messages()[0].start, find_span(input, "["));
    EXPECT_EQ(b.messages()[0].end, find_span(input, "]"));

    // The item starts with a keyword and ends with a group, so the end must be the closing brace
    // and not the last token inside it.
    Error whole = Error::new_spanned(item, "item");
    EXPECT_EQ(whole.messages()[0].start, find_span(input, "struct"));
    EXPECT_EQ(whole.messages()[0].end, find_span(input, "}"));
}

// The fields of a unit struct print no tokens. The `;` is not theirs, so there is no first or last
// token to take a span from.
TEST(ErrorNewSpanned, NothingPrintedIsTheCallSite) {
    DeriveInput unit = parse_derive_input(lex("struct S;"));
    Error e = Error::new_spanned(unit.data.struct_data()->fields, "unit");
    EXPECT_TRUE(e.messages()[0].start.is_call_site());
    EXPECT_TRUE(e.messages()[0].end.is_call_site());
}

TEST(ErrorCombine, AppendsInOrder) {
    Error e(Span::from_handle(1), "one");
    Error two(Span::from_handle(2), "two");
    // `two` already holds two messages when it is combined into `e`, so the result must be the
    // flat list one, two, three and not just the first message of each error.
    two.combine(Error(Span::from_handle(3), "three"));
    e.combine(std::move(two));
    ASSERT_EQ(e.messages().size(), 3u);
    EXPECT_EQ(e.messages()[0].text, "one");
    EXPECT_EQ(e.messages()[1].text, "two");
    EXPECT_EQ(e.messages()[2].text, "three");
    // The span has to travel with its text through both moves.
    EXPECT_EQ(e.messages()[2].start.handle(), 3u);
}

TEST(ErrorToCompileError, OneInvocationPerMessageSpannedStartToEnd) {
    // Start and end differ so that the test can tell which one each token takes. The quote and the
    // newline check that the message is escaped when it becomes a string literal.
    Error e(Span::from_handle(5), Span::from_handle(9), "bad \"x\"\n");
    e.combine(Error(Span::from_handle(11), "second"));
    tokens::TokenStream out = e.to_compile_error();
    EXPECT_EQ(tokens::to_string(out),
              ":: core :: compile_error ! {\"bad \\\"x\\\"\\n\"} :: core :: compile_error ! {\"second\"}");
    // Each message gives eight trees: two colons, `core`, two colons, `compile_error`, `!` and the
    // brace group. The first invocation takes 0 to 7 with its braces at 7, the second takes 8 to
    // 15 with its braces at 15.
    ASSERT_EQ(out.size(), 16u);
    // `::core::compile_error!` located at the start, the braces and the message at the end;
    // every token resolves at the call site, so that `::core` means the same in every
    // edition of the user's crate.
    auto located_at = [](Span span, uint32_t handle) {
        // The span's own handle is not compared, because it also reflects how the span resolves;
        // `location()` gives the position alone.
        return span.resolves_at_call_site() && span.location().handle() == handle;
    };
    for (size_t i = 0; i < 7; ++i) EXPECT_TRUE(located_at(out[i].span(), 5)) << i;
    const tokens::Group* braces = out[7].group();
    ASSERT_NE(braces, nullptr);
    EXPECT_TRUE(located_at(braces->span_open, 9));
    EXPECT_TRUE(located_at(braces->span_close, 9));
    EXPECT_TRUE(located_at(braces->stream[0].span(), 9));
    // The first colon must be joint with the second for the pair to be read as one `::`.
    EXPECT_EQ(out[0].punct()->spacing, tokens::Spacing::Joint);
    EXPECT_EQ(out[1].punct()->spacing, tokens::Spacing::Alone);
    // The second error was built from a single span, so its end is handle 11 as well.
    EXPECT_TRUE(located_at(out[15].group()->span_open, 11));
}

}  // namespace
}  // namespace tarvo::syntax
