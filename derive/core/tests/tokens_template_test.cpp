/*
 * Checks how a template's text is turned into tokens with values put in place of its placeholders.
 * A template is built once from text, then expanded with named bindings, which are either single
 * values or lists that drive `#(...)*` repetitions. Most tests print the expansion and compare the
 * text; those about spacing or spans look at the tokens themselves. The fault cases at the end
 * show which mistakes are thrown while the template is built and which wait until it is expanded.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "tokens/lexer.hpp"
#include "tokens/printer.hpp"
#include "tokens/template.hpp"
#include "tokens_describe.hpp"

namespace tarvo::tokens {
namespace {

using testing::lexed;

// Makes a list binding with one element per text. An element is a whole stream, so it may hold
// several tokens, as `=x` does, and an empty list makes a repetition run zero times.
std::vector<TokenStream> items(std::initializer_list<std::string_view> texts) {
    std::vector<TokenStream> out;
    for (auto text : texts) out.push_back(lexed(text));
    return out;
}

// A binding may be a whole stream, a lone identifier or a literal. The template is static and
// const, so expanding it leaves it unchanged and ready for more use.
TEST(Template, InterpolatesBindingsOfEveryKind) {
    static const Template impl_tpl("impl #trait_ for #ty { fn f(&self) -> #lit { #body } }");
    TokenStream out = impl_tpl.expand({{"trait_", lexed("_tarvo::Serialize")},
                                       {"ty", Ident("Unit")},
                                       {"lit", Literal{"1u8", {}}},
                                       {"body", lexed("todo!()")}});
    EXPECT_EQ(to_string(out), "impl _tarvo :: Serialize for Unit {fn f (& self) -> 1u8 {todo ! ()}}");
}

// A `#` starts a placeholder when a name follows and a repetition when `(` follows. Before `[` or
// `!` it is an ordinary token and is written out.
TEST(Template, AttributesAreNotPlaceholders) {
    static const Template tpl("#[inline] #![allow(x)] fn #name() {}");
    EXPECT_EQ(to_string(tpl.expand({{"name", Ident("f")}})), "# [inline] #! [allow (x)] fn f () {}");
}

// An empty optional still counts as a binding for its name. Leaving the name out of the bindings
// altogether is a fault instead, as `unbound_placeholder` below shows.
TEST(Template, OptionalBindingInterpolatesNothingWhenAbsent) {
    static const Template tpl("a #x b");
    std::optional<Ident> none;
    std::optional<Ident> some = Ident("y");
    EXPECT_EQ(to_string(tpl.expand({{"x", none}})), "a b");
    EXPECT_EQ(to_string(tpl.expand({{"x", some}})), "a y b");
}

// `&#ty` with `&str` must not become the single operator `&&`.
TEST(Template, PunctBeforeInterpolationDoesNotJoinIt) {
    // In the template text each of these puncts touches the `#` of a placeholder, which is not
    // part of the output. The punct before it must therefore come out as alone. Just the first `=`
    // of `==` stays joint, shown as `=~`, and the `=` that comes from the binding remains a
    // separate operator.
    static const Template tpl("&#ty ==#(#v)*");
    TokenStream out = tpl.expand({{"ty", lexed("&str")}, {"v", items({"=x"})}});
    EXPECT_EQ(testing::describe(out), "& & str =~ = = x");
}

TEST(Template, RepetitionWithoutSeparator) {
    static const Template tpl("#(let #name = 1;)*");
    EXPECT_EQ(to_string(tpl.expand({{"name", items({"a", "b", "c"})}})), "let a = 1; let b = 1; let c = 1;");
    EXPECT_TRUE(tpl.expand({{"name", items({})}}).empty());
}

// The separator is the token between `)` and `*`. Two items give one comma, one item gives none,
// and an empty list leaves the surrounding groups empty.
TEST(Template, RepetitionWithSeparatorHasNoTrailingOne) {
    static const Template tpl("[#(#x),*] (#(#x);*)");
    EXPECT_EQ(to_string(tpl.expand({{"x", items({"1", "2"})}})), "[1, 2] (1; 2)");
    EXPECT_EQ(to_string(tpl.expand({{"x", items({"1"})}})), "[1] (1)");
    EXPECT_EQ(to_string(tpl.expand({{"x", items({})}})), "[] ()");
}

// Pass one takes `A` with `a`, pass two `B` with `b`, while the single `recv` is written in both.
// The comma is inside the parentheses here, so it belongs to the body and also follows the last
// item.
TEST(Template, ListsRunInLockstepAndSinglesRepeat) {
    static const Template tpl("match #v { #(#pat => #recv.#name(),)* }");
    TokenStream out = tpl.expand({{"v", Ident("x")},
                                  {"pat", items({"A", "B"})},
                                  {"name", items({"a", "b"})},
                                  {"recv", Ident("self")}});
    EXPECT_EQ(to_string(out), "match x {A => self . a (), B => self . b (),}");
}

// Inside the inner repetition `#outer` is already fixed to the current outer item and acts as a
// single value. That is why `f` is paired with both `1` and `2` instead of running in step with
// them.
TEST(Template, NestedRepetitionRunsOverItsOwnList) {
    static const Template tpl("#(#outer(#(#inner #outer),*);)*");
    TokenStream out = tpl.expand({{"outer", items({"f", "g"})}, {"inner", items({"1", "2"})}});
    EXPECT_EQ(to_string(out), "f (1 f, 2 f); g (1 g, 2 g);");
}

// A temporary is moved into the output only at its one use; a second use still sees it whole.
TEST(Template, TemporariesUsedMoreThanOnceAppearEachTime) {
    // `#s` inside the repetition is written once but needed on each pass, so moving it out on the
    // first pass would leave nothing for the second.
    static const Template tpl("#s + #s; #(#l #s)* #(#m),* #v #v");
    TokenStream out = tpl.expand({{"s", lexed("a b")}, {"l", items({"1", "2"})}, {"m", items({"x", "y"})},
                                  {"v", Literal{"'c'", {}}}});
    EXPECT_EQ(to_string(out), "a b + a b; 1 a b 2 a b x, y 'c' 'c'");
}

TEST(Template, WrittenTokensTakeTheGivenSpanAndInterpolatedKeepTheirs) {
    static const Template tpl("{ #x } #(#y),*");
    const Span chosen = Span::from_handle(7);
    const Span own = Span::from_handle(3);
    TokenStream out = tpl.expand({{"x", Ident("x", own)}, {"y", items({"a", "b"})}}, chosen);
    // The braces and what they hold count as one tree, and the repetition adds three more: `a`,
    // the separator and `b`.
    ASSERT_EQ(out.size(), 4u);  // {x} a , b
    const Group& braces = *out[0].group();
    EXPECT_EQ(braces.span, chosen);
    EXPECT_EQ(braces.span_open, chosen);
    EXPECT_EQ(braces.span_close, chosen);
    EXPECT_EQ(braces.stream[0].span(), own);
    EXPECT_EQ(out[2].span(), chosen);  // the separator is written by the template
    // The list items were lexed with the call-site span, and they keep it although another span
    // was passed to the expansion.
    EXPECT_EQ(out[1].span(), Span::call_site());
}

TEST(Template, ExpandIntoAppends) {
    static const Template tpl("b #c");
    TokenStream out = lexed("a");
    tpl.expand_into(out, {{"c", Ident("c")}});
    EXPECT_EQ(to_string(out), "a b c");
}

// `run` holds both the building and the expanding of the template, so that a throw from either
// happens inside the `try` of the test.
struct FaultCase {
    const char* name;
    std::function<void()> run;
    std::string message_part;
};

class TemplateFault : public ::testing::TestWithParam<FaultCase> {};

// The message is searched for a part rather than compared whole. An exception that is not a
// `std::logic_error` passes the handler and is reported by gtest as a failure.
TEST_P(TemplateFault, ThrowsLogicErrorNamingTheProblem) {
    try {
        GetParam().run();
        FAIL() << "no fault";
    } catch (const std::logic_error& fault) {
        EXPECT_NE(std::string(fault.what()).find(GetParam().message_part), std::string::npos) << fault.what();
    }
}

// The first four cases need bindings and fail in `expand`; the other four fail in the constructor,
// before there is anything to bind. Lists of unequal length are a fault, not cut to the shorter
// one, and a repetition with just a single value is one too, as nothing tells how many passes to
// make.
INSTANTIATE_TEST_SUITE_P(
    Faults, TemplateFault,
    ::testing::Values(
        FaultCase{"unbound_placeholder", [] { Template("a #missing").expand({{"other", Ident("x")}}); },
                  "placeholder `#missing` has no binding in template `a #missing`"},
        FaultCase{"list_outside_repetition", [] { Template("#xs").expand({{"xs", items({"a"})}}); },
                  "list binding `#xs` used outside a repetition"},
        FaultCase{"lists_of_different_lengths",
                  [] { Template("#(#a #b)*").expand({{"a", items({"1", "2"})}, {"b", items({"1"})}}); },
                  "(`#a` has 2, `#b` has 1)"},
        FaultCase{"repetition_without_list", [] { Template("#(#a)*").expand({{"a", Ident("x")}}); },
                  "repetition without a list binding"},
        FaultCase{"repetition_without_star", [] { Template t("#(#a) x"); }, "not followed by `*`"},
        FaultCase{"repetition_without_placeholder", [] { Template t("#(a),*"); }, "without a placeholder"},
        FaultCase{"text_that_does_not_lex", [] { Template t("fn f() { \"x }"); },
                  "unterminated double quote string"},
        FaultCase{"unbalanced_text", [] { Template t("fn f() { "); }, "unclosed delimiter"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::tokens
