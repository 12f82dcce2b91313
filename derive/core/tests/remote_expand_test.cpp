// Remote containers: the paths that name the mirrored type, the inherent functions that
// replace the trait impls, how fields of the remote value are reached, and the statements
// that keep every field and variant of the mirror in use.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "internals/ast.hpp"
#include "lib.hpp"
#include "pretend.hpp"
#include "syntax/items.hpp"
#include "syntax_support.hpp"
#include "this.hpp"
#include "tokens/template.hpp"

namespace {

using tarvo::Derive;
using tarvo::syntax::testing::lex;
using tarvo::syntax::testing::normalized;
using tarvo::syntax::testing::text;
using tarvo::tokens::TokenStream;

// Gives the generated code as token text. On an error it records a failure and returns an empty
// string, so a later check that some text is absent cannot make the test pass by itself.
std::string expanded(Derive derive, const char* source) {
    auto result = tarvo::expand(derive, lex(source));
    if (auto* errors = std::get_if<tarvo::syntax::Error>(&result)) {
        ADD_FAILURE() << errors->messages().front().text;
        return {};
    }
    return text(std::get<TokenStream>(result));
}

// Normalizes the fragment but not `haystack`, which must already come from `text`. Fragments can
// therefore be laid out over several lines. The match is a plain substring search and says nothing
// about what surrounds the fragment or how often it occurs.
bool contains(const std::string& haystack, const char* fragment) {
    return haystack.find(normalized(fragment)) != std::string::npos;
}

// The model of one item, with the parsed item it borrows from.
struct Model {
    // Builds the model for Serialize whichever paths or statements are tested later. The context
    // must be checked before it goes out of scope, and a source with attribute errors fails here
    // rather than in a confusing comparison further on.
    explicit Model(const char* source) : item(tarvo::syntax::parse_derive_input(lex(source))) {
        tarvo::internals::Ctxt ctxt;
        container = tarvo::internals::Container::from_ast(ctxt, item, Derive::Serialize);
        EXPECT_FALSE(std::move(ctxt).check().has_value()) << source;
    }
    // Must stay declared before `container`: members are destroyed in reverse order, so the item
    // outlives the model that borrows from it.
    tarvo::syntax::DeriveInput item;
    std::optional<tarvo::internals::Container> container;
};

// `type` is the path expected where a type is written, `value` the one expected in an expression
// or pattern.
struct ThisPaths {
    const char* item;
    const char* type;
    const char* value;
};

// Without `remote`, or with `remote = "Self"`, both paths are the item's own name. Otherwise
// either spelling of the arguments, `Remote<u8>` or `Remote::<u8>`, must lead to the same pair.
// The row with `::a<u8>::Remote<'static, u8>` shows that every segment with arguments is adjusted,
// not just the last.
const ThisPaths kThisPaths[] = {
    {"struct S;", "S", "S"},
    {"#[tarvo(remote = \"a::Remote\")] struct S;", "a::Remote", "a::Remote"},
    {"#[tarvo(remote = \"a::Remote<u8>\")] struct S;", "a::Remote<u8>", "a::Remote::<u8>"},
    {"#[tarvo(remote = \"a::Remote::<u8>\")] struct S;", "a::Remote<u8>", "a::Remote::<u8>"},
    {"#[tarvo(remote = \"::a<u8>::Remote<'static, u8>\")] struct S;", "::a<u8>::Remote<'static, u8>",
     "::a::<u8>::Remote::<'static, u8>"},
    {"#[tarvo(remote = \"Self\")] struct S;", "S", "S"},
};

TEST(ThisPaths, TypePositionDropsTheTurbofishAndExpressionPositionAddsIt) {
    for (const ThisPaths& row : kThisPaths) {
        SCOPED_TRACE(row.item);
        Model model(row.item);
        EXPECT_EQ(text(tarvo::tokens::tokens_of(tarvo::this_type(*model.container))), normalized(row.type));
        EXPECT_EQ(text(tarvo::tokens::tokens_of(tarvo::this_value(*model.container))), normalized(row.value));
    }
}

// The source has no `::` before `<u8>`, so tokens 4 and 5 are inserted ones. They must take the
// span of the `<` at index 6 instead of a call-site span.
TEST(ThisPaths, AnInsertedTurbofishIsSpannedLikeItsAngleBracket) {
    Model model("#[tarvo(remote = \"a::Remote<u8>\")] struct S;");
    TokenStream value = tarvo::tokens::tokens_of(tarvo::this_value(*model.container));
    // a : : Remote : : < u8 >
    ASSERT_EQ(value.size(), 9u);
    EXPECT_FALSE(value[5].span().is_call_site());
    EXPECT_EQ(value[4].span(), value[6].span());
    EXPECT_EQ(value[5].span(), value[6].span());
}

// The mirror cannot be the type being serialized, so its function takes `&a::Wrapper<T>` as
// `__self`, an ordinary parameter. The remote path has no arguments of its own and receives the
// mirror's `<T>`.
TEST(RemoteFrame, SerializeIsAnInherentFunctionOfTheMirrorWithItsVisibility) {
    const std::string out = expanded(Derive::Serialize, R"(
        #[tarvo(remote = "a::Wrapper")]
        pub(crate) struct WrapperDef<T> { value: T }
    )");
    EXPECT_TRUE(contains(out, R"(
        extern crate tarvo as _tarvo;
        impl<T> WrapperDef<T> where T: _tarvo::Serialize
    )")) << out;
    EXPECT_TRUE(contains(out, R"(
        pub(crate) fn serialize<__S>(__self: &a::Wrapper<T>, __serializer: __S)
            -> _tarvo::__private::Result<__S::Ok, __S::Error>
        where __S: _tarvo::Serializer,
    )")) << out;
    // These two checks search the raw token text: an inherent impl must carry neither the
    // attribute of a derived trait impl nor a `Serialize for` header.
    EXPECT_EQ(out.find("automatically_derived"), std::string::npos);
    EXPECT_EQ(out.find("Serialize for"), std::string::npos);
}

// `name` borrows for `'a`, hence the bound `'de: 'a` on the impl. With `crate = "rt"` the alias is
// made by `use rt as _tarvo`; the function's signature names `rt` directly, while the impl's where
// clause goes through the alias.
TEST(RemoteFrame, DeserializeReturnsTheRemoteTypeWithTheMirrorsArguments) {
    const std::string out = expanded(Derive::Deserialize, R"(
        #[tarvo(remote = "a::Wrapper", crate = "rt")]
        struct WrapperDef<'a, T> { value: T, name: &'a str }
    )");
    EXPECT_TRUE(contains(out, R"(
        use rt as _tarvo;
        impl<'de: 'a, 'a, T> WrapperDef<'a, T> where T: _tarvo::Deserialize<'de>
    )")) << out;
    EXPECT_TRUE(contains(out, R"(
        fn deserialize<__D>(__deserializer: __D)
            -> rt::__private::Result<a::Wrapper<'a, T>, __D::Error>
        where __D: rt::Deserializer<'de>,
    )")) << out;
    // The inherited visibility writes nothing before `fn`.
    EXPECT_NE(out.find("{ fn deserialize < __D >"), std::string::npos) << out;
    // The visitor has to produce the remote type as well, or its result would not fit the
    // function's return type.
    EXPECT_TRUE(contains(out, "type Value = a::Wrapper<'a, T>;")) << out;
    EXPECT_EQ(out.find("automatically_derived"), std::string::npos);
}

// `access` is a fragment that must occur in the Serialize expansion of `item`; the rest of the
// output is not compared.
struct FieldAccess {
    const char* item;
    const char* access;
};

// Every read of a remote field is constrained to the mirror's type; packed fields are copied
// out first; a getter is called on the remote value instead.
const FieldAccess kFieldAccess[] = {
    {"#[tarvo(remote = \"R\")] struct S { a: u8 }", "_tarvo::__private::ser::constrain::<u8>(&__self.a)"},
    {"#[tarvo(remote = \"R\")] #[repr(packed)] struct S { a: u8 }",
     "_tarvo::__private::ser::constrain::<u8>(&{__self.a})"},
    {"#[tarvo(remote = \"R\")] struct S(u8, String);", "_tarvo::__private::ser::constrain::<String>(&__self.1)"},
    {"#[tarvo(remote = \"R\")] struct S { #[tarvo(getter = \"R::a\")] a: u8 }",
     "_tarvo::__private::ser::constrain::<u8>(&R::a(__self))"},
    {"#[tarvo(remote = \"R\")] #[repr(packed)] struct S { #[tarvo(getter = \"R::a\")] a: u8 }",
     "_tarvo::__private::ser::constrain::<u8>(&R::a(__self))"},
    {"#[tarvo(remote = \"R\")] struct S { #[tarvo(skip_serializing_if = \"f\", getter = \"R::a\")] a: u8 }",
     "if !f(_tarvo::__private::ser::constrain::<u8>(&R::a(__self)))"},
    {"#[tarvo(remote = \"R\", transparent)] struct S { #[tarvo(getter = \"R::a\")] a: u8 }",
     "_tarvo::Serialize::serialize(_tarvo::__private::ser::constrain::<u8>(&R::a(__self)), __serializer)"},
    // The bindings of a remote enum's arms are constrained as well.
    {"#[tarvo(remote = \"R\")] enum E { A(u8) }",
     "R::A(ref __field0) => _tarvo::Serializer::serialize_newtype_variant(__serializer, \"E\", 0u32, \"A\", "
     "_tarvo::__private::ser::constrain::<u8>(__field0),),"},
    {"#[tarvo(remote = \"R\", tag = \"t\")] enum E { A { x: u16 } }",
     "_tarvo::ser::SerializeStruct::serialize_field(&mut __tarvo_state, \"x\", "
     "_tarvo::__private::ser::constrain::<u16>(x))?;"},
    {"#[tarvo(remote = \"R\", untagged)] enum E { A(u8, u16) }",
     "_tarvo::ser::SerializeTuple::serialize_element(&mut __tarvo_state, "
     "_tarvo::__private::ser::constrain::<u16>(__field1))?;"},
};

// The fragments cover struct fields, `skip_serializing_if` conditions, transparent containers and
// enum bindings. A getter takes precedence over the packed copy: the packed row with `R::a`
// expects `&R::a(__self)` without the inner braces.
TEST(RemoteFrame, SerializeReachesEveryFieldThroughTheRemoteValue) {
    for (const FieldAccess& row : kFieldAccess) {
        SCOPED_TRACE(row.item);
        const std::string out = expanded(Derive::Serialize, row.item);
        EXPECT_TRUE(contains(out, row.access)) << out;
    }
}

// Private fields of the remote type cannot be set in a struct literal, so one getter is enough for
// the code to build the mirror `S` and convert it with `Into::<R>`. The transparent form does the
// same inside the closure that maps the inner value.
TEST(RemoteFrame, GettersBuildTheMirrorAndConvertIt) {
    const std::string out = expanded(Derive::Deserialize, R"(
        #[tarvo(remote = "R")]
        struct S { #[tarvo(getter = "R::a")] a: u8 }
    )");
    EXPECT_TRUE(contains(out, "_tarvo::__private::Ok(_tarvo::__private::Into::<R>::into(S { a: __field0 }))")) << out;
    const std::string transparent = expanded(Derive::Deserialize, R"(
        #[tarvo(remote = "R", transparent)]
        struct S { #[tarvo(getter = "R::a")] a: u8 }
    )");
    EXPECT_TRUE(contains(transparent, "|__transparent| _tarvo::__private::Into::<R>::into(S { a: __transparent })"))
        << transparent;
    // A container default is a remote value too: its private fields are read through the getters.
    const std::string with_default = expanded(Derive::Deserialize, R"(
        #[tarvo(remote = "R", default)]
        struct S { #[tarvo(getter = "R::a")] a: u8, b: u8 }
    )");
    // The choice is made for each field: `a` has a getter and is read by calling it on
    // `&__default`, while `b` has none and is taken directly from the same default value.
    EXPECT_TRUE(contains(with_default, "_tarvo::__private::None => R::a(&__default),")) << with_default;
    EXPECT_TRUE(contains(with_default, "_tarvo::__private::None => __default.b,")) << with_default;
}

// The predicate names the remote type, since that is the type whose default is created. A path
// without arguments takes the mirror's parameters, so `a::R` on `S<T>` becomes `a::R<T>`;
// arguments that are written out, as in `a::R<u8>`, are kept.
TEST(RemoteFrame, ContainerDefaultIsRequiredOfTheRemoteType) {
    EXPECT_TRUE(contains(expanded(Derive::Deserialize, "#[tarvo(remote = \"a::R\", default)] struct S<T> { x: T }"),
                         "where a::R<T>: _tarvo::__private::Default"));
    EXPECT_TRUE(contains(expanded(Derive::Deserialize, "#[tarvo(remote = \"a::R<u8>\", default)] struct S { x: u8 }"),
                         "where a::R<u8>: _tarvo::__private::Default"));
    // A mirror without parameters still passes its empty list on, hence `a::R<>`, which Rust
    // accepts as the plain path.
    EXPECT_TRUE(contains(expanded(Derive::Deserialize, "#[tarvo(remote = \"a::R\", default)] struct S { x: u8 }"),
                         "where a::R<>: _tarvo::__private::Default"));
}

// `statements` is the complete output, not a fragment, so an empty string means that nothing may
// be generated.
struct Pretended {
    const char* item;
    const char* statements;
};

// Every field and variant is mentioned, skipped ones too, whatever the attributes say.
const Pretended kPretended[] = {
    {"struct S { a: u8, #[tarvo(skip)] b: u8 }",
     "match _tarvo::__private::None::<&S> { _tarvo::__private::Some(S { a: __v0, b: __v1 }) => {} _ => {} }"},
    {"#[repr(C, packed)] struct S<'a> { a: &'a u8, b: u8 }",
     "match _tarvo::__private::None::<&S<'a>> { _tarvo::__private::Some(__v @ S { a: _, b: _ }) => {"
     " let _ = _tarvo::__private::ptr::addr_of!(__v.a); let _ = _tarvo::__private::ptr::addr_of!(__v.b); }"
     " _ => {} }"},
    // Fields without names are read by position, or they would be warned about as unread.
    {"struct S(u8, #[tarvo(skip)] u16);",
     "match _tarvo::__private::None::<&S> { _tarvo::__private::Some(S { 0: __v0, 1: __v1 }) => {} _ => {} }"},
    {"#[repr(packed)] struct S(u8);",
     "match _tarvo::__private::None::<&S> { _tarvo::__private::Some(__v @ S { 0: _ }) => {"
     " let _ = _tarvo::__private::ptr::addr_of!(__v.0); } _ => {} }"},
    {"struct S;", ""},
    {"struct S {}", ""},
    {"enum E {}", "match _tarvo::__private::None::<&E> { _ => {} }"},
    {"enum E<T> { A(T), B { x: T }, #[tarvo(skip)] C }",
     "match _tarvo::__private::None::<&E<T>> {"
     " _tarvo::__private::Some(E::A { 0: __v0 }) => {}"
     " _tarvo::__private::Some(E::B { x: __v0 }) => {}"
     " _ => {} }"
     " match _tarvo::__private::None { _tarvo::__private::Some((__v0,)) => { let _ = E::A::<T>(__v0); } _ => {} }"
     " match _tarvo::__private::None { _tarvo::__private::Some((__v0,)) => { let _ = E::B::<T> { x: __v0 }; }"
     " _ => {} }"
     " match _tarvo::__private::None { _tarvo::__private::Some(()) => { let _ = E::C::<T>; } _ => {} }"},
    {"enum E { P(u8, u16) }",
     "match _tarvo::__private::None::<&E> { _tarvo::__private::Some(E::P { 0: __v0, 1: __v1 }) => {} _ => {} }"
     " match _tarvo::__private::None { _tarvo::__private::Some((__v0, __v1,)) => { let _ = E::P(__v0, __v1); }"
     " _ => {} }"},
};

// The statements have an effect at compile time only: each matches on a `None`, so no `Some` arm
// runs, yet rustc counts the fields as read and the variants as built. For `E<T>`, `A` and `B` get
// an arm that binds their fields; `C` has no fields and no arm, but all three are constructed in a
// match of their own.
TEST(PretendUsed, MentionsEveryFieldAndBuildsEveryVariantOfTheMirror) {
    for (const Pretended& row : kPretended) {
        SCOPED_TRACE(row.item);
        Model model(row.item);
        // Selects how struct fields are mentioned. Rust rejects references to misaligned packed
        // fields, so the packed form binds the whole value as `__v` and uses `addr_of!`, which
        // makes no reference.
        const bool is_packed = model.container->attrs.is_packed();
        EXPECT_EQ(text(tarvo::pretend_used(*model.container, is_packed)), normalized(row.statements));
    }
}

// A local type needs no such statements, so their opening match must be absent from both of its
// expansions.
TEST(PretendUsed, OnlyRemoteContainersCarryThemFirstInTheFunctionsBody) {
    const char* local = "struct S { a: u8 }";
    const char* remote = "#[tarvo(remote = \"R\")] struct S { a: u8 }";
    for (Derive derive : {Derive::Serialize, Derive::Deserialize}) {
        EXPECT_FALSE(contains(expanded(derive, local), "_tarvo::__private::None::<&S>"));
    }
    // The function's where clause ends with a comma; its body opens right after it.
    const std::string opening = " , { match _tarvo : : __private : : None : : < & S >";
    // Joins the end of the where clause to `opening`, which proves the position as well as the
    // presence: any statement placed before the match would break the text. The strings go
    // straight to `find`, so they must use the spacing of `text`.
    EXPECT_NE(expanded(Derive::Serialize, remote).find("_tarvo : : Serializer" + opening), std::string::npos);
    // Deserialize differs just in how its bound ends: the lifetime argument of `Deserializer`
    // comes before the comma, with the quote and `de` spaced apart as `text` prints them.
    EXPECT_NE(expanded(Derive::Deserialize, remote).find("_tarvo : : Deserializer < ' de >" + opening),
              std::string::npos);
}

}  // namespace
