// The attribute records as the builders fill them: names and aliases, values read from
// strings, borrowing, the default of skipped fields, the representation, and the field a
// transparent container carries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internals/ast.hpp"
#include "syntax/items.hpp"
#include "syntax_support.hpp"
#include "tokens/template.hpp"

namespace tarvo::internals {
namespace {

using syntax::testing::lex;

// Tokens as text without any spaces, so that `m :: serialize` reads `m::serialize`.
std::string compact(const tokens::TokenStream& stream) {
    // Dropping every space makes the expected texts independent of how the printer separates
    // tokens. It drops them between words too: `&'a str` would come out as `&'astr`, so expected
    // texts have to be written the same way.
    std::string out;
    for (char c : tokens::to_string(stream))
        if (c != ' ') out += c;
    return out;
}

// Turns a parsed node back into tokens first, so that paths, types and predicates are all compared
// in the one spaceless form.
template <class T>
std::string compact_of(const T& node) {
    return compact(tokens::tokens_of(node));
}

// Joins the lifetimes in the order of the set, not of the source: a field of type `Pair<'b, 'a>`
// gives `'a 'b`. An empty set gives the empty text, which the tables use for "borrows nothing".
std::string lifetimes_of(const std::set<syntax::Lifetime>& set) {
    std::string out;
    // `out` is empty just for the first lifetime, so the separator goes between entries and not
    // before them.
    for (const auto& lifetime : set) out += (out.empty() ? "" : " ") + lifetime.to_string();
    return out;
}

// Copies in set order, which for std::string compares bytes. Expected lists therefore have to be
// written sorted, with uppercase before lowercase.
std::vector<std::string> aliases_of(const std::set<std::string>& set) { return {set.begin(), set.end()}; }

// An item and its model (which borrows the item), with the messages reported on the way.
struct Built {
    // Declared before `container`, which borrows it: members are built in this order and destroyed
    // in reverse, so the item is there for the whole life of the model.
    syntax::DeriveInput item;
    // Optional because it is filled in the constructor body, once the item is parsed and there is
    // a context to report into.
    std::optional<Container> container;
    // The texts in the order they were reported; empty when the item built without a problem.
    std::vector<std::string> messages;

