// Nodes are values: a copy is deep, and a node can be given one of its own parts.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "syntax/types.hpp"
#include "syntax_support.hpp"
#include "tokens/template.hpp"

namespace tarvo::syntax {
namespace {

using testing::lex;
using testing::normalized;
using testing::text;

std::string type_text(const Type& ty) { return text(tokens::tokens_of(ty)); }

TEST(Nodes, ACopyIsDeepAndANodeTakesOneOfItsOwnParts) {
    Type outer = parse_type(lex("((u8, Vec<u16>))"));
    Type copy = outer;
    copy.as<TypeParen>()->elem = parse_type(lex("u32"));
    EXPECT_EQ(type_text(outer), normalized("((u8, Vec<u16>))"));
    EXPECT_EQ(type_text(copy), normalized("(u32)"));

    outer = *outer.as<TypeParen>()->elem;
    EXPECT_EQ(type_text(outer), normalized("(u8, Vec<u16>)"));
    outer = std::move(outer.as<TypeTuple>()->elems[1]);
    EXPECT_EQ(type_text(outer), normalized("Vec<u16>"));
}

// The box under every recursive node: its copy is deep, it can be given a part of its own
// value, and a box moved from still copies (as a default node).
TEST(Nodes, ABoxKeepsItsValueThroughCopiesMovesAndItsOwnParts) {
    Box<Type> whole(parse_type(lex("((u8, Vec<u16>))")));
    Box<Type> copy(whole);
    *copy = parse_type(lex("u32"));
    EXPECT_EQ(type_text(*whole), normalized("((u8, Vec<u16>))"));
    EXPECT_EQ(type_text(*copy), normalized("u32"));

    const Box<Type>& self = whole;
    whole = self;
    EXPECT_EQ(type_text(*whole), normalized("((u8, Vec<u16>))"));
    whole = whole->as<TypeParen>()->elem;
    EXPECT_EQ(type_text(*whole), normalized("(u8, Vec<u16>)"));
    whole = whole->as<TypeTuple>()->elems[1];
    EXPECT_EQ(type_text(*whole), normalized("Vec<u16>"));

    Box<Type> taken(std::move(whole));
    EXPECT_EQ(type_text(*taken), normalized("Vec<u16>"));
    Box<Type> after_move(whole);
    EXPECT_EQ(type_text(*after_move), "");
    copy = std::move(taken);
    EXPECT_EQ(type_text(*copy), normalized("Vec<u16>"));
}

}  // namespace
}  // namespace tarvo::syntax
