/*
 * Checks a string type that either owns its characters or shares those of another text, as the
 * tokens of a template do. The tests take both forms through copying, moving, assigning, comparing
 * and joining, and expect the same results from each. The last one goes through a real template
 * and checks that tokens copied from an expansion stay readable and can be changed without
 * touching the others.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tokens/template.hpp"
#include "tokens/text.hpp"

namespace tarvo::tokens {
namespace {

// Names over the 15 bytes a std::string keeps inline, and short ones.
const std::string kLong = "SerializeStructVariant_serialize_newtype_variant";
const std::string kShort = "x";

TEST(Text, CopiesMovesAndAssignmentsBetweenOwnAndSharedTextKeepTheText) {
    const Text long_own(kLong);
    const Text short_own(kShort);
    // The shared texts are made from the own ones and declared after them, so they are destroyed
    // first.
    const Text long_shared = Text::of_template(long_own);
    const Text short_shared = Text::of_template(short_own);
    struct Case {
        const char* name;
        const Text* target;  // what is assigned over
        const Text* source;
    };
    // The names read as source over target: `shared_over_own` assigns `short_shared` to a copy of
    // `long_own`. In all of these the length changes as well, from long to short or back.
    const std::vector<Case> cases = {
        {"own_over_own", &short_own, &long_own},     {"shared_over_own", &long_own, &short_shared},
        {"own_over_shared", &long_shared, &short_own}, {"shared_over_shared", &short_shared, &long_shared},
        {"long_over_short", &short_own, &long_shared},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = c.source->str();
        // Work is done on copies of the target and the source, so the four texts can serve several
        // cases and be checked again after the loop.
        Text copied = *c.target;
        copied = *c.source;
        EXPECT_EQ(copied, expected);
        Text moved = *c.target;
        Text from = *c.source;
        moved = std::move(from);
        EXPECT_EQ(moved, expected);
        Text built(std::move(moved));
        EXPECT_EQ(built, expected);
        EXPECT_EQ(built.size(), expected.size());
        const Text& itself = copied;
        // Source and target are the same object here, so an assignment that dropped the old text
        // before reading the new one would lose it.
        copied = itself;
        EXPECT_EQ(copied, expected);
    }
    // The texts copied from stay as they were.
    EXPECT_EQ(long_own, kLong);
    EXPECT_EQ(short_own, kShort);
    EXPECT_EQ(long_shared, kLong);
    EXPECT_EQ(short_shared, kShort);
}

TEST(Text, ComparesAndConcatenatesAsItsString) {
    const Text own("abc");
    const Text shared = Text::of_template(own);
    // Both forms go through the same checks, since callers are not meant to notice which one they
    // hold.
    for (const Text* text : {&own, &shared}) {
        EXPECT_EQ(*text, "abc");
        EXPECT_EQ(*text, std::string_view("abc"));
        EXPECT_EQ(*text, std::string("abc"));
        EXPECT_NE(*text, "ab");
        EXPECT_NE(*text, "abd");
        EXPECT_LT(*text, Text("abd"));
        EXPECT_GT(*text, Text("ab"));
        EXPECT_EQ("r#" + *text + "!", "r#abc!");
        EXPECT_EQ(std::string_view(*text).substr(1), "bc");
    }
    EXPECT_EQ(Text(), "");
    EXPECT_TRUE(Text().empty());
}

// A template's tokens refer to its text: every expansion, and copies of one that outlive
// another expansion, read the template's names whole.
TEST(Text, ExpansionsReadTheTemplatesTextAfterOtherOutputsAreGone) {
    static const Template tpl(
        "fn SerializeStructVariant_serialize_newtype_variant() -> \"a literal over fifteen bytes\" {}");
    TokenStream kept;
    for (int i = 0; i < 3; ++i) {
        TokenStream out = tpl.expand();
        // The copy is taken from the first output, which is destroyed at the end of this pass; two
        // more expansions follow before `kept` is read.
        if (i == 0) kept = out;
    }
    // The seven trees are `fn`, the name, `()`, `-`, `>`, the literal and `{}`, which puts the
    // name at 1 and the literal at 5.
    ASSERT_EQ(kept.size(), 7u);
    ASSERT_NE(kept[1].ident(), nullptr);
    EXPECT_EQ(kept[1].ident()->text, "SerializeStructVariant_serialize_newtype_variant");
    ASSERT_NE(kept[5].literal(), nullptr);
    EXPECT_EQ(kept[5].literal()->text, "\"a literal over fifteen bytes\"");
    // A copy renamed afterwards changes alone.
    TokenStream renamed = kept;
    renamed[1].ident()->text = "g";
    EXPECT_EQ(renamed[1].ident()->text, "g");
    EXPECT_EQ(kept[1].ident()->text, "SerializeStructVariant_serialize_newtype_variant");
    // A fresh expansion still has the long name, so the renaming did not reach the template's own
    // text either.
    EXPECT_EQ(tpl.expand()[1].ident()->text, "SerializeStructVariant_serialize_newtype_variant");
}

}  // namespace
}  // namespace tarvo::tokens
