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

}  // namespace
}  // namespace tarvo::syntax
