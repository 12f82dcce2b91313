// The walkers: what they reach, what a hook can skip, and rewriting in place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/generics.hpp"
#include "syntax/respan.hpp"
#include "syntax/visit.hpp"
#include "syntax_support.hpp"
#include "tokens/printer.hpp"
#include "tokens/template.hpp"

namespace tarvo::syntax {
namespace {

using testing::lex;

std::string printed(const Type& t) { return tokens::to_string(tokens::tokens_of(t)); }

// The first segment of every path the walk reaches, in order.
std::vector<std::string> path_heads(const Type& ty, bool skip_phantom = false) {
    std::vector<std::string> heads;
    Visitor v;
    v.path = [&](const Path& p) {
        // The head is recorded before the decision to skip, so a skipped path still appears in the
        // result and only its parts are missing.
        heads.push_back(p.segments.front().ident.text);
        // Returning false keeps the walk out of this path's parts. The test looks at the last
        // segment, so a qualified path ending in `PhantomData` matches too, while the recorded
        // head is the first segment.
        return !(skip_phantom && p.segments.back().ident.text == "PhantomData");
    };
    visit_type(ty, v);
    return heads;
}

// In `<Q as Tr<A>>::X` the self type `Q` comes first, then the path headed by `Tr`, then its
// argument `A`. `C` is found inside the array length expression. Neither the macro's name `m` nor
// its contents are reported, and `Item` is a name rather than a path.
TEST(Visit, ReachesEveryPathOutsideMacros) {
    Type ty = parse_type(lex(
        "(Option<<Q as Tr<A>>::X>, [B; C::N + 1], fn(D) -> E, dyn F<Item = G> + 'a, &H, m!(Hidden), Fn(I) -> J)"));
    std::vector<std::string> expected = {"Option", "Q", "Tr", "A", "B", "C", "D", "E", "F", "G", "H", "Fn", "I", "J"};
    EXPECT_EQ(path_heads(ty), expected);
}

// `T` is missing because the hook returned false for `PhantomData`, while `Vec` is walked as usual
// and gives `U`.
TEST(Visit, AHookCanSkipTheParts) {
    Type ty = parse_type(lex("(PhantomData<T>, Vec<U>)"));
    std::vector<std::string> expected = {"PhantomData", "Vec", "U"};
    EXPECT_EQ(path_heads(ty, true), expected);
}

TEST(Visit, ArgumentHooksSkipAWholeArgumentListOrOneArgument) {
    Type ty = parse_type(lex("(M<A, Item: B, Item = C>, Fn(D) -> E)"));
    std::vector<std::string> heads;
    Visitor v;
    v.path = [&](const Path& p) {
        heads.push_back(p.segments.front().ident.text);
        return true;
    };
    // Turning down the parenthesized list drops both `D` and `E`, the inputs and the output of
    // `Fn`, in one step.
    v.arguments = [](const PathArguments& args) { return !args.parenthesized(); };
    // Only `Item = C` is an associated type argument. `Item: B` is a constraint, so `B` is still
    // reached.
    v.generic_argument = [](const GenericArgument& arg) { return !arg.assoc_type(); };
    visit_type(ty, v);
    EXPECT_EQ(heads, (std::vector<std::string>{"M", "A", "B", "Fn"}));
}

// `'x` occurs twice in the text but once in the result: `for<'x>` declares it and `Tr<'x>` uses
// it.
TEST(Visit, LifetimesInUseNotDeclared) {
    Type ty = parse_type(lex("&'a Foo<'b, Box<dyn for<'x> Tr<'x> + 'c>>"));
    std::vector<std::string> seen;
    Visitor v;
    v.lifetime = [&](const Lifetime& l) { seen.push_back(l.to_string()); };
    visit_type(ty, v);
    std::vector<std::string> expected = {"'a", "'b", "'x", "'c"};
    EXPECT_EQ(seen, expected);
}

// The parameter names `T` and `N` and the declared `'a` are not reported. `'b` comes from the
// bound on `'a`, and `'c` and `'d` from the where clause, where both sides are uses.
TEST(Visit, GenericsReachBoundsDefaultsAndPredicates) {
    Generics g = parse_generics(lex("<'a: 'b, T: From<A> = B, const N: C> where D: E<F>, 'c: 'd"));
    std::vector<std::string> heads;
    std::vector<std::string> lifetimes;
    Visitor v;
    v.path = [&](const Path& p) {
        heads.push_back(p.segments.front().ident.text);
        return true;
    };
    v.lifetime = [&](const Lifetime& l) { lifetimes.push_back(l.to_string()); };
    visit_generics(g, v);
    EXPECT_EQ(heads, (std::vector<std::string>{"From", "A", "B", "C", "D", "E", "F"}));
    EXPECT_EQ(lifetimes, (std::vector<std::string>{"'b", "'c", "'d"}));
}

TEST(VisitMut, ReplacesTypesAndRewritesPathsInPlace) {
    Type ty = parse_type(lex("Option<(Self, [u8; Self::LEN], m!(Self))>"));
    Type replacement = parse_type(lex("Node<T>"));
    VisitorMut v;
    v.type = [&](Type& t) {
        // `p` points into `t`, so it must not be used after the assignment. The replacement
        // contains no `Self`, so walking into it afterwards changes nothing more.
        if (const auto* p = t.as<TypePath>(); p && !p->qself && p->path.is_ident("Self")) t = replacement;
        return true;
    };
    v.path = [](Path& p) {
        // Only longer paths such as `Self::LEN` are handled here, where the head alone can be
        // renamed. The bare `Self` is a whole type and gets `Node<T>` from the type hook. `Self`
        // inside `m!` stays, as macro tokens are not walked.
        if (p.segments.size() > 1 && p.segments.front().ident.text == "Self") p.segments.front().ident.text = "Node";
        return true;
    };
    visit_type_mut(ty, v);
    EXPECT_EQ(printed(ty), "Option < (Node < T > , [u8; Node :: LEN], m ! (Self)) >");
}

TEST(Ungroup, LooksThroughEveryInvisibleGroup) {
    auto group = [](tokens::TokenStream inner) {
        return tokens::TokenStream{tokens::TokenTree(tokens::Group::with_span(tokens::Delimiter::None, std::move(inner), {}))};
    };
    // Two nested groups make sure that looking through a single level is not enough.
    Type ty = parse_type(group(group(lex("&str"))));
    ASSERT_NE(ty.as<TypeGroup>(), nullptr);
    EXPECT_NE(ungroup(ty).as<TypeReference>(), nullptr);
    // `ungroup` returns a reference to the innermost node, so assigning through it changes `ty`
    // itself.
    Type& inner = ungroup(ty);
    inner = parse_type(lex("u8"));
    EXPECT_EQ(printed(ungroup(ty)), "u8");
    Type plain = parse_type(lex("u8"));
    // With no group to look through, the result is the argument itself and not a copy.
    EXPECT_EQ(&ungroup(plain), &plain);

    Expr e = parse_expr(group(lex("\"x\"")));
    EXPECT_NE(ungroup(e).as<ExprLit>(), nullptr);
}

TEST(Respanned, EveryTokenGetsTheSpanTheShapeStays) {
    Type ty = parse_type(lex("Node<'a, [T; 2]>"));
    tokens::Span self_span = tokens::Span::from_handle(9);
    Type copy = respanned(ty, self_span);
    EXPECT_EQ(printed(copy), printed(ty));
    ASSERT_NE(copy.as<TypePath>(), nullptr);
    // A worklist replaces recursion: each stream is moved out before its slot is popped, and
    // nested group streams are queued while the local `s` is being read.
    std::vector<tokens::TokenStream> pending{tokens::tokens_of(copy)};
    while (!pending.empty()) {
        tokens::TokenStream s = std::move(pending.back());
        pending.pop_back();
        for (const auto& t : s) {
            EXPECT_EQ(t.span(), self_span);
            if (const auto* g = t.group()) pending.push_back(g->stream);
        }
    }
    // Verbatim tokens have no parsed shape to rebuild, so `respanned` throws instead of returning
    // them with their old spans.
    Type verbatim = TypeVerbatim{lex("not a type")};
    EXPECT_THROW(respanned(verbatim, self_span), std::logic_error);
}

}  // namespace
}  // namespace tarvo::syntax
