// Paths: segments with their generic arguments (`a::B<T>`, `Fn(A) -> B`), qualified
// selves (`<T as Trait>::Name`) and macro invocations (`path!(tokens)`). The generic
// arguments themselves are in generics.hpp.
#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include "syntax/common.hpp"

namespace tarvo::syntax {

// `-> T`, or nothing.
struct ReturnType {
    std::optional<RArrow> arrow;
    std::optional<Box<Type>> ty;  // present exactly when `arrow` is
    bool is_default() const { return !ty.has_value(); }
};

// `(A, B) -> C` after `Fn`.
struct ParenthesizedGenericArguments {
    Delim paren;
    Punctuated<Type> inputs;
    ReturnType output;
};

// `<'a, T, N, Item = T, Item: Bound>`, with the `::` of a turbofish when written.
struct AngleBracketedGenericArguments {
    std::optional<PathSep> colon2_token;
    Lt lt_token;
    Punctuated<GenericArgument> args;
    Gt gt_token;
};

enum class PathArgumentsKind : unsigned char { None, AngleBracketed, Parenthesized };

struct PathArguments {
    Tagged<PathArgumentsKind, std::monostate, AngleBracketedGenericArguments, ParenthesizedGenericArguments> node;

    TARVO_SYNTAX_TAGGED_NODE(PathArguments);
    TARVO_SYNTAX_FROM_KIND(PathArguments);

    PathArgumentsKind kind() const { return node.kind(); }
    bool is_none() const { return node.kind() == PathArgumentsKind::None; }
    AngleBracketedGenericArguments* angle_bracketed() { return node.get_if<AngleBracketedGenericArguments>(); }
    const AngleBracketedGenericArguments* angle_bracketed() const {
        return node.get_if<AngleBracketedGenericArguments>();
    }
    ParenthesizedGenericArguments* parenthesized() { return node.get_if<ParenthesizedGenericArguments>(); }
    const ParenthesizedGenericArguments* parenthesized() const {
        return node.get_if<ParenthesizedGenericArguments>();
    }
};

struct PathSegment {
    Ident ident;  // keywords such as `crate`, `self`, `Self`, `super` appear here too
    PathArguments arguments;
};

struct Path {
    std::optional<PathSep> leading_colon;
    Punctuated<PathSegment, PathSep> segments;
    // The invisible group of a `$p:path` around the whole path; such a path is never extended.
    std::optional<Delim> group;

    // A path of one identifier segment, call-site tokens but for the identifier's span.
    static Path from_ident(Ident ident);
    // Appends a segment without arguments.
    void push_ident(Ident ident);
    // The identifier when the path is a lone identifier (no `::`, one segment, no arguments).
    const Ident* get_ident() const;
    bool is_ident(std::string_view name) const {
        const Ident* i = get_ident();
        return i && i->text == name;
    }
};

// The `<T as Trait>` of a qualified path. The trait is the first `position` segments of the
// path that follows; `position` 0 means `<T>::rest` (no `as`), and then the `::` after `>` is
// the path's leading `::`. Otherwise the `::` after `>` is the separator after segment
// `position - 1`.
struct QSelf {
    Lt lt_token;
    Box<Type> ty;
    size_t position = 0;
    std::optional<Span> as_token;
    std::optional<Delim> trait_group;  // the invisible group of a `$p:path` around the trait
    Gt gt_token;
};

// `path!(tokens)` in type or expression position.
struct Macro {
    Path path;
    Bang bang_token;
    tokens::Group group;  // the delimited tokens, kept as written
};

// --- parsing (throws `syntax::Error`)

// A path as in a type (`a::B<T>`, `a::B::<T>`, `Fn(A) -> B`), the whole stream.
Path parse_path(const TokenStream& tokens);
// These two also take a whole path from the invisible group of a `$p:path`.
Path parse_type_path(ParseStream& input);
// A path of identifiers (keywords included) joined by `::`, without arguments, as in
// attributes and `#[tarvo(...)]` items.
Path parse_mod_style_path(ParseStream& input);

// --- printing

void to_tokens(const ReturnType& node, TokenStream& out);
void to_tokens(const ParenthesizedGenericArguments& node, TokenStream& out);
void to_tokens(const AngleBracketedGenericArguments& node, TokenStream& out);
void to_tokens(const PathArguments& node, TokenStream& out);
void to_tokens(const PathSegment& node, TokenStream& out);
void to_tokens(const Path& node, TokenStream& out);
void to_tokens(const Macro& node, TokenStream& out);
// The qualified path `<T as Trait>::rest` of a type or expression path.
void print_qualified_path(const std::optional<QSelf>& qself, const Path& path, TokenStream& out);

}  // namespace tarvo::syntax