    // Source text goes through the plain lexer and then the constructor below. Tests that need
    // invisible groups lex their tokens themselves and call that constructor directly.
    Built(std::string_view source, Derive derive) : Built(lex(source), derive) {}
    Built(const tokens::TokenStream& tokens, Derive derive) : item(syntax::parse_derive_input(tokens)) {
        // The context lives just for this constructor. The messages are copied out as strings, so
        // they stay readable after it is gone.
        Ctxt ctxt;
        container = Container::from_ast(ctxt, item, derive);
        // `check` has to follow `from_ast`, as it collects what was reported up to that point. It
        // is called on an rvalue and ends the use of the context. The result is empty when nothing
        // was reported, and `messages` then stays empty.
        if (auto errors = std::move(ctxt).check())
            for (const auto& m : errors->messages()) messages.push_back(m.text);
    }
    // For a struct this is its field `i`; for an enum it is field `i` of the first variant, so
    // fields of later variants are reached through `variant(i).fields`. `at` turns a wrong index
    // into an exception that fails the test.
    const Field& field(size_t i) const {
        return container->data.struct_data() ? container->data.struct_data()->fields.at(i)
                                             : container->data.enum_data()->variants.at(0).fields.at(i);
    }
    // For enums: `enum_data()` is dereferenced without a test, so calling this on a struct is not
    // allowed.
    const Variant& variant(size_t i) const { return container->data.enum_data()->variants.at(i); }
};

// Builds on the heap so that `item` keeps its address while the owning pointer is passed around; a
// `Built` moved by value would leave the model borrowing from the old place.
std::unique_ptr<Built> build(std::string_view source, Derive derive = Derive::Serialize) {
    return std::make_unique<Built>(source, derive);
}

// An item that must build without a message.
std::unique_ptr<Built> build_clean(std::string_view source, Derive derive = Derive::Serialize) {
    // A message makes the test fail but does not end it, because the EXPECT form is the one that
    // works in a function returning a value.
    auto built = build(source, derive);
    // The streamed part is evaluated only when the expectation fails, that is when there is a
    // message, so `front()` is not reached on an empty vector.
    EXPECT_TRUE(built->messages.empty()) << source << "\nfirst message: " << built->messages.front();
    return built;
}

// The alias set is what a reader of input has to accept, so it includes the final name beside the
// written aliases, and it includes that name after the `rename_all` conversion: `my_field` is
// entered as `myField`.
TEST(Names, AliasesAreOrderedByBytesAndHoldTheFinalDeserializeName) {
    auto b = build_clean(R"(#[tarvo(rename_all = "camelCase")] struct S {
        #[tarvo(alias = "b")] my_field: u8,
        #[tarvo(alias = "a", alias = "Z")] other: u8,
    })");
    EXPECT_EQ(b->field(0).attrs.name().deserialize_name(), "myField");
    EXPECT_EQ(aliases_of(b->field(0).attrs.aliases()), (std::vector<std::string>{"b", "myField"}));
    // `Z` is byte 0x5A and `a` is 0x61, so `Z` sorts first although it was written second.
    EXPECT_EQ(aliases_of(b->field(1).attrs.aliases()), (std::vector<std::string>{"Z", "a", "other"}));
}

// An explicit name switches off the `rename_all` rule just for the direction it names. The other
// direction is still converted from the identifier.
TEST(Names, ExplicitNamesAreNotConvertedPerDirection) {
    auto b = build_clean(R"(#[tarvo(rename_all = "UPPERCASE")] struct S {
        #[tarvo(rename = "x")] both: u8,
        #[tarvo(rename(serialize = "x"))] ser_only: u8,
        #[tarvo(rename(deserialize = "a", deserialize = "b"))] two: u8,
        r#type: u8,
    })");
    // One row per field, in declaration order, since the loop uses the row index as the field
    // index.
    struct Row {
        const char* ser;
        const char* de;
        std::vector<std::string> aliases;
    };
    // `ser_only` is renamed for serializing, so its deserialize name still follows the rule and
    // becomes `SER_ONLY`. For `two`, the first of the two deserialize names is the name and both
    // are aliases. `r#type` loses its raw prefix before it is converted to `TYPE`.
    const Row rows[] = {
        {"x", "x", {"x"}},
        {"x", "SER_ONLY", {"SER_ONLY"}},
        {"TWO", "a", {"a", "b"}},
        {"TYPE", "TYPE", {"TYPE"}},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        // The rows share the same three expectations, so the trace is what tells which field
        // failed.
        SCOPED_TRACE(i);
        const auto& name = b->field(i).attrs.name();
        EXPECT_EQ(name.serialize_name(), rows[i].ser);
        EXPECT_EQ(name.deserialize_name(), rows[i].de);
        EXPECT_EQ(aliases_of(name.deserialize_aliases()), rows[i].aliases);
    }
}

// `rename_all` is meant for what is inside the container. With `snake_case` the variant
// `MyVariant` becomes `my_variant`, while the container stays `MyEnum`, without its `r#`, and
// takes `In` for deserializing as that was given explicitly.
TEST(Names, ContainerNameIsNeverConvertedAndHasNoAliases) {
    auto b = build_clean(R"(#[tarvo(rename_all = "snake_case", rename(deserialize = "In"))] enum r#MyEnum { MyVariant })");
    EXPECT_EQ(b->container->attrs.name().serialize_name(), "MyEnum");
    EXPECT_EQ(b->container->attrs.name().deserialize_name(), "In");
    EXPECT_TRUE(b->container->attrs.name().deserialize_aliases().empty());
    EXPECT_EQ(b->variant(0).attrs.name().serialize_name(), "my_variant");
}

// The fallback is decided for each direction alone. Variant `A` has a rule for serializing, giving
// `MY_FIELD`, and none for deserializing, so there the enum's `camelCase` gives `myField`. Variant
// `B` has neither and takes `camelCase` both ways.
TEST(Names, VariantRuleForItsFieldsFallsBackToRenameAllFieldsPerDirection) {
    auto b = build_clean(R"(#[tarvo(rename_all_fields = "camelCase")] enum E {
        #[tarvo(rename_all(serialize = "UPPERCASE"))] A { my_field: u8 },
        B { my_field: u8 },
    })");
    const auto& a = b->variant(0).fields.at(0).attrs.name();
    EXPECT_EQ(a.serialize_name(), "MY_FIELD");
    EXPECT_EQ(a.deserialize_name(), "myField");
    const auto& other = b->variant(1).fields.at(0).attrs.name();
    EXPECT_EQ(other.serialize_name(), "myField");
    EXPECT_EQ(other.deserialize_name(), "myField");
}

