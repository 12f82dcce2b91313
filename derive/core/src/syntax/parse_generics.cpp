// Generic parameters, bounds, where clauses and lifetimes.
#include "syntax/parse_internal.hpp"

namespace tarvo::syntax {

using namespace detail;

namespace {

// Reads `'a + 'b` and stops at the first token that does not continue it, leaving that token to
// the caller. No lifetime at all gives an empty list, as in `'a:`, and a trailing `+` is kept
// because the loop condition is tested again after it.
Punctuated<Lifetime, Plus> parse_lifetime_bounds(ParseStream& input) {
    Punctuated<Lifetime, Plus> bounds;
    while (input.peek_lifetime()) {
        bounds.push_value(input.parse_lifetime());
        if (!input.peek_punct("+")) break;
        bounds.push_punct(input.parse_punct<'+'>());
    }
    return bounds;
}

// `use<'a, T>`, kept as tokens up to its closing `>`.
TypeParamBound parse_precise_capture(ParseStream& input) {
    // Taken before `use` is read, so the tokens kept below include the keyword and both angle
    // brackets.
    size_t start = input.position();
    input.parse_keyword("use");
    input.parse_punct<'<'>();
    // The scan ends at the first `>` and does not count nested `<`. The test for the end comes
    // before `next`, so an unclosed list is reported as a missing `>`.
    while (!input.peek_punct(">")) {
        if (input.is_empty()) throw input.error_expected("`>`");
        input.next();
    }
    input.parse_punct<'>'>();
    return TypeParamBound(BoundVerbatim{input.tokens_since(start)});
}

// `?`, `~const` or `const` before a trait.
void parse_trait_bound_modifier(ParseStream& input, TraitBound& bound) {
    if (input.peek_punct("?")) {
        // At most one of the three forms is read and the rest of the stream is untouched; with
        // none of them, `bound` keeps its defaults. A `~` not followed by `const` is left in place
        // for the path parser.
        bound.question_token = input.parse_punct<'?'>();
    } else if (input.peek_punct("~") && input.peek_ident("const", 1)) {
        bound.tilde_token = input.parse_punct<'~'>();
        bound.const_token = input.parse_keyword("const");
    } else if (input.peek_ident("const")) {
        bound.const_token = input.parse_keyword("const");
    }
}

// Reads a trait with its optional modifier and `for<...>`, which may come in either order:
// `for<'a> ?Tr<'a>` or `?for<'a> Tr<'a>`.
TraitBound parse_trait_bound(ParseStream& input) {
    TraitBound bound;
    if (input.peek_ident("for")) {
        bound.lifetimes = parse_bound_lifetimes(input);
        // Records that `for<...>` stood before the modifier; the two token fields alone would not
        // tell the orders apart.
        bound.lifetimes_first = true;
        parse_trait_bound_modifier(input, bound);
    } else {
        parse_trait_bound_modifier(input, bound);
        bound.lifetimes = parse_bound_lifetimes(input);
    }
    // The path may arrive wrapped in an invisible group. It must then fill that group, and the
    // group's delimiters are kept in `path_group`. The modifier and `for<...>` have already been
    // read from outside the group.
    if (input.peek_group(Delimiter::None)) {
        const tokens::Group& group = input.parse_group(Delimiter::None);
        bound.path_group = Delim::of(group);
        ParseStream inner = input.enter(group);
        bound.path = parse_type_path(inner);
        inner.expect_end();
        return bound;
    }
    bound.path = parse_type_path(input);
    return bound;
}

// Reads one parameter, told apart by its first token after the attributes: a lifetime, `const`, or
// a plain identifier for a type parameter. The attributes are read first because all three kinds
// may carry them.
GenericParam parse_generic_param(ParseStream& input) {
    std::vector<Attribute> attrs = parse_outer_attributes(input);
    if (input.peek_lifetime()) {
        LifetimeParam p;
        p.attrs = std::move(attrs);
        p.lifetime = input.parse_lifetime();
        // The assignment inside the condition is intended: the token is stored and its presence
        // decides whether bounds follow. `'a:` therefore keeps the colon with empty bounds, unlike
        // `'a`, which has no colon.
        if ((p.colon_token = input.try_punct<':'>())) p.bounds = parse_lifetime_bounds(input);
        return GenericParam(std::move(p));
    }
    if (input.peek_ident("const")) {
        ConstParam p;
        p.attrs = std::move(attrs);
        p.const_token = input.parse_keyword("const");
        p.ident = input.parse_ident();
        p.colon_token = input.parse_punct<':'>();
        p.ty = parse_type(input);
        if ((p.eq_token = input.try_punct<'='>())) p.default_value = parse_const_argument(input);
        return GenericParam(std::move(p));
    }
    if (!input.peek_plain_ident()) {
        // The results of these calls are not used; they tell `look` what could have stood here, so
        // that the error can name all three choices.
        Lookahead look(input);
        look.lifetime();
        look.plain_ident();
        look.ident("const");
        throw look.error();
    }
    TypeParam p;
    p.attrs = std::move(attrs);
    p.ident = input.parse_ident();
    // The bounds come before the default, as in `T: A + B = C`: the bound list stops at `=`, which
    // the next line then picks up.
    if ((p.colon_token = input.try_punct<':'>())) p.bounds = parse_bounds(input, true);
    if ((p.eq_token = input.try_punct<'='>())) p.default_type = parse_type(input);
    return GenericParam(std::move(p));
}

// The tokens that may follow the last predicate: the `{` of a body, the `;` of a tuple or unit
// struct, or the end. They are also what lets a trailing comma, or `where` with no predicates,
// pass.
bool peek_where_end(const ParseStream& input) {
    return input.is_empty() || input.peek_group(Delimiter::Brace) || input.peek_punct(";");
}

}  // namespace

namespace detail {

bool peek_bound_start(const ParseStream& input) {
    return input.peek_lifetime() || input.peek_punct("?") || input.peek_punct("~") || input.peek_group(Delimiter::None) ||
           input.peek_punct("::") || input.peek_punct("<") || input.peek_group(Delimiter::Parenthesis) ||
           input.peek_ident("for") || input.peek_ident("const") || input.peek_ident("use") ||
           peek_path_segment_ident(input);
}

// Runs to the end of the stream rather than to `{` or `;` as `parse_where_clause` does. Anything
// but a comma between two predicates throws, while a comma before the end is kept in the list.
Punctuated<WherePredicate> parse_where_predicate_list(ParseStream& input) {
    Punctuated<WherePredicate> predicates;
    while (!input.is_empty()) {
        predicates.push_value(parse_where_predicate(input));
        if (input.is_empty()) break;
        predicates.push_punct(input.parse_punct<','>());
    }
    return predicates;
}

// Stricter than `parse_lifetime_bounds`: a token that is neither a lifetime nor `+` throws here
// instead of ending the list.
Punctuated<Lifetime, Plus> parse_lifetime_list(ParseStream& input) {
    Punctuated<Lifetime, Plus> lifetimes;
    while (!input.is_empty()) {
        lifetimes.push_value(input.parse_lifetime());
        if (input.is_empty()) break;
        lifetimes.push_punct(input.parse_punct<'+'>());
    }
    return lifetimes;
}

}  // namespace detail

TypeParamBound parse_bound(ParseStream& input) {
    // Held until the function returns, so it spans the recursion from a bound into the types
    // inside its path and from there into further bounds.
    NestingGuard guard(input);
    if (input.peek_lifetime()) return TypeParamBound(input.parse_lifetime());
    // `use` counts as a capture list only with `<` right after it; otherwise it goes on to the
    // trait parser.
    if (input.peek_ident("use") && input.peek_punct("<", 1)) return parse_precise_capture(input);
    if (input.peek_group(Delimiter::Parenthesis)) {
        const tokens::Group& group = input.parse_group(Delimiter::Parenthesis);
        ParseStream inner = input.enter(group);
        // The parentheses hold exactly one trait bound, modifier included, as in `(?Sized)`. A
        // lifetime or a `+` list inside them is rejected.
        TraitBound bound = parse_trait_bound(inner);
        inner.expect_end();
        bound.paren = Delim::of(group);
        return TypeParamBound(std::move(bound));
    }
    return TypeParamBound(parse_trait_bound(input));
}

Punctuated<TypeParamBound, Plus> parse_bounds(ParseStream& input, bool allow_plus) {
    Punctuated<TypeParamBound, Plus> bounds;
    // No bound at all is accepted, so `T:` yields an empty list and not an error.
    if (!peek_bound_start(input)) return bounds;
    bounds.push_value(parse_bound(input));
    // With `allow_plus` false, `A + B` gives only `A`, and `+ B` stays in the stream for the
    // caller.
    while (allow_plus && input.peek_punct("+")) {
        bounds.push_punct(input.parse_punct<'+'>());
        if (!peek_bound_start(input)) break;  // a trailing `+` is allowed
        bounds.push_value(parse_bound(input));
    }
    return bounds;
}

Lifetime parse_lifetime(ParseStream& input) { return input.parse_lifetime(); }

// Without a `<` nothing is consumed and the result is empty. `<>` also has no parameters, but its
// two tokens are set.
Generics parse_generics(ParseStream& input) {
    Generics g;
    if (!input.peek_punct("<")) return g;
    g.lt_token = input.parse_punct<'<'>();
    while (!input.peek_punct(">")) {
        if (input.is_empty()) throw input.error_expected("`>`");
        g.params.push_value(parse_generic_param(input));
        // Ends a list without a trailing comma, as in `<T>`. For `<T,>` the comma is pushed and
        // the loop condition ends the list instead.
        if (input.peek_punct(">")) break;
        if (!input.peek_punct(",")) throw input.error_expected("`,` or `>`");
        g.params.push_punct(input.parse_punct<','>());
    }
    g.gt_token = input.parse_punct<'>'>();
    return g;
}

// A leading lifetime means `'a: 'b`; anything else is read as a type with optional `for<...>` in
// front, as in `for<'a> F: Fn(&'a T)`. The colon is required in both forms, but the bounds after
// it may be empty.
WherePredicate parse_where_predicate(ParseStream& input) {
    if (input.peek_lifetime()) {
        PredicateLifetime p;
        p.lifetime = input.parse_lifetime();
        p.colon_token = input.parse_punct<':'>();
        p.bounds = parse_lifetime_bounds(input);
        return WherePredicate(std::move(p));
    }
    PredicateType p;
    p.lifetimes = parse_bound_lifetimes(input);
    p.bounded_ty = parse_type(input);
    p.colon_token = input.parse_punct<':'>();
    p.bounds = parse_bounds(input, true);
    return WherePredicate(std::move(p));
}

// No `where` gives `nullopt`, whereas `where` with nothing after it gives a clause with no
// predicates, so callers can tell the two apart.
std::optional<WhereClause> parse_where_clause(ParseStream& input) {
    if (!input.peek_ident("where")) return std::nullopt;
    WhereClause w;
    w.where_token = input.parse_keyword("where");
    while (!peek_where_end(input)) {
        w.predicates.push_value(parse_where_predicate(input));
        // A predicate without a comma must be the last. Whatever follows stays in the stream, and
        // the caller decides whether it fits.
        if (!input.peek_punct(",")) break;
        w.predicates.push_punct(input.parse_punct<','>());
    }
    return w;
}

}  // namespace tarvo::syntax
