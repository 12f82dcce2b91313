// A token tree holds one kind: what each constructor builds, that copies and moves keep the
// nested streams, and that a tree can be assigned one of its own parts.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tokens/printer.hpp"
#include "tokens/token.hpp"

namespace tarvo::tokens {
namespace {

// `( a , "s" )` with the group's spans at 7, 8, 9.
TokenTree sample_group() {
    // The inner tokens have spans 1 to 3 in order, so the part at index `i` can be recognised by
    // span `i + 1`. The self-assignment test below relies on that.
    TokenStream inner{Ident("a", Span::from_handle(1)), Punct{',', Spacing::Alone, Span::from_handle(2)},
                      Literal{"\"s\"", Span::from_handle(3)}};
    return Group{Delimiter::Parenthesis, std::move(inner), Span::from_handle(7), Span::from_handle(8),
                 Span::from_handle(9)};
}

TEST(TokenTree, EachConstructorHoldsItsKindAndNoOther) {
    // `span` is the handle that `TokenTree::span()` must report; for a group this is the span of
    // the whole, 7, not that of a delimiter.
    struct Case {
        TokenTree tree;
        TokenKind kind;
        uint32_t span;
    };
    const Case cases[] = {
        {Ident("name", Span::from_handle(4)), TokenKind::Ident, 4},
        {Punct{'#', Spacing::Joint, Span::from_handle(5)}, TokenKind::Punct, 5},
        {Literal{"0x1Fu8", Span::from_handle(6)}, TokenKind::Literal, 6},
        {sample_group(), TokenKind::Group, 7},
    };
    for (const Case& c : cases) {
        const std::string shown = to_string(c.tree);
        EXPECT_EQ(c.tree.kind(), c.kind) << shown;
        // An accessor gives null when the tree holds another kind, so comparing its null state
        // with the expected kind checks all four accessors on each case.
        EXPECT_EQ(c.tree.ident() != nullptr, c.kind == TokenKind::Ident) << shown;
        EXPECT_EQ(c.tree.punct() != nullptr, c.kind == TokenKind::Punct) << shown;
        EXPECT_EQ(c.tree.literal() != nullptr, c.kind == TokenKind::Literal) << shown;
        EXPECT_EQ(c.tree.group() != nullptr, c.kind == TokenKind::Group) << shown;
        EXPECT_EQ(c.tree.span().handle(), c.span) << shown;
    }
    EXPECT_EQ(to_string(cases[2].tree), "0x1Fu8");
    EXPECT_EQ(cases[1].tree.punct()->spacing, Spacing::Joint);
}

TEST(TokenTree, CopiesAndMovesKeepTheValueAndCopiesAreTheirOwn) {
    TokenTree original = sample_group();
    TokenTree copy = original;
    // Both the nested stream and the spans of the copy are changed. The original keeping three
    // tokens and closing span 9 shows that the copy shares neither.
    copy.group()->stream.push_back(Ident("b"));
    copy.set_span(Span::from_handle(11));
    EXPECT_EQ(original.group()->stream.size(), 3u);
    EXPECT_EQ(original.group()->span_close.handle(), 9u);
    // `set_span` on a group also reaches its delimiters: the opening span was 8 and is now 11.
    EXPECT_EQ(copy.group()->span_open.handle(), 11u);
    EXPECT_EQ(to_string(copy), "(a, \"s\" b)");

    TokenTree moved = std::move(copy);
    EXPECT_EQ(to_string(moved), "(a, \"s\" b)");

    // Assignment across kinds replaces the value; within a kind, too.
    TokenTree target = Ident("x");
    // The target goes from identifier to group, literal, group and identifier again, so values
    // with and without a nested stream replace one another.
    target = original;
    EXPECT_EQ(target.kind(), TokenKind::Group);
    EXPECT_EQ(to_string(target), "(a, \"s\")");
    target = Literal{"1", Span()};
    EXPECT_EQ(to_string(target), "1");
    target = std::move(moved);
    EXPECT_EQ(to_string(target), "(a, \"s\" b)");
    TokenTree other = Ident("y");
    target = other;
    EXPECT_EQ(to_string(target), "y");
}

// The part lives in the value being replaced: the assignment must take it out first.
TEST(TokenTree, ATreeCanBeAssignedOneOfItsOwnParts) {
    for (size_t part = 0; part < 3; ++part) {
        TokenTree by_copy = sample_group();
        // The source sits in the stream that the target owns. Releasing the old group first would
        // destroy the source before it was read.
        by_copy = by_copy.group()->stream[part];
        TokenTree by_move = sample_group();
        by_move = std::move(by_move.group()->stream[part]);
        // The expected text comes from a fresh group, because the two groups above have already
        // been replaced by their parts.
        const std::string expected = to_string(sample_group().group()->stream[part]);
        EXPECT_EQ(to_string(by_copy), expected) << part;
        EXPECT_EQ(to_string(by_move), expected) << part;
        EXPECT_EQ(by_move.span().handle(), part + 1) << part;
    }
    TokenTree nested = Group{Delimiter::Bracket, TokenStream{sample_group()}, {}, {}, {}};
    // Here the part is itself a group, so its own nested stream must survive the destruction of
    // the group around it.
    nested = std::move(nested.group()->stream[0]);
    EXPECT_EQ(to_string(nested), "(a, \"s\")");
}

}  // namespace
}  // namespace tarvo::tokens
