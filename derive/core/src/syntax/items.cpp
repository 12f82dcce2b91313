// The derive input.
#include "syntax/items.hpp"

#include "syntax/parse_internal.hpp"
#include "syntax/print_internal.hpp"

namespace tarvo::syntax {

using namespace detail;

DeriveInput parse_derive_input(const TokenStream& tokens) {
    return parse_whole(tokens, [](ParseStream& input) {
        DeriveInput item;
        item.attrs = parse_outer_attributes(input);
        item.vis = parse_visibility(input);
        // `union` is not a reserved word in Rust, so the word alone decides nothing here; an
        // identifier must follow it, as in `union Raw { ... }`.
        bool is_union = input.peek_ident("union") && input.peek_plain_ident(1);
        if (!input.peek_ident("struct") && !input.peek_ident("enum") && !is_union) {
            throw input.error_expected("`struct`, `enum`, or `union`");
        }
        Ident keyword = *input.next().ident();
        item.ident = input.parse_ident();
        item.generics = parse_generics(input);
        // The call above reads the `<...>` part only, so the generics are passed on for a where
        // clause, which in `struct A<T>(T) where T: B;` comes after the fields.
        item.data = parse_data_body(input, keyword, item.generics);
        return item;
    });
}

void to_tokens(const DeriveInput& node, TokenStream& out) {
    print_all(node.attrs, out);
    to_tokens(node.vis, out);
    // The keyword precedes the name but is held by the data node, so that node prints in two steps
    // around the name and parameters.
    print_data_keyword(node.data, out);
    out.push_back(node.ident);
    to_tokens(node.generics, out);
    print_data_body(node.data, node.generics, out);
}

}  // namespace tarvo::syntax
