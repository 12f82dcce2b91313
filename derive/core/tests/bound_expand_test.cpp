// The generics of the generated Serialize impl header: defaults dropped, written predicates
// kept in their order, inferred ones only for the parameters relevant fields use.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <variant>

#include "lib.hpp"
#include "syntax_support.hpp"

namespace {

using tarvo::tokens::Delimiter;
using tarvo::tokens::TokenStream;
using tarvo::syntax::testing::normalized;
using tarvo::syntax::testing::text;

// `impl GENERICS _tarvo :: Serialize for NAME TY_GENERICS WHERE { ... }`, taken apart.
struct Header {
    // The tokens between `impl` and the `_tarvo` that begins the trait path.
    std::string impl_generics;
    // Begins with the word `where`; empty when the header has no clause.
    std::string where_clause;
};

// Runs the whole expansion, unlike the tests that call the bound functions one by one. Anything
// unexpected is thrown, which fails the case with the reason.
Header impl_header(std::string_view item) {
    auto result = tarvo::expand(tarvo::Derive::Serialize, tarvo::syntax::testing::lex(item));
    if (auto* errors = std::get_if<tarvo::syntax::Error>(&result)) {
        throw std::runtime_error("the item has errors: " + errors->messages().front().text);
    }
    const TokenStream& output = std::get<TokenStream>(result);
    // The impl sits in the braces of `const _: () = { ... };`.
    const TokenStream* body = nullptr;
    for (const auto& tree : output) {
        // Overwritten at each match, so the last brace group at the top level is the one taken.
        if (const auto* group = tree.group(); group && group->delimiter == Delimiter::Brace) body = &group->stream;
    }
    if (!body) throw std::runtime_error("no const block");
    // Skips what stands before the impl inside the block.
    size_t impl = 0;
    while (impl < body->size() && !(*body)[impl].is_ident("impl")) ++impl;
    // The first `_tarvo` after `impl` is the trait of the header, provided that the parameter list
    // does not mention `_tarvo` in its bounds. The cases keep to that.
    size_t runtime = impl;
    while (runtime < body->size() && !(*body)[runtime].is_ident("_tarvo")) ++runtime;
    // Starting at `runtime` stands for "no clause found", as the word at that index is `_tarvo`
    // and cannot be `where`.
    size_t where = runtime;
    size_t brace = runtime;
    // Stops at the first group of any delimiter, normally the impl's body. Angle brackets are
    // plain tokens and pass, but a tuple or array type in the clause would end the scan early.
    while (brace < body->size() && !(*body)[brace].group()) {
        if ((*body)[brace].is_ident("where")) where = brace;
        ++brace;
    }
    Header header;
    header.impl_generics = text(*body, impl + 1, runtime);
    if (where != runtime) header.where_clause = text(*body, where, brace);
    return header;
}

// The two expected parts are written as ordinary source and normalized before comparing, so their
// spacing is free.
struct HeaderCase {
    const char* name;
    const char* item;
    const char* impl_generics;
    const char* where_clause;
};

// Parameterized so that each header is a test of its own, named after its case.
class SerializeImplHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(SerializeImplHeader, CarriesTheExpectedGenerics) {
    const HeaderCase& c = GetParam();
    Header header = impl_header(c.item);
    EXPECT_EQ(header.impl_generics, normalized(c.impl_generics)) << c.item;
    EXPECT_EQ(header.where_clause, normalized(c.where_clause)) << c.item;
}

// The clause is ordered: predicates written on the item, then those of fields and variants, then
// the container's bound or the inferred ones. A container bound, even an empty one, replaces
// inference altogether; a field's bound replaces it for that field alone. In `T: Default, T: Send,
// T: Clone` the unannotated field `b` therefore adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Bound, SerializeImplHeader,
    ::testing::Values(
        HeaderCase{"phantom_parameter_and_default_dropped",
                   "struct S<T, U = u8> { a: T, b: PhantomData<U> }", "<T, U>", "where T: _tarvo::Serialize"},
        HeaderCase{"associated_type", "struct S<T: Iterator> { a: T::Item }", "<T: Iterator>",
                   "where T::Item: _tarvo::Serialize"},
        HeaderCase{"associated_type_nested", "struct S<T: Iterator> { a: Vec<T::Item> }", "<T: Iterator>", ""},
        HeaderCase{"skipped_and_serialize_with_fields",
                   "struct S<T, U> { #[tarvo(skip_serializing)] a: T, #[tarvo(serialize_with = \"f\")] b: U }",
                   "<T, U>", ""},
        HeaderCase{"field_bound_comes_first_and_replaces_inference_for_that_field",
                   "struct S<T, U> { a: T, #[tarvo(bound = \"U: Copy\")] b: U }", "<T, U>",
                   "where U: Copy, T: _tarvo::Serialize"},
        HeaderCase{"container_bound_replaces_inference_after_written_clause",
                   "#[tarvo(bound = \"T: Clone\")] struct S<T> where T: Default { #[tarvo(bound(serialize = \"T: "
                   "Send\"))] a: T, b: T }",
                   "<T>", "where T: Default, T: Send, T: Clone"},
        HeaderCase{"container_bound_empty_means_none",
                   "#[tarvo(bound(serialize = \"\"))] struct S<T> { a: Option<T> }", "<T>", ""},
        HeaderCase{"variant_attributes_exclude_their_fields",
                   "enum E<A, B, C, D> { #[tarvo(skip_serializing)] V(A), #[tarvo(serialize_with = \"f\")] W(B), "
                   "#[tarvo(bound = \"C: Sync\")] X(C), Y { d: D } }",
                   "<A, B, C, D>", "where C: Sync, D: _tarvo::Serialize"},
        HeaderCase{"lifetimes_and_const_parameters_are_copied",
                   "struct S<'a, T: 'a, const N: usize = 4> { a: &'a [T; N] }", "<'a, T: 'a, const N: usize>",
                   "where T: _tarvo::Serialize"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
