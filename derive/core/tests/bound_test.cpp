// Where-predicates of generated impls: inferred from the fields that need the trait, copied
// from `bound` attributes, and the generics of the serialize wrappers.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "bound.hpp"
#include "internals/ast.hpp"
#include "ser/parameters.hpp"
#include "syntax/items.hpp"
#include "syntax/split_generics.hpp"
#include "syntax_support.hpp"
#include "tokens/template.hpp"

namespace tarvo::bound {
namespace {

using internals::Container;
using internals::Ctxt;
using internals::Derive;
using syntax::testing::lex;
using syntax::testing::normalized;
using syntax::testing::text;

// An item with its model. The model borrows the item, so both live here.
struct Fixture {
    // Has to come before `container`: it is built first and destroyed last, and the model points
    // into it.
    syntax::DeriveInput item;
    std::optional<Container> container;

    // Builds the model for Serialize. The source has to be free of errors, since the tests judge
    // the generics and not the messages.
    explicit Fixture(std::string_view source) : item(syntax::parse_derive_input(lex(source))) {
        Ctxt ctxt;
        container = Container::from_ast(ctxt, item, Derive::Serialize);
        auto errors = std::move(ctxt).check();
        // The EXPECT form, as a fatal assertion would need to return from the function, which
        // gtest does not allow in a constructor.
        EXPECT_FALSE(errors.has_value()) << source;
    }

