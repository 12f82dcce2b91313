// Types: paths with a qualified self, references, pointers, slices, arrays, tuples,
// parentheses and invisible groups, function pointers, `impl` and `dyn` bounds, macros,
// `_`, `!`, and anything else as its tokens; and the `for<'a>` that function pointers and
// bounds share. Bounds themselves are in generics.hpp, array lengths in expressions.hpp.
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "syntax/common.hpp"
#include "syntax/paths.hpp"

namespace tarvo::syntax {

// `for<'a, 'b>`.
struct BoundLifetimes {
    Span for_token;
    Lt lt_token;
    Punctuated<LifetimeParam> lifetimes;
    Gt gt_token;
};

struct TypePath {
    std::optional<QSelf> qself;
    Path path;
};

// `&'a mut T`.
struct TypeReference {
    And and_token;
    std::optional<Lifetime> lifetime;
    std::optional<Span> mut_token;
    Box<Type> elem;
};

// `*const T`, `*mut T`.
struct TypePtr {
    Star star_token;
    Span const_or_mut;
    bool is_mut = false;
    Box<Type> elem;
};

struct TypeSlice {
    Delim bracket;
    Box<Type> elem;
};

struct TypeArray {
    Delim bracket;
    Box<Type> elem;
    Semi semi_token;
    Box<Expr> len;
};

// `()`, `(A,)`, `(A, B)`.
struct TypeTuple {
    Delim paren;
    Punctuated<Type> elems;
};

// `(T)` without a comma.
struct TypeParen {
    Delim paren;
    Box<Type> elem;
};

// An invisible group around a type (a macro variable `$t:ty`).
struct TypeGroup {
    Delim group;
    Box<Type> elem;
};

// `extern "C"`.
struct Abi {
    Span extern_token;
    // The string literal, or the invisible group of a `$abi:literal` holding it.
    std::optional<tokens::TokenTree> name;
};

// `name: T`, `_: T` or `T` in a function pointer.
struct BareFnArg {
    std::vector<Attribute> attrs;
    // An identifier (`_` is one too), or the invisible group of a `$p:pat` holding it.
    std::optional<tokens::TokenTree> name;
    std::optional<Colon> colon_token;
    Box<Type> ty;
};

// `...` (or `name: ...`) at the end of a function pointer's arguments.
struct BareVariadic {
    std::vector<Attribute> attrs;
    std::optional<tokens::TokenTree> name;
    std::optional<Colon> colon_token;
    DotDotDot dots;
    std::optional<Comma> comma;
};

// `for<'a> unsafe extern "C" fn(A, B, ...) -> R`.
struct TypeBareFn {
    std::optional<BoundLifetimes> lifetimes;
    std::optional<Span> unsafe_token;
    std::optional<Abi> abi;
    Span fn_token;
    Delim paren;
    Punctuated<BareFnArg> inputs;
    std::optional<BareVariadic> variadic;
    ReturnType output;
};

struct TypeImplTrait {
    Span impl_token;
    Punctuated<TypeParamBound, Plus> bounds;
};

// `dyn A + B`, or a bare trait object (`dyn_token` absent) such as `(Trait + Send)`.
struct TypeTraitObject {
    std::optional<Span> dyn_token;
    Punctuated<TypeParamBound, Plus> bounds;
};

struct TypeMacro {
    Macro mac;
};

struct TypeInfer {
    Span underscore_token;
};

struct TypeNever {
    Bang bang_token;
};

struct TypeVerbatim {
    TokenStream tokens;
};

enum class TypeKind : unsigned char {
    Verbatim, Path, Reference, Ptr, Slice, Array, Tuple, Paren, Group, BareFn, ImplTrait,
    TraitObject, Macro, Infer, Never,
};

struct Type {
    Tagged<TypeKind, TypeVerbatim, TypePath, TypeReference, TypePtr, TypeSlice, TypeArray, TypeTuple,
           TypeParen, TypeGroup, TypeBareFn, TypeImplTrait, TypeTraitObject, TypeMacro, TypeInfer,
           TypeNever>
        node;

    TARVO_SYNTAX_TAGGED_NODE(Type);
    TARVO_SYNTAX_FROM_KIND(Type);

    TypeKind kind() const { return node.kind(); }
    template <class T> T* as() { return node.get_if<T>(); }
    template <class T> const T* as() const { return node.get_if<T>(); }
};

// --- parsing (throws `syntax::Error`)

Type parse_type(const TokenStream& tokens);
// `allow_plus` false where `+` would be ambiguous (`&dyn A + B` is `(&dyn A) + B`).
Type parse_type(ParseStream& input, bool allow_plus = true);

// --- printing

void to_tokens(const BoundLifetimes& node, TokenStream& out);
void to_tokens(const Type& node, TokenStream& out);
void to_tokens(const TypePath& node, TokenStream& out);
void to_tokens(const BareFnArg& node, TokenStream& out);

// The type inside any invisible groups around `ty`: the first that is not such a group.
const Type& ungroup(const Type& ty);
Type& ungroup(Type& ty);

}  // namespace tarvo::syntax
