// print(parse(x)) gives back x exactly: the same tokens, texts, spacing and spans.
#include <gtest/gtest.h>

#include "syntax/items.hpp"
#include "syntax_support.hpp"
#include "tokens/template.hpp"

namespace tarvo::syntax {
namespace {

using testing::first_difference;
using testing::lex;

// The parameter is the source of one item, which serves as both the input and the expected output.
class DeriveInputRoundTrip : public ::testing::TestWithParam<const char*> {};

// Parses the item, prints it into an empty stream and compares that with the input token by token.
// Spans are compared too, so a printer that makes up a separator instead of keeping the parsed one
// fails even when the text looks the same.
TEST_P(DeriveInputRoundTrip, PrintsBackTheSameTokens) {
    tokens::TokenStream input = lex(GetParam());
    DeriveInput item = parse_derive_input(input);
    tokens::TokenStream printed;
    to_tokens(item, printed);
    EXPECT_EQ(first_difference(input, printed), "") << tokens::to_string(printed);
    // A copy prints the same.
    DeriveInput copy = item;
    // The copy has to carry every token the original holds, optional ones such as trailing commas
    // included. A member left out of a copy would show up here as a difference.
    EXPECT_EQ(first_difference(input, tokens::tokens_of(copy)), "");
}

// The cases favour what a tree can easily lose: trailing commas as in `Green(T,)` and `-> &'a
// U,;`, empty delimiters as in `struct EmptyTuple();`, the optional `::` in `Vec::<u8>`, and the
// two `>` that close `Vec<Vec<u8>>` with their spacing. Array lengths and discriminants also cover
// expressions kept as plain tokens, such as `if a { 1 } else { 2 }`.
INSTANTIATE_TEST_SUITE_P(
    Items, DeriveInputRoundTrip,
    ::testing::Values(
        "struct Unit;",
        "struct Empty {}",
        "struct EmptyTuple();",
        "pub struct Meters(pub f64);",
        "struct Point { x: i32, pub y: i32, }",
        "pub(crate) struct A { pub(self) a: u8, pub(super) b: u8, pub(in crate::m) c: u8 }",
        "struct R { r#type: u8, r#match: r#Foo, gen: u8, union: u8, default: u8 }",
        "/// Docs.\n/** more */ #[derive(Debug)] #[tarvo(rename = \"x\", bound(serialize = \"T: A\"))] struct D;",
        "struct G<'a, 'b: 'a, T: Clone + 'a = u8, const N: usize = 3, U: ?Sized = [T; N]> { t: &'a T, u: &'b U }",
        "struct W<T, U>(T, U) where T: Iterator<Item = U> + Send, U: for<'a> Fn(&'a T) -> &'a U,;",
        "struct W2<T> where T: 'static + Default { t: T }",
        "struct Q<T: Trait> { a: <T as Trait>::Assoc, b: <T>::X, c: <T as ::a::b::Tr<u8>>::Y<'static>, d: T::Item }",
        "struct M { a: my_macro!(u8, 'a), b: m::n! [x], c: m! { {} } }",
        "struct Arr { a: [u8; 4], b: [u8; N * 2 + 1], c: [u8; { N + 1 }], d: [u8; Self::LEN], e: [[u8; 2]; -3 as usize] }",
        "struct Arr2 { a: [u8; size_of::<u64>()], b: [u8; (N)], c: [u8; f(1, 2)], d: [u8; if a { 1 } else { 2 }] }",
        "struct Ty { a: (), b: (u8,), c: (u8, u16), d: (u8), e: [u8], f: *const u8, g: *mut T, h: &mut [T], i: !, j: _ }",
        "struct F { a: fn(), b: unsafe extern \"C\" fn(x: i32, _: u8, ...) -> i32, c: for<'a> fn(&'a u8) -> &'a u8, d: extern fn(u8,) }",
        "struct Tr { a: Box<dyn Fn(u8) -> u8 + Send + 'static>, b: impl Iterator<Item: Clone>, c: Box<Trait + Send>, d: &(dyn A + B) }",
        "struct Args { a: Vec<Vec<u8>>, b: HashMap<K, V, S>, c: Foo<'a, 3, -1, { N }, true, Item = u8, N = 4, B = false>, d: Vec::<u8>, e: ::std::vec::Vec<u8> }",
        "struct Gat<T> where T: Tr<Item<'a> = u8, Other<u8>: Clone> { t: T }",
        "struct B<T: ?Sized + ~const Drop + (Clone) + for<'a> Tr<'a>, U: Tr + use<'a, T>> { t: T }",
        "enum E { A, B(u8), C { x: u8 }, D = 3, E = -1, F = 1 << 4, G = Self::X as isize, }",
        "#[repr(u8)] pub enum Color<T> where T: Copy { #[tarvo(rename = \"r\")] Red = b'r', Green(T,), Blue {} }",
        "union U { a: u32, b: f32 }",
        "pub union U2<T: Copy> where T: Clone { a: T }",
        "struct Lt<'a> where 'a: 'static, for<'b> &'b u8: Tr { a: PhantomData<&'a ()> }",
        "struct Paren { a: Box<dyn (Fn())>, b: Vec<fn(u8) -> ()> }",
        "struct Bare<'a> { a: Box<'a + Trait>, b: &'a (Trait + 'a), c: Rc<'a> }",
        "enum Ex { A = 1 + 2 * 3 - 4 / 5 % 6, B = (1 | 2) & !3 ^ 4, C = 1 == 2 != (3 < 4) as isize, D = x.0.y, E = a[1] }",
        "enum Verb { A = { let x = 1; x }, B = match 1 { _ => 2 }, C = m!(), D = |x| x, E = a.b(), F = 1..2 }",
        "struct Attrs { #[a] #[b::c(d)] #[e = 1 + 2] #[f = \"x\", g] x: u8 }",
        "pub struct Borrowed<'de, T: ?Sized + 'de> where T: Deserialize<'de> { #[cfg(feature = \"x\")] x: PhantomData<fn() -> &'de T> }",
        "enum Rec<T> { A(#[tarvo(with = \"m\")] T), B { #[doc(hidden)] r#ref: Option<Box<Rec<T>>> } }",
        "struct Cb { f: Box<dyn for<'a> Fn(&'a str) -> Result<(), Box<dyn std::error::Error + Send + Sync + 'static>> + Send> }",
        "struct Sz([u8; std::mem::size_of::<usize>()]);",
        "struct C<const N: usize>([u8; N]) where [u8; N]: Sized;",
        "struct It { a: <Vec<u8> as IntoIterator>::Item, b: <T as Tr>::X<'a, u8> }",
        "struct Hr<T> where for<'a> &'a T: IntoIterator<Item = &'a u8> { t: T }",
        "enum Disc { A = 0x10, B = 'c' as isize, C = u8::MAX as isize, D = 1 + 2 * (3 - N) }",
        "struct Neg(Signed<-4>, Vec<Signed<-1>>, [u8; N::<-2>::LEN]);"));

// Invisible groups, as macro variables deliver types and expressions, are kept as nodes.
TEST(DeriveInputRoundTrip, InvisibleGroupsAroundTypesAndExpressions) {
    // Each `X` is a placeholder of exactly one token. It is replaced by one group, so the indexes
    // used below stay valid while the stream is edited in place.
    tokens::TokenStream input = lex("struct S { a: X, b: Option<X>, c: [u8; X] }");
    tokens::TokenStream& fields = input[2].group()->stream;
    // Builds a group without visible delimiters and gives all three of its spans the same handle.
    // Each call passes a different handle, so groups that trade places would be noticed.
    auto invisible = [](const char* text, uint32_t handle) {
        tokens::Span s = tokens::Span::from_handle(handle);
        return tokens::TokenTree(tokens::Group{tokens::Delimiter::None, lex(text), s, s, s});
    };
    // Counting the tokens between the braces, `a : X ,` puts the first placeholder at 2, and `b :
    // Option < X` puts the second at 8. The bracketed array type is token 13, and in `u8 ; X` the
    // placeholder is at 2 again.
    fields[2] = invisible("Vec<u8>", 900);
    fields[8] = invisible("&'a str", 901);
    fields[13].group()->stream[2] = invisible("N + 1", 902);

    DeriveInput item = parse_derive_input(input);
    // The groups have to be printed back as well. A parser that only looked through them would
    // produce the right types but lose these tokens.
    EXPECT_EQ(first_difference(input, tokens::tokens_of(item)), "");

    const Punctuated<Field>& parsed = item.data.struct_data()->fields.named()->named;
    // The three groups stand as a field's type, as a generic argument and as an array length. The
    // first two become type nodes and the last an expression node, although the groups themselves
    // look alike.
    EXPECT_NE(parsed[0].ty.as<TypeGroup>(), nullptr);
    const auto& option = parsed[1].ty.as<TypePath>()->path.segments.back();
    EXPECT_NE(option.arguments.angle_bracketed()->args[0].type()->as<TypeGroup>(), nullptr);
    EXPECT_NE(parsed[2].ty.as<TypeArray>()->len->as<ExprGroup>(), nullptr);
}

// What macro variables of kinds vis, path and meta deliver: invisible groups around a
// visibility (possibly empty), a bound's path and an attribute's content.
TEST(DeriveInputRoundTrip, InvisibleGroupsAroundVisibilityBoundsAndAttributes) {
    tokens::TokenStream input = lex("#[X] V struct S<T: X> { V a: T, V b: T }");
    auto invisible = [](const char* text, uint32_t handle) {
        tokens::Span s = tokens::Span::from_handle(handle);
        return tokens::TokenTree(tokens::Group{tokens::Delimiter::None, lex(text), s, s, s});
    };
    // At the top level `#`, `[X]`, `V`, `struct`, `S`, `<`, `T`, `:`, `X`, `>` and the braces are
    // tokens 0 to 10, which gives the indexes 1, 2, 8 and 10. Between the braces each field begins
    // with its `V`, at 0 and at 5.
    input[1].group()->stream[0] = invisible("tarvo(rename = \"x\")", 900);
    input[2] = invisible("pub(crate)", 901);
    input[8] = invisible("a::Tr<u8>", 902);
    tokens::TokenStream& fields = input[10].group()->stream;
    // An empty group means that no visibility was written. The field must count as inherited, yet
    // the group has to be kept, or the comparison with the input below would find a token missing.
    fields[0] = invisible("", 903);
    fields[5] = invisible("pub", 904);

    DeriveInput item = parse_derive_input(input);
    EXPECT_EQ(first_difference(input, tokens::tokens_of(item)), "");
    // The accessors look through the group: the attribute's path and list are found as if its
    // content had been written directly in the brackets.
    EXPECT_TRUE(item.attrs[0].path().is_ident("tarvo"));
    EXPECT_NE(item.attrs[0].meta.list(), nullptr);
    EXPECT_NE(item.vis.node.get_if<VisRestricted>(), nullptr);
    const TraitBound* bound = item.generics.params[0].type()->bounds[0].trait();
    // The group holds the whole path `a::Tr<u8>`, whose two segments are `a` and `Tr<u8>`.
    EXPECT_EQ(bound->path.segments.size(), 2u);
    const Punctuated<Field>& parsed = item.data.struct_data()->fields.named()->named;
    EXPECT_TRUE(parsed[0].vis.is_inherited());
    EXPECT_NE(parsed[1].vis.node.get_if<VisPublic>(), nullptr);
}

}  // namespace
}  // namespace tarvo::syntax