// Each of these attributes holds Rust code inside a string, which is parsed to a path when the
// records are filled. Comparing the tokens shows that it was parsed and not kept as text.
TEST(Values, PathsReadFromStrings) {
    auto b = build_clean(R"(#[tarvo(crate = "my::rt", remote = "Self", expecting = "a thing")] struct Local {
        #[tarvo(with = "m")] a: u8,
        #[tarvo(serialize_with = "f::<T>", skip_serializing_if = "Option::is_none", getter = "Local::get")] b: u8,
        #[tarvo(default = "make")] c: u8,
    })");
    const auto& attrs = b->container->attrs;
    EXPECT_EQ(compact_of(*attrs.custom_tarvo_path()), "my::rt");
    // `Self` in `remote` is replaced by the identifier of the item, here `Local`.
    EXPECT_EQ(compact_of(*attrs.remote()), "Local");
    EXPECT_EQ(*attrs.expecting(), "a thing");
    // `with` names a module: one attribute fills two records, by adding `::serialize` and
    // `::deserialize` to the path.
    EXPECT_EQ(compact_of(*b->field(0).attrs.serialize_with()), "m::serialize");
    EXPECT_EQ(compact_of(*b->field(0).attrs.deserialize_with()), "m::deserialize");
    EXPECT_EQ(compact_of(*b->field(1).attrs.serialize_with()), "f::<T>");
    EXPECT_EQ(compact_of(*b->field(1).attrs.skip_serializing_if()), "Option::is_none");
    EXPECT_EQ(compact_of(*b->field(1).attrs.getter()), "Local::get");
    // `path()` is null when the default is of another kind or absent, so this has to stop the test
    // before the next line dereferences it.
    ASSERT_NE(b->field(2).attrs.default_().path(), nullptr);
    EXPECT_EQ(compact_of(*b->field(2).attrs.default_().path()), "make");
}

// Types and predicates are parsed from their strings as well. An attribute that was not written
// gives a null pointer, as `type_try_from` does here.
TEST(Values, TypesAndBoundsReadFromStrings) {
    auto b = build_clean(R"rs(#[tarvo(from = "Vec<u8>", into = "(u8, u8)", bound(serialize = "T: Clone, U: Copy,", deserialize = ""))]
        struct S<T, U> { t: T, u: U })rs");
    const auto& attrs = b->container->attrs;
    EXPECT_EQ(compact_of(*attrs.type_from()), "Vec<u8>");
    EXPECT_EQ(compact_of(*attrs.type_into()), "(u8,u8)");
    EXPECT_EQ(attrs.type_try_from(), nullptr);
    ASSERT_NE(attrs.ser_bound(), nullptr);
    // The comma at the end of the string adds no third predicate.
    ASSERT_EQ(attrs.ser_bound()->size(), 2u);
    EXPECT_EQ(compact_of((*attrs.ser_bound())[1]), "U:Copy");
    // Present and empty: no bounds at all, unlike an absent bound.
    ASSERT_NE(attrs.de_bound(), nullptr);
    EXPECT_TRUE(attrs.de_bound()->empty());
}

// A problem in one entry is reported and reading goes on with the next, so a single build gives
// all three messages, in source order.
TEST(Values, ProblemsLeaveTheEntryAtItsDefault) {
    auto b = build(R"(#[tarvo(rename = "a"x, from = "Vec<", transparent, transparent)] struct S { a: u8 })");
    EXPECT_EQ(b->messages, (std::vector<std::string>{"unexpected suffix `x` on string literal",
                                                     "failed to parse type: from = \"Vec<\"",
                                                     "duplicate tarvo attribute `transparent`"}));
    // The suffix on `"a"x` is reported, yet the string is still taken as the name. The type that
    // does not parse leaves `from` unset, and the second `transparent` does not undo the first.
    EXPECT_EQ(b->container->attrs.name().serialize_name(), "a");
    EXPECT_EQ(b->container->attrs.type_from(), nullptr);
    EXPECT_TRUE(b->container->attrs.transparent());
}

