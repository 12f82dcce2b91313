// The three views of generics that impl headers print.
#include <gtest/gtest.h>

#include "syntax/items.hpp"
#include "syntax/split_generics.hpp"
#include "syntax_support.hpp"
#include "tokens/printer.hpp"
#include "tokens/template.hpp"

namespace tarvo::syntax {
namespace {

// One item and the text expected for each view of its generics. The texts follow the spacing of
// `tokens::to_string`, as in `'b : 'a`, and not that of the source.
struct SplitCase {
    const char* item;
    const char* impl_generics;
    const char* ty_generics;
    const char* where_clause;
};

class SplitForImpl : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitForImpl, PrintsEachView) {
    const SplitCase& c = GetParam();
    DeriveInput item = parse_derive_input(testing::lex(c.item));
    auto [impl_generics, ty_generics, where_clause] = split_for_impl(item.generics);
    EXPECT_EQ(tokens::to_string(tokens::tokens_of(impl_generics)), c.impl_generics);
    EXPECT_EQ(tokens::to_string(tokens::tokens_of(ty_generics)), c.ty_generics);
    EXPECT_EQ(tokens::to_string(tokens::tokens_of(where_clause)), c.where_clause);
}

// The impl view keeps bounds and drops defaults, so `T: Clone + 'a = u8` prints as `T : Clone +
// 'a`. The type view keeps names alone, which turns `const N: usize = 3` into `N`. Empty brackets
// and an empty `where` print nothing, while a trailing comma after a predicate is kept.
INSTANTIATE_TEST_SUITE_P(
    Items, SplitForImpl,
    ::testing::Values(
        SplitCase{"struct S;", "", "", ""},
        SplitCase{"struct S<> where {}", "", "", ""},
        SplitCase{"struct S<'a, 'b: 'a, T: Clone + 'a = u8, const N: usize = 3> where T: Copy, { t: &'a T }",
                  "< 'a, 'b : 'a, T : Clone + 'a, const N : usize >", "< 'a, 'b, T, N >", "where T : Copy,"},
        SplitCase{"struct S<T = Vec<u8>, U>(T, U) where U: Default;", "< T, U >", "< T, U >", "where U : Default"}));

TEST(SplitForImplEdits, AddedParametersAndPredicatesPrintWithCallSiteTokens) {
    DeriveInput item = parse_derive_input(testing::lex("struct S;"));
    // The copy is edited, so the parsed item keeps its empty generics. As the source had neither
    // angle brackets nor a `where`, these tokens and the commas have to be supplied when the views
    // are printed.
    Generics g = item.generics;
    TypeParam t;
    t.ident = Ident("T");
    g.params.push(GenericParam(t));
    g.params.push(GenericParam(LifetimeParam{{}, Lifetime("a", {}), {}, {}}));
    g.params.push(GenericParam(LifetimeParam{{}, Lifetime("'b", {}), {}, {}}));  // named with its `'`
    g.make_where_clause().predicates.push(parse_where_predicates(testing::lex("T: Clone"))[0]);
    auto [impl_generics, ty_generics, where_clause] = split_for_impl(g);
    // Parameters print in the order they were pushed, with `T` ahead of the lifetimes. The names
    // `a` and `'b` both come out with a single apostrophe.
    EXPECT_EQ(tokens::to_string(tokens::tokens_of(impl_generics)), "< T, 'a, 'b >");
    EXPECT_EQ(tokens::to_string(tokens::tokens_of(where_clause)), "where T : Clone");
}

}  // namespace
}  // namespace tarvo::syntax
