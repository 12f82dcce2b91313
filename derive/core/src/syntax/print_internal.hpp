// Helpers the category printers share; not for use outside syntax/.
#pragma once

#include <optional>
#include <vector>

#include "syntax/common.hpp"

namespace tarvo::syntax::detail {

inline void print_keyword(const char* word, Span span, TokenStream& out) {
    out.push_back(Ident(word, span));
}

// A group with the delimiter of its place and the node's three spans.
inline void print_group(Delimiter d, const Delim& delim, TokenStream inner, TokenStream& out) {
    out.push_back(tokens::Group{d, std::move(inner), delim.span, delim.open, delim.close});
}

// What `print` writes, inside a group with the delimiter `d` and the spans of `group` when
// the node has one (an invisible group around a macro fragment, optional parentheses).
template <class Print>
void print_in_optional_group(Delimiter d, const std::optional<Delim>& group, TokenStream& out, Print print) {
    if (!group) {
        print(out);
        return;
    }
    TokenStream inner;
    print(inner);
    print_group(d, *group, std::move(inner), out);
}

// An invisible group (with the three spans of `group`) holding `(inner)`. The compiler
// reads the invisible groups of a derive's output as if they were not there, so a macro
// fragment that must stay one operand (`$e * 2`, `&$t`) keeps its meaning only in
// parentheses; they are the derive's own tokens, at the call site.
inline void print_invisible_parenthesized(const Delim& group, TokenStream inner, TokenStream& out) {
    TokenStream paren{tokens::Group::with_span(Delimiter::Parenthesis, std::move(inner), Span::call_site())};
    print_group(Delimiter::None, group, std::move(paren), out);
}

template <class T>
void print_optional(const std::optional<T>& value, TokenStream& out) {
    if (value) to_tokens(*value, out);
}

template <class T>
void print_all(const std::vector<T>& values, TokenStream& out) {
    for (const T& v : values) to_tokens(v, out);
}

// The `struct`, `enum` or `union` of an item.
void print_data_keyword(const Data& data, TokenStream& out);
// What follows `Name<...>`: the where clause of `generics` where the kind of body puts it,
// and the fields or variants.
void print_data_body(const Data& data, const Generics& generics, TokenStream& out);

}  // namespace tarvo::syntax::detail
