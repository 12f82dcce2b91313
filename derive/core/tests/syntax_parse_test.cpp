// The shapes the parser builds and the errors it reports.
#include <gtest/gtest.h>

#include "syntax/error.hpp"
#include "syntax/items.hpp"
#include "syntax/parse_stream.hpp"
#include "syntax_support.hpp"

namespace tarvo::syntax {
namespace {

using testing::find_span;
using testing::lex;

// Parses a whole string in one step and returns the node by value. `as` yields a pointer into that
// node, so tests that keep such a pointer first store the result in a named variable, while
// one-line checks read through the temporary before their statement ends.
Type type_of(const char* text) { return parse_type(lex(text)); }
Expr expr_of(const char* text) { return parse_expr(lex(text)); }

TEST(ParseType, QualifiedPathsKeepTheTraitSegmentsApart) {
    // The path is one flat list of `a`, `Tr`, `Out` and `More`, so it has four segments.
    // `position` says how many of them stand inside the angle brackets: 2 here, which makes
    // `segments[2]` the first one after the `>`.
    Type t = type_of("<T as a::Tr<u8>>::Out::More");
    const TypePath* p = t.as<TypePath>();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->qself.has_value());
    EXPECT_EQ(p->qself->position, 2u);
    EXPECT_TRUE(p->qself->ty->as<TypePath>()->path.is_ident("T"));
    EXPECT_EQ(p->path.segments.size(), 4u);
    EXPECT_EQ(p->path.segments[2].ident.text, "Out");

    // With no `as` there is no trait, so `position` is 0. The `::` after the `>` is then held as
    // the path's leading colon, and `Out` is the only segment.
    Type bare = type_of("<T>::Out");
    const TypePath* b = bare.as<TypePath>();
    EXPECT_EQ(b->qself->position, 0u);
    EXPECT_TRUE(b->path.leading_colon.has_value());
    EXPECT_EQ(b->path.segments.size(), 1u);
}

TEST(ParseType, GenericArgumentKinds) {
    // One argument of each kind, so that each has to be told from its neighbours by what follows
    // its first token. `Item = u8` and `C = 4` start alike, and only the right-hand side makes one
    // an associated type and the other an associated constant.
    Type t = type_of("X<'a, T, 3, -1, { N }, Item = u8, C = 4, B: Clone + Send, G<'b> = u8, V<u8>>");
    const auto& args = t.as<TypePath>()->path.segments.back().arguments.angle_bracketed()->args;
    ASSERT_EQ(args.size(), 10u);
    EXPECT_NE(args[0].lifetime(), nullptr);
    EXPECT_NE(args[1].type(), nullptr);
    EXPECT_NE(args[2].const_expr()->as<ExprLit>(), nullptr);
    EXPECT_NE(args[3].const_expr()->as<ExprUnary>(), nullptr);
    // A block is accepted as a constant argument, but its contents are kept as plain tokens and
    // not parsed into nodes.
    EXPECT_NE(args[4].const_expr()->as<ExprVerbatim>(), nullptr);
    EXPECT_EQ(args[5].assoc_type()->ident.text, "Item");
    EXPECT_NE(args[6].node.get_if<AssocConst>(), nullptr);
    EXPECT_EQ(args[7].node.get_if<Constraint>()->bounds.size(), 2u);
    // `G<'b>` starts like a type with arguments. The `=` after the `>` makes it an associated
    // type, and its own arguments are kept in `generics`.
    EXPECT_TRUE(args[8].assoc_type()->generics.has_value());
    EXPECT_NE(args[9].type(), nullptr);  // `V<u8>` is a type, not an associated item
}

TEST(ParseType, KindsAndPrecedence) {
    EXPECT_NE(type_of("&'a mut T").as<TypeReference>()->mut_token, std::nullopt);
    // `&dyn A + B` would be ambiguous: the reference takes one bound.
    EXPECT_THROW(type_of("&dyn A + B"), Error);
    // The parentheses lift the limit of one bound. They stay in the tree as a node of their own,
    // so the path to the two bounds runs from reference to paren to trait object.
    EXPECT_EQ(type_of("&(dyn A + B)").as<TypeReference>()->elem->as<TypeParen>()->elem->as<TypeTraitObject>()->bounds.size(),
              2u);
    EXPECT_TRUE(type_of("*mut u8").as<TypePtr>()->is_mut);
    // The trailing comma decides: `(u8,)` is a tuple of one element, and `(u8)` is just a type in
    // parentheses.
    EXPECT_NE(type_of("(u8,)").as<TypeTuple>(), nullptr);
    EXPECT_NE(type_of("(u8)").as<TypeParen>(), nullptr);
    EXPECT_NE(type_of("m!(T)").as<TypeMacro>(), nullptr);
    // Without `dyn`, it is the `+` that turns what began as a path into a trait object.
    EXPECT_NE(type_of("Trait + Send").as<TypeTraitObject>(), nullptr);
    // An argument that starts with a lifetime is not always a lifetime argument. The `+` after
    // `'a` makes it a trait object without `dyn`, and the lifetime counts as the first of its two
    // bounds.
    Type bare_lifetime_first = type_of("Box<'a + Trait>");
    const GenericArgument& boxed_arg =
        bare_lifetime_first.as<TypePath>()->path.segments[0].arguments.angle_bracketed()->args[0];
    ASSERT_NE(boxed_arg.type(), nullptr);
    EXPECT_EQ(boxed_arg.type()->as<TypeTraitObject>()->bounds.size(), 2u);
    EXPECT_NE(type_of("for<'a> Fn(&'a u8)").as<TypeTraitObject>(), nullptr);
    Type bare_fn = type_of("for<'a> unsafe extern \"C\" fn(a: u8, ...) -> u8");
    const TypeBareFn* f = bare_fn.as<TypeBareFn>();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->lifetimes && f->unsafe_token && f->abi && f->variadic);
    // The `...` is held in `variadic` and not counted among the inputs, so only `a: u8` is left.
    EXPECT_EQ(f->inputs.size(), 1u);
    // `Fn(u8, u16) -> u32` keeps its arguments in the parenthesized form, with the inputs and the
    // return type apart, and not as angle-bracketed arguments.
    Type boxed = type_of("Box<dyn Fn(u8, u16) -> u32>");
    const auto* fn_trait = boxed.as<TypePath>()->path.segments[0].arguments.angle_bracketed()->args[0].type()
                               ->as<TypeTraitObject>()->bounds[0].trait();
    const auto* paren = fn_trait->path.segments[0].arguments.parenthesized();
    ASSERT_NE(paren, nullptr);
    EXPECT_EQ(paren->inputs.size(), 2u);
    EXPECT_FALSE(paren->output.is_default());
}

