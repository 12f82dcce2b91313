/*
 * Checks how a rename rule turns Rust names into other spellings, and how an unknown rule is
 * reported. A table drives eight rules through two conversions, one for variant names, which start
 * out in PascalCase, and one for field names, which start out in snake_case. Separate tests then
 * cover non-ASCII letters, results that come out empty, rule texts that must be refused, the error
 * text and the choice between two rules.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "internals/case.hpp"

namespace {

using tarvo::internals::case_::ParseError;
using tarvo::internals::case_::RenameRule;

// An unknown rule is recorded as a failure and replaced by the default rule, which leaves names
// alone, so a loop over many rows can go on to the next one.
RenameRule parse(std::string_view text) {
    std::optional<RenameRule> result = RenameRule::from_str(text);
    if (!result) {
        ADD_FAILURE() << ParseError(std::string(text)).to_string();
        return RenameRule();
    }
    return *result;
}

struct WorkedRow {
    const char* rule;
    const char* variant_name;  // from `VariantName`
    const char* variant_xml;   // from `XMLParser`
    const char* field_name;    // from `field_name`
    const char* field_odd;     // from `_x__y_`
};

// Fields count as snake_case already, so `lowercase` leaves `field_name` as it is and `kebab-case`
// swaps underscores for hyphens one for one. PascalCase drops the underscores of `_x__y_` and
// raises the letter after each run, giving `XY`; camelCase also lowers the first letter, giving
// `xY`.
const WorkedRow kWorked[] = {
    {"lowercase", "variantname", "xmlparser", "field_name", "_x__y_"},
    {"UPPERCASE", "VARIANTNAME", "XMLPARSER", "FIELD_NAME", "_X__Y_"},
    {"PascalCase", "VariantName", "XMLParser", "FieldName", "XY"},
    {"camelCase", "variantName", "xMLParser", "fieldName", "xY"},
    {"snake_case", "variant_name", "x_m_l_parser", "field_name", "_x__y_"},
    {"SCREAMING_SNAKE_CASE", "VARIANT_NAME", "X_M_L_PARSER", "FIELD_NAME", "_X__Y_"},
    {"kebab-case", "variant-name", "x-m-l-parser", "field-name", "-x--y-"},
    {"SCREAMING-KEBAB-CASE", "VARIANT-NAME", "X-M-L-PARSER", "FIELD-NAME", "-X--Y-"},
};

TEST(RenameRule, WorkedResults) {
    for (const WorkedRow& row : kWorked) {
        SCOPED_TRACE(row.rule);
        RenameRule rule = parse(row.rule);
        EXPECT_EQ(rule.apply_to_variant("VariantName"), row.variant_name);
        // Every capital after the first starts a word of its own, so the acronym is split too:
        // `XMLParser` becomes `x_m_l_parser` in snake_case.
        EXPECT_EQ(rule.apply_to_variant("XMLParser"), row.variant_xml);
        EXPECT_EQ(rule.apply_to_field("field_name"), row.field_name);
        EXPECT_EQ(rule.apply_to_field("_x__y_"), row.field_odd);
    }
}

TEST(RenameRule, NoneLeavesNamesAlone) {
    RenameRule none;
    EXPECT_TRUE(none.is_none());
    EXPECT_EQ(none.apply_to_variant("XMLParser"), "XMLParser");
    EXPECT_EQ(none.apply_to_field("_x__y_"), "_x__y_");
}

TEST(RenameRule, OnlyAsciiLettersChangeCase) {
    EXPECT_EQ(parse("camelCase").apply_to_variant("Ärger"), "Ärger");
    EXPECT_EQ(parse("snake_case").apply_to_variant("Ärger"), "Ärger");
    EXPECT_EQ(parse("UPPERCASE").apply_to_field("straße"), "STRAßE");
    EXPECT_EQ(parse("PascalCase").apply_to_field("_ärger"), "ärger");
}

TEST(RenameRule, SnakeCaseSplitsBeforeUnicodeUpperCase) {
    // The break and the lowering use different tests: `Ä` counts as upper case and gets an
    // underscore before it, yet keeps its form because it is not an ASCII letter.
    EXPECT_EQ(parse("snake_case").apply_to_variant("FooÄr"), "foo_Är");
    EXPECT_EQ(parse("kebab-case").apply_to_variant("FooΩmega"), "foo-Ωmega");
    // Title-case letters (Dž) and letters without case (中) are no break.
    EXPECT_EQ(parse("snake_case").apply_to_variant("Fooǅ中"), "fooǅ中");
}

TEST(RenameRule, FieldOfOnlyUnderscoresVanishesInPascalAndCamelCase) {
    // With the underscores dropped there is no first letter left, so the camelCase step that
    // lowers it has to cope with an empty name.
    EXPECT_EQ(parse("PascalCase").apply_to_field("__"), "");
    EXPECT_EQ(parse("camelCase").apply_to_field("__"), "");
}

TEST(RenameRule, NamesAreCaseSensitiveAndNoneCannotBeWritten) {
    for (const char* text : {"Lowercase", "snake-case", "none", "", "camel"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RenameRule::from_str(text), std::nullopt);
    }
}

TEST(ParseError, NamesEveryRuleInTableOrder) {
    EXPECT_EQ(ParseError("camel").to_string(),
              "unknown rename rule `rename_all = \"camel\"`, expected one of \"lowercase\", "
              "\"UPPERCASE\", \"PascalCase\", \"camelCase\", \"snake_case\", "
              "\"SCREAMING_SNAKE_CASE\", \"kebab-case\", \"SCREAMING-KEBAB-CASE\"");
}

TEST(ParseError, ShowsTheUnknownTextInDebugForm) {
    // The quote, the backslash and the newline must each come out escaped. The comparison stops at
    // `expected` because the list of rules after it is checked above.
    std::string msg = ParseError("a\"b\\c\nd").to_string();
    std::string expected_start = "unknown rename rule `rename_all = \"a\\\"b\\\\c\\nd\"`, expected";
    EXPECT_EQ(msg.substr(0, expected_start.size()), expected_start);
}

TEST(RenameRule, OrPrefersItselfUnlessNone) {
    RenameRule upper(RenameRule::UpperCase);
    RenameRule camel(RenameRule::CamelCase);
    EXPECT_EQ(upper.or_(camel), upper);
    EXPECT_EQ(RenameRule().or_(camel), camel);
    EXPECT_TRUE(RenameRule().or_(RenameRule()).is_none());
}

}  // namespace
