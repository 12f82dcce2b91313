// Paths: segments, generic arguments, qualified selves.
#include "syntax/parse_internal.hpp"

namespace tarvo::syntax {

using namespace detail;

namespace detail {

// `self`, `Self`, `super` and `crate` are in the keyword table, so peek_plain_ident refuses them
// and each has to be allowed by name here.
bool peek_path_segment_ident(const ParseStream& input, size_t n) {
    if (input.peek_plain_ident(n)) return true;
    return input.peek_ident("self", n) || input.peek_ident("Self", n) || input.peek_ident("super", n) ||
           input.peek_ident("crate", n);
}

namespace {

// Mod style takes any word, keywords included. In the other styles a keyword gets a message that
// names it, and any other token gets the usual "expected identifier".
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

// `<` that opens generic arguments rather than `<=` or `<-`.
bool peek_generic_open(const ParseStream& input, size_t n = 0) {
    // A one-character peek ignores what follows the character, so `<` also matches the first half
    // of `<=`. The two extra tests rule that out.
    return input.peek_punct("<", n) && !input.peek_punct("<=", n) && !input.peek_punct("<-", n);
}

// Arguments after a segment's identifier, as the style allows.
PathArguments parse_segment_arguments(ParseStream& input, PathStyle style) {
    PathArguments args;
    if (style == PathStyle::Mod) return args;
    // `::` is two punctuation tokens, so the `<` of a turbofish is at offset 2. In `a::b` that
    // offset holds an identifier, and the `::` is left for parse_path_segments.
    bool turbofish = input.peek_punct("::") && peek_generic_open(input, 2);
    // In Expr style only the turbofish opens arguments, so in `a < b` the `<` stays unread. Type
    // style takes both `Vec<T>` and `Vec::<T>`; parse_angle_bracketed reads the optional `::`
    // itself.
    if (turbofish || (style == PathStyle::Type && peek_generic_open(input))) {
        args.node = parse_angle_bracketed(input);
    } else if (style == PathStyle::Type && input.peek_group(Delimiter::Parenthesis)) {
        args.node = parse_parenthesized_args(input);
    }
    return args;
}

// A literal, `-literal`, `true`, `false` or a block: a const argument.
bool peek_const_argument(const ParseStream& input) {
    // Any `-` counts here, even with no literal after it; parse_const_argument then throws at the
    // `-`.
    return input.peek_literal() || input.peek_group(Delimiter::Brace) || input.peek_punct("-") ||
           input.peek_ident("true") || input.peek_ident("false");
}

// `Item = T`, `Item: Bound`, or their forms with generics, when the argument is one.
std::optional<GenericArgument> try_parse_assoc(ParseStream& input) {
    if (!input.peek_plain_ident()) return std::nullopt;
    // Offset 1 is the token after the name. `==` and `::` are excluded because a one-character
    // peek matches their first half: `a::B` must reach the type parser, not become a constraint on
    // `a`.
    bool eq_next = input.peek_punct("=", 1) && !input.peek_punct("==", 1);
    bool colon_next = input.peek_punct(":", 1) && !input.peek_punct("::", 1);
    bool generics_next = peek_generic_open(input, 1);
    // Nothing has been consumed yet, so the caller can still parse the same tokens as a type. Past
    // this point the name is read, and the function returns an argument or throws.
    if (!eq_next && !colon_next && !generics_next) return std::nullopt;

    Ident ident = *input.next().ident();
    std::optional<Box<AngleBracketedGenericArguments>> generics;
    if (generics_next) {
        AngleBracketedGenericArguments args = parse_angle_bracketed(input);
        // Only the token after the closing `>` tells `Item<'a> = T` from a plain type such as
        // `Vec<T>`.
        bool assoc = (input.peek_punct("=") && !input.peek_punct("==")) ||
                     (input.peek_punct(":") && !input.peek_punct("::"));
        if (!assoc) {
            // An ordinary type such as `Vec<T>`: go on from the segment already read, so
            // the arguments are parsed once.
            Path path;
            path.segments.push_value(PathSegment{std::move(ident), PathArguments{std::move(args)}});
            return GenericArgument(continue_type_path(input, std::move(path), true));
        }
        generics = Box<AngleBracketedGenericArguments>(std::move(args));
    }
    // The next token is now known to be a lone `:` or `=`, either from the tests at offset 1 or
    // from `assoc`.
    if (input.peek_punct(":")) {
        Constraint c{std::move(ident), std::move(generics), input.parse_punct<':'>(), {}};
        c.bounds = parse_bounds(input, true);
        return GenericArgument(std::move(c));
    }
    Eq eq = input.parse_punct<'='>();
    // `N = 3` becomes an AssocConst and `Item = u8` an AssocType. In `N = M` the `M` is parsed as
    // a type, because peek_const_argument does not accept a bare name.
    if (peek_const_argument(input)) {
        return GenericArgument(AssocConst{std::move(ident), std::move(generics), eq, parse_const_argument(input)});
    }
    return GenericArgument(AssocType{std::move(ident), std::move(generics), eq, parse_type(input)});
}

// The order of the tests matters. Associated items and types both start with a name, so the
// associated form is tried first; otherwise `Item = T` would be read as the type `Item` and the
// list would then fail on `=`.
GenericArgument parse_generic_argument(ParseStream& input) {
    // `'a + Trait` is a bare trait object, not a lifetime argument.
    if (input.peek_lifetime() && !input.peek_punct("+", 2)) return GenericArgument(input.parse_lifetime());
    if (peek_const_argument(input)) {
        return GenericArgument(parse_const_argument(input));
    }
    if (auto assoc = try_parse_assoc(input)) return std::move(*assoc);
    return GenericArgument(parse_type(input));
}

}  // namespace

// Arguments can hold types that hold arguments again, so each list counts one nesting level and
// very deep input ends in an error instead of exhausting the stack. An empty `<>` and a trailing
// comma are both accepted.
AngleBracketedGenericArguments parse_angle_bracketed(ParseStream& input) {
    NestingGuard guard(input);
    AngleBracketedGenericArguments args;
    args.colon2_token = input.try_punct<':', ':'>();
    args.lt_token = input.parse_punct<'<'>();
    // `>` matches whatever follows it, so in `Vec<Vec<T>>` the inner list takes the first `>` and
    // the outer list the second.
    while (!input.peek_punct(">")) {
        // At the end of input the loop condition still holds, so this test is what makes the error
        // name the missing `>`.
        if (input.is_empty()) throw input.error_expected("`>`");
        args.args.push_value(parse_generic_argument(input));
        if (input.peek_punct(">")) break;
        if (!input.peek_punct(",")) throw input.error_expected("`,` or `>`");
        args.args.push_punct(input.parse_punct<','>());
    }
    args.gt_token = input.parse_punct<'>'>();
    return args;
}

// For `Fn(A, B) -> C` the inputs are read from a stream over the parentheses, while the output is
// read from the outer stream, after the group.
ParenthesizedGenericArguments parse_parenthesized_args(ParseStream& input) {
    NestingGuard guard(input);
    ParenthesizedGenericArguments args;
    const tokens::Group& group = input.parse_group(Delimiter::Parenthesis);
    args.paren = Delim::of(group);
    ParseStream inner = input.enter(group);
    while (!inner.is_empty()) {
        args.inputs.push_value(parse_type(inner));
        if (inner.is_empty()) break;
        args.inputs.push_punct(inner.parse_punct<','>());
    }
    args.output = parse_return_type(input, true);
    return args;
}

// Without `->` nothing is consumed and `ty` stays empty.
ReturnType parse_return_type(ParseStream& input, bool allow_plus) {
    ReturnType ret;
    if (input.peek_punct("->")) {
        ret.arrow = input.parse_punct<'-', '>'>();
        ret.ty = Box<Type>(parse_type(input, allow_plus));
    }
    return ret;
}

void parse_path_segments(ParseStream& input, Path& path, PathStyle style) {
    // A path that comes in with segments or a leading `::` is being continued, so no leading `::`
    // is looked for.
    if (path.segments.empty() && !path.leading_colon) path.leading_colon = input.try_punct<':', ':'>();
    while (true) {
        PathSegment segment;
        segment.ident = parse_segment_ident(input, style);
        segment.arguments = parse_segment_arguments(input, style);
        path.segments.push_value(std::move(segment));
        // Another segment follows only when `::` is followed by an identifier.
        bool more = input.peek_punct("::") &&
                    (style == PathStyle::Mod ? input.peek_any_ident(2) : peek_path_segment_ident(input, 2));
        // `a::*` ends after `a` with the `::` still unread, for the caller to handle.
        if (!more) break;
        path.segments.push_punct(input.parse_punct<':', ':'>());
    }
}

// Trait and remainder share one segment list, and `position` marks the boundary: `<T as a::B>::C`
// gives a, B, C with position 2, and `<T>::C` gives C with position 0. `path` must come in empty,
// since `position` counts from the start of its list.
void parse_qualified_path(ParseStream& input, std::optional<QSelf>& qself, Path& path, PathStyle style) {
    NestingGuard guard(input);
    QSelf q;
    q.lt_token = input.parse_punct<'<'>();
    q.ty = Box<Type>(parse_type(input));
    if (auto as = input.try_keyword("as")) {
        q.as_token = *as;
        parse_path_segments(input, path, PathStyle::Type);
        q.position = path.segments.size();
    }
    q.gt_token = input.parse_punct<'>'>();
    PathSep sep = input.parse_punct<':', ':'>();
    // Position 0 can only mean that there was no `as`, because parse_path_segments pushes at least
    // one segment or throws. No segment precedes the `::` then, so it is kept as the leading
    // colon.
    if (q.position == 0) {
        path.leading_colon = sep;
    } else {
        path.segments.push_punct(sep);
    }
    // The rest after `>::` is in the caller's style.
    Path rest;
    rest.leading_colon = std::nullopt;
    parse_path_segments(input, rest, style == PathStyle::Mod ? PathStyle::Type : style);
    // Each pair carries its separator along, so the `::` tokens between the remaining segments are
    // kept.
    for (auto& pair : rest.segments.pairs) path.segments.pairs.push_back(std::move(pair));
    qself = std::move(q);
}

std::optional<BoundLifetimes> parse_bound_lifetimes(ParseStream& input) {
    // Both tokens are checked before either is consumed, so a `for` without `<` is left untouched.
    if (!(input.peek_ident("for") && input.peek_punct("<", 1))) return std::nullopt;
    BoundLifetimes b;
    b.for_token = input.parse_keyword("for");
    b.lt_token = input.parse_punct<'<'>();
    while (!input.peek_punct(">")) {
        LifetimeParam param;
        param.attrs = parse_outer_attributes(input);
        param.lifetime = input.parse_lifetime();
        b.lifetimes.push_value(std::move(param));
        if (input.peek_punct(">")) break;
        // Only bare lifetimes are accepted: `for<'a: 'b>` fails here at the `:`.
        if (!input.peek_punct(",")) throw input.error_expected("`,` or `>`");
        b.lifetimes.push_punct(input.parse_punct<','>());
    }
    b.gt_token = input.parse_punct<'>'>();
    return b;
}

Expr parse_const_argument(ParseStream& input) {
    if (input.peek_literal()) return Expr(ExprLit{input.parse_literal()});
    // `-1` becomes a unary expression around the literal. A `-` before anything else falls through
    // to the error at the end.
    if (input.peek_punct("-") && input.peek_literal(1)) {
        tokens::Punct minus = *input.next().punct();
        return Expr(ExprUnary{minus, Box<Expr>(Expr(ExprLit{input.parse_literal()}))});
    }
    if (input.peek_group(Delimiter::Brace) || input.peek_ident("true") || input.peek_ident("false")) {
        // A block is kept as one token tree; its content is not parsed here.
        return Expr(ExprVerbatim{TokenStream{input.next()}});
    }
    // parse_generic_argument does not get here for a bare name: peek_const_argument refuses it, so
    // `N` in `Foo<N>` is parsed as a type.
    if (input.peek_plain_ident()) {
        ExprPath p;
        p.path.push_ident(*input.next().ident());
        return Expr(std::move(p));
    }
    throw input.error_expected("a literal, a block or an identifier as const argument");
}

Macro parse_macro_rest(ParseStream& input, Path path) {
    Macro mac;
    mac.path = std::move(path);
    mac.bang_token = input.parse_punct<'!'>();
    const tokens::TokenTree* t = input.peek();
    const tokens::Group* g = t ? t->group() : nullptr;
    // The group is checked before it is consumed, so the error points at the offending token. An
    // invisible group does not count as macro delimiters.
    if (!g || g->delimiter == Delimiter::None) throw input.error_expected("a delimited macro argument");
    mac.group = *input.next().group();
    return mac;
}

}  // namespace detail

Path parse_type_path(ParseStream& input) {
    Path path;
    parse_path_segments(input, path, PathStyle::Type);
    return path;
}

Path parse_mod_style_path(ParseStream& input) {
    Path path;
    parse_path_segments(input, path, PathStyle::Mod);
    return path;
}

ExprPath parse_expr_path(ParseStream& input) {
    ExprPath p;
    // A leading `<` can only open a qualified self here, as a path's own arguments come after a
    // name.
    if (input.peek_punct("<")) {
        parse_qualified_path(input, p.qself, p.path, PathStyle::Expr);
    } else {
        parse_path_segments(input, p.path, PathStyle::Expr);
    }
    return p;
}

}  // namespace tarvo::syntax
