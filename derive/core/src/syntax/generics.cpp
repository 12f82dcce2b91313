// Generic parameters, bounds, generic arguments, where clauses and lifetimes.
#include "syntax/generics.hpp"

#include <type_traits>

#include "syntax/parse_internal.hpp"
#include "syntax/print_internal.hpp"

namespace tarvo::syntax {

using namespace detail;

TARVO_SYNTAX_TAGGED_NODE_DEFAULTS(TypeParamBound);
TARVO_SYNTAX_FROM_KIND_DEFINITION(TypeParamBound)
TARVO_SYNTAX_TAGGED_NODE_DEFAULTS(GenericArgument);
TARVO_SYNTAX_FROM_KIND_DEFINITION(GenericArgument)
TARVO_SYNTAX_TAGGED_NODE_DEFAULTS(GenericParam);
TARVO_SYNTAX_FROM_KIND_DEFINITION(GenericParam)
TARVO_SYNTAX_TAGGED_NODE_DEFAULTS(WherePredicate);
TARVO_SYNTAX_FROM_KIND_DEFINITION(WherePredicate)

WhereClause& Generics::make_where_clause() {
    // Creates the clause on first request, so a caller can append predicates at once. Asking for
    // one and adding nothing is harmless to the output, because a clause without predicates prints
    // as nothing.
    if (!where_clause) where_clause.emplace();
    return *where_clause;
}

// ---------------------------------------------------------------------------------------
// Parsing

namespace {

// Stops at the first token that is not a lifetime instead of failing, so an empty list and a
// trailing `+` are both accepted. `'b + 'c` gives two values and one `+`; `'b +` keeps its `+` in
// the list.
Punctuated<Lifetime, Plus> parse_lifetime_bounds(ParseStream& input) {
    Punctuated<Lifetime, Plus> bounds;
    while (input.peek_lifetime()) {
        bounds.push_value(input.parse_lifetime());
        if (!input.peek_punct('+')) break;
        bounds.push_punct(input.parse_punct<'+'>());
    }
    return bounds;
}

// `use<'a, T>`, kept as tokens up to its closing `>`.
TypeParamBound parse_precise_capture(ParseStream& input) {
    // The position is taken before `use` is consumed, so the tokens kept run from the keyword
    // through the closing `>` and print back as written.
    size_t start = input.position();
    input.parse_keyword("use");
    input.parse_punct<'<'>();
    while (!input.peek_punct('>')) {
        // Turns an unclosed list into an error at the end of the input; without it the loop would
        // go on looking for a `>` that never comes.
        if (input.is_empty()) throw input.error_expected("`>`");
        input.next();
    }
    input.parse_punct<'>'>();
    return TypeParamBound(BoundVerbatim{input.tokens_since(start)});
}

// `?`, `~const` or `const` before a trait.
void parse_trait_bound_modifier(ParseStream& input, TraitBound& bound) {
    // `~` is taken only when `const` follows it. In other cases it stays in the stream for the
    // path parser to deal with.
    if (input.peek_punct('?')) {
        bound.question_token = input.parse_punct<'?'>();
    } else if (input.peek_punct('~') && input.peek_ident("const", 1)) {
        bound.tilde_token = input.parse_punct<'~'>();
        bound.const_token = input.parse_keyword("const");
    } else if (input.peek_ident("const")) {
        bound.const_token = input.parse_keyword("const");
    }
}

// The modifier may stand on either side of `for<...>`: `for<'a> ?Tr` or `?for<'a> Tr`. Which came
// first is kept in `lifetimes_first`, since the printer has to put them back in the same order.
TraitBound parse_trait_bound(ParseStream& input) {
    TraitBound bound;
    if (input.peek_ident("for")) {
        bound.lifetimes = parse_bound_lifetimes(input);
        bound.lifetimes_first = true;
        parse_trait_bound_modifier(input, bound);
    } else {
        parse_trait_bound_modifier(input, bound);
        bound.lifetimes = parse_bound_lifetimes(input);
    }
    bound.path = parse_type_path(input);
    return bound;
}

GenericParam parse_generic_param(ParseStream& input) {
    // Attributes come before any kind of parameter, so they are read before the kind is known and
    // then moved into whichever node is built.
    std::vector<Attribute> attrs = parse_outer_attributes(input);
    if (input.peek_lifetime()) {
        LifetimeParam p;
        p.attrs = std::move(attrs);
        p.lifetime = input.parse_lifetime();
        // The condition stores the optional colon and tests it in one step. For `'a:` the colon is
        // kept with an empty bound list, and the printer still writes it.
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
        // The alternatives tried above are named again on the lookahead, from which the error is
        // made. A new kind of parameter has to be added in both places.
        Lookahead look(input);
        look.lifetime();
        look.plain_ident();
        look.ident("const");
        throw look.error();
    }
    TypeParam p;
    p.attrs = std::move(attrs);
    p.ident = input.parse_ident();
    // Bounds end at the first token that cannot continue them, which leaves the default for the
    // next step: in `T: A + B = C` the bounds are `A + B`, and `= C` is read after them.
    if ((p.colon_token = input.try_punct<':'>())) p.bounds = parse_bounds(input, true);
    if ((p.eq_token = input.try_punct<'='>())) p.default_type = parse_type(input);
    return GenericParam(std::move(p));
}

// `Item = T`, `Item: Bound`, or their forms with generics, when the argument is one; a type
// otherwise. The argument is returned as built, never through an optional that would move
// it twice more.
GenericArgument parse_assoc_or_type(ParseStream& input) {
    // The named forms all begin with a plain identifier, so an argument such as `&'a T` or `(A,
    // B)` goes straight to the type parser.
    if (!input.peek_plain_ident()) return GenericArgument(parse_type(input));
    // Looking for `=` or `:` alone would also match the first character of `==` or `::`, hence the
    // second test in each line. In `T::Item` the `::` must not make `T` the name of a constraint;
    // it is a path and is parsed as a type.
    bool eq_next = input.peek_punct('=', 1) && !input.peek_punct("==", 1);
    bool colon_next = input.peek_punct(':', 1) && !input.peek_punct("::", 1);
    bool generics_next = peek_generic_open(input, 1);
    if (!eq_next && !colon_next && !generics_next) return GenericArgument(parse_type(input));

    // From here the identifier is consumed and there is no going back, so each branch below has to
    // carry it into the node it returns.
    Ident ident = *input.next().ident();
    std::optional<Box<AngleBracketedGenericArguments>> generics;
    if (generics_next) {
        AngleBracketedGenericArguments args = parse_angle_bracketed(input);
        // Only the token after the closing `>` tells the forms apart: `Item<'a> = T` and
        // `Item<'a>: Tr` are associated items, while `Vec<T>` followed by `,` or `>` is a type.
        bool assoc = (input.peek_punct('=') && !input.peek_punct("==")) ||
                     (input.peek_punct(':') && !input.peek_punct("::"));
        if (!assoc) {
            // An ordinary type such as `Vec<T>`: go on from the segment already read, so
            // the arguments are parsed once.
            Path path;
            path.segments.push_value(PathSegment{std::move(ident), PathArguments{std::move(args)}});
            return GenericArgument(continue_type_path(input, std::move(path), true));
        }
        generics = Box<AngleBracketedGenericArguments>(std::move(args));
    }
    if (input.peek_punct(':')) {
        // Braced initializers are evaluated left to right, and the `:` is consumed within this
        // one. The bounds are therefore read in a separate statement after it. They may be empty.
        Constraint c{std::move(ident), std::move(generics), input.parse_punct<':'>(), {}};
        c.bounds = parse_bounds(input, true);
        return GenericArgument(std::move(c));
    }
    Eq eq = input.parse_punct<'='>();
    // The constant check goes first; whatever it does not recognise after `=` is parsed as a type.
    if (peek_const_argument(input)) {
        return GenericArgument(AssocConst{std::move(ident), std::move(generics), eq, parse_const_argument(input)});
    }
    return GenericArgument(AssocType{std::move(ident), std::move(generics), eq, parse_type(input)});
}

// A where clause ends at the item's body, at `;` or at the end of the input. Checking this before
// each predicate is what allows `where {` and a trailing comma, as in `where T: A, {`.
bool peek_where_end(const ParseStream& input) {
    return input.is_empty() || input.peek_group(Delimiter::Brace) || input.peek_punct(';');
}

}  // namespace

namespace detail {

GenericArgument parse_generic_argument(ParseStream& input) {
    // `'a + Trait` is a bare trait object, not a lifetime argument.
    size_t lifetime = input.lifetime_width();
    // The width doubles as the offset of the token after the lifetime and is zero when there is
    // none. With `'a, T` the argument is the lifetime; with `'a + Tr` it falls through to be
    // parsed as a type.
    if (lifetime && !input.peek_punct('+', lifetime)) return GenericArgument(input.parse_lifetime());
    if (peek_const_argument(input)) {
        return GenericArgument(parse_const_argument(input));
    }
    return parse_assoc_or_type(input);
}

// Tells whether the token `n` places ahead can begin a bound. `parse_bounds` relies on it for
// empty lists and trailing `+`, so any new form added to `parse_bound` must be listed here too, or
// it would be left unread.
bool peek_bound_start(const ParseStream& input, size_t n) {
    return input.peek_lifetime(n) || input.peek_punct('?', n) || input.peek_punct('~', n) ||
           input.peek_group(Delimiter::None, n) || input.peek_punct("::", n) || input.peek_punct('<', n) ||
           input.peek_group(Delimiter::Parenthesis, n) || input.peek_ident("for", n) || input.peek_ident("const", n) ||
           input.peek_ident("use", n) || peek_path_segment_ident(input, n);
}

// Reads to the end of the stream, unlike `parse_where_clause`, which stops at a body or `;`. Empty
// input gives an empty list and a trailing comma is kept; anything but a comma between two
// predicates is an error.
Punctuated<WherePredicate> parse_where_predicate_list(ParseStream& input) {
    Punctuated<WherePredicate> predicates;
    while (!input.is_empty()) {
        predicates.push_value(parse_where_predicate(input));
        if (input.is_empty()) break;
        predicates.push_punct(input.parse_punct<','>());
    }
    return predicates;
}

// Stricter than `parse_lifetime_bounds`: the input must hold nothing else, so a token that is not
// a lifetime is an error here and not the end of the list.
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
    // Bounds nest through their paths, as in `A<dyn B<dyn C>>`, so parsing recurses. The guard
    // lives until this call returns and so spans the nested parsing.
    NestingGuard guard(input);
    if (input.peek_lifetime()) return TypeParamBound(input.parse_lifetime());
    // `use` alone is not enough: without a `<` right after it, the input is treated as a trait
    // bound.
    if (input.peek_ident("use") && input.peek_punct('<', 1)) return parse_precise_capture(input);
    if (input.peek_group(Delimiter::Parenthesis)) {
        const tokens::Group& group = input.parse_group(Delimiter::Parenthesis);
        // The parentheses must hold exactly one trait bound, modifier and `for<...>` included:
        // `(?Sized)` passes, `(A + B)` fails at `expect_end`. The delimiter is stored so that the
        // printer can write the parentheses again.
        ParseStream inner = input.enter(group);
        TraitBound bound = parse_trait_bound(inner);
        inner.expect_end();
        bound.paren = Delim::of(group);
        return TypeParamBound(std::move(bound));
    }
    return TypeParamBound(parse_trait_bound(input));
}

// With `allow_plus` false at most one bound is read, and a following `+` is left for the caller.
// When no bound starts here the result is empty, not an error, which is how `T:` is accepted.
Punctuated<TypeParamBound, Plus> parse_bounds(ParseStream& input, bool allow_plus) {
    Punctuated<TypeParamBound, Plus> bounds;
    if (!peek_bound_start(input)) return bounds;
    bounds.push_value(parse_bound(input));
    while (allow_plus && input.peek_punct('+')) {
        bounds.push_punct(input.parse_punct<'+'>());
        if (!peek_bound_start(input)) break;  // a trailing `+` is allowed
        bounds.push_value(parse_bound(input));
    }
    return bounds;
}

Lifetime parse_lifetime(ParseStream& input) { return input.parse_lifetime(); }

// Reads only the `<...>` part and leaves `where_clause` unset. Without a `<` nothing is consumed
// and the result is empty; `<>` also has no parameters but keeps its brackets, which lets the
// printer tell the two apart.
Generics parse_generics(ParseStream& input) {
    Generics g;
    if (!input.peek_punct('<')) return g;
    g.lt_token = input.parse_punct<'<'>();
    while (!input.peek_punct('>')) {
        if (input.is_empty()) throw input.error_expected("`>`");
        g.params.push_value(parse_generic_param(input));
        // A `>` may follow a parameter directly or after a comma. For `<T,>` the comma is stored
        // and the loop condition then sees the `>`.
        if (input.peek_punct('>')) break;
        if (!input.peek_punct(',')) throw input.error_expected("`,` or `>`");
        g.params.push_punct(input.parse_punct<','>());
    }
    g.gt_token = input.parse_punct<'>'>();
    return g;
}

WherePredicate parse_where_predicate(ParseStream& input) {
    // The first token decides: a lifetime can have only lifetimes as bounds, while anything else
    // is a type, with an optional `for<...>` before it.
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

// `nullopt` means there was no `where` at all; a bare `where` gives a clause without predicates.
std::optional<WhereClause> parse_where_clause(ParseStream& input) {
    if (!input.peek_ident("where")) return std::nullopt;
    WhereClause w;
    w.where_token = input.parse_keyword("where");
    while (!peek_where_end(input)) {
        w.predicates.push_value(parse_where_predicate(input));
        // Without a comma the clause is over, and the next token is left for the caller to accept
        // or reject.
        if (!input.peek_punct(',')) break;
        w.predicates.push_punct(input.parse_punct<','>());
    }
    return w;
}

// Takes both parts in one go, as in `<T> where T: A`, whereas the stream overload called inside
// stops after the `>`.
Generics parse_generics(const TokenStream& tokens) {
    return parse_whole(tokens, [](ParseStream& in) {
        Generics g = parse_generics(in);
        g.where_clause = parse_where_clause(in);
        return g;
    });
}

Punctuated<WherePredicate> parse_where_predicates(const TokenStream& tokens) {
    return parse_whole(tokens, [](ParseStream& in) { return parse_where_predicate_list(in); });
}

Punctuated<Lifetime, Plus> parse_lifetimes(const TokenStream& tokens) {
    return parse_whole(tokens, [](ParseStream& in) { return parse_lifetime_list(in); });
}

Lifetime parse_lifetime(const TokenStream& tokens) {
    return parse_whole(tokens, [](ParseStream& in) { return in.parse_lifetime(); });
}

// ---------------------------------------------------------------------------------------
// Printing

namespace {

void print_trait_bound_modifier(const TraitBound& node, TokenStream& out) {
    print_optional(node.question_token, out);
    print_optional(node.tilde_token, out);
    if (node.const_token) print_keyword("const", *node.const_token, out);
}

void print_trait_bound_inner(const TraitBound& node, TokenStream& out) {
    if (node.lifetimes_first) {
        print_optional(node.lifetimes, out);
        print_trait_bound_modifier(node, out);
    } else {
        print_trait_bound_modifier(node, out);
        print_optional(node.lifetimes, out);
    }
    to_tokens(node.path, out);
}

}  // namespace

void to_tokens(const TraitBound& node, TokenStream& out) {
    // The modifier and the `for<...>` are printed inside the parentheses, matching where
    // `parse_bound` reads them.
    print_in_optional_group(Delimiter::Parenthesis, node.paren, out,
                            [&node](TokenStream& o) { print_trait_bound_inner(node, o); });
}

void to_tokens(const TypeParamBound& node, TokenStream& out) {
    // The node holds one alternative at a time, so at most one of these tests succeeds.
    if (const auto* t = node.trait()) to_tokens(*t, out);
    if (const auto* l = node.lifetime()) to_tokens(*l, out);
    if (const auto* v = node.node.get_if<BoundVerbatim>()) tokens::extend(out, v->tokens);
}

void to_tokens(const GenericArgument& node, TokenStream& out) {
    node.node.visit([&out](const auto& arg) {
        using T = std::decay_t<decltype(arg)>;
        // The named forms share an identifier and optional generics, so they are printed together;
        // other alternatives go to their own `to_tokens`. The tests must be `if constexpr`,
        // because each branch uses fields the other types lack.
        if constexpr (std::is_same_v<T, AssocType> || std::is_same_v<T, AssocConst> ||
                      std::is_same_v<T, Constraint>) {
            out.push_back(arg.ident);
            if (arg.generics) to_tokens(**arg.generics, out);
            if constexpr (std::is_same_v<T, AssocType>) {
                to_tokens(arg.eq_token, out);
                to_tokens(arg.ty, out);
            } else if constexpr (std::is_same_v<T, AssocConst>) {
                to_tokens(arg.eq_token, out);
                to_tokens(arg.value, out);
            } else {
                to_tokens(arg.colon_token, out);
                to_tokens(arg.bounds, out);
            }
        } else {
            to_tokens(arg, out);
        }
    });
}

void to_tokens(const LifetimeParam& node, TokenStream& out) {
    print_all(node.attrs, out);
    to_tokens(node.lifetime, out);
    // A colon is written if one was parsed or if there are bounds. So `'a:` prints unchanged, and
    // bounds added in code to a parameter without a colon get a default one.
    if (node.colon_token || !node.bounds.empty()) {
        to_tokens(node.colon_token.value_or(Colon{}), out);
        to_tokens(node.bounds, out);
    }
}

void to_tokens(const TypeParam& node, TokenStream& out) {
    print_all(node.attrs, out);
    out.push_back(node.ident);
    if (node.colon_token || !node.bounds.empty()) {
        to_tokens(node.colon_token.value_or(Colon{}), out);
        to_tokens(node.bounds, out);
    }
    // The default decides, not the `=`: a missing `=` is supplied, and an `=` without a default
    // type prints nothing.
    if (node.default_type) {
        to_tokens(node.eq_token.value_or(Eq{}), out);
        to_tokens(*node.default_type, out);
    }
}

void to_tokens(const ConstParam& node, TokenStream& out) {
    print_all(node.attrs, out);
    print_keyword("const", node.const_token, out);
    out.push_back(node.ident);
    to_tokens(node.colon_token, out);
    to_tokens(node.ty, out);
    if (node.default_value) {
        to_tokens(node.eq_token.value_or(Eq{}), out);
        to_tokens(*node.default_value, out);
    }
}

void to_tokens(const GenericParam& node, TokenStream& out) {
    node.node.visit([&out](const auto& p) { to_tokens(p, out); });
}

void to_tokens(const WherePredicate& node, TokenStream& out) {
    if (const auto* t = node.type()) {
        print_optional(t->lifetimes, out);
        to_tokens(t->bounded_ty, out);
        to_tokens(t->colon_token, out);
        to_tokens(t->bounds, out);
    }
    if (const auto* l = node.lifetime()) {
        to_tokens(l->lifetime, out);
        to_tokens(l->colon_token, out);
        to_tokens(l->bounds, out);
    }
}

void to_tokens(const WhereClause& node, TokenStream& out) {
    // A lone `where` is dropped, even if the source had one.
    if (node.predicates.empty()) return;
    print_keyword("where", node.where_token, out);
    to_tokens(node.predicates, out);
}

void to_tokens(const Generics& node, TokenStream& out) {
    // Prints `<>` if it was parsed, and supplies missing brackets when parameters were added in
    // code. The where clause is not printed here, so the caller must print it separately.
    if (node.params.empty() && !node.lt_token) return;
    to_tokens(node.lt_token.value_or(Lt{}), out);
    to_tokens(node.params, out);
    to_tokens(node.gt_token.value_or(Gt{}), out);
}

}  // namespace tarvo::syntax
