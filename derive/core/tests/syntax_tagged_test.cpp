// The storage of the nodes of several kinds: which kind it holds, and that every value it
// builds is destroyed once, through copies, moves and assignments between kinds.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "syntax/expressions.hpp"
#include "syntax/generics.hpp"
#include "syntax/types.hpp"
#include "syntax_support.hpp"

namespace tarvo::syntax {
namespace {

using testing::lex;

// Counts the values alive in `*live`, so that a leaked or twice-destroyed value shows.
struct Counted {
    int* live;
    std::vector<int> payload;
    // Each constructor adds one to `*live` and the destructor takes one off, so the count is the
    // number of objects in existence, moved-from ones included.
    explicit Counted(int* l, std::vector<int> p) : live(l), payload(std::move(p)) { ++*live; }
    Counted(const Counted& other) : live(other.live), payload(other.payload) { ++*live; }
    // The source keeps its `live` pointer because its destructor still runs and must count itself
    // out. Only the payload leaves it.
    Counted(Counted&& other) noexcept : live(other.live), payload(std::move(other.payload)) { ++*live; }
    // Without assignment, a storage of this type can replace a held value only by destroying it
    // and constructing another, which is what the counter observes.
    Counted& operator=(const Counted&) = delete;
    ~Counted() { --*live; }
};

// The enumerators stand in the same order as the types in `Storage` below. Reordering one list
// without the other would make `kind()` name the wrong type.
enum class TestKind : unsigned char { Text, Counted, Number };
using Storage = Tagged<TestKind, std::string, Counted, int>;

TEST(Tagged, HoldsOneKindAndDestroysEachValueOnce) {
    // Declared outside the inner block because the destructors that run at its closing brace still
    // write through this pointer.
    int live = 0;
    {
        // A default-constructed storage holds the first listed type, here an empty string, so
        // there is no state without a value.
        Storage empty;
        EXPECT_EQ(empty.kind(), TestKind::Text);
        ASSERT_NE(empty.get_if<std::string>(), nullptr);
        EXPECT_EQ(*empty.get_if<std::string>(), "");

        Counted value(&live, {1, 2, 3});
        Storage counted(Storage::moved(value));
        EXPECT_EQ(counted.kind(), TestKind::Counted);
        EXPECT_EQ(counted.get_if<std::string>(), nullptr);
        EXPECT_EQ(counted.get_if<int>(), nullptr);
        ASSERT_NE(counted.get_if<Counted>(), nullptr);
        EXPECT_EQ(counted.get_if<Counted>()->payload, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(live, 2);  // the moved-from source and the stored value

        // Copying a storage constructs a second `Counted`, which takes the count from 2 to 3.
        Storage copy(counted);
        EXPECT_EQ(live, 3);
        copy.get_if<Counted>()->payload.push_back(4);
        EXPECT_EQ(counted.get_if<Counted>()->payload.size(), 3u);  // the copy is its own

        // The size of 4 shows that the element pushed onto `copy` came along with the move.
        Storage moved(std::move(copy));
        EXPECT_EQ(moved.get_if<Counted>()->payload.size(), 4u);

        // Assignments across kinds destroy the value they replace.
        moved.set(7);
        EXPECT_EQ(moved.kind(), TestKind::Number);
        EXPECT_EQ(*moved.get_if<int>(), 7);
        // `empty` holds a string here, so the assignment has to end that string and construct a
        // `Counted` in its place.
        empty = counted;
        EXPECT_EQ(empty.kind(), TestKind::Counted);
        // Self-assignment goes through a reference. An assignment that destroyed its target before
        // reading the source would lose the three elements checked below.
        const Storage& self = counted;
        counted = self;
        EXPECT_EQ(counted.get_if<Counted>()->payload.size(), 3u);
        counted = Storage();
        EXPECT_EQ(counted.kind(), TestKind::Text);

        std::string seen;
        // The visitor receives the held value with its real type. `decay_t` strips the const
        // reference from `decltype(v)`, without which the comparison with `Counted` would never
        // match.
        empty.visit([&seen](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, Counted>) seen = "counted";
        });
        EXPECT_EQ(seen, "counted");
    }
    // A leaked value would leave the count above zero, and a second destruction would push it
    // below.
    EXPECT_EQ(live, 0);
}

// Each node's kind enum numbers its kinds in the order the storage lists them.
TEST(Tagged, ANodesKindNamesTheKindItHolds) {
    struct Case {
        const char* source;
        TypeKind kind;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        bool (*holds)(const Type&);
    };
    // Each row checks the enum value and the stored type separately, since a kind inserted in only
    // one of the two lists would shift one against the other.
    const Case types[] = {
        {"u8", TypeKind::Path, [](const Type& t) { return t.as<TypePath>() != nullptr; }},
        {"&'a T", TypeKind::Reference, [](const Type& t) { return t.as<TypeReference>() != nullptr; }},
        {"*const T", TypeKind::Ptr, [](const Type& t) { return t.as<TypePtr>() != nullptr; }},
        {"[T]", TypeKind::Slice, [](const Type& t) { return t.as<TypeSlice>() != nullptr; }},
        {"[T; 4]", TypeKind::Array, [](const Type& t) { return t.as<TypeArray>() != nullptr; }},
        {"(A, B)", TypeKind::Tuple, [](const Type& t) { return t.as<TypeTuple>() != nullptr; }},
        {"(A)", TypeKind::Paren, [](const Type& t) { return t.as<TypeParen>() != nullptr; }},
        {"fn(u8) -> u16", TypeKind::BareFn, [](const Type& t) { return t.as<TypeBareFn>() != nullptr; }},
        {"impl Trait", TypeKind::ImplTrait, [](const Type& t) { return t.as<TypeImplTrait>() != nullptr; }},
        {"dyn Trait", TypeKind::TraitObject, [](const Type& t) { return t.as<TypeTraitObject>() != nullptr; }},
        {"m!(T)", TypeKind::Macro, [](const Type& t) { return t.as<TypeMacro>() != nullptr; }},
        {"_", TypeKind::Infer, [](const Type& t) { return t.as<TypeInfer>() != nullptr; }},
        {"!", TypeKind::Never, [](const Type& t) { return t.as<TypeNever>() != nullptr; }},
    };
    for (const Case& c : types) {
        Type ty = parse_type(lex(c.source));
        EXPECT_EQ(ty.kind(), c.kind) << c.source;
        EXPECT_TRUE(c.holds(ty)) << c.source;
    }
    // An invisible group has no spelling in source text, so this node is built by hand rather than
    // taken from the table.
    Type grouped(TypeGroup{Delim{}, Box<Type>(parse_type(lex("u8")))});
    EXPECT_EQ(grouped.kind(), TypeKind::Group);
    EXPECT_EQ(Type().kind(), TypeKind::Verbatim);
    EXPECT_NE(Type().as<TypeVerbatim>(), nullptr);

    struct ExprCase {
        const char* source;
        ExprKind kind;
    };
    // `{ 1 }` is kept as verbatim tokens, `-1` is a unary expression around a literal, and `a.0`
    // is a field access although its member is a number.
    const ExprCase exprs[] = {
        {"{ 1 }", ExprKind::Verbatim}, {"1", ExprKind::Lit},     {"a::b", ExprKind::Path},
        {"(1)", ExprKind::Paren},      {"-1", ExprKind::Unary},  {"1 + 2", ExprKind::Binary},
        {"f(1)", ExprKind::Call},      {"1 as u8", ExprKind::Cast}, {"a.0", ExprKind::Field},
        {"a[0]", ExprKind::Index},     {"m!(x)", ExprKind::Macro},
    };
    for (const ExprCase& c : exprs) EXPECT_EQ(parse_expr(lex(c.source)).kind(), c.kind) << c.source;

    // The four arguments cover one kind each, in order: `'a` a lifetime, `T` a type, `3` a const,
    // `Item = u8` an associated type.
    const Type path = parse_type(lex("Vec<'a, T, 3, Item = u8>"));
    // `args` refers into `path`, which therefore has to be a named object that outlives it.
    const auto& args = path.as<TypePath>()->path.segments.back().arguments;
    EXPECT_EQ(args.kind(), PathArgumentsKind::AngleBracketed);
    const GenericArgumentKind expected[] = {GenericArgumentKind::Lifetime, GenericArgumentKind::Type,
                                            GenericArgumentKind::Const, GenericArgumentKind::AssocType};
    // This has to be a fatal check, because the loop below indexes the parsed arguments by the
    // length of `expected`.
    ASSERT_EQ(args.angle_bracketed()->args.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(args.angle_bracketed()->args[i].kind(), expected[i]) << i;
}

}  // namespace
}  // namespace tarvo::syntax