// Words that are keywords only from edition 2018 on are names in a 2015 crate, and `dyn` is
// then a trait object only where a bound follows it.
TEST(ParseType, LaterEditionKeywordsAsNames) {
    DeriveInput kw = parse_derive_input(lex("struct KW { async: u8, await: u8, dyn: u8, try: u8 }"));
    const auto& fields = kw.data.struct_data()->fields.named()->named;
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[3].ident->text, "try");
    EXPECT_NO_THROW(parse_derive_input(lex("enum async { await, dyn(u8), try { gen: u8 } }")));

    // Nothing that could start a bound follows `dyn` here: the input ends or a `<` comes next. The
    // word is then an ordinary path segment, as `async` is in front of `::`.
    for (const char* name : {"dyn", "dyn<T>", "async::Type"}) {
        EXPECT_NE(type_of(name).as<TypePath>(), nullptr) << name;
    }
    // Each entry puts a different start of a bound after `dyn`: a name, `::`, a lifetime, `?`,
    // `for` and a parenthesis. In the last entry the name is itself a later keyword, which must
    // still count as the start of a path.
    for (const char* object : {"dyn Trait", "dyn ::m::Trait", "dyn 'a + Trait", "dyn ?Sized", "dyn for<'a> Fn(&'a u8)",
                               "dyn (Trait)", "dyn async::Trait"}) {
        EXPECT_NE(type_of(object).as<TypeTraitObject>(), nullptr) << object;
    }
    // Keywords of every edition are still no names.
    EXPECT_THROW(parse_derive_input(lex("struct S { match: u8 }")), Error);
}

