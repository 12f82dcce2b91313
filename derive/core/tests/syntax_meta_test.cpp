// The walker of `#[tarvo(...)]` items, over attributes the syntax layer parsed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internals/attr_meta.hpp"
#include "syntax/items.hpp"
#include "syntax_support.hpp"
#include "tokens/printer.hpp"
#include "tokens/template.hpp"

namespace tarvo::syntax {
namespace {

using internals::attr::MetaItem;
using testing::find_span;
using testing::lex;

// The item's attribute and the tokens it came from (for spans).
struct Fixture {
    // Members are initialised in the order of their declaration, so `tokens` has to stay declared
    // before `item`, which is parsed from it.
    explicit Fixture(const std::string& attr) : tokens(lex(attr + " struct S;")), item(parse_derive_input(tokens)) {}
    const Attribute& attr() const { return item.attrs.at(0); }
    tokens::TokenStream tokens;
    DeriveInput item;
};

// Printing separates the tokens with spaces, so `x::y` is expected as `x :: y`.
std::string path_text(const MetaItem& m) { return tokens::to_string(tokens::tokens_of(m.path())); }

// Walks every item, reading `= value` and nested lists where they are written.
std::vector<std::string> walk_all(const Attribute& attr) {
    std::vector<std::string> seen;
    // A named std::function, because the handler passes itself on for nested lists and a lambda
    // cannot refer to itself. Nested items land in the same flat vector, right after the name of
    // their list.
    std::function<void(MetaItem&)> handler = [&](MetaItem& m) {
        seen.push_back(path_text(m));
        // The handler has to consume whatever follows the path, since the walker expects a comma
        // or the end when it returns. An item with neither a value nor a list is a flag, and
        // nothing more is read.
        if (m.input().peek_punct("=")) {
            seen.push_back(tokens::to_string(tokens::tokens_of(parse_expr(m.value()))));
        } else if (m.input().peek_group(tokens::Delimiter::Parenthesis)) {
            m.parse_nested_meta(handler);
        }
    };
    internals::attr::parse_nested_meta(attr, handler);
    return seen;
}

// Returns the error that ended the walk. If there was none, the test is marked as failed and an
// Error with an empty message is returned, so callers can still read `messages()[0]`.
Error walk_error(const Attribute& attr, const std::function<void(MetaItem&)>& handler) {
    try {
        internals::attr::parse_nested_meta(attr, handler);
    } catch (const Error& err) {
        return err;
    }
    ADD_FAILURE() << "walked without an error";
    return Error(tokens::Span(), "");
}

// Also covers a trailing comma at both levels, and the keywords `crate` and `type`, which are
// accepted as item names.
TEST(NestedMeta, ItemsValuesNestedListsAndKeywordPaths) {
    Fixture f("#[tarvo(a, b = \"x\", rename(serialize = \"s\", deserialize = \"d\",), crate = \"c\", type, x::y,)]");
    std::vector<std::string> expected = {"a",           "b", "\"x\"", "rename", "serialize", "\"s\"", "deserialize",
                                         "\"d\"",       "crate", "\"c\"", "type", "x :: y"};
    EXPECT_EQ(walk_all(f.attr()), expected);
}

TEST(NestedMeta, EmptyListWalksNothing) {
    Fixture f("#[tarvo()]");
    EXPECT_TRUE(f.attr().meta.list()->tokens.empty());
    EXPECT_TRUE(walk_all(f.attr()).empty());
}

// The handler has already run for `a` when the comma is found missing, so `a` is seen and `c` is
// not reached.
TEST(NestedMeta, MissingCommaEndsTheWalkAtTheToken) {
    Fixture f("#[tarvo(a b, c)]");
    std::vector<std::string> seen;
    Error err = walk_error(f.attr(), [&](MetaItem& m) { seen.push_back(path_text(m)); });
    EXPECT_EQ(seen, std::vector<std::string>{"a"});
    EXPECT_EQ(err.messages()[0].text, "expected `,`");
    EXPECT_EQ(err.messages()[0].start, find_span(f.tokens, "b"));
}

// The walker does not know which items are flags. The handler leaves the `=` unread, and it is
// then found where a comma should be.
TEST(NestedMeta, AValueAfterAFlagIsASyntaxError) {
    Fixture f("#[tarvo(skip = \"x\")]");
    Error err = walk_error(f.attr(), [](MetaItem&) {});
    EXPECT_EQ(err.messages()[0].text, "expected `,`");
    EXPECT_EQ(err.messages()[0].start, find_span(f.tokens, "="));
}

TEST(NestedMeta, ValueRequiresEq) {
    Fixture f("#[tarvo(rename \"x\")]");
    // The error comes from `value()` inside the handler and passes out through the walker.
    Error err = walk_error(f.attr(), [](MetaItem& m) { m.value(); });
    EXPECT_EQ(err.messages()[0].text, "expected `=`");
    EXPECT_EQ(err.messages()[0].start, find_span(f.tokens, "\"x\""));
}

TEST(NestedMeta, ItemErrorSpansThePathAndTheValueReadSoFar) {
    Fixture f("#[tarvo(default = \"f\", skip)]");
    Error err = walk_error(f.attr(), [](MetaItem& m) {
        parse_expr(m.value());
        // The span of `error` depends on when it is called. After the value has been read it
        // reaches to `"f"`, but not to the `skip` that follows.
        throw m.error("place");
    });
    EXPECT_EQ(err.messages()[0].start, find_span(f.tokens, "default"));
    EXPECT_EQ(err.messages()[0].end, find_span(f.tokens, "\"f\""));
}

TEST(NestedMeta, AttributesThatAreNotListsAreRejected) {
    // A bare path, a name with a value, and a list in square brackets. The last is a list to the
    // compiler too, but only parentheses are accepted here.
    for (const char* text : {"#[tarvo]", "#[tarvo = \"x\"]", "#[tarvo[x]]"}) {
        Fixture f(text);
        Error err = walk_error(f.attr(), [](MetaItem&) {});
        EXPECT_NE(err.messages()[0].text.find("#[tarvo(...)]"), std::string::npos) << text;
        EXPECT_FALSE(err.messages()[0].start.is_call_site()) << text;
    }
}

TEST(NestedMeta, AnItemMustStartWithAPath) {
    Fixture f("#[tarvo(\"x\")]");
    Error err = walk_error(f.attr(), [](MetaItem&) {});
    EXPECT_EQ(err.messages()[0].text, "expected identifier");
    EXPECT_EQ(err.messages()[0].start, find_span(f.tokens, "\"x\""));
}

}  // namespace
}  // namespace tarvo::syntax