// A string literal is the value only when the item ends after it; an operator or a postfix
// after it makes an expression that is not a string, and so do parentheses around it.
TEST(Values, AStringIsTheValueOnlyWhenTheItemEndsAfterIt) {
    // The same message is expected for each rejected form, once per item.
    const std::string not_a_string = "expected tarvo rename attribute to be a string: `rename = \"...\"`";
    struct Case {
        const char* source;
        std::vector<std::string> messages;
        // The serialize name of the container: the identifier `S` when the value was rejected, the
        // string when it was taken.
        const char* name;
    };
    // The row with `transparent` is the counterpart of the others: a comma ends the item, so the
    // string before it is the whole value and is accepted. It guards against a check that rejects
    // anything that follows the string.
    const Case cases[] = {
        {R"(#[tarvo(rename = "a" + "b")] struct S { a: u8 })", {not_a_string}, "S"},
        {R"(#[tarvo(rename = "a".len())] struct S { a: u8 })", {not_a_string}, "S"},
        {R"(#[tarvo(rename = "a"[0])] struct S { a: u8 })", {not_a_string}, "S"},
        {R"(#[tarvo(rename = "a" as u8)] struct S { a: u8 })", {not_a_string}, "S"},
        {R"(#[tarvo(rename = "a", transparent)] struct S { a: u8 })", {}, "a"},
        {R"(#[tarvo(rename = ("a"))] struct S { a: u8 })", {not_a_string}, "S"},
    };
    for (const Case& c : cases) {
        auto b = build(c.source);
        EXPECT_EQ(b->messages, c.messages) << c.source;
        EXPECT_EQ(b->container->attrs.name().serialize_name(), c.name) << c.source;
    }
}

// `$(x)` is the invisible group a macro fragment arrives in: a `$m:meta` holding a whole item
// is read inside its group, a `$p:path` holding only the key has its value after the group.
struct FragmentCase {
    // An item in which `$(...)` marks an invisible group; it has to go through
    // `lex_with_invisible_groups`, not the plain lexer.
    const char* source;
    const char* name;                   // the serialize name of the container
    std::vector<std::string> messages;  // what is reported
};

TEST(Values, AttributeItemsFromMacroFragments) {
    // Groups may surround a whole item, a nested item, a key, a value, the attribute's own path or
    // the entire attribute content. In the two rows that expect a message the name stays `S`:
    // after the unknown `renam`, the following `rename = "y"` is not applied either.
    const FragmentCase cases[] = {
        {R"(#[tarvo($(rename = "x"))] struct S;)", "x", {}},
        {R"(#[tarvo(transparent, $(rename = "x"),)] struct S(u8);)", "x", {}},
        {R"(#[tarvo(rename($(serialize = "x")))] struct S;)", "x", {}},
        {R"(#[tarvo($(rename) = "x")] struct S;)", "x", {}},
        {R"(#[$(tarvo)(rename = "x")] struct S;)", "x", {}},
        {R"(#[$(tarvo(rename = "x"))] struct S;)", "x", {}},
        {R"(#[tarvo(rename = $("x"))] struct S;)", "x", {}},
        {R"(#[tarvo($(renam = "x"), rename = "y")] struct S;)", "S", {"unknown tarvo container attribute `renam`"}},
        {R"(#[tarvo($(transparent = "x"))] struct S(u8);)", "S", {"expected `,`"}},
        // An empty fragment (a `$vis:vis` that matched nothing) adds no item.
        {R"(#[tarvo($(), rename = "x")] struct S;)", "x", {}},
    };
    for (const FragmentCase& c : cases) {
        SCOPED_TRACE(c.source);
        // Uses the token constructor directly, since `build` would lex the source without making
        // groups.
        Built b(syntax::testing::lex_with_invisible_groups(c.source), Derive::Serialize);
        EXPECT_EQ(b.container->attrs.name().serialize_name(), c.name);
        EXPECT_EQ(b.messages, c.messages);
    }
}

struct BorrowCase {
    // One field declaration with its attributes; the test puts it into a struct that declares `'a`
    // and `'b`.
    const char* field;
    const char* borrowed;         // lifetimes, space-separated
    const char* deserialize_with; // empty for none
};