TEST(ParseExpr, CommonFormsBecomeNodesTheRestStaysVerbatim) {
    EXPECT_NE(expr_of("\"s\"").as<ExprLit>(), nullptr);
    EXPECT_NE(expr_of("-1").as<ExprUnary>(), nullptr);
    Expr qualified_expr = expr_of("<T as U>::f");
    const ExprPath* qualified = qualified_expr.as<ExprPath>();
    ASSERT_NE(qualified, nullptr);
    EXPECT_TRUE(qualified->qself.has_value());
    EXPECT_TRUE(expr_of("f::<T>").as<ExprPath>()->path.segments[0].arguments.angle_bracketed()->colon2_token);
    // Without a turbofish, `<` compares.
    EXPECT_EQ(expr_of("a < b").as<ExprBinary>()->op_text(), "<");
    // `*` binds tighter than `+`, so the sum is the root and `2 * 3` its right operand. Grouping
    // strictly from the left would put `*` at the root.
    Expr sum_expr = expr_of("1 + 2 * 3");
    const ExprBinary* sum = sum_expr.as<ExprBinary>();
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->op_text(), "+");
    EXPECT_EQ(sum->right->as<ExprBinary>()->op_text(), "*");
    EXPECT_EQ(expr_of("1 << 2").as<ExprBinary>()->op_text(), "<<");
    // The minus binds tighter than `as`: the cast is the outer node and holds the negation.
    EXPECT_NE(expr_of("-x as u8").as<ExprCast>()->expr->as<ExprUnary>(), nullptr);
    EXPECT_NE(expr_of("f(1, 2)").as<ExprCall>(), nullptr);
    EXPECT_NE(expr_of("a.0").as<ExprField>(), nullptr);
    EXPECT_NE(expr_of("a[1]").as<ExprIndex>(), nullptr);
    EXPECT_NE(expr_of("(Self::N)").as<ExprParen>(), nullptr);
    EXPECT_NE(expr_of("m!(x)").as<ExprMacro>(), nullptr);
    // These forms are accepted but get no node of their own. Their tokens are kept as they came,
    // so a discriminant or an array length written this way can still be printed.
    for (const char* text : {"{ Self::N }", "a.b()", "x += 1", "|x| x", "if a { 1 } else { 2 }", "1..2", "S { a: 1 }",
                             "(1, 2)"}) {
        EXPECT_NE(expr_of(text).as<ExprVerbatim>(), nullptr) << text;
    }
}

TEST(ParseExpr, StopsAtACommaOfItsLevel) {
    tokens::TokenStream tokens = lex("f(a, b) + 1, rest");
    ParseContext context;
    // Parses from a stream, so that what is left unread can be looked at afterwards. The comma in
    // `f(a, b)` lies inside a group and does not end the expression; the one before `rest` does,
    // and is left for the caller.
    ParseStream input(tokens, tokens::Span::call_site(), context);
    Expr e = parse_expr(input);
    EXPECT_NE(e.as<ExprBinary>(), nullptr);
    EXPECT_TRUE(input.peek_punct(","));
}

TEST(ParseItem, WhereClausePlacementAndFields) {
    // A tuple struct has its `where` after the fields and a struct with named fields has it before
    // them. Both end up in `generics.where_clause`.
    DeriveInput tuple = parse_derive_input(lex("pub struct S<T>(pub T, u8) where T: Clone;"));
    ASSERT_TRUE(tuple.generics.where_clause.has_value());
    EXPECT_EQ(tuple.data.struct_data()->fields.unnamed()->unnamed.size(), 2u);
    EXPECT_FALSE(tuple.data.struct_data()->fields.unnamed()->unnamed[1].ident.has_value());

    DeriveInput named = parse_derive_input(lex("struct S<T> where T: Clone { r#type: T }"));
    const Field& field = named.data.struct_data()->fields.named()->named[0];
    // A raw identifier is split in two: `text` holds the name without `r#`, and `raw` records the
    // prefix. Code that needs the source spelling has to look at both.
    EXPECT_EQ(field.ident->text, "type");
    EXPECT_TRUE(field.ident->raw);

    // `pub (A, B)` is a public field of tuple type, not a restricted visibility.
    DeriveInput pub_tuple = parse_derive_input(lex("struct S(pub (u8, u8));"));
    const Field& f = pub_tuple.data.struct_data()->fields.unnamed()->unnamed[0];
    EXPECT_NE(f.vis.node.get_if<VisPublic>(), nullptr);
    EXPECT_NE(f.ty.as<TypeTuple>(), nullptr);

    // The shape of a variant follows from its delimiters and not from its number of fields: `C {}`
    // has none but is still a variant with named fields, not a unit one.
    DeriveInput e = parse_derive_input(lex("enum E { A = 1, B(u8), C {} }"));
    const auto& variants = e.data.enum_data()->variants;
    EXPECT_TRUE(variants[0].discriminant.has_value());
    EXPECT_TRUE(variants[0].fields.is_unit());
    EXPECT_EQ(variants[1].fields.size(), 1u);
    EXPECT_NE(variants[2].fields.named(), nullptr);
}

