// Macro fragments of kinds lifetime, path, vis, meta, literal, block, expr and pat arrive in
// invisible groups (`$(x)` in these sources). The parser reads them wherever the compiler
// does, prints them back unchanged, and prints operands so that they keep their grouping
// once the compiler looks through the groups.
#include <gtest/gtest.h>

#include <functional>

#include "syntax/items.hpp"
#include "syntax_support.hpp"
#include "tokens/template.hpp"

namespace tarvo::syntax {
namespace {

using testing::first_difference;
using testing::lex_with_invisible_groups;
using testing::text;

// Takes a struct item with at least `i + 1` fields; neither condition is checked here.
const Field& field(const DeriveInput& item, size_t i) { return item.data.struct_data()->fields.list()->pairs[i].value; }

// `ty` must be a path type whose last segment has angle brackets, because the cast is used
// unchecked. For `Cow<$('a), str>` argument 0 is the lifetime and argument 1 is the type.
const GenericArgument& argument(const Type& ty, size_t i) {
    return ty.as<TypePath>()->path.segments.back().arguments.angle_bracketed()->args[i];
}

// Accepts null, so the result of an accessor for another kind of node can be passed straight in
// and gives false. The name is written without its apostrophe. The group must have been recorded
// too, since printing needs it to reproduce the input.
bool is_grouped_lifetime(const Lifetime* lifetime, const char* name) {
    return lifetime && lifetime->ident.text == name && lifetime->group.has_value();
}

// `source` is a whole item with `$(...)` marking the invisible groups. `check` looks at the parsed
// tree, which the round trip alone could not vouch for: a fragment read as the wrong kind of node
// might still print back the same.
struct GroupCase {
    const char* name;
    const char* source;
    std::function<void(const DeriveInput&)> check;
};

class InvisibleGroups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(InvisibleGroups, AreLookedThroughAndPrintBack) {
    tokens::TokenStream input = lex_with_invisible_groups(GetParam().source);
    DeriveInput item = parse_derive_input(input);
    // An empty string means that the two streams agree. The printed tokens are shown when they do
    // not.
    EXPECT_EQ(first_difference(input, tokens::tokens_of(item)), "") << text(tokens::tokens_of(item));
    GetParam().check(item);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, InvisibleGroups,
    ::testing::Values(
        GroupCase{"lifetime_parameters_and_references", "struct S<$('a), 'b: $('a)>(&$('a) mut &'b str);",
                  [](const DeriveInput& item) {
                      EXPECT_TRUE(is_grouped_lifetime(&item.generics.params[0].lifetime()->lifetime, "a"));
                      // The second parameter is the ungrouped `'b`; its bound is the grouped `'a`.
                      EXPECT_TRUE(is_grouped_lifetime(&item.generics.params[1].lifetime()->bounds[0], "a"));
                      const TypeReference* r = field(item, 0).ty.as<TypeReference>();
                      ASSERT_NE(r, nullptr);
                      // The group holds the lifetime alone, so the parser has to leave it again to
                      // find the `mut` that follows.
                      EXPECT_TRUE(r->lifetime && is_grouped_lifetime(&*r->lifetime, "a") && r->mut_token);
                  }},
        GroupCase{"lifetime_bounds_and_where_predicates",
                  "struct S<'a, 'b, T: $('a) + Clone>(&'a T, &'b T) where T: $('a), $('a): 'b;",
                  [](const DeriveInput& item) {
                      // Parameters 0 and 1 are the lifetimes `'a` and `'b`, so `T` is number 2.
                      const auto& bounds = item.generics.params[2].type()->bounds;
                      EXPECT_TRUE(is_grouped_lifetime(bounds[0].lifetime(), "a"));
                      EXPECT_NE(bounds[1].trait(), nullptr);
                      const auto& predicates = item.generics.where_clause->predicates;
                      EXPECT_TRUE(is_grouped_lifetime(predicates[0].type()->bounds[0].lifetime(), "a"));
                      // The predicate starts with a group, which could just as well hold a type.
                      // It has to be recognised as a lifetime predicate by what is inside.
                      ASSERT_NE(predicates[1].lifetime(), nullptr);
                      EXPECT_TRUE(is_grouped_lifetime(&predicates[1].lifetime()->lifetime, "a"));
                  }},
        GroupCase{"lifetime_arguments_and_object_bounds",
                  "struct S<'a>(Cow<$('a), str>, Box<$('a) + Send>, Box<dyn Fn() + $('a)>);",
                  [](const DeriveInput& item) {
                      EXPECT_TRUE(is_grouped_lifetime(argument(field(item, 0).ty, 0).lifetime(), "a"));
                      // `$lt + Send` is a trait object, as `'a + Send` would be.
                      const TypeTraitObject* bare = argument(field(item, 1).ty, 0).type()->as<TypeTraitObject>();
                      ASSERT_NE(bare, nullptr);
                      EXPECT_TRUE(is_grouped_lifetime(bare->bounds[0].lifetime(), "a"));
                      const TypeTraitObject* dyn = argument(field(item, 2).ty, 0).type()->as<TypeTraitObject>();
                      // Bound 0 is `Fn()`, and the grouped lifetime follows the `+`.
                      EXPECT_TRUE(is_grouped_lifetime(dyn->bounds[1].lifetime(), "a"));
                  }},
        GroupCase{"higher_ranked_lifetimes",
                  "struct S<F>(for<$('h)> fn(&$('h) u8), F) where for<$('h)> F: Fn(&$('h) u8);",
                  [](const DeriveInput& item) {
                      const TypeBareFn* f = field(item, 0).ty.as<TypeBareFn>();
                      // The grouped lifetime is read as a binder in two places, in the `for<...>`
                      // of a function pointer and in that of a where predicate.
                      EXPECT_TRUE(is_grouped_lifetime(&f->lifetimes->lifetimes[0].lifetime, "h"));
                      const PredicateType* p = item.generics.where_clause->predicates[0].type();
                      EXPECT_TRUE(is_grouped_lifetime(&p->lifetimes->lifetimes[0].lifetime, "h"));
                  }},
        GroupCase{"paths_of_bounds_and_qualified_traits",
                  "struct S<T: $(a::Tr) + ?$(Sized)>(<$(u8) as $(::a::Tr<u8>)>::Out, T) where $(u8): $(a::Tr);",
                  [](const DeriveInput& item) {
                      const auto& bounds = item.generics.params[0].type()->bounds;
                      // Two segments show that the whole of `a::Tr` was taken out of the group,
                      // not only its first identifier.
                      EXPECT_EQ(bounds[0].trait()->path.segments.size(), 2u);
                      EXPECT_TRUE(bounds[0].trait()->path.group.has_value());
                      // The `?` is outside the group and the path inside it, so the two are read
                      // from different levels.
                      EXPECT_TRUE(bounds[1].trait()->question_token && bounds[1].trait()->path.is_ident("Sized"));
                      const TypePath* qualified = field(item, 0).ty.as<TypePath>();
                      // The position counts the segments that belong to the trait. `::a::Tr<u8>`
                      // gives `a` and `Tr`, hence 2, and `Out` is the segment at index 2.
                      EXPECT_EQ(qualified->qself->position, 2u);
                      // The leading colon comes from inside the group, but the group covers only
                      // the trait part. It is therefore kept on the qualified self, and the path,
                      // which also runs over `::Out`, has no group of its own.
                      EXPECT_TRUE(qualified->qself->trait_group && qualified->path.leading_colon);
                      EXPECT_EQ(qualified->path.segments[2].ident.text, "Out");
                      EXPECT_FALSE(qualified->path.group.has_value());
                      const PredicateType* p = item.generics.where_clause->predicates[0].type();
                      // A grouped type in bounded position becomes a TypeGroup node, whereas a
                      // grouped trait path keeps its group in a field of the path.
                      EXPECT_NE(p->bounded_ty.as<TypeGroup>(), nullptr);
                      EXPECT_TRUE(p->bounds[0].trait()->path.group.has_value());
                  }},
        GroupCase{"attribute_paths_and_restricted_visibility",
                  "#[$(tarvo)(rename = \"x\")] #[$(a::b) = 1] pub(in $(crate::m)) struct S;",
                  [](const DeriveInput& item) {
                      // Only the path is grouped here; the argument list, or the `= 1` of the
                      // second attribute, follows outside.
                      EXPECT_TRUE(item.attrs[0].path().is_ident("tarvo"));
                      EXPECT_NE(item.attrs[0].meta.list(), nullptr);
                      EXPECT_NE(item.attrs[1].meta.name_value(), nullptr);
                      const auto* restricted = item.vis.node.get_if<VisRestricted>();
                      ASSERT_NE(restricted, nullptr);
                      EXPECT_EQ(restricted->path.segments.size(), 2u);
                  }},
        GroupCase{"variant_with_an_empty_visibility", "enum E { $() A, #[$(doc = \"b\")] $() B(u8) }",
                  [](const DeriveInput& item) {
                      const auto& variants = item.data.enum_data()->variants;
                      EXPECT_EQ(variants[0].ident.text, "A");
                      // An empty group means inherited visibility, yet it must be kept so that it
                      // prints back. If it were not consumed, the parser would meet a group where
                      // the variant's name belongs.
                      EXPECT_TRUE(variants[0].vis.is_inherited() && variants[0].vis.group);
                      EXPECT_EQ(variants[1].ident.text, "B");
                      // Here the group holds the complete meta, `doc = "b"`, and not just the
                      // path.
                      EXPECT_TRUE(variants[1].attrs[0].path().is_ident("doc"));
                  }},
        GroupCase{"function_pointer_names_and_abi", "struct S(extern $(\"C\") fn($(x): u8, $(_): u16));",
                  [](const DeriveInput& item) {
                      const TypeBareFn* f = field(item, 0).ty.as<TypeBareFn>();
                      ASSERT_NE(f, nullptr);
                      EXPECT_TRUE(f->abi && f->abi->name);
                      ASSERT_EQ(f->inputs.size(), 2u);
                      // A grouped `x` or `_` could be taken for the start of the parameter's type.
                      // The colon after the group makes it a name, and the next check confirms
                      // that the type is what follows the colon.
                      EXPECT_TRUE(f->inputs[0].name && f->inputs[1].name);
                      EXPECT_TRUE(f->inputs[1].ty->as<TypePath>()->path.is_ident("u16"));
                  }},
        GroupCase{"const_arguments_and_defaults",
                  "struct S<const N: usize = $(2), const M: isize = -$(1)>(Len<$(3)>, Len<$(true)>, "
                  "Signed<-$(5)>, Vec<$(u8)>, Len<$(N)>);",
                  [](const DeriveInput& item) {
                      EXPECT_NE(item.generics.params[0].const_param()->default_value->as<ExprGroup>(), nullptr);
                      const ExprUnary* negative = item.generics.params[1].const_param()->default_value->as<ExprUnary>();
                      // The minus is outside the group, so the tree is a unary expression around a
                      // grouped literal.
                      EXPECT_TRUE(negative && negative->expr->as<ExprGroup>());
                      // A group in argument position can hold a type or a constant. The literals
                      // `3` and `true` make it a const argument.
                      EXPECT_NE(argument(field(item, 0).ty, 0).const_expr()->as<ExprGroup>(), nullptr);
                      EXPECT_NE(argument(field(item, 1).ty, 0).const_expr()->as<ExprGroup>(), nullptr);
                      EXPECT_NE(argument(field(item, 2).ty, 0).const_expr()->as<ExprUnary>(), nullptr);
                      // A type, and a path, are types as they are without the group.
                      EXPECT_NE(argument(field(item, 3).ty, 0).type()->as<TypeGroup>(), nullptr);
                      // `N` names a const parameter, but a lone path looks the same as a type to
                      // the parser.
                      EXPECT_NE(argument(field(item, 4).ty, 0).type()->as<TypeGroup>(), nullptr);
                  }}),
    [](const ::testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });

// What the compiler reads once it looks through the groups of the output must mean what the
// input meant: an operand that is an operator expression, or a `dyn A + B` behind `&`, gets
// parentheses inside its group; a lone fragment does not need them.
struct PrintCase {
    // `type` is the source and `printed` the expected output, both with `$(...)` for invisible
    // groups. Doubled parentheses such as `$((1 + 2))` are a group that holds a real parenthesised
    // expression.
    const char* name;
    const char* type;
    const char* printed;
};

class GroupedOperands : public ::testing::TestWithParam<PrintCase> {};

TEST_P(GroupedOperands, KeepTheirGrouping) {
    Type ty = parse_type(lex_with_invisible_groups(GetParam().type));
    // The expected text goes through the same lexer and the same rendering as the output, so only
    // the tokens and their grouping are compared.
    EXPECT_EQ(text(tokens::tokens_of(ty)), text(lex_with_invisible_groups(GetParam().printed)));
}

// Without the added parentheses the values would change once the groups are ignored: `$(1 + 2) *
// 2` is 6 but `1 + 2 * 2` is 5, and `9 - $(4 - 2)` is 7 but `9 - 4 - 2` is 3. In the nested case
// both levels need them: 18 against 13. Names, literals and calls bind tighter than the operators
// beside them and stay bare there, while a method call that is indexed does get parentheses.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupedOperands,
    ::testing::Values(
        PrintCase{"binary_operand", "[u8; $(1 + 2) * 2]", "[u8; $((1 + 2)) * 2]"},
        PrintCase{"right_operand", "[u8; 9 - $(4 - 2)]", "[u8; 9 - $((4 - 2))]"},
        PrintCase{"unary_and_cast_operands", "[u8; -$(-1) as usize + $(N as usize) - 1]",
                  "[u8; -$((-1)) as usize + $((N as usize)) - 1]"},
        PrintCase{"postfix_receivers", "[u8; $(a + b).0 + $(f)(1) + $(x.len())[0]]",
                  "[u8; $((a + b)).0 + $(f)(1) + $((x.len()))[0]]"},
        PrintCase{"lone_fragments_stay_bare", "[u8; $(1 + 2)]", "[u8; $(1 + 2)]"},
        PrintCase{"atoms_stay_bare", "[u8; $(N) * $(3) + $(f(1))]", "[u8; $(N) * $(3) + $(f(1))]"},
        PrintCase{"inside_a_block", "[u8; { $(1 + 2) * 2 }]", "[u8; { $((1 + 2)) * 2 }]"},
        PrintCase{"types_and_lifetimes_in_a_block", "[u8; { let x: &$('a) $(Vec<u8>) = $(a + b); 1 }]",
                  "[u8; { let x: &$('a) $(Vec<u8>) = $((a + b)); 1 }]"},
        PrintCase{"nested_groups", "[u8; $($(1 + 2) * 2) * 3]", "[u8; $(($((1 + 2)) * 2)) * 3]"},
        PrintCase{"trait_object_behind_a_reference", "&'a $(dyn A + Send)", "&'a $((dyn A + Send))"},
        PrintCase{"trait_object_behind_a_pointer", "*const $(dyn A + Send)", "*const $((dyn A + Send))"},
        PrintCase{"one_bound_stays_bare", "&$(dyn A)", "&$(dyn A)"},
        PrintCase{"elsewhere_stays_bare", "Box<$(dyn A + Send)>", "Box<$(dyn A + Send)>"}),
    [](const ::testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

// The parentheses are the derive's own tokens, at the call site. A block that a `$b:block`
// hands over, as a length or a const argument, keeps where its braces are but resolves them
// at the call site, so that the compiler does not warn about braces the fragment kind asked
// for; what is inside keeps its spans.
TEST(GroupedOperands, ParenthesesAreCallSiteAndBlockBracesResolveThere) {
    // One block is an operand in an array length and the other is a const argument, so both places
    // are covered. Their order in the source matches the occurrence index given to `find_span`
    // below.
    tokens::TokenStream input = lex_with_invisible_groups("([u8; $(1 + 2) * $({ 2 })], Len<$({ 3 })>)");
    Type ty = parse_type(input);
    ASSERT_NE(ty.as<TypeTuple>(), nullptr);
    tokens::TokenStream printed = tokens::tokens_of(ty);
    // The first tree of the invisible group at `i` of `stream`, when it is a group.
    auto grouped = [](const tokens::TokenStream& stream, size_t i) -> const tokens::Group* {
        // Returns null when the index is out of range or the tree is not a group that starts with
        // another group, so a wrong layout fails at the ASSERT_NE instead of reading past the end.
        const tokens::Group* group = i < stream.size() ? stream[i].group() : nullptr;
        return group && !group->stream.empty() ? group->stream[0].group() : nullptr;
    };
    const tokens::TokenStream& tuple = printed[0].group()->stream;
    const tokens::TokenStream& length = tuple[0].group()->stream;
    // The trees of the length are `u8`, `;`, the first operand at 2, `*` and the second operand at
    // 4. In the tuple they are the array, a comma, `Len`, `<` and the grouped block, again at 4.
    const tokens::Group* paren = grouped(length, 2);
    ASSERT_NE(paren, nullptr);
    EXPECT_EQ(paren->delimiter, tokens::Delimiter::Parenthesis);
    // The parentheses have no source position, so they are wholly at the call site. The braces
    // below only resolve there and still have a location of their own.
    EXPECT_TRUE(paren->span_open.is_call_site() && paren->span_close.is_call_site());
    const tokens::Group* blocks[] = {grouped(length, 4), grouped(tuple, 4)};
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(blocks[i], nullptr);
        const tokens::Group& block = *blocks[i];
        ASSERT_EQ(block.delimiter, tokens::Delimiter::Brace);
        EXPECT_TRUE(block.span_open.resolves_at_call_site() && block.span_close.resolves_at_call_site());
        EXPECT_EQ(block.span_open.location(), testing::find_span(input, "{", i));
        EXPECT_EQ(block.span_close.location(), testing::find_span(input, "}", i));
        // The literal inside the block must not have been changed along with its braces.
        EXPECT_FALSE(block.stream[0].span().resolves_at_call_site());
    }
}

// The walker reads a `$m:meta` inside `#[tarvo(...)]` through its group; tested with the
// records in attr_records_test.cpp.

}  // namespace
}  // namespace tarvo::syntax