// Two ways lead to a borrow. Without an attribute, only a shared reference to `str` or `[u8]`
// counts among these rows, bare or inside an `Option`; `&mut`, `Cow` and `Vec` do not. With
// `borrow`, the lifetimes found in the type are taken, or just the ones listed.
TEST(Borrowing, ImplicitExplicitAndCowFunctions) {
    // An explicit borrow on a `Cow` of `str` or `[u8]` also fills in a runtime function, unless
    // the field names its own `deserialize_with`. `Cow<'a, Path>` gets the lifetime but no
    // function. The last rows show where lifetimes are looked for: in the tokens of a type macro,
    // in the qualified self type and in the trait's arguments.
    const BorrowCase cases[] = {
        {"x: &'a str", "'a", ""},
        {"x: Option<&'a [u8]>", "'a", ""},
        {"x: &'a mut str", "", ""},
        {"x: Cow<'a, str>", "", ""},
        {"x: Vec<&'a str>", "", ""},
        {"#[tarvo(borrow)] x: Cow<'a, str>", "'a", "_tarvo::__private::de::borrow_cow_str"},
        {"#[tarvo(borrow)] x: std::borrow::Cow<'a, [u8]>", "'a", "_tarvo::__private::de::borrow_cow_bytes"},
        {"#[tarvo(borrow, deserialize_with = \"f\")] x: Cow<'a, str>", "'a", "f"},
        {"#[tarvo(borrow)] x: Cow<'a, Path>", "'a", ""},
        {"#[tarvo(borrow = \"'a\")] x: Pair<'a, 'b>", "'a", ""},
        {"#[tarvo(borrow)] x: Pair<'b, 'a>", "'a 'b", ""},
        {"#[tarvo(borrow)] x: my_type!('a)", "'a", ""},
        {"#[tarvo(borrow)] x: <&'q T as Tr<'r>>::Out", "'q 'r", ""},
    };
    for (const BorrowCase& c : cases) {
        SCOPED_TRACE(c.field);
        // The items are built for Serialize, the default of `build_clean`, and the borrow records
        // are filled all the same.
        auto b = build_clean("struct S<'a, 'b> { " + std::string(c.field) + " }");
        const auto& attrs = b->field(0).attrs;
        EXPECT_EQ(lifetimes_of(attrs.borrowed_lifetimes()), c.borrowed);
        // A missing function becomes the empty text, so the table can state "none" in the same
        // column.
        EXPECT_EQ(attrs.deserialize_with() ? compact_of(*attrs.deserialize_with()) : "", c.deserialize_with);
    }
}

// A type that arrives through a macro variable sits in an invisible group, twice here.
TEST(Borrowing, ImplicitBorrowLooksThroughInvisibleGroups) {
    // The tokens are put together by hand as `struct S<'a> { x: TYPE }`, with `Option<&'a str>`
    // inside two nested groups without delimiters.
    tokens::TokenStream item = lex("struct S<'a>");
    tokens::TokenStream body = lex("x:");
    tokens::Group inner = tokens::Group::with_span(tokens::Delimiter::None, lex("Option<&'a str>"), {});
    tokens::TokenStream grouped{tokens::TokenTree(std::move(inner))};
    // The second, outer group. Removing one layer is not enough to see the `Option`, so this
    // catches a lookup that unwraps just once.
    body.push_back(tokens::Group::with_span(tokens::Delimiter::None, std::move(grouped), {}));
    // The braces take `body` by move, so they have to be added once the field's type is complete.
    item.push_back(tokens::Group::with_span(tokens::Delimiter::Brace, std::move(body), {}));
    // A named variable and not a temporary: the container borrows it up to the last line of the
    // test.
    syntax::DeriveInput input = syntax::parse_derive_input(item);
    Ctxt ctxt;
    auto container = Container::from_ast(ctxt, input, Derive::Serialize);
    EXPECT_FALSE(std::move(ctxt).check().has_value());
    EXPECT_EQ(lifetimes_of(container->data.struct_data()->fields.at(0).attrs.borrowed_lifetimes()), "'a");
}

// A borrow written on a variant with one unnamed field is recorded on that field. A bare `borrow`
// takes both lifetimes of `Pair<'a, 'b>`; a listed lifetime is checked against the field's type,
// and `&'a str` has no `'b`.
TEST(Borrowing, NewtypeVariantHandsItsBorrowToItsField) {
    auto b = build(R"(enum E<'a, 'b> {
        #[tarvo(borrow)] A(Pair<'a, 'b>),
        #[tarvo(borrow = "'b")] B(&'a str),
    })");
    EXPECT_EQ(lifetimes_of(b->variant(0).fields.at(0).attrs.borrowed_lifetimes()), "'a 'b");
    // Reported, and still recorded: the compile error stops the output anyway.
    EXPECT_EQ(b->messages, (std::vector<std::string>{"field `0` does not have lifetime 'b"}));
    // The listed `'b` stands alone: the `'a` that `&'a str` would give without an attribute is not
    // added to it.
    EXPECT_EQ(lifetimes_of(b->variant(1).fields.at(0).attrs.borrowed_lifetimes()), "'b");
}

