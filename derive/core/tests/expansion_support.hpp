// Shared by the expansion tests: an item's generated code, and how deep it nests for rustc.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string_view>
#include <variant>

#include "lib.hpp"
#include "syntax_support.hpp"

namespace tarvo::testing {

// The generated code for `source`; a compile error fails the test and gives no tokens.
inline tokens::TokenStream expansion_of(Derive derive, std::string_view source) {
    auto result = expand(derive, syntax::testing::lex(source));
    if (auto* errors = std::get_if<syntax::Error>(&result)) {
        ADD_FAILURE() << errors->messages().front().text << " in: " << source.substr(0, 200);
        return {};
    }
    return std::get<tokens::TokenStream>(std::move(result));
}

// How deeply groups nest.
inline size_t group_depth(const tokens::TokenStream& stream) {
    size_t deepest = 0;
    for (const auto& tree : stream) {
        if (const auto* group = tree.group()) deepest = std::max(deepest, 1 + group_depth(group->stream));
    }
    return deepest;
}

// The longest chain, within one group, of the links rustc nests one level deeper each: the
// operators `+`, `&&` and `||` within one expression (up to a `,` or `;`), and `else if`.
inline size_t longest_chain(const tokens::TokenStream& stream) {
    size_t longest = 0;
    size_t operators = 0;
    size_t else_ifs = 0;
    for (size_t i = 0; i < stream.size(); ++i) {
        const tokens::TokenTree& tree = stream[i];
        if (const auto* group = tree.group()) {
            longest = std::max(longest, longest_chain(group->stream));
            continue;
        }
        const bool after_else = i > 0 && stream[i - 1].is_ident("else");
        const auto* punct = tree.punct();
        const bool joint = punct && punct->spacing == tokens::Spacing::Joint;
        const bool doubled = joint && i + 1 < stream.size() && stream[i + 1].is_punct(punct->ch);
        if (tree.is_punct(',') || tree.is_punct(';')) {
            operators = else_ifs = 0;
        } else if (tree.is_ident("if")) {
            else_ifs = after_else ? else_ifs + 1 : 0;
        } else if ((tree.is_punct('+') && !joint) || ((tree.is_punct('&') || tree.is_punct('|')) && doubled)) {
            ++operators;
            i += tree.is_punct('+') ? 0 : 1;
        }
        longest = std::max({longest, operators, else_ifs});
    }
    return longest;
}

// What the generated code must keep whatever the number of fields or variants.
struct Nesting {
    size_t groups;
    size_t chain;
    bool operator==(const Nesting&) const = default;
};

inline Nesting nesting_of(const tokens::TokenStream& stream) { return {group_depth(stream), longest_chain(stream)}; }

inline void PrintTo(const Nesting& nesting, std::ostream* out) {
    *out << nesting.groups << " groups deep, chains of " << nesting.chain;
}

}  // namespace tarvo::testing