    // Not const on purpose: several tests change the attribute records of the model directly
    // instead of writing attributes in the source.
    internals::Field& field(size_t i) { return container->data.struct_data()->fields.at(i); }
    internals::Variant& variant(size_t i) { return container->data.enum_data()->variants.at(i); }
};

syntax::Path serialize_trait() { return syntax::parse_path(lex("_tarvo::Serialize")); }

// Splits and prints in one expression, while the argument is alive, because the split parts are
// views into it. Gives the empty text when there is nothing to print.
std::string where_clause_of(const syntax::Generics& generics) {
    return text(tokens::tokens_of(syntax::split_for_impl(generics).where_clause));
}

// Shows the parameters as they stand after `impl`, a form that differs from printing the generics
// themselves, where a const default is still present.
std::string impl_generics_of(const syntax::Generics& generics) {
    return text(tokens::tokens_of(syntax::split_for_impl(generics).impl_generics));
}

// Drops the defaults and then infers. `needs_serialize_bound` decides which fields count, and the
// predicates found are added after the ones the item already has.
std::string inferred_where_clause(Fixture& fixture) {
    return where_clause_of(with_bound(*fixture.container, without_defaults(*fixture.container->generics),
                                      ser::needs_serialize_bound, serialize_trait()));
}

// One item and the full clause expected for it.
struct InferenceCase {
    const char* name;
    const char* item;
    const char* where_clause;  // as source; empty for none
};

// Each case becomes a separate test under the name given in its row.
class Inference : public ::testing::TestWithParam<InferenceCase> {};

// The expected text goes through `normalized`, so both sides have the same spacing.
TEST_P(Inference, GivesOnePredicatePerRelevantParameterThenAssociatedTypes) {
    Fixture fixture(GetParam().item);
    EXPECT_EQ(inferred_where_clause(fixture), normalized(GetParam().where_clause)) << GetParam().item;
}

// Inference looks at which parameters appear in the relevant fields. They give one predicate each,
// in the order of declaration, so fields `d, c, (B, A)` still give A, B, C, D. A field whose type
// is itself `T::Item` adds a predicate for that type at each use, so two fields give it twice, and
// it does not make `T` relevant.
INSTANTIATE_TEST_SUITE_P(
    Bound, Inference,
    ::testing::Values(
        InferenceCase{"phantom_data_needs_nothing",
                      "struct S<T, U> { a: T, b: PhantomData<U>, c: ::core::marker::PhantomData<(U, T)> }",
                      "where T: _tarvo::Serialize"},
        InferenceCase{"associated_type_gets_its_own_predicate", "struct S<T: Iterator> { a: T::Item }",
                      "where T::Item: _tarvo::Serialize"},
        InferenceCase{"associated_type_inside_another_type_counts_for_nothing",
                      "struct S<T: Iterator> { a: Vec<T::Item> }", ""},
        InferenceCase{"qualified_self_names_the_parameter", "struct S<T: Tr> { a: <T as Tr>::Output }",
                      "where T: _tarvo::Serialize"},
        InferenceCase{"type_macro_hides_the_parameter", "struct S<T> { a: m!(T) }", ""},
        InferenceCase{"one_predicate_per_parameter_but_every_associated_use",
                      "struct S<T: Iterator> { a: T, b: Vec<T>, c: T::Item, d: T::Item }",
                      "where T: _tarvo::Serialize, T::Item: _tarvo::Serialize, T::Item: _tarvo::Serialize"},
        InferenceCase{"declaration_order_not_field_order", "struct S<A, B, C, D> { d: D, c: C, a: (B, A) }",
                      "where A: _tarvo::Serialize, B: _tarvo::Serialize, C: _tarvo::Serialize, D: _tarvo::Serialize"},
        InferenceCase{"written_predicates_stay_first", "struct S<T> where T: Clone, { a: T }",
                      "where T: Clone, T: _tarvo::Serialize"},
        InferenceCase{"lifetimes_and_const_parameters_get_none",
                      "struct S<'a, T, const N: usize> { a: &'a [T; N], b: [u8; N] }",
                      "where T: _tarvo::Serialize"},
        InferenceCase{"element_types_of_every_kind",
                      "struct S<A, B, C, D, E, F, G, H> { a: *const A, b: [B], c: fn(C) -> D, "
                      "e: Box<dyn Tr<E> + Send>, f: Box<dyn Iterator<Item = F>>, g: (G,), h: Option<H> }",
                      "where A: _tarvo::Serialize, B: _tarvo::Serialize, C: _tarvo::Serialize, "
                      "D: _tarvo::Serialize, E: _tarvo::Serialize, F: _tarvo::Serialize, "
                      "G: _tarvo::Serialize, H: _tarvo::Serialize"},
        InferenceCase{"a_parameter_path_with_a_leading_colon_is_not_the_parameter", "struct S<T> { a: ::T }", ""},
        InferenceCase{"enum_variants_in_order", "enum E<T, U> { A(U), B { t: T }, C }",
                      "where T: _tarvo::Serialize, U: _tarvo::Serialize"},
        InferenceCase{"no_type_parameters", "struct S<'a> { a: &'a str }", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The records are set on the model after a clean build, so each reason for leaving a field out is
// tested apart from how its attribute is parsed.
TEST(Inference, FieldsThatDoNotNeedTheTraitAreLeftOut) {
    Fixture skipped("struct S<T, U, V> { a: T, b: U, c: V }");
    skipped.field(0).attrs.skip_serializing_ = true;
    skipped.field(1).attrs.serialize_with_ = syntax::parse_expr_path(lex("f"));
    // Present but empty is enough: a written bound takes the field out of inference even when it
    // lists no predicate.
    skipped.field(2).attrs.ser_bound_ = attr::WherePredicates{};
    EXPECT_EQ(inferred_where_clause(skipped), "");

    Fixture variants("enum E<T, U, V, W> { A(T), B(U), C(V), D(W) }");
    // The same three reasons on variants cover the fields within them, which carry no mark
    // themselves.
    variants.variant(0).attrs.skip_serializing_ = true;
    variants.variant(1).attrs.serialize_with_ = syntax::parse_expr_path(lex("f"));
    variants.variant(2).attrs.ser_bound_ = attr::WherePredicates{};
    // `D(W)` is unmarked and shows that the other variants do not switch inference off for the
    // whole enum.
    EXPECT_EQ(inferred_where_clause(variants), normalized("where W: _tarvo::Serialize"));
}

// Parses a comma-separated list into the type the attribute records use, so that a test can assign
// it as if it came from a `bound` attribute.
attr::WherePredicates predicates(std::string_view text) {
    attr::WherePredicates out;
    for (auto& predicate : syntax::parse_where_predicates(lex(text))) out.push_back(predicate);
    return out;
}

// Each step copies the predicates so far and adds its own after them, so the order of the calls is
// the order in the clause.
TEST(WrittenPredicates, FieldsInOrderSkippedOnesIncludedThenVariants) {
    Fixture fixture("enum E<T, U> { A { a: T, b: U }, B(T) }");
    // Skipping takes a field out of inference, but a bound written on it is still collected: `U:
    // Clone` has to appear in the result.
    fixture.variant(0).fields.at(1).attrs.skip_serializing_ = true;
    fixture.variant(0).fields.at(1).attrs.ser_bound_ = predicates("U: Clone");
    fixture.variant(1).fields.at(0).attrs.ser_bound_ = predicates("T: Copy, T: Send");
    fixture.variant(1).attrs.ser_bound_ = predicates("T: Sync");
    const Container& c = *fixture.container;
    // The member pointer selects the serialize side; the same function can serve another accessor
    // of the field records.
    syntax::Generics generics = with_where_predicates_from_fields(c, *c.generics, &attr::Field::ser_bound);
    generics = with_where_predicates_from_variants(c, generics, &attr::Variant::ser_bound);
    generics = with_where_predicates(generics, predicates("E<T, U>: Default"));
    // Field bounds of both variants come first, although `T: Sync` belongs to the second variant
    // itself: fields and variants are gathered in separate passes.
    EXPECT_EQ(where_clause_of(generics), normalized("where U: Clone, T: Copy, T: Send, T: Sync, E<T, U>: Default"));
}

// Shows when the result holds a where clause object at all, even one without predicates; printed
// text could not tell the two apart.
TEST(WrittenPredicates, WhereClauseIsCreatedExceptForVariantsOfAStruct) {
    Fixture item("struct S<T>(T);");
    const Container& s = *item.container;
    // A struct has no variants to visit, so its generics come back without a clause.
    EXPECT_FALSE(with_where_predicates_from_variants(s, *s.generics, &attr::Variant::ser_bound).where_clause);
    // The field has no bound, yet the clause is created before the fields are visited and stays
    // empty.
    EXPECT_TRUE(with_where_predicates_from_fields(s, *s.generics, &attr::Field::ser_bound).where_clause);

    Fixture enum_item("enum E { A }");
    const Container& e = *enum_item.container;
    // The enum counterpart: visiting the variants creates the clause although `A` has no bound.
    EXPECT_TRUE(with_where_predicates_from_variants(e, *e.generics, &attr::Variant::ser_bound).where_clause);
}

// `u8` goes while the bound `Clone` stays. The const default `= 3` is kept at this step; it
// disappears when the generics are split for an impl header.
TEST(Generics, DefaultsOfTypeParametersAreDropped) {
    Fixture fixture("struct S<'a, T: Clone = u8, const N: usize = 3> { a: &'a [T; N] }");
    EXPECT_EQ(text(tokens::tokens_of(without_defaults(*fixture.container->generics))),
              normalized("<'a, T: Clone, const N: usize = 3>"));
}

// `'__a` stands for a borrow of the data, so each lifetime and type in the wrapper has to outlive
// it. It is put first, added after existing bounds as in `'b: 'a + '__a`, and becomes the sole
// bound where there was none, as for `U`. A const parameter is a value and gets no lifetime bound.
TEST(Generics, LifetimeBoundComesFirstAndBoundsEveryParameter) {
    Fixture fixture("struct S<'a, 'b: 'a, T: Clone, U, const N: usize> where T: Send { a: &'a T, b: &'b [U; N] }");
    syntax::Generics generics = with_lifetime_bound(*fixture.container->generics, "'__a");
    EXPECT_EQ(impl_generics_of(generics),
              normalized("<'__a, 'a: '__a, 'b: 'a + '__a, T: Clone + '__a, U: '__a, const N: usize>"));
    // The bounds go into the parameter list, so the written clause is unchanged.
    EXPECT_EQ(where_clause_of(generics), normalized("where T: Send"));

    // Without parameters the list is created to hold the new lifetime.
    Fixture plain("struct P;");
    EXPECT_EQ(impl_generics_of(with_lifetime_bound(*plain.container->generics, "'__a")), normalized("<'__a>"));
}

// Parameters are given by name alone, without bounds or defaults, since this is a use of the type
// and not its declaration.
TEST(Generics, TypeOfItemNamesEveryParameter) {
    Fixture generic("struct S<'a, T: Clone = u8> { a: &'a T }");
    EXPECT_EQ(text(tokens::tokens_of(type_of_item(*generic.container))), normalized("S<'a, T>"));
    Fixture plain("struct P;");
    // The angle brackets are there even when empty; Rust accepts `P<>` as `P`, so no special case
    // is needed.
    EXPECT_EQ(text(tokens::tokens_of(type_of_item(*plain.container))), normalized("P<>"));

    syntax::Path default_trait = syntax::parse_path(lex("_tarvo::__private::Default"));
    // The predicate is on the whole type, not on its parameters: the item itself has to implement
    // the trait.
    EXPECT_EQ(where_clause_of(with_self_bound(*generic.container, *generic.container->generics, default_trait)),
              normalized("where S<'a, T>: _tarvo::__private::Default"));
}

TEST(Generics, TypeOfItemStopsAtConstParameters) {
    Fixture fixture("struct S<T, const N: usize> { a: [T; N] }");
    try {
        // The result is dropped, since the call is expected to throw; reaching the next line is
        // the failure.
        type_of_item(*fixture.container);
        FAIL() << "no stop";
    } catch (const std::runtime_error& stop) {
        // Compares the characters of the message and not the pointers, so a changed wording has to
        // be changed here as well.
        EXPECT_STREQ(stop.what(), "Tarvo does not support const generics yet");
    }
}

}  // namespace
}  // namespace tarvo::bound
