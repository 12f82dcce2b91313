// Deep input end to end: a field type as deep as rustc compiles goes through both derives and
// the wire format; one of 100,000 levels gets a compile error at the input; and the stack the
// bridge gives the core holds the deepest input the limits let through.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <variant>

#include "big_stack.hpp"
#include "expand_source.hpp"
#include "lib.hpp"
#include "syntax/parse_stream.hpp"
#include "tokens/lexer.hpp"
#include "tokens/printer.hpp"
#include "tokens/wire.hpp"

namespace {

using tarvo::Derive;
using tarvo::tokens::Delimiter;
using tarvo::tokens::Group;
using tarvo::tokens::Span;
using tarvo::tokens::TokenStream;

// One level of a type: `open`, the level below, then `close`; `group` is the delimiter the
// level opens (None for shapes without groups), `suffix` what follows the inner type in it.
struct DeepShape {
    const char* name;
    const char* prefix;
    Delimiter group;
    const char* suffix;
    // The most levels of this shape rustc 1.95 compiles in a struct field, on its 8 MiB main
    // thread: `rustc --crate-type lib --emit=metadata` with `#![recursion_limit]` raised.
    size_t rustc_levels;
    // The error 100,000 levels get: from the parser, or from the lexer and wire decoder.
    const char* refused;
};

constexpr const char* kTypesTooDeep = "nesting limit exceeded: types, bounds or expressions nested too deeply";
constexpr const char* kTokensTooDeep = "tokens nested too deeply";

constexpr DeepShape kDeepShapes[] = {
    {"Option", "Option<", Delimiter::None, ">", 4157, kTypesTooDeep},
    {"reference", "&'static ", Delimiter::None, "", 3475, kTypesTooDeep},
    {"tuple", "", Delimiter::Parenthesis, ",", 8239, kTokensTooDeep},
    {"array", "", Delimiter::Bracket, "; 1", 3625, kTokensTooDeep},
    {"parentheses", "", Delimiter::Parenthesis, "", 10585, kTokensTooDeep},
};

constexpr size_t kHundredThousand = 100000;
constexpr const char* kItemStart = "struct Deep { field: ";

std::string repeated(const std::string& text, size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i) out += text;
    return out;
}

std::string deep_type_text(const DeepShape& shape, size_t levels) {
    static constexpr const char* kOpen[] = {"(", "{", "[", ""};
    static constexpr const char* kClose[] = {")", "}", "]", ""};
    const int d = static_cast<int>(shape.group);
    return repeated(std::string(shape.prefix) + kOpen[d], levels) + "u8" +
           repeated(std::string(shape.suffix) + kClose[d], levels);
}

std::string deep_item_text(const DeepShape& shape, size_t levels) {
    return kItemStart + deep_type_text(shape, levels) + " }";
}

std::string without_spaces(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\n') out += c;
    }
    return out;
}

TokenStream lexed_tokens(const std::string& text) {
    auto result = tarvo::tokens::lex_source(text);
    if (auto* error = std::get_if<tarvo::tokens::LexError>(&result)) {
        ADD_FAILURE() << "does not lex: " << error->message;
        return {};
    }
    return std::get<tarvo::tokens::Lexed>(std::move(result)).tokens;
}

// The span handle of every token of level `level` (from 1); above the item's own handles.
constexpr uint32_t kLevelHandles = 1000;
Span level_span(size_t level) { return Span::from_handle(static_cast<uint32_t>(kLevelHandles + level)); }

TokenStream spanned(const char* text, Span span) {
    auto result = tarvo::tokens::lex_with_span(text, span);
    return std::get<TokenStream>(std::move(result));
}

// `struct Deep { field: TYPE }` as the compiler would hand it over, however deep: the lexer
// refuses group shapes past its limit, so the trees are built here.
TokenStream deep_item_tokens(const DeepShape& shape, size_t levels) {
    using tarvo::tokens::extend;
    TokenStream type;
    if (shape.group == Delimiter::None) {
        for (size_t level = 1; level <= levels; ++level) extend(type, spanned(shape.prefix, level_span(level)));
        type.push_back(tarvo::tokens::Ident("u8", level_span(levels + 1)));
        for (size_t level = levels; level >= 1; --level) extend(type, spanned(shape.suffix, level_span(level)));
    } else {
        type.push_back(tarvo::tokens::Ident("u8", level_span(levels + 1)));
        for (size_t level = levels; level >= 1; --level) {
            extend(type, spanned(shape.suffix, level_span(level)));
            TokenStream outer;
            outer.push_back(Group::with_span(shape.group, std::move(type), level_span(level)));
            type = std::move(outer);
        }
    }
    TokenStream item = lexed_tokens(std::string(kItemStart) + "X }");
    TokenStream& fields = item[2].group()->stream;
    fields.pop_back();
    extend(fields, std::move(type));
    return item;
}

