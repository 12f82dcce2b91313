// `Self` in generics and field types is rewritten to the container's type.
#include <gtest/gtest.h>

#include <string>

#include "internals/receiver.hpp"
#include "syntax/items.hpp"
#include "syntax_support.hpp"
#include "tokens/template.hpp"

namespace tarvo::internals {
namespace {

using syntax::testing::lex;
using syntax::testing::text;

// `name` becomes the suffix of the generated test's name, so it must be unique in the table and
// hold only letters, digits and underscores. The other two are Rust source.
struct ReceiverCase {
    const char* name;
    const char* item;
    const char* expected;
};

class ReplaceReceiver : public ::testing::TestWithParam<ReceiverCase> {};

// `replace_receiver` edits the parsed item in place. Both sides are compared as token text, so the
// layout of the table's strings does not matter, but any other token that parsing or rewriting
// changed would fail too.
TEST_P(ReplaceReceiver, RewritesSelfInGenericsAndFieldTypes) {
    syntax::DeriveInput item = syntax::parse_derive_input(lex(GetParam().item));
    replace_receiver(item);
    EXPECT_EQ(text(tokens::tokens_of(item)), text(lex(GetParam().expected)));
}

// The form of the replacement depends on where `Self` stands. As a whole type it becomes
// `Node<T>`, as the head of a longer path `<Node<T>>`, and as an expression `Node::<T>` with a
// turbofish. Parameters are passed on without their bounds, so `<'a, T: From<Self>>` gives
// `Node<'a, T>`. Braced blocks, macro arguments and attribute strings keep their `Self`.
INSTANTIATE_TEST_SUITE_P(
    Receiver, ReplaceReceiver,
    ::testing::Values(
        ReceiverCase{"nested_self", "struct Node<T> { next: Option<Box<Self>>, v: T }",
                     "struct Node<T> { next: Option<Box<Node<T>>>, v: T }"},
        ReceiverCase{"associated_paths", "struct Node<T> { a: <Self as Tr>::Out, b: Self::Out }",
                     "struct Node<T> { a: <Node<T> as Tr>::Out, b: <Node<T>>::Out }"},
        ReceiverCase{"array_length_path_but_not_block",
                     "struct Node<T> { a: [u8; Self::LEN], b: [u8; { Self::LEN }], c: [T; Self as usize] }",
                     "struct Node<T> { a: [u8; <Node<T>>::LEN], b: [u8; { Self::LEN }], c: [T; Node::<T> as usize] }"},
        ReceiverCase{"macros_and_const_blocks_untouched", "struct Node { a: m!(Self), b: Buf<{ Self::N }> }",
                     "struct Node { a: m!(Self), b: Buf<{ Self::N }> }"},
        ReceiverCase{"bounds_and_where_predicates",
                     "struct Node<'a, T: From<Self>> where Self: Clone { a: &'a T }",
                     "struct Node<'a, T: From<Node<'a, T>>> where Node<'a, T>: Clone { a: &'a T }"},
        ReceiverCase{"enum_variants_and_attributes",
                     "#[tarvo(bound = \"Self: X\")] enum E { A(Box<Self>), B { b: Vec<Self> } }",
                     "#[tarvo(bound = \"Self: X\")] enum E { A(Box<E>), B { b: Vec<E> } }"}),
    [](const auto& info) { return std::string(info.param.name); });

// The span decides where rustc points in an error about the replaced type, so each inserted token
// must lead back to the `Self` that was written.
TEST(ReplaceReceiverSpans, ReplacementCarriesTheSpanOfSelf) {
    tokens::TokenStream input = lex("struct Node<T> { next: Box<Self> }");
    syntax::DeriveInput item = syntax::parse_derive_input(input);
    replace_receiver(item);
    // Follows the known shape of the source: first field, its type `Box<..>`, then the first
    // argument, which is what `Self` became. These are references into `item`, which has to stay
    // alive.
    const syntax::Type& ty = item.data.struct_data()->fields.list()->front().ty;
    const auto& box_args = *ty.as<syntax::TypePath>()->path.segments.front().arguments.angle_bracketed();
    tokens::TokenStream replaced = tokens::tokens_of(box_args.args.front());
    tokens::Span self_span;
    const tokens::TokenStream& fields = input.back().group()->stream;
    for (const auto& tree : fields) {
        // Angle brackets are plain punctuation, not groups, so `Self` lies directly among the
        // tokens of the braces and no recursion is needed.
        if (tree.is_ident("Self")) self_span = tree.span();
    }
    // With a call-site span here, the comparison below could pass without showing that the span
    // came from the source.
    ASSERT_FALSE(self_span.is_call_site());
    ASSERT_EQ(text(replaced), "Node < T >");
    for (const auto& tree : replaced) EXPECT_EQ(tree.span(), self_span) << text({tree});
}

}  // namespace
}  // namespace tarvo::internals