TEST(ParseItem, AttributesAndTheirMeta) {
    // The doc comment arrives as a name-value attribute, which makes six attributes with the five
    // written ones. The three `tarvo` forms after them are a name-value, a bare path and an empty
    // list.
    DeriveInput item = parse_derive_input(
        lex("/// doc\n#[repr(C, packed(2))] #[non_exhaustive] #[tarvo = \"x\"] #[tarvo] #[tarvo()] struct S;"));
    ASSERT_EQ(item.attrs.size(), 6u);
    const auto* doc = item.attrs[0].meta.name_value();
    ASSERT_NE(doc, nullptr);
    EXPECT_NE(doc->value.as<ExprLit>(), nullptr);
    // Only identifiers at the top level of the list are returned: `C` and `packed`. The group
    // `(2)` after `packed` adds nothing.
    std::vector<Ident> repr = top_level_idents(item.attrs[1]);
    ASSERT_EQ(repr.size(), 2u);
    EXPECT_EQ(repr[1].text, "packed");
    EXPECT_TRUE(attr_is_bare(item.attrs[2], "non_exhaustive"));
    EXPECT_FALSE(attr_is_bare(item.attrs[1], "repr"));
    EXPECT_TRUE(attr_is(item.attrs[3], "tarvo"));
    EXPECT_NE(item.attrs[3].meta.name_value(), nullptr);
    EXPECT_TRUE(item.attrs[4].meta.is_path());
    EXPECT_TRUE(item.attrs[5].meta.list()->tokens.empty());  // the empty list callers skip
}

struct ErrorCase {
    const char* input;
    const char* message;
    const char* at;  // the token the error starts at (a closing delimiter: the end of its group); empty: the call site
};

class ParseErrors : public ::testing::TestWithParam<ErrorCase> {};

// Checks that parsing throws exactly one message with the given text and start. The input is lexed
// once and used both for parsing and for finding the expected span, because only then do the
// handles refer to the same tokens.
TEST_P(ParseErrors, MessageAndSpan) {
    const ErrorCase& c = GetParam();
    tokens::TokenStream input = lex(c.input);
    try {
        parse_derive_input(input);
        ADD_FAILURE() << "parsed: " << c.input;
    } catch (const Error& err) {
        ASSERT_EQ(err.messages().size(), 1u);
        EXPECT_EQ(err.messages()[0].text, c.message);
        // `struct S { a: }` ends inside the braces, so its error sits on the closing `}`. `struct
        // S(u8)` ends at the top level, where no group closes, and gets the call site.
        tokens::Span expected = *c.at ? find_span(input, c.at) : tokens::Span::call_site();
        EXPECT_EQ(err.messages()[0].start.handle(), expected.handle()) << c.input;
    }
}

// The wording depends on whether a token is left at the failing place. In `Vec<u8 }` the braces
// are a group and `<` is not, so the type meets the end of the group; in `struct S<T { }` the
// parser meets the `{` itself and reports that token.
INSTANTIATE_TEST_SUITE_P(
    Items, ParseErrors,
    ::testing::Values(ErrorCase{"fn f() {}", "expected `struct`, `enum`, or `union`", "fn"},
                      ErrorCase{"", "unexpected end of input, expected `struct`, `enum`, or `union`", ""},
                      ErrorCase{"struct;", "expected identifier", ";"},
                      ErrorCase{"struct match;", "expected identifier, found keyword `match`", "match"},
                      ErrorCase{"struct S { a u8 }", "expected `:`", "u8"},
                      ErrorCase{"struct S { a: u8 b: u8 }", "expected `,`", "b"},
                      ErrorCase{"struct S(u8)", "unexpected end of input, expected `;`", ""},
                      ErrorCase{"struct S { a: }", "unexpected end of input, expected type", "}"},
                      ErrorCase{"struct S { a: Vec<u8 }", "unexpected end of input, expected `,` or `>`", "}"},
                      ErrorCase{"struct S<T { }", "expected `,` or `>`", "{"},
                      ErrorCase{"struct S { a: *u8 }", "expected `const` or `mut`", "u8"},
                      ErrorCase{"struct S x", "expected one of: `where`, parentheses, curly braces, `;`", "x"},
                      ErrorCase{"struct S; extra", "unexpected token", "extra"},
                      ErrorCase{"enum E { A B }", "expected `,`", "B"},
                      ErrorCase{"struct S { #![inner] a: u8 }", "inner attributes are not allowed here", "!"},
                      ErrorCase{"struct S<#[a] 3> {}", "expected one of: lifetime, identifier, `const`", "3"}));

}  // namespace
}  // namespace tarvo::syntax