// A field that is not read still needs a value, so skipping it brings in the type's default when
// nothing else supplies one.
TEST(Defaults, SkippedFieldGetsDefaultUnlessItOrTheContainerHasOne) {
    // `y` is the control: a field that is read gets no default on its own.
    auto plain = build_clean("struct S { #[tarvo(skip_deserializing)] x: u8, y: u8 }");
    EXPECT_TRUE(plain->field(0).attrs.default_().is_default());
    EXPECT_TRUE(plain->field(1).attrs.default_().is_none());
    // The container's default already supplies a value for each field, so the skipped field's own
    // record stays at none. Setting it would take the value from the field's type instead.
    auto container_default = build_clean("#[tarvo(default)] struct S { #[tarvo(skip)] x: u8 }");
    EXPECT_TRUE(container_default->field(0).attrs.default_().is_none());
    EXPECT_TRUE(container_default->container->attrs.default_().is_default());
    // An explicit function is kept and not overwritten by the plain default.
    auto own = build_clean(R"(struct S { #[tarvo(skip_deserializing, default = "f")] x: u8 })");
    EXPECT_NE(own->field(0).attrs.default_().path(), nullptr);
}

// `tag` alone means internal, for structs and enums alike; `tag` with `content` means adjacent;
// `untagged` stands for itself. The accessors return null for the other kinds, hence the ASSERTs
// in front of each dereference.
TEST(Representation, DecidedFromTagContentAndUntagged) {
    auto internal_struct = build_clean(R"(#[tarvo(tag = "t")] struct S { x: u8 })");
    ASSERT_NE(internal_struct->container->attrs.tag().internal(), nullptr);
    EXPECT_EQ(internal_struct->container->attrs.tag().internal()->tag, "t");
    auto internal_enum = build_clean(R"(#[tarvo(tag = "t")] enum E { A(u8), B { x: u8 }, C })");
    EXPECT_NE(internal_enum->container->attrs.tag().internal(), nullptr);
    auto adjacent = build_clean(R"(#[tarvo(tag = "t", content = "c")] enum E { A })");
    ASSERT_NE(adjacent->container->attrs.tag().adjacent(), nullptr);
    EXPECT_EQ(adjacent->container->attrs.tag().adjacent()->content, "c");
    // The unique_ptr is a temporary that lives to the end of the full expression, long enough for
    // the check.
    EXPECT_TRUE(build_clean("#[tarvo(untagged)] enum E { A }")->container->attrs.tag().is_untagged());
    // `content` without `tag` is one error, and the representation falls back to external so that
    // the model is still complete.
    auto rejected = build(R"(#[tarvo(content = "c")] enum E { A })");
    EXPECT_EQ(rejected->messages.size(), 1u);
    EXPECT_TRUE(rejected->container->attrs.tag().is_external());
}

TEST(Container, OtherAttributesOfTheItem) {
    // The two flags are read from the item's ordinary attributes, outside `tarvo`.
    struct Row {
        const char* attrs;
        bool packed;
        bool non_exhaustive;
    };
    // `packed` counts with or without an alignment and also after another entry in the `repr`
    // list. `non_exhaustive` counts only as a bare word, so the form with an argument is ignored,
    // and so is the word `packed` inside a doc string.
    const Row rows[] = {
        {"#[repr(C, packed)]", true, false},
        {"#[repr(packed(4))]", true, false},
        {"#[repr(C)]", false, false},
        {"#[non_exhaustive]", false, true},
        {"#[non_exhaustive(x)] #[doc = \"packed\"]", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.attrs);
        auto b = build_clean(std::string(row.attrs) + " struct S { a: u8 }");
        EXPECT_EQ(b->container->attrs.is_packed(), row.packed);
        EXPECT_EQ(b->container->attrs.non_exhaustive(), row.non_exhaustive);
    }
}

// A literal is reduced to its value, without underscores, prefix or type suffix: `0xFF_u8` is 15 *
// 16 + 15 = 255, `0o17` is 8 + 7 = 15, `0b101i32` is 4 + 1 = 5, and `-0` is `0`.
TEST(TagValues, IntegersAndBoolsAsWrittenInAnyLiteralForm) {
    auto b = build_clean(R"(#[tarvo(tag = "t")] enum E {
        #[tarvo(rename = 1_000)] A,
        #[tarvo(rename = 0xFF_u8)] B,
        #[tarvo(rename = 0o17)] C,
        #[tarvo(rename = 0b101i32)] D,
        #[tarvo(rename = -0)] E,
        #[tarvo(rename = -9223372036854775808)] F,
        #[tarvo(rename = 18446744073709551615u64)] G,
        #[tarvo(rename = false)] H,
    })");
    // In variant order. The sixth is the smallest 64-bit signed integer and the seventh the
    // largest unsigned one, so no single 64-bit type could hold both.
    const char* texts[] = {"1000", "255", "15", "5", "0", "-9223372036854775808", "18446744073709551615", "false"};
    for (size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(texts[i]);
        const auto& attrs = b->variant(i).attrs;
        ASSERT_NE(attrs.serialize_value(), nullptr);
        EXPECT_EQ(attrs.serialize_value()->text(), texts[i]);
        // The value is the name that lists and messages show, and is not read as text.
        EXPECT_EQ(attrs.name().deserialize_name(), texts[i]);
        // `aliases` is for strings, so it stays empty here. The value accepted when reading sits
        // in `value_aliases`, where it plays the part the final name plays for strings.
        EXPECT_TRUE(attrs.aliases().empty());
        ASSERT_EQ(attrs.value_aliases().size(), 1u);
        EXPECT_TRUE(attrs.value_aliases()[0].same_value(*attrs.serialize_value()));
    }
}

