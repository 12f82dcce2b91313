// The semantic checks on whole items: what they accept (no false alarms) and exactly what they
// report, in order, for the cases that sit on a rule's edge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internals/ast.hpp"
#include "syntax/items.hpp"
#include "syntax_support.hpp"

namespace tarvo::internals {
namespace {

// Runs the checks of one derive over `source` and returns their messages in the order they were
// reported. The container that `from_ast` builds is dropped, since the messages alone matter here.
// `check` consumes the collector and yields nothing when no error was reported, which leaves the
// vector empty.
std::vector<std::string> messages_of(std::string_view source, Derive derive) {
    syntax::DeriveInput item = syntax::parse_derive_input(syntax::testing::lex(source));
    Ctxt ctxt;
    Container::from_ast(ctxt, item, derive);
    std::vector<std::string> messages;
    if (auto errors = std::move(ctxt).check())
        for (const auto& m : errors->messages()) messages.push_back(m.text);
    return messages;
}

// Items that come close to breaking a rule but keep it. For example, a field called `type` clashes
// with the tag `type`, but not when it is skipped, when its variant is untagged, or when it is
// left out of serializing and read as `kind`. Likewise a tuple field without a default may not
// follow one that has it, unless the container itself has a default.
const char* const kAccepted[] = {
    "#[tarvo(field_identifier)] enum F { A, B, Other(String) }",
    "enum E { A, #[tarvo(other)] Unknown }",
    "#[tarvo(tag = \"type\")] enum E { A { #[tarvo(skip)] r#type: u8 } }",
    "#[tarvo(tag = \"type\")] enum E { A(u8), B { x: u8 }, C }",
    "#[tarvo(tag = \"type\")] enum E { #[tarvo(untagged)] A { r#type: u8 } }",
    "#[tarvo(tag = \"type\")] enum E { A { #[tarvo(skip_serializing, rename(deserialize = \"kind\"))] r#type: u8 } }",
    "#[tarvo(remote = \"Other\")] struct Local<T>(T);",
    "#[tarvo(remote = \"Other<u8>\")] struct Local(u8);",
    "#[tarvo(remote = \"Other\")] struct Local { #[tarvo(getter = \"Other::a\")] a: u8 }",
    "#[tarvo(default)] struct S(u8, #[tarvo(default)] u8, u8);",
    "struct S(#[tarvo(default)] u8);",
    "struct S(u8, #[tarvo(default)] u8, #[tarvo(default)] u8);",
    "enum E { A, #[tarvo(untagged)] B(u8), #[tarvo(untagged)] C(u8) }",
    "enum E { #[tarvo(untagged)] A(u8), #[tarvo(untagged)] B(u8) }",
    "#[tarvo(default)] struct S {}",
    "enum E<'a> { #[tarvo(borrow)] V(&'a str) }",
    "enum E { #[tarvo(alias = \"x\", alias = \"y\")] A }",
    "struct S { #[tarvo(flatten)] a: M }",
    "enum E { V { #[tarvo(flatten)] a: M } }",
    "#[tarvo(tag = \"t\", content = \"c\")] enum E { A }",
    "#[tarvo(transparent)] struct W<T> { a: u8, #[tarvo(skip)] b: u8, c: PhantomData<T> }",
    "enum E { #[tarvo(serialize_with = \"f\")] A(#[tarvo(skip_deserializing)] u8) }",
    "#[tarvo()] #[tarvo(expecting = \"x\",)] #[tarvo(bound = \"\")] struct S;",
};

TEST(Checks, AcceptEveryItemOnTheSafeSideOfTheirRules) {
    for (const char* item : kAccepted) {
        // Both derives must accept each item, because an attribute that concerns one direction
        // must not raise an error while the other is being derived.
        for (Derive derive : {Derive::Serialize, Derive::Deserialize}) {
            SCOPED_TRACE(item);
            EXPECT_EQ(messages_of(item, derive), std::vector<std::string>{});
        }
    }
}

struct Reported {
    const char* item;
    Derive derive;
    std::vector<std::string> messages;
};

TEST(Checks, ReportExactlyWhatTheRulesSay) {
    // Fields count from 0. In the first case field 1 has the default, field 2 passes because it is
    // not deserialized, and field 3 is the one reported; the message still names field 1.
    const std::string previous_1 = "field must have #[tarvo(default)] because previous field 1 has #[tarvo(default)]";
    // Several cases break a rule more than once and expect a single message: two fields with a
    // getter, or two tuple variants with two fields each under a tag. Different rules broken by
    // one item are reported separately, so `from`, `into` and the second transparent field give
    // three messages, in that order. The union case shows that the misplaced attribute is reported
    // before the union itself.
    const Reported cases[] = {
        {"struct S(u8, #[tarvo(default)] u8, #[tarvo(skip_deserializing)] u8, u8);", Derive::Serialize,
         {previous_1}},
        {"struct S { #[tarvo(getter = \"a\")] a: u8, #[tarvo(getter = \"b\")] b: u8 }", Derive::Serialize,
         {"#[tarvo(getter = \"...\")] can only be used in structs that have #[tarvo(remote = \"...\")]"}},
        {"enum E { #[tarvo(untagged)] A(u8), B(u8), #[tarvo(untagged)] C(u8) }", Derive::Serialize,
         {"all variants with the #[tarvo(untagged)] attribute must be placed at the end of the enum"}},
        {"#[tarvo(tag = \"type\")] enum E { A { #[tarvo(rename = \"kind\", alias = \"type\")] x: u8, r#type: u8 } }",
         Derive::Serialize, {"variant field name `type` conflicts with internal tag"}},
        {"#[tarvo(transparent)] struct W { #[tarvo(default)] a: u8, b: u8 }", Derive::Serialize,
         {"#[tarvo(transparent)] requires struct to have at most one transparent field"}},
        {"#[tarvo(transparent)] struct W { #[tarvo(skip)] a: u8 }", Derive::Deserialize,
         {"#[tarvo(transparent)] requires at least one field that is neither skipped nor has a default"}},
        {"#[tarvo(transparent, from = \"X\", into = \"Y\")] struct W { a: u8, b: u8 }", Derive::Serialize,
         {"#[tarvo(transparent)] is not allowed with #[tarvo(from = \"...\")]",
          "#[tarvo(transparent)] is not allowed with #[tarvo(into = \"...\")]",
          "#[tarvo(transparent)] requires struct to have at most one transparent field"}},
        {"#[tarvo(tag = \"t\")] enum E { A(u8, u8), B(), C(String, u8) }", Derive::Serialize,
         {"#[tarvo(tag = \"...\")] cannot be used with tuple variants"}},
        {"#[tarvo(field_identifier)] union U { a: u8 }", Derive::Serialize,
         {"#[tarvo(field_identifier)] can only be used on an enum", "Tarvo does not support derive for unions"}},
    };
    for (const Reported& c : cases) {
        SCOPED_TRACE(c.item);
        // Whole lists are compared, so a missing, extra, repeated or reordered message fails the
        // case, not just a wrong text.
        EXPECT_EQ(messages_of(c.item, c.derive), c.messages);
    }
}

}  // namespace
}  // namespace tarvo::internals
