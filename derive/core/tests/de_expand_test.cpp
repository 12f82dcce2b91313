// Facts of the generated Deserialize code that behaviour cannot show: the impl header with
// its lifetimes and bounds, literal forms and spans.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "lib.hpp"
#include "syntax_support.hpp"

namespace {

using tarvo::syntax::testing::lex;
using tarvo::syntax::testing::normalized;
using tarvo::syntax::testing::text;
using tarvo::tokens::Span;
using tarvo::tokens::TokenStream;
using tarvo::tokens::TokenTree;

// Expands to the generated tokens. On an error it records the first message as a test failure and
// returns an empty stream, so the caller's own expectations run on without a crash.
TokenStream expand(const TokenStream& input) {
    auto result = tarvo::expand(tarvo::Derive::Deserialize, input);
    if (auto* errors = std::get_if<tarvo::syntax::Error>(&result)) {
        ADD_FAILURE() << errors->messages().front().text;
        return {};
    }
    return std::get<TokenStream>(std::move(result));
}

std::string expanded_text(const char* source) { return text(expand(lex(source))); }

// Whether the expansion of `source` holds `fragment` (source text with balanced delimiters).
bool expands_to_contain(const char* source, const char* fragment) {
    // Both sides go through the token printer's form, so the spacing and line breaks of a fragment
    // in a test do not matter, but the order of its tokens does.
    return expanded_text(source).find(normalized(fragment)) != std::string::npos;
}

// Returns the messages of a failed expansion. An empty result therefore means that code was
// generated, which is how the tests below tell a supported shape.
std::vector<std::string> errors_of(const char* source) {
    std::vector<std::string> out;
    auto result = tarvo::expand(tarvo::Derive::Deserialize, lex(source));
    if (auto* errors = std::get_if<tarvo::syntax::Error>(&result)) {
        for (const auto& message : errors->messages()) out.push_back(message.text);
    }
    return out;
}

// Visits the trees in source order, a group before its contents, so that tokens inside nested
// braces and parentheses are reached as well.
void each_tree(const TokenStream& stream, const std::function<void(const TokenTree&)>& f) {
    for (const auto& tree : stream) {
        f(tree);
        if (const auto* group = tree.group()) each_tree(group->stream, f);
    }
}

// `'de` must outlive each lifetime the fields borrow from the input. In the first item `x` borrows
// `'a` and `z` borrows `'b`, the latter without an attribute, so the header declares `'de: 'a +
// 'b`, and `T` gets its bound from the field `y`.
TEST(DeserializeExpansion, ImplHeaderPutsDeFirstOutlivingEveryBorrowedLifetime) {
    EXPECT_TRUE(expands_to_contain(
        "struct S<'a, 'b, T> { #[tarvo(borrow)] x: &'a str, y: T, z: &'b [u8] }",
        "impl<'de: 'a + 'b, 'a, 'b, T> _tarvo::Deserialize<'de> for S<'a, 'b, T> where T: _tarvo::Deserialize<'de>"));
    // The visitor names its type with `'de` first, bounds dropped.
    EXPECT_TRUE(expands_to_contain("struct S<'a> { x: &'a str }", "for __Visitor<'de, 'a>"));
    // A field that borrows 'static: the impl reads only 'static input and declares no 'de.
    EXPECT_TRUE(expands_to_contain("struct S<'de> { x: &'static str, y: PhantomData<&'de ()> }",
                                   "impl<'de> _tarvo::Deserialize<'static> for S<'de>"));
    // A type without lifetimes or borrowed fields still gets a plain `'de`, because the trait
    // itself takes that parameter.
    EXPECT_TRUE(expands_to_contain("struct U;", "impl<'de> _tarvo::Deserialize<'de> for U"));
}

TEST(DeserializeExpansion, BoundsComeFromAttributesOrInference) {
    // A container default needs `S<T>` to implement `Default`, in addition to the bound inferred
    // for `T`.
    EXPECT_TRUE(expands_to_contain("#[tarvo(default)] struct S<T> { a: T }",
                                   "where S<T>: _tarvo::__private::Default, T: _tarvo::Deserialize<'de>"));
    // A default made by a named function does not need the trait. The comma in the fragment stands
    // for the `T` bound that would follow `Default` in the where clause.
    EXPECT_FALSE(expands_to_contain("#[tarvo(default = \"make\")] struct S<T> { a: T }", "Default,"));
    // A written bound takes the place of the inferred ones, including the `Default` bound that the
    // container attribute would otherwise add.
    EXPECT_TRUE(expands_to_contain("#[tarvo(bound = \"T: Tr\")] #[tarvo(default)] struct S<T> { a: T }",
                                   "for S<T> where T: Tr"));
    // Skipped fields and fields read through a function need no bound.
    EXPECT_FALSE(expands_to_contain(
        "struct S<T, U> { #[tarvo(skip_deserializing)] a: T, #[tarvo(deserialize_with = \"f\")] b: U }",
        ": _tarvo::Deserialize<'de>,"));
}

TEST(DeserializeExpansion, IdentifierIndexesCountOnlyReadFieldsButNamesKeepPositions) {
    const char* source = "struct S { a: u8, #[tarvo(skip_deserializing)] b: u8, c: u8 }";
    // `b` is at position 1 and is not read, so the enum has no `__field1`. The numbers an input
    // may use as identifiers have no such gap: index 1 stands for `c`, whose variant is still
    // called `__field2` after its position.
    EXPECT_TRUE(expands_to_contain(source, "enum __Field { __field0, __field2, __ignore, }"));
    EXPECT_TRUE(expands_to_contain(source, "0u64 => _tarvo::__private::Ok(__Field::__field0), "
                                           "1u64 => _tarvo::__private::Ok(__Field::__field2),"));
    EXPECT_TRUE(expands_to_contain(source, "const FIELDS: &'static [&'static str] = &[\"a\", \"c\"];"));
    // A tuple struct passes its number of fields, here 2, to the deserializer together with its
    // name.
    EXPECT_TRUE(expands_to_contain("struct P(u8, String);",
                                   "__deserializer, \"P\", 2usize, __Visitor"));
}

TEST(DeserializeExpansion, ByteNamesAreEscapedByteStrings) {
    const char* source = "struct S { #[tarvo(rename = \"caf\\u{e9}\", alias = \"a\\\"b\")] x: u8 }";
    // Byte strings cannot hold `é` directly, so its two UTF-8 bytes are written as `\xc3\xa9`,
    // while the string pattern on the next line keeps the character. The quote is escaped in both
    // forms, and the alias comes before the main name.
    EXPECT_TRUE(expands_to_contain(source, "b\"a\\\"b\" | b\"caf\\xc3\\xa9\" =>"));
    EXPECT_TRUE(expands_to_contain(source, "\"a\\\"b\" | \"caf\xc3\xa9\" =>"));
}

TEST(DeserializeExpansion, FieldReadsCarryTheFieldsSpanAndLocalsTheCallSite) {
    TokenStream input = lex("struct S { x: u8 }");
    Span x;
    each_tree(input, [&](const TokenTree& t) {
        if (t.is_ident("x")) x = t.span();
    });
    // The comparison below needs a real source span for `x`; at the call site it could not be told
    // apart from the spans of the generated locals.
    ASSERT_FALSE(x.is_call_site());
    TokenStream out = expand(input);
    size_t at_field = 0;
    size_t elsewhere = 0;
    each_tree(out, [&](const TokenTree& t) {
        if (t.is_ident("next_value") || t.is_ident("next_element") || t.is_ident("missing_field")) {
            // The conditional picks which of the two counters is incremented.
            ++(t.span() == x ? at_field : elsewhere);
        }
        if (t.is_ident("__map") || t.is_ident("__seq") || t.is_ident("__field0")) {
            EXPECT_TRUE(t.span().is_call_site());
        }
    });
    // The element, the value and the absent value of `x`; the skipped value of an unknown key
    // is nobody's field.
    EXPECT_EQ(at_field, 3u);
    EXPECT_EQ(elsewhere, 1u);
}

TEST(DeserializeExpansion, OwnRuntimePathOnlyInTheHeader) {
    const char* source = "#[tarvo(crate = \"my::rt\")] struct S { a: u8 }";
    // Inside the constant the custom path is bound to the usual alias `_tarvo`. The impl header
    // and the method's where clause spell out the written path, while calls in the body go through
    // the alias.
    EXPECT_TRUE(expands_to_contain(source, "use my::rt as _tarvo;"));
    EXPECT_TRUE(expands_to_contain(source, "impl<'de> my::rt::Deserialize<'de> for S"));
    EXPECT_TRUE(expands_to_contain(source, "where __D: my::rt::Deserializer<'de>,"));
    EXPECT_TRUE(expands_to_contain(source, "_tarvo::Deserializer::deserialize_struct"));
}

TEST(DeserializeExpansion, ShapesNotGeneratedYetGetOnePlainError) {
    // The container's own `Default` bound cannot name a const parameter yet.
    EXPECT_EQ(errors_of("#[tarvo(default)] struct S<const N: usize> { a: [u8; N] }"),
              std::vector<std::string>{"Tarvo does not support const generics yet"});
    // A default on a field does not bring in the `Default` bound on the container, so the same
    // const parameter is accepted here.
    EXPECT_TRUE(errors_of("struct S<const N: usize> { #[tarvo(default)] a: [u8; N] }").empty());
    // Enums of every kind, and remote containers, are generated.
    EXPECT_TRUE(errors_of("#[tarvo(variant_identifier)] enum E { A }").empty());
    EXPECT_TRUE(errors_of("enum E { A }").empty());
    EXPECT_TRUE(errors_of("#[tarvo(remote = \"a::R\")] enum E { A }").empty());
    EXPECT_TRUE(errors_of("#[tarvo(remote = \"a::R\")] struct S { a: u8 }").empty());
}

}  // namespace