// Each direction may be a string or a value on its own, and each alias goes to the list of its
// kind. Mixing them would make the string `"30"` and the number 30 the same tag.
TEST(TagValues, SplitNamesAndAliasesKeepStringsAndValuesApart) {
    auto b = build_clean(R"(#[tarvo(tag = "t", content = "c", rename_all = "lowercase")] enum E {
        #[tarvo(rename(serialize = 3, deserialize = "three"), alias = 30, alias = "drei")] A,
        #[tarvo(rename(serialize = "b", deserialize = true))] B,
        Plain,
    })");
    const auto& a = b->variant(0).attrs;
    // `A` is written as the number 3 but read as the string `three`, so the 3 appears in neither
    // alias list; the number accepted on reading is the alias 30.
    EXPECT_EQ(a.serialize_value()->text(), "3");
    EXPECT_EQ(aliases_of(a.aliases()), (std::vector<std::string>{"drei", "three"}));
    ASSERT_EQ(a.value_aliases().size(), 1u);
    EXPECT_EQ(a.value_aliases()[0].text(), "30");
    // The reverse of `A`: written as the string `b`, read as the boolean. The deserialize name
    // then holds the text `true` for display, while the string aliases stay empty.
    const auto& bv = b->variant(1).attrs;
    EXPECT_EQ(bv.serialize_value(), nullptr);
    EXPECT_EQ(bv.name().serialize_name(), "b");
    EXPECT_EQ(bv.name().deserialize_name(), "true");
    EXPECT_TRUE(bv.aliases().empty());
    const auto& plain = b->variant(2).attrs;
    // A variant without explicit names follows `rename_all` as usual, even though its siblings use
    // values.
    EXPECT_FALSE(plain.has_tag_values());
    EXPECT_EQ(aliases_of(plain.aliases()), (std::vector<std::string>{"plain"}));
}

// A default has three forms: the bare word, a string naming a function, and an expression. The
// expression form covers literals and anything in parentheses.
TEST(Defaults, LiteralsAndExpressionsAreKeptAsWritten) {
    auto b = build_clean(R"(#[tarvo(default = (S::new(1)))] struct S {
        #[tarvo(default = 8080)] a: u16,
        #[tarvo(default = -1.5)] b: f32,
        #[tarvo(default = 'x')] c: char,
        #[tarvo(default = b'x')] d: u8,
        #[tarvo(default = true)] e: bool,
        #[tarvo(default = (1 + 2))] f: u8,
        #[tarvo(default = "make")] g: u8,
        #[tarvo(default)] h: u8,
    })", Derive::Deserialize);
    // The expected expressions of the first six fields, by index. `(1 + 2)` reads `1+2` since its
    // parentheses are gone from the text.
    const char* exprs[] = {"8080", "-1.5", "'x'", "b'x'", "true", "1+2"};
    for (size_t i = 0; i < std::size(exprs); ++i) {
        SCOPED_TRACE(exprs[i]);
        const tokens::TokenStream* expr = b->field(i).attrs.default_().expr();
        // `expr()` is null for the other two forms, so the test has to stop here before the
        // dereference.
        ASSERT_NE(expr, nullptr);
        EXPECT_EQ(compact(*expr), exprs[i]);
    }
    // The parentheses become an invisible group: the expression keeps its precedence.
    const tokens::TokenStream& f = *b->field(5).attrs.default_().expr();
    // One token, the group, rather than the three of `1 + 2`. Were they spliced in loose, an
    // operator placed beside them could bind to just one of the operands.
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f.front().group()->delimiter, tokens::Delimiter::None);
    // A string is read as the path of a function and not as a string value; the bare word after it
    // gives the plain default.
    EXPECT_EQ(compact_of(*b->field(6).attrs.default_().path()), "make");
    EXPECT_TRUE(b->field(7).attrs.default_().is_default());
    EXPECT_EQ(compact(*b->container->attrs.default_().expr()), "S::new(1)");
}

