// Printing types.
#include "syntax/print_internal.hpp"

namespace tarvo::syntax {

using namespace detail;

// Writes types as tokens. The `Type` overload visits the node with a `TypePrinter`, whose
// operators append to the shared `out` and recurse for element types, bounds and paths. Forms with
// delimiters render their contents through `inner` before wrapping them in a group.
void to_tokens(const TypePath& node, TokenStream& out) { print_qualified_path(node.qself, node.path, out); }

void to_tokens(const BareFnArg& node, TokenStream& out) {
    print_all(node.attrs, out);
    // The colon belongs to the name: `x: T` with one, plain `T` without.
    if (node.name) {
        out.push_back(*node.name);
        to_tokens(node.colon_token.value_or(Colon{}), out);
    }
    to_tokens(*node.ty, out);
}

namespace {

struct TypePrinter {
    TokenStream& out;

    void operator()(const TypeVerbatim& t) const { tokens::extend(out, t.tokens); }
    void operator()(const TypePath& t) const { to_tokens(t, out); }
    void operator()(const TypeReference& t) const {
        to_tokens(t.and_token, out);
        print_optional(t.lifetime, out);
        if (t.mut_token) print_keyword("mut", *t.mut_token, out);
        to_tokens(*t.elem, out);
    }
    void operator()(const TypePtr& t) const {
        to_tokens(t.star_token, out);
        // A raw pointer always carries one of the two keywords, and a single span serves for
        // either.
        print_keyword(t.is_mut ? "mut" : "const", t.const_or_mut, out);
        to_tokens(*t.elem, out);
    }
    void operator()(const TypeSlice& t) const {
        print_group(Delimiter::Bracket, t.bracket, inner(*t.elem), out);
    }
    void operator()(const TypeArray& t) const {
        // The semicolon and length go into the same stream as the element, so the brackets enclose
        // all of `T; N`.
        TokenStream s = inner(*t.elem);
        to_tokens(t.semi_token, s);
        to_tokens(*t.len, s);
        print_group(Delimiter::Bracket, t.bracket, std::move(s), out);
    }
    void operator()(const TypeTuple& t) const {
        // `(T,)` differs from `(T)` only by the trailing comma, which comes from the element list
        // itself.
        print_group(Delimiter::Parenthesis, t.paren, inner(t.elems), out);
    }
    void operator()(const TypeParen& t) const {
        print_group(Delimiter::Parenthesis, t.paren, inner(*t.elem), out);
    }
    void operator()(const TypeGroup& t) const { print_group(Delimiter::None, t.group, inner(*t.elem), out); }
    void operator()(const TypeBareFn& t) const {
        print_optional(t.lifetimes, out);
        if (t.unsafe_token) print_keyword("unsafe", *t.unsafe_token, out);
        if (t.abi) {
            print_keyword("extern", t.abi->extern_token, out);
            // The ABI name is optional: `extern fn()` prints without a string.
            if (t.abi->name) out.push_back(*t.abi->name);
        }
        print_keyword("fn", t.fn_token, out);
        // The variadic part joins the inputs' stream with no comma inserted here, so in `fn(A,
        // ...)` the comma must be stored after the last input.
        TokenStream args = inner(t.inputs);
        if (t.variadic) {
            print_all(t.variadic->attrs, args);
            if (t.variadic->name) {
                args.push_back(*t.variadic->name);
                to_tokens(t.variadic->colon_token.value_or(Colon{}), args);
            }
            to_tokens(t.variadic->dots, args);
            print_optional(t.variadic->comma, args);
        }
        print_group(Delimiter::Parenthesis, t.paren, std::move(args), out);
        to_tokens(t.output, out);
    }
    void operator()(const TypeImplTrait& t) const {
        print_keyword("impl", t.impl_token, out);
        to_tokens(t.bounds, out);
    }
    void operator()(const TypeTraitObject& t) const {
        // Without a stored `dyn` only the bounds are written.
        if (t.dyn_token) print_keyword("dyn", *t.dyn_token, out);
        to_tokens(t.bounds, out);
    }
    void operator()(const TypeMacro& t) const { to_tokens(t.mac, out); }
    // Rust's token model treats `_` as an identifier, not punctuation, so it goes through the
    // keyword helper.
    void operator()(const TypeInfer& t) const { print_keyword("_", t.underscore_token, out); }
    void operator()(const TypeNever& t) const { to_tokens(t.bang_token, out); }

    template <class T>
    static TokenStream inner(const T& value) {
        TokenStream s;
        to_tokens(value, s);
        return s;
    }
};

}  // namespace

void to_tokens(const Type& node, TokenStream& out) { std::visit(TypePrinter{out}, node.node); }

}  // namespace tarvo::syntax
