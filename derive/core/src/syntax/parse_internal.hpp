// Helpers the category parsers share; not for use outside syntax/.
#pragma once

#include <cstddef>
#include <optional>

#include "syntax/common.hpp"
#include "syntax/parse_stream.hpp"

namespace tarvo::syntax::detail {

// Parses the whole stream with `parse` and rejects anything left over.
template <class Parse>
auto parse_whole(const TokenStream& tokens, Parse parse) {
    ParseContext context;
    ParseStream input(tokens, Span::call_site(), context);
    auto result = parse(input);
    input.expect_end();
    return result;
}

// --- paths

enum class PathStyle {
    Type,  // `a::B<T>`, `a::B::<T>`, `Fn(A) -> B`
    Expr,  // arguments only after `::`: `a::f::<T>`
    Mod,   // identifiers only, keywords accepted
};

// Segments (and leading `::`) of a path in the given style, appended to `path`.
void parse_path_segments(ParseStream& input, Path& path, PathStyle style);
// `<Type as Trait>::rest` or `<Type>::rest`, starting at `<`; fills `qself` and `path`.
void parse_qualified_path(ParseStream& input, std::optional<QSelf>& qself, Path& path, PathStyle style);
AngleBracketedGenericArguments parse_angle_bracketed(ParseStream& input);
ParenthesizedGenericArguments parse_parenthesized_args(ParseStream& input);
ReturnType parse_return_type(ParseStream& input, bool allow_plus);
// Whether a path segment can start here (identifier or `self`, `Self`, `super`, `crate`).
bool peek_path_segment_ident(const ParseStream& input, size_t n = 0);
// `<` that opens generic arguments rather than `<=`.
bool peek_generic_open(const ParseStream& input, size_t n = 0);
// `path ! (tokens)` after the path.
Macro parse_macro_rest(ParseStream& input, Path path);

// --- expressions

// A const generic argument or default: a literal, a negative literal, a block or an
// identifier.
Expr parse_const_argument(ParseStream& input);
// Whether a const argument starts here: a literal, `-literal`, `true`, `false` or a block.
bool peek_const_argument(const ParseStream& input);

// --- types

// A path type whose first segments are already in `path`: the rest of its segments, then a
// macro's `!` or a bare trait object's `+ Bound`.
Type continue_type_path(ParseStream& input, Path path, bool allow_plus);
std::optional<BoundLifetimes> parse_bound_lifetimes(ParseStream& input);

// --- generics

// One argument between the `<` and `>` of a path segment.
GenericArgument parse_generic_argument(ParseStream& input);
// Whether a bound can start here.
bool peek_bound_start(const ParseStream& input, size_t n = 0);
// `a, b,` and `'a + 'b` to the end of the stream, a trailing separator allowed.
Punctuated<WherePredicate> parse_where_predicate_list(ParseStream& input);
Punctuated<Lifetime, Plus> parse_lifetime_list(ParseStream& input);

// --- data

// After `struct|enum|union Name<...>`: the where clause, which goes into `generics`, and
// the fields or variants. `keyword` is the item's keyword.
Data parse_data_body(ParseStream& input, const Ident& keyword, Generics& generics);

}  // namespace tarvo::syntax::detail