// An alias rule converts the identifier, not the final name, and adds its result to the set
// without changing the name itself.
TEST(AliasRules, AddNamesFromTheIdentifierBesideTheOthers) {
    auto s = build_clean(R"(#[tarvo(rename_all = "kebab-case", alias_all = "camelCase")] struct S {
        my_field: u8,
        #[tarvo(rename = "x", alias = "y")] r#other_one: u8,
    })");
    EXPECT_EQ(aliases_of(s->field(0).attrs.aliases()), (std::vector<std::string>{"my-field", "myField"}));
    // `r#other_one` gives `otherOne` from its identifier although it is renamed to `x`. The new
    // name and the written alias `y` stay beside it.
    EXPECT_EQ(aliases_of(s->field(1).attrs.aliases()), (std::vector<std::string>{"otherOne", "x", "y"}));
    auto e = build_clean(R"(#[tarvo(alias_all = "snake_case", alias_all_fields = "UPPERCASE")] enum E {
        MyVariant { my_field: u8 },
    })");
    // `alias_all` works on the variants and `alias_all_fields` on the fields within them. With no
    // `rename_all`, the identifiers themselves remain the names and so stay in the sets.
    EXPECT_EQ(aliases_of(e->variant(0).attrs.aliases()), (std::vector<std::string>{"MyVariant", "my_variant"}));
    EXPECT_EQ(aliases_of(e->variant(0).fields.at(0).attrs.aliases()),
              (std::vector<std::string>{"MY_FIELD", "my_field"}));
}

// The container attribute gives a field the `is_none` test when its type is an `Option` by path,
// the field is serialized and it has no test of its own.
TEST(SkipSerializingNone, OnlyOptionFieldsWithoutTheirOwnTest) {
    auto b = build_clean(R"(#[tarvo(skip_serializing_none)] struct S {
        a: Option<u8>,
        b: std::option::Option<u8>,
        c: core::option::Option<u8>,
        d: my::Option<u8>,
        e: ::std::option::Option<u8>,
        f: Vec<Option<u8>>,
        #[tarvo(skip_serializing_if = "keep")] g: Option<u8>,
        #[tarvo(skip_serializing)] h: Option<u8>,
        i: Option,
    })");
    // Spelled through the runtime's own path, so the generated call does not depend on what
    // `Option` means where the item is declared.
    const std::string skip = "_tarvo::__private::Option::is_none";
    // By field, `a` to `i`. `my::Option` is some other type, in `f` the `Option` is inside a
    // `Vec`, `g` keeps its own test, `h` is not serialized, and `Option` without an argument is
    // not taken for the standard one.
    const std::string tests[] = {skip, skip, skip, "", skip, "", "keep", "", ""};
    for (size_t i = 0; i < std::size(tests); ++i) {
        SCOPED_TRACE(i);
        // Null when the field has no test; compared as the empty text.
        const syntax::ExprPath* test = b->field(i).attrs.skip_serializing_if();
        EXPECT_EQ(test ? compact_of(*test) : "", tests[i]);
    }
}

// The same item is valid for one derive and not for the other, because which fields can carry the
// value depends on the direction.
TEST(Transparent, MarksTheOneFieldThatCarriesTheValueInThisDirection) {
    // `b` is skipped and `d` is PhantomData, so neither is a candidate. `a` has a default, which
    // lets Deserialize fill it without input and leaves `c` as the one field. Serialize has no use
    // for a default, so `a` and `c` both remain.
    const char* item = "#[tarvo(transparent)] struct W<T> { #[tarvo(default)] a: u8, #[tarvo(skip)] b: u8, c: u8, d: PhantomData<T> }";
    auto de = build_clean(item, Derive::Deserialize);
    std::vector<bool> marked;
    // Collected into one vector, so that a failure shows the marks of all four fields together.
    for (size_t i = 0; i < 4; ++i) marked.push_back(de->field(i).attrs.transparent());
    EXPECT_EQ(marked, (std::vector<bool>{false, false, true, false}));
    auto ser = build(item, Derive::Serialize);
    EXPECT_EQ(ser->messages,
              (std::vector<std::string>{"#[tarvo(transparent)] requires struct to have at most one transparent field"}));
    // With two candidates none is preferred: the first one stays unmarked.
    EXPECT_FALSE(ser->field(0).attrs.transparent());
}

}  // namespace
}  // namespace tarvo::internals
