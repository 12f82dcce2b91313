// Facts of the generated Serialize code that behaviour cannot show: literal suffixes, the
// form of the length, and the spans that point the compiler's errors at the field.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "expansion_support.hpp"
#include "lib.hpp"
#include "syntax_support.hpp"

namespace {

using tarvo::tokens::Span;
using tarvo::tokens::TokenStream;
using tarvo::tokens::TokenTree;

// Turns a derive error into a test failure that shows the first message, then returns an empty
// stream. ADD_FAILURE does not stop the test, so the caller goes on and its own checks run against
// no tokens.
TokenStream expand(const TokenStream& input) {
    auto result = tarvo::expand(tarvo::Derive::Serialize, input);
    if (auto* errors = std::get_if<tarvo::syntax::Error>(&result)) {
        ADD_FAILURE() << errors->messages().front().text;
        return {};
    }
    return std::get<TokenStream>(std::move(result));
}

// Visits each tree before the contents of its group, so callbacks run in source order. A group is
// passed to `f` as one tree; its delimiters are not passed separately.
void each_tree(const TokenStream& stream, const std::function<void(const TokenTree&)>& f) {
    for (const auto& tree : stream) {
        f(tree);
        if (const auto* group = tree.group()) each_tree(group->stream, f);
    }
}

std::vector<std::string> literals(const TokenStream& stream) {
    std::vector<std::string> out;
    each_tree(stream, [&](const TokenTree& t) {
        if (const auto* l = t.literal()) out.push_back(l->text);
    });
    return out;
}

// The last match wins, and a default Span comes back when the name is absent. Use it only for
// names that occur once in the stream, as `x` does below.
Span span_of_ident(const TokenStream& stream, std::string_view name) {
    Span found;
    each_tree(stream, [&](const TokenTree& t) {
        if (t.is_ident(name)) found = t.span();
    });
    return found;
}

// Keeps each occurrence in source order, repeats included, so that callers can check the count as
// well as the spans.
std::vector<Span> spans_of_ident(const TokenStream& stream, std::string_view name) {
    std::vector<Span> out;
    each_tree(stream, [&](const TokenTree& t) {
        if (t.is_ident(name)) out.push_back(t.span());
    });
    return out;
}

// Indexes follow declaration order: A is 0, B is 1, C is 2, D is 3. Skipped B writes no index but
// still uses up 1, so C must not move down to it. The untagged F would be 4 and writes no index
// either.
TEST(SerializeExpansion, VariantIndexesAreU32LiteralsCountingSkippedVariants) {
    TokenStream out = expand(tarvo::syntax::testing::lex(
        "enum E { A, #[tarvo(skip_serializing)] B(u8), C { x: u8 }, D(u8, u8), #[tarvo(untagged)] F }"));
    std::vector<std::string> indexes;
    // The output also holds name strings and `usize` lengths, so the suffix picks out the indexes.
    for (const auto& text : literals(out)) {
        if (text.ends_with("u32")) indexes.push_back(text);
    }
    EXPECT_EQ(indexes, (std::vector<std::string>{"0u32", "2u32", "3u32"}));
}

TEST(SerializeExpansion, LengthIsOneLiteralAndAFlatStatementPerConditionalField) {
    // `item` is the Rust source given to the derive, and `call` is a fragment that the generated
    // code must contain.
    struct LengthCase {
        const char* item;
        const char* call;
    };
    // The starting literal counts the entries that are written unconditionally. With `a` and `c`
    // conditional and `b` plain it is 1, and each conditional field adds its own `if`. In the last
    // case the only field is conditional, so the 1 is the tag entry alone. Variant cases test the
    // bindings (`__field1`, `b`), struct cases test `&self.a`.
    const LengthCase cases[] = {
        {"struct S {}", "serialize_struct(__serializer, \"S\", 0usize)?"},
        {"struct S { a: u8, #[tarvo(skip_serializing)] b: u8, c: u8 }",
         "serialize_struct(__serializer, \"S\", 2usize)?"},
        // The tag entry counts.
        {"#[tarvo(tag = \"t\")] struct S { a: u8 }", "serialize_struct(__serializer, \"S\", 2usize)?"},
        {"#[tarvo(tag = \"t\")] enum E { V { a: u8 } }", "serialize_struct(__serializer, \"E\", 2usize,)?"},
        {"struct S { #[tarvo(skip_serializing_if = \"is_zero\")] a: u8, b: u8, "
         "#[tarvo(skip_serializing_if = \"is_zero\")] c: u8 }",
         "serialize_struct(__serializer, \"S\", { let mut __len = 1usize; if !is_zero(&self.a) { __len += 1; } "
         "if !is_zero(&self.c) { __len += 1; } __len })?"},
        {"struct P(#[tarvo(skip_serializing_if = \"f\")] u8, u8);",
         "serialize_tuple_struct(__serializer, \"P\", "
         "{ let mut __len = 1usize; if !f(&self.0) { __len += 1; } __len })?"},
        {"enum E { V(u8, #[tarvo(skip_serializing_if = \"f\")] u8) }",
         "serialize_tuple_variant(__serializer, \"E\", 0u32, \"V\", "
         "{ let mut __len = 1usize; if !f(__field1) { __len += 1; } __len })?"},
        {"#[tarvo(tag = \"t\")] enum E { V { #[tarvo(skip_serializing_if = \"f\")] b: u8 } }",
         "serialize_struct(__serializer, \"E\", { let mut __len = 1usize; if !f(b) { __len += 1; } __len },)?"},
    };
    for (const LengthCase& c : cases) {
        const std::string code =
            tarvo::syntax::testing::text(tarvo::testing::expansion_of(tarvo::Derive::Serialize, c.item));
        // A substring search is enough because the call sits inside a whole impl. The expected
        // text is normalized first, so the spacing used in the table does not matter.
        EXPECT_NE(code.find(tarvo::syntax::testing::normalized(c.call)), std::string::npos) << c.item << "\n" << code;
    }
}

TEST(SerializeExpansion, FieldCallsCarryTheFieldsSpanAndEverythingElseTheCallSite) {
    // Both items are lexed as one stream and split afterwards. The first three trees are `struct`,
    // `S` and the brace group; the rest is the enum.
    TokenStream input = tarvo::syntax::testing::lex("struct S { x: u8 } enum E { V(u8) }");
    TokenStream item(input.begin(), input.begin() + 3);
    Span x = span_of_ident(input, "x");
    // If `x` were at the call site, the comparisons below could not tell a field's span from that
    // of the derive's own tokens.
    ASSERT_FALSE(x.is_call_site());

    TokenStream out = expand(item);
    for (Span s : spans_of_ident(out, "serialize_field")) EXPECT_EQ(s, x);
    // The loop above also passes when nothing matches, so the count proves that the call was
    // generated.
    EXPECT_EQ(spans_of_ident(out, "serialize_field").size(), 1u);
    for (Span s : spans_of_ident(out, "__tarvo_state")) EXPECT_TRUE(s.is_call_site());
    // Every `self` resolves at the derive; the one in the field's argument points at the field.
    size_t located_at_field = 0;
    for (Span s : spans_of_ident(out, "self")) {
        // Resolution and location are separate properties of a span: this `self` must resolve at
        // the call site even where its location is that of the field.
        EXPECT_TRUE(s.resolves_at_call_site());
        if (s.location() == x) ++located_at_field;
    }
    EXPECT_EQ(located_at_field, 1u);

    // In a variant the binding is the call's argument: pattern and use carry the field's span.
    TokenStream variant_item(input.begin() + 3, input.end());
    // A tuple field has no name, so its type token supplies the expected span. `u8` occurs once in
    // this item, which makes `front()` unambiguous.
    Span u8_in_variant = spans_of_ident(variant_item, "u8").front();
    TokenStream variant_out = expand(variant_item);
    std::vector<Span> bindings = spans_of_ident(variant_out, "__field0");
    // One occurrence is in the match pattern and one in the call's argument.
    ASSERT_EQ(bindings.size(), 2u);
    for (Span s : bindings) EXPECT_EQ(s, u8_in_variant);
    for (Span s : spans_of_ident(variant_out, "serialize_newtype_variant")) EXPECT_EQ(s, u8_in_variant);
}

}  // namespace