// Through the C ABI as the bridge calls it; the decoded output, or nothing on a fault.
std::optional<TokenStream> derive_through_the_bridge(Derive derive, const TokenStream& item) {
    const std::string input = tarvo::tokens::encode(item);
    TarvoBuffer out;
    const uint32_t status = tarvo_derive(static_cast<uint32_t>(derive), reinterpret_cast<const uint8_t*>(input.data()),
                                         input.size(), &out);
    std::string bytes(reinterpret_cast<const char*>(out.data), out.len);
    tarvo_buffer_free(&out);
    if (status != TARVO_OK) {
        ADD_FAILURE() << "fault: " << bytes;
        return std::nullopt;
    }
    // The output refers back to the input's tokens it repeats.
    auto decoded = tarvo::tokens::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &item);
    if (!std::holds_alternative<TokenStream>(decoded)) {
        ADD_FAILURE() << "the output does not decode";
        return std::nullopt;
    }
    return std::get<TokenStream>(std::move(decoded));
}

TEST(DeepInput, AsDeepAsRustcCompilesGoesThroughBothDerives) {
    for (const DeepShape& shape : kDeepShapes) {
        const std::string type = without_spaces(deep_type_text(shape, shape.rustc_levels));
        const TokenStream item = lexed_tokens(deep_item_text(shape, shape.rustc_levels));
        for (Derive derive : {Derive::Serialize, Derive::Deserialize}) {
            std::optional<TokenStream> output = derive_through_the_bridge(derive, item);
            ASSERT_TRUE(output) << shape.name;
            const std::string code = without_spaces(tarvo::tokens::to_string(*output));
            EXPECT_EQ(code.find("compile_error"), std::string::npos) << shape.name << ": " << code.substr(0, 300);
            EXPECT_NE(code.find("impl"), std::string::npos) << shape.name;
            if (derive == Derive::Deserialize) {
                // The field's type, whole, where the sequence form reads the field.
                EXPECT_NE(code.find("next_element::<" + type + ">"), std::string::npos) << shape.name;
            }
        }
    }
}

TEST(DeepInput, HundredThousandLevelsGetACompileErrorInsideTheType) {
    if (tarvo::harness::kAddressSanitizer) GTEST_SKIP() << "the error unwinds more stack than the sanitizer follows";
    for (const DeepShape& shape : kDeepShapes) {
        // As the compiler hands the tokens over: the error points at a level of the type.
        std::optional<TokenStream> output =
            derive_through_the_bridge(Derive::Serialize, deep_item_tokens(shape, kHundredThousand));
        ASSERT_TRUE(output) << shape.name;
        ASSERT_FALSE(output->empty());
        EXPECT_EQ(without_spaces(tarvo::tokens::to_string(*output)),
                  without_spaces(std::string(":: core :: compile_error ! { \"") + shape.refused + "\" }"))
            << shape.name;
        const uint32_t at = output->front().span().location().handle();
        EXPECT_GT(at, kLevelHandles + 1) << shape.name;
        EXPECT_LE(at, kLevelHandles + tarvo::tokens::kMaxNesting + 1) << shape.name;

        // As source text (the expand tool): one error per derive, on the first line, past the
        // start of the type.
        tarvo::SourceExpansion expansion = tarvo::expand_source(3, deep_item_text(shape, kHundredThousand));
        EXPECT_FALSE(expansion.ok) << shape.name;
        unsigned line = 0, column = 0;
        ASSERT_EQ(std::sscanf(expansion.text.c_str(), "%u\t%u\t", &line, &column), 2) << expansion.text;
        EXPECT_EQ(line, 1u);
        EXPECT_GT(column, std::string(kItemStart).size()) << shape.name;
        EXPECT_NE(expansion.text.find(shape.refused), std::string::npos) << shape.name << ": " << expansion.text;
    }
}

// Every shape of the table counts one step of the parser's limit per level, so none passes
// more than kNestingLimit levels; `Option<...>` (a type in generic arguments) is the
// parser's heaviest path per step. The use at that depth is projected from two shallower
// ones and must leave half of the stack free.
TEST(StackUse, TheDeepestInputsTakeLessThanHalfTheStackTheBridgeGives) {
    if (tarvo::harness::kAddressSanitizer) GTEST_SKIP() << "frames under the sanitizer are not those the bridge runs";
    constexpr size_t kShallow = 500;
    constexpr size_t kDeeper = 1000;
    for (const DeepShape& shape : kDeepShapes) {
        auto used_at = [&](size_t levels) {
            const TokenStream item = lexed_tokens(deep_item_text(shape, levels));
            return tarvo::harness::stack_used_by(size_t{64} << 20, [&] {
                (void)tarvo::derive_serialize(item);
                (void)tarvo::derive_deserialize(item);
            });
        };
        const size_t shallow = used_at(kShallow);
        const size_t deeper = used_at(kDeeper);
        ASSERT_GT(deeper, shallow) << shape.name;
        const size_t per_level = (deeper - shallow) / (kDeeper - kShallow);
        const size_t at_limit = deeper + per_level * (tarvo::syntax::kNestingLimit - kDeeper);
        std::printf("%-12s %6zu bytes of stack per level, %5zu MiB at %zu levels\n", shape.name, per_level,
                    at_limit >> 20, tarvo::syntax::kNestingLimit);
        EXPECT_LE(2 * at_limit, tarvo::kStackBytes) << shape.name << ": " << per_level << " bytes per level";
    }
}

}  // namespace
