/*
 * Parses paths from a token stream and prints them back as tokens. Both directions rest on the
 * same layout: segments in one list with their separators, and for a qualified path a `position`
 * that tells how many of them belong to the trait. Parsing runs from the entry points through
 * parse_path_or_group or parse_qualified_path to parse_path_segments, which reads a name and its
 * arguments in turn. Invisible groups met on the way are recorded in the nodes, so that printing
 * can put them back.
 */
#include "syntax/paths.hpp"

#include <utility>

#include "syntax/generics.hpp"
#include "syntax/parse_internal.hpp"
#include "syntax/print_internal.hpp"
#include "syntax/types.hpp"

namespace tarvo::syntax {

using namespace detail;

TARVO_SYNTAX_TAGGED_NODE_DEFAULTS(PathArguments);
TARVO_SYNTAX_FROM_KIND_DEFINITION(PathArguments)

Path Path::from_ident(Ident ident) {
    Path path;
    path.push_ident(std::move(ident));
    return path;
}

void Path::push_ident(Ident ident) {
    // push differs from the push_value and push_punct pairs used by the parser: here no separator
    // is supplied by the caller.
    segments.push(PathSegment{std::move(ident), PathArguments{}});
}

const Ident* Path::get_ident() const {
    // Only a bare name qualifies: `a` gives its identifier, while `::a`, `a::b`, `a::` and `a<T>`
    // give null. The result points into this path, so it is valid only as long as the segment
    // stays in place.
    if (leading_colon || segments.size() != 1 || segments.trailing_punct()) return nullptr;
    const PathSegment& seg = segments.front();
    return seg.arguments.is_none() ? &seg.ident : nullptr;
}

// ---------------------------------------------------------------------------------------
// Parsing

namespace detail {

bool peek_path_segment_ident(const ParseStream& input, size_t n) {
    // Raw and ordinary names pass here; the four path keywords need their own tests because they
    // are in the keyword table.
    if (input.peek_plain_ident(n)) return true;
    return input.peek_ident("self", n) || input.peek_ident("Self", n) || input.peek_ident("super", n) ||
           input.peek_ident("crate", n);
}

// The one-character peek accepts `<` with any spacing, so `<=` has to be excluded separately. `n`
// lets callers look past a name or a `::`.
bool peek_generic_open(const ParseStream& input, size_t n) {
    // `Len<-1>` opens arguments: Rust has no `<-` operator.
    return input.peek_punct('<', n) && !input.peek_punct("<=", n);
}

}  // namespace detail

namespace {

Ident parse_segment_ident(ParseStream& input, PathStyle style) {
    if (style == PathStyle::Mod) return input.parse_any_ident();
    if (!peek_path_segment_ident(input)) {
        if (input.peek_any_ident()) {
            throw input.error("expected identifier, found keyword `" + input.peek()->ident()->text + "`");
        }
        throw input.error_expected("identifier");
    }
    return *input.next().ident();
}

// Arguments after a segment's identifier, as the style allows.
// The arguments are built in the returned node rather than assigned to an empty one, which
// would move them twice more.
PathArguments parse_segment_arguments(ParseStream& input, PathStyle style) {
    if (style == PathStyle::Mod) return PathArguments();
    // The `::` takes offsets 0 and 1. It is only peeked at here, because parse_angle_bracketed
    // consumes and stores it.
    bool turbofish = input.peek_punct("::") && peek_generic_open(input, 2);
    if (turbofish || (style == PathStyle::Type && peek_generic_open(input))) {
        return PathArguments(parse_angle_bracketed(input));
    }
    // Parentheses belong to the path only in Type style, as in `Fn(A) -> B`. In Expr style they
    // stay unread, so `f(x)` yields the path `f`.
    if (style == PathStyle::Type && input.peek_group(Delimiter::Parenthesis)) {
        return PathArguments(parse_parenthesized_args(input));
    }
    return PathArguments();
}

// Segments as the style allows, or a whole path from the invisible group of a `$p:path`.
void parse_path_or_group(ParseStream& input, Path& path, PathStyle style) {
    // Without a group the path is read straight from the input and `path.group` stays unset.
    if (!input.peek_group(Delimiter::None)) {
        parse_path_segments(input, path, style);
        return;
    }
    const tokens::Group& group = *input.next().group();
    ParseStream inner = input.enter(group);
    parse_path_segments(inner, path, style);
    // The group has to hold one path and nothing else. Tokens after the group are left in the
    // outer stream.
    inner.expect_end();
    path.group = Delim::of(group);
}

}  // namespace

namespace detail {

AngleBracketedGenericArguments parse_angle_bracketed(ParseStream& input) {
    // The guard holds its level until the closing `>` is read, so nested lists add up along the
    // recursion.
    NestingGuard guard(input);
    AngleBracketedGenericArguments args;
    args.colon2_token = input.try_punct<':', ':'>();
    args.lt_token = input.parse_punct<'<'>();
    // Closes on a single `>` even when another follows: the `>>` in `A<B<C>>` is consumed by two
    // separate calls.
    while (!input.peek_punct('>')) {
        if (input.is_empty()) throw input.error_expected("`>`");
        args.args.push_value(parse_generic_argument(input));
        if (input.peek_punct('>')) break;
        // Tested before parse_punct so that the message offers both tokens that could continue the
        // list, not just the comma.
        if (!input.peek_punct(',')) throw input.error_expected("`,` or `>`");
        args.args.push_punct(input.parse_punct<','>());
    }
    args.gt_token = input.parse_punct<'>'>();
    return args;
}

ParenthesizedGenericArguments parse_parenthesized_args(ParseStream& input) {
    NestingGuard guard(input);
    ParenthesizedGenericArguments args;
    const tokens::Group& group = input.parse_group(Delimiter::Parenthesis);
    args.paren = Delim::of(group);
    ParseStream inner = input.enter(group);
    while (!inner.is_empty()) {
        args.inputs.push_value(parse_type(inner));
        // Checked after each type, so the comma is required only between inputs; `(A, B,)` is
        // accepted too, with the last comma kept.
        if (inner.is_empty()) break;
        args.inputs.push_punct(inner.parse_punct<','>());
    }
    // Read from `input`, not `inner`: the `->` stands outside the parentheses.
    args.output = parse_return_type(input, true);
    return args;
}

ReturnType parse_return_type(ParseStream& input, bool allow_plus) {
    ReturnType ret;
    if (input.peek_punct("->")) {
        ret.arrow = input.parse_punct<'-', '>'>();
        ret.ty = Box<Type>(parse_type(input, allow_plus));
    }
    return ret;
}

void parse_path_segments(ParseStream& input, Path& path, PathStyle style) {
    if (path.segments.empty() && !path.leading_colon) path.leading_colon = input.try_punct<':', ':'>();
    while (true) {
        // The identifier and the arguments are built in place, in this order.
        path.segments.push_value(PathSegment{parse_segment_ident(input, style), parse_segment_arguments(input, style)});
        // Another segment follows only when `::` is followed by an identifier.
        bool more = input.peek_punct("::") &&
                    (style == PathStyle::Mod ? input.peek_any_ident(2) : peek_path_segment_ident(input, 2));
        // The `::` is consumed only once a name is known to follow, so a loop pass that starts
        // after a separator finds a segment to read.
        if (!more) break;
        path.segments.push_punct(input.parse_punct<':', ':'>());
    }
}

// Reads `<T>::rest` or `<T as Trait>::rest`. For `<T as a::B>::C` the list becomes a, B, C with
// position 2, and print_qualified_path relies on that split.
void parse_qualified_path(ParseStream& input, std::optional<QSelf>& qself, Path& path, PathStyle style) {
    NestingGuard guard(input);
    QSelf q;
    q.lt_token = input.parse_punct<'<'>();
    q.ty = Box<Type>(parse_type(input));
    if (auto as = input.try_keyword("as")) {
        q.as_token = *as;
        parse_path_or_group(input, path, PathStyle::Type);
        // `path.group` means a group around the whole path, but here the group held only the
        // trait. It is moved to the qself and cleared before more segments are added.
        q.trait_group = std::exchange(path.group, std::nullopt);
        q.position = path.segments.size();
    }
    q.gt_token = input.parse_punct<'>'>();
    PathSep sep = input.parse_punct<':', ':'>();
    // With a trait, the `::` after `>` becomes the separator behind the trait's last segment;
    // without one there is no such segment, so it takes the leading colon's place. The printer
    // undoes both cases.
    if (q.position == 0) {
        path.leading_colon = sep;
    } else {
        path.segments.push_punct(sep);
    }
    // The rest after `>::` is in the caller's style.
    Path rest;
    rest.leading_colon = std::nullopt;
    // Mod style would read no generic arguments, so Type style stands in for it after a qualified
    // self.
    parse_path_segments(input, rest, style == PathStyle::Mod ? PathStyle::Type : style);
    for (auto& pair : rest.segments.pairs) path.segments.pairs.push_back(std::move(pair));
    // Assigned last, so `qself` is left unchanged if an earlier step throws; `path` may already
    // have been altered by then.
    qself = std::move(q);
}

Macro parse_macro_rest(ParseStream& input, Path path) {
    Macro mac;
    mac.path = std::move(path);
    mac.bang_token = input.parse_punct<'!'>();
    const tokens::TokenTree* t = input.peek();
    const tokens::Group* g = t ? t->group() : nullptr;
    // Covers both the end of input, where `t` is null, and a token that is not a visibly delimited
    // group.
    if (!g || g->delimiter == Delimiter::None) throw input.error_expected("a delimited macro argument");
    mac.group = *input.next().group();
    return mac;
}

}  // namespace detail

Path parse_path(const TokenStream& tokens) {
    // Goes through parse_whole, unlike the two stream versions below, which leave whatever follows
    // the path to their caller.
    return parse_whole(tokens, [](ParseStream& in) { return parse_type_path(in); });
}

Path parse_type_path(ParseStream& input) {
    Path path;
    parse_path_or_group(input, path, PathStyle::Type);
    return path;
}

Path parse_mod_style_path(ParseStream& input) {
    Path path;
    parse_path_or_group(input, path, PathStyle::Mod);
    return path;
}

// ---------------------------------------------------------------------------------------
// Printing

void to_tokens(const ReturnType& node, TokenStream& out) {
    // No type means no written return type, so the arrow is not printed either.
    if (!node.ty) return;
    // A node built without an arrow token still prints one when it has a type.
    to_tokens(node.arrow.value_or(RArrow{}), out);
    to_tokens(**node.ty, out);
}

void to_tokens(const ParenthesizedGenericArguments& node, TokenStream& out) {
    // The inputs are collected in a stream of their own because a group is a single token that
    // holds its content.
    TokenStream inner;
    to_tokens(node.inputs, inner);
    print_group(Delimiter::Parenthesis, node.paren, std::move(inner), out);
    to_tokens(node.output, out);
}

void to_tokens(const AngleBracketedGenericArguments& node, TokenStream& out) {
    print_optional(node.colon2_token, out);
    to_tokens(node.lt_token, out);
    to_tokens(node.args, out);
    to_tokens(node.gt_token, out);
}

void to_tokens(const PathArguments& node, TokenStream& out) {
    // Arguments that are neither angle-bracketed nor parenthesized print nothing, so a plain
    // segment is just its identifier.
    if (const auto* a = node.angle_bracketed()) to_tokens(*a, out);
    if (const auto* p = node.parenthesized()) to_tokens(*p, out);
}

void to_tokens(const PathSegment& node, TokenStream& out) {
    out.push_back(node.ident);
    to_tokens(node.arguments, out);
}

namespace {

void print_path_inner(const Path& node, TokenStream& out) {
    print_optional(node.leading_colon, out);
    to_tokens(node.segments, out);
}

// The leading `::` and the first `position` segments: the trait of a qualified path.
void print_trait_segments(const Path& path, size_t position, TokenStream& out) {
    print_optional(path.leading_colon, out);
    for (size_t i = 0; i < position; ++i) {
        const auto& pair = path.segments.pairs[i];
        to_tokens(pair.value, out);
        // The separator after the last trait segment is held back: in `<T as a::B>::C` it belongs
        // after the `>`, and print_qualified_path emits it there.
        if (i + 1 < position && pair.punct) to_tokens(*pair.punct, out);
    }
}

}  // namespace

void to_tokens(const Path& node, TokenStream& out) {
    // The leading `::` is printed inside the group, matching the parser, which reads it from the
    // group's inner stream.
    print_in_optional_group(Delimiter::None, node.group, out, [&node](TokenStream& o) { print_path_inner(node, o); });
}

void to_tokens(const Macro& node, TokenStream& out) {
    to_tokens(node.path, out);
    to_tokens(node.bang_token, out);
    out.push_back(node.group);
}

void print_qualified_path(const std::optional<QSelf>& qself, const Path& path, TokenStream& out) {
    if (!qself) {
        to_tokens(path, out);
        return;
    }
    to_tokens(qself->lt_token, out);
    to_tokens(*qself->ty, out);
    // Clamped to the number of segments, so a position beyond the list cannot index past its end.
    size_t position = qself->position < path.segments.size() ? qself->position : path.segments.size();
    if (position > 0) {
        // A node with no `as` token but with a trait still needs the keyword, so the call site
        // serves as its span.
        print_keyword("as", qself->as_token.value_or(Span::call_site()), out);
        print_in_optional_group(Delimiter::None, qself->trait_group, out,
                                [&](TokenStream& o) { print_trait_segments(path, position, o); });
        to_tokens(qself->gt_token, out);
        // The `::` after `>` is the separator that follows the trait's last segment.
        const auto& last_trait = path.segments.pairs[position - 1];
        // Printed only if a segment follows. A missing separator is replaced by a default `::`, as
        // the path would not parse again without it.
        if (position < path.segments.size()) to_tokens(last_trait.punct.value_or(PathSep{}), out);
    } else {
        to_tokens(qself->gt_token, out);
        // With no trait, the leading colon is the `::` after `>`, which is where
        // parse_qualified_path stored it.
        to_tokens(path.leading_colon.value_or(PathSep{}), out);
    }
    // Continues where the trait ended. For position 2 of a, B, C only `C` is printed here, along
    // with any separator that follows it.
    for (size_t i = position; i < path.segments.size(); ++i) {
        const auto& pair = path.segments.pairs[i];
        to_tokens(pair.value, out);
        if (pair.punct) to_tokens(*pair.punct, out);
    }
}

}  // namespace tarvo::syntax
