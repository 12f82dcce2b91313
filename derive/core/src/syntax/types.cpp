// Types.
#include "syntax/types.hpp"

#include "syntax/attributes.hpp"
#include "syntax/expressions.hpp"
#include "syntax/generics.hpp"
#include "syntax/parse_internal.hpp"
#include "syntax/print_internal.hpp"

namespace tarvo::syntax {

using namespace detail;

// This macro ends in `= default` and needs the semicolon here; the next one expands to a
// constructor with its body and takes none.
TARVO_SYNTAX_TAGGED_NODE_DEFAULTS(Type);
TARVO_SYNTAX_FROM_KIND_DEFINITION(Type)

const Type& ungroup(const Type& ty) {
    // A pointer, because it moves one group inward on each turn. The result refers into `ty`, or
    // is `ty` itself when no group surrounds it.
    const Type* t = &ty;
    while (const auto* g = t->as<TypeGroup>()) t = &*g->elem;
    return *t;
}

Type& ungroup(Type& ty) {
    Type* t = &ty;
    while (auto* g = t->as<TypeGroup>()) t = &*g->elem;
    return *t;
}

// ---------------------------------------------------------------------------------------
// Parsing

namespace {

// `dyn` begins a trait object when a bound follows it; otherwise it is the name of a type
// (edition 2015, where `dyn` is not a keyword: `struct dyn;`, `dyn<T>`). `dyn ::m::Trait` is
// read as the trait object it must be from 2018 on, not as the 2015 path `dyn::m::Trait`;
// both print back as the same tokens.
bool peek_dyn_trait_object(const ParseStream& input) {
    // `<` may begin a bound (`<T as Tr>::X`), but after `dyn` it is the generic arguments of a
    // type named `dyn`.
    return input.peek_ident("dyn") && peek_bound_start(input, 1) && !input.peek_punct('<', 1);
}

Type parse_type_group(ParseStream& input) {
    const tokens::Group& group = input.parse_group(Delimiter::None);
    ParseStream inner = input.enter(group);
    TypeGroup g{Delim::of(group), Box<Type>(parse_type(inner))};
    inner.expect_end();
    return Type(std::move(g));
}

// `()`, `(T)`, `(T,)`, `(A, B)`.
Type parse_paren_or_tuple(ParseStream& input) {
    const tokens::Group& group = input.parse_group(Delimiter::Parenthesis);
    ParseStream inner = input.enter(group);
    if (inner.is_empty()) return Type(TypeTuple{Delim::of(group), {}});
    Type first = parse_type(inner);
    // What follows the first type decides: nothing means parentheses, as in `(T)`; otherwise a
    // comma has to follow and the result is a tuple.
    if (inner.is_empty()) return Type(TypeParen{Delim::of(group), Box<Type>(std::move(first))});
    TypeTuple tuple{Delim::of(group), {}};
    tuple.elems.push_value(std::move(first));
    // For `(A, B,)` the first turn reads `, B` and the second reads `,` and breaks, which keeps
    // the comma as trailing punctuation. For `(A,)` the first turn already breaks, leaving one
    // element and its comma.
    while (!inner.is_empty()) {
        tuple.elems.push_punct(inner.parse_punct<','>());
        if (inner.is_empty()) break;
        tuple.elems.push_value(parse_type(inner));
    }
    return Type(std::move(tuple));
}

// `[T]` or `[T; N]`.
Type parse_slice_or_array(ParseStream& input) {
    const tokens::Group& group = input.parse_group(Delimiter::Bracket);
    ParseStream inner = input.enter(group);
    Type elem = parse_type(inner);
    if (inner.is_empty()) return Type(TypeSlice{Delim::of(group), Box<Type>(std::move(elem))});
    TypeArray array;
    array.bracket = Delim::of(group);
    array.elem = Box<Type>(std::move(elem));
    array.semi_token = inner.parse_punct<';'>();
    array.len = Box<Expr>(parse_expr(inner));
    inner.expect_end();
    return Type(std::move(array));
}

Type parse_reference(ParseStream& input) {
    TypeReference r;
    r.and_token = input.parse_punct<'&'>();
    if (input.peek_lifetime()) r.lifetime = input.parse_lifetime();
    r.mut_token = input.try_keyword("mut");
    // `+` is refused for the pointee: in `&A + B` the reference ends at `A`, and `+ B` stays in
    // the input for the caller.
    r.elem = Box<Type>(parse_type(input, false));
    return Type(std::move(r));
}

Type parse_pointer(ParseStream& input) {
    TypePtr p;
    p.star_token = input.parse_punct<'*'>();
    // Unlike a reference, a raw pointer has no form without a qualifier, so `*T` is rejected. The
    // span of either word goes into the same field, and `is_mut` tells printing which word it was.
    if (input.peek_ident("mut")) {
        p.is_mut = true;
        p.const_or_mut = input.parse_keyword("mut");
    } else if (input.peek_ident("const")) {
        p.const_or_mut = input.parse_keyword("const");
    } else {
        throw input.error_expected("`const` or `mut`");
    }
    p.elem = Box<Type>(parse_type(input, false));
    return Type(std::move(p));
}

// A raw identifier passes even when its text is a keyword; a token that is no identifier gives
// false.
bool is_bare_fn_arg_name(const tokens::TokenTree& tree) {
    const Ident* ident = tree.ident();
    return ident && (ident->raw || !is_keyword(ident->text));  // `_` included
}

// An optional `name:` before a function pointer argument. A `$p:pat` hands the name over
// in an invisible group; only a name is a pattern the compiler allows there.
void parse_bare_fn_arg_name(ParseStream& input, std::optional<tokens::TokenTree>& name,
                            std::optional<Colon>& colon) {
    // Looks one token past the name without reading anything: a single colon there marks `name:
    // T`, while `a::B` begins a path and is left to the type parser. On an early return `name` and
    // `colon` stay empty and the input has not moved.
    if (input.is_empty() || !input.peek_punct(':', 1) || input.peek_punct("::", 1)) return;
    const tokens::Group* group = input.peek_invisible_group();
    bool grouped = group && group->stream.size() == 1 && is_bare_fn_arg_name(group->stream.front());
    if (!grouped && !is_bare_fn_arg_name(*input.peek())) return;
    name = input.next();
    colon = input.parse_punct<':'>();
}

// The `(A, B, ...)` of a function pointer.
void parse_bare_fn_inputs(ParseStream& inner, TypeBareFn& f) {
    while (!inner.is_empty()) {
        std::vector<Attribute> attrs = parse_outer_attributes(inner);
        std::optional<tokens::TokenTree> name;
        std::optional<Colon> colon;
        parse_bare_fn_arg_name(inner, name, colon);
        if (inner.peek_punct("...")) {
            BareVariadic v{std::move(attrs), std::move(name), colon, inner.parse_punct<'.', '.', '.'>(), {}};
            v.comma = inner.try_punct<','>();
            // Only one comma may follow the variadic, so `(A, ..., B)` fails here, at `B`.
            inner.expect_end();
            f.variadic = std::move(v);
            return;
        }
        f.inputs.push_value(BareFnArg{std::move(attrs), std::move(name), colon, Box<Type>(parse_type(inner))});
        if (inner.is_empty()) break;
        f.inputs.push_punct(inner.parse_punct<','>());
    }
}

Type parse_bare_fn(ParseStream& input, std::optional<BoundLifetimes> lifetimes, bool allow_plus) {
    TypeBareFn f;
    f.lifetimes = std::move(lifetimes);
    f.unsafe_token = input.try_keyword("unsafe");
    if (auto ext = input.try_keyword("extern")) {
        Abi abi{*ext, std::nullopt};
        // The ABI name is optional: `extern fn()` leaves it empty. A literal in an invisible group
        // counts only when it is the group's single token.
        const tokens::Group* group = input.peek_invisible_group();
        bool grouped = group && group->stream.size() == 1 && group->stream.front().literal();
        if (input.peek_literal() || grouped) abi.name = input.next();
        f.abi = std::move(abi);
    }
    f.fn_token = input.parse_keyword("fn");
    const tokens::Group& group = input.parse_group(Delimiter::Parenthesis);
    f.paren = Delim::of(group);
    ParseStream inner = input.enter(group);
    parse_bare_fn_inputs(inner, f);
    // `allow_plus` is passed on because the return type comes last, so a `+` after the function
    // pointer could only join that.
    f.output = parse_return_type(input, allow_plus);
    return Type(std::move(f));
}

// `dyn A + B`, `impl A + B`: one bound, or several when `+` is allowed here.
Punctuated<TypeParamBound, Plus> parse_object_bounds(ParseStream& input, bool allow_plus) {
    // Without `+`, exactly one bound is read and a `+` after it stays in the input: from `&dyn A +
    // B` only `dyn A` is taken.
    if (allow_plus) return parse_bounds(input, true);
    Punctuated<TypeParamBound, Plus> bounds;
    bounds.push_value(parse_bound(input));
    return bounds;
}

// A bare trait object whose first bound is the path already read: `Trait + Send`.
Type continue_bare_trait_object(ParseStream& input, Path path) {
    TypeTraitObject obj;
    TraitBound first;
    first.path = std::move(path);
    obj.bounds.push_value(TypeParamBound(std::move(first)));
    while (input.peek_punct('+')) {
        obj.bounds.push_punct(input.parse_punct<'+'>());
        // A `+` with no bound after it is accepted and kept as trailing punctuation, so `Trait +`
        // gives one bound and prints back with its `+`.
        if (!peek_bound_start(input)) break;
        obj.bounds.push_value(parse_bound(input));
    }
    return Type(std::move(obj));
}

Type parse_path_type(ParseStream& input, bool allow_plus) {
    TypePath tp;
    // A qualified path is returned as soon as it is read, without the checks for `!` and `+` that
    // `continue_type_path` makes on a plain path.
    if (input.peek_punct('<')) {
        parse_qualified_path(input, tp.qself, tp.path, PathStyle::Type);
        return Type(std::move(tp));
    }
    return continue_type_path(input, Path{}, allow_plus);
}

// `for<'a>` starts a function pointer or a bare trait object.
Type parse_for_type(ParseStream& input, bool allow_plus) {
    std::optional<BoundLifetimes> lifetimes = parse_bound_lifetimes(input);
    if (input.peek_ident("fn") || input.peek_ident("unsafe") || input.peek_ident("extern")) {
        return parse_bare_fn(input, std::move(lifetimes), allow_plus);
    }
    TraitBound bound;
    bound.lifetimes = std::move(lifetimes);
    bound.lifetimes_first = true;
    bound.path = parse_type_path(input);
    TypeTraitObject obj;
    obj.bounds.push_value(TypeParamBound(std::move(bound)));
    // The same loop as in `continue_bare_trait_object`, with `allow_plus` tested here because no
    // caller has tested it for this path.
    while (allow_plus && input.peek_punct('+')) {
        obj.bounds.push_punct(input.parse_punct<'+'>());
        if (!peek_bound_start(input)) break;
        obj.bounds.push_value(parse_bound(input));
    }
    return Type(std::move(obj));
}

}  // namespace

namespace detail {

std::optional<BoundLifetimes> parse_bound_lifetimes(ParseStream& input) {
    // Both tokens are checked before either is read, so an empty result means the input has not
    // moved.
    if (!(input.peek_ident("for") && input.peek_punct('<', 1))) return std::nullopt;
    BoundLifetimes b;
    b.for_token = input.parse_keyword("for");
    b.lt_token = input.parse_punct<'<'>();
    // The test for `>` runs both before and after a lifetime, so `for<>` and a trailing comma are
    // accepted. Bounds are not read here: `for<'a: 'b>` ends in the error at its colon.
    while (!input.peek_punct('>')) {
        LifetimeParam param;
        param.attrs = parse_outer_attributes(input);
        param.lifetime = input.parse_lifetime();
        b.lifetimes.push_value(std::move(param));
        if (input.peek_punct('>')) break;
        if (!input.peek_punct(',')) throw input.error_expected("`,` or `>`");
        b.lifetimes.push_punct(input.parse_punct<','>());
    }
    b.gt_token = input.parse_punct<'>'>();
    return b;
}

// Starts a new path when `path` is empty, otherwise goes on with the one the caller has read.
// Going on takes the `::` only if a segment name follows it; that name is looked for at offset 2
// because `::` counts as two tokens.
Type continue_type_path(ParseStream& input, Path path, bool allow_plus) {
    bool started = !path.segments.empty();
    if (!started || (input.peek_punct("::") && peek_path_segment_ident(input, 2))) {
        if (started) path.segments.push_punct(input.parse_punct<':', ':'>());
        parse_path_segments(input, path, PathStyle::Type);
    }
    // Reading `segments.back()` relies on the path having at least one segment by now. The `!` of
    // `!=` does not make a macro, nor does a `!` after generic arguments.
    bool macro = input.peek_punct('!') && !input.peek_punct("!=") && path.segments.back().arguments.is_none();
    if (macro) return Type(TypeMacro{parse_macro_rest(input, std::move(path))});
    // For `Trait + Send` with `allow_plus` set, `Trait` is handed on as the first bound; with it
    // unset, the result is the path `Trait` and `+ Send` stays unread.
    if (allow_plus && input.peek_punct('+')) return continue_bare_trait_object(input, std::move(path));
    return Type(TypePath{std::nullopt, std::move(path)});
}

}  // namespace detail

namespace {

// A bare trait object that starts with a lifetime or `?Sized` (edition 2015).
Type parse_bare_object_type(ParseStream& input, bool allow_plus) {
    TypeTraitObject t;
    t.bounds = parse_object_bounds(input, allow_plus);
    return Type(std::move(t));
}

// A type that starts with punctuation: `&T`, `*const T`, `!`, `<T as Tr>::X`, `::a::B`.
Type parse_punct_type(ParseStream& input, char ch, bool allow_plus) {
    // A case that breaks has matched the first character but not the whole form, such as a single
    // `:`, and ends in the error below.
    switch (ch) {
        case '\'':
            if (input.peek_lifetime()) return parse_bare_object_type(input, allow_plus);
            break;
        case '?': return parse_bare_object_type(input, allow_plus);
        case '&': return parse_reference(input);
        case '*': return parse_pointer(input);
        case '!':
            if (!input.peek_punct("!=")) return Type(TypeNever{input.parse_punct<'!'>()});
            break;
        case '<': return parse_path_type(input, allow_plus);
        case ':':
            if (input.peek_punct("::")) return parse_path_type(input, allow_plus);
            break;
        default: break;
    }
    throw input.error_expected("type");
}

// A type that starts with an identifier: a path, or one of the types a keyword begins.
Type parse_word_type(ParseStream& input, const Ident& word, bool allow_plus) {
    // Only the words that begin with these letters start anything but a path.
    char first = word.raw || word.text.empty() ? '\0' : word.text[0];
    // The letter only selects which words to test; each case still compares the whole word and
    // otherwise falls through to the path below. So `u8` fails the tests for `fn`, `unsafe`,
    // `extern` and `for` and is read as a path, while `r#impl` has `first` set to zero and goes
    // there directly.
    switch (first) {
        case '_':
            if (input.peek_ident("_")) return Type(TypeInfer{input.next().ident()->span});
            break;
        case 'i':
            if (input.peek_ident("impl")) {
                TypeImplTrait t;
                t.impl_token = input.parse_keyword("impl");
                t.bounds = parse_object_bounds(input, allow_plus);
                return Type(std::move(t));
            }
            break;
        case 'd':
            if (peek_dyn_trait_object(input)) {
                TypeTraitObject t;
                t.dyn_token = input.parse_keyword("dyn");
                t.bounds = parse_object_bounds(input, allow_plus);
                return Type(std::move(t));
            }
            break;
        case 'f':
        case 'u':
        case 'e':
            if (input.peek_ident("fn") || input.peek_ident("unsafe") || input.peek_ident("extern")) {
                return parse_bare_fn(input, std::nullopt, allow_plus);
            }
            if (input.peek_ident("for") && input.peek_punct('<', 1)) return parse_for_type(input, allow_plus);
            break;
        default: break;
    }
    if (peek_path_segment_ident(input)) return continue_type_path(input, Path{}, allow_plus);
    throw input.error_expected("type");
}

}  // namespace

// The next token's kind picks the few forms that can start with it.
Type parse_type(ParseStream& input, bool allow_plus) {
    // Held until this function returns, so it also spans the parsing of nested types, which come
    // back through here for each level.
    NestingGuard guard(input);
    const tokens::TokenTree* next = input.peek();
    if (!next) throw input.error_expected("type");
    if (const Ident* word = next->ident()) return parse_word_type(input, *word, allow_plus);
    if (const tokens::Punct* punct = next->punct()) return parse_punct_type(input, punct->ch, allow_plus);
    if (const tokens::Group* group = next->group()) {
        switch (group->delimiter) {
            // A lifetime's invisible group is checked before a `$t:ty`'s.
            case Delimiter::None:
                if (input.peek_lifetime()) return parse_bare_object_type(input, allow_plus);
                return parse_type_group(input);
            case Delimiter::Parenthesis: return parse_paren_or_tuple(input);
            case Delimiter::Bracket: return parse_slice_or_array(input);
            case Delimiter::Brace: break;
        }
    }
    throw input.error_expected("type");
}

Type parse_type(const TokenStream& tokens) {
    // The lambda picks the stream overload of `parse_type` and leaves `allow_plus` at its default
    // of true, since nothing outside the tokens could claim a `+`.
    return parse_whole(tokens, [](ParseStream& in) { return parse_type(in); });
}

// ---------------------------------------------------------------------------------------
// Printing

void to_tokens(const BoundLifetimes& node, TokenStream& out) {
    print_keyword("for", node.for_token, out);
    to_tokens(node.lt_token, out);
    to_tokens(node.lifetimes, out);
    to_tokens(node.gt_token, out);
}

void to_tokens(const TypePath& node, TokenStream& out) { print_qualified_path(node.qself, node.path, out); }

void to_tokens(const BareFnArg& node, TokenStream& out) {
    print_all(node.attrs, out);
    if (node.name) {
        out.push_back(*node.name);
        to_tokens(node.colon_token.value_or(Colon{}), out);
    }
    to_tokens(*node.ty, out);
}

namespace {

// What `&` or `*const` points to: a `$t:ty` that is `dyn A + B` needs parentheses.
void print_pointee(const Type& elem, TokenStream& out) {
    // Only a grouped pointee is examined, because the parser reads a plain one with `allow_plus`
    // false and so gives it a single bound. When `$t` is `dyn A + B`, `&$t` is a reference to a
    // group whose type has 2 bounds, and it gets parentheses; `dyn A` has 1 and prints as it is.
    const auto* group = elem.as<TypeGroup>();
    const Type* inner = group ? &ungroup(*group->elem) : nullptr;
    const auto* object = inner ? inner->as<TypeTraitObject>() : nullptr;
    const auto* impl = inner ? inner->as<TypeImplTrait>() : nullptr;
    bool several_bounds = (object && object->bounds.size() > 1) || (impl && impl->bounds.size() > 1);
    if (!several_bounds) {
        to_tokens(elem, out);
        return;
    }
    TokenStream tokens;
    to_tokens(*group->elem, tokens);
    // `group` cannot be null here: `several_bounds` needs `inner`, which is set only when there is
    // a group.
    print_invisible_parenthesized(group->group, std::move(tokens), out);
}

// The visitor that prints a `Type`, with one overload for each kind. Kinds with a delimiter first
// print their content to a stream of its own through `inner`, then wrap it as a group; the others
// append straight to `out`.
struct TypePrinter {
    TokenStream& out;

    void operator()(const TypeVerbatim& t) const { tokens::extend(out, t.tokens); }
    void operator()(const TypePath& t) const { to_tokens(t, out); }
    void operator()(const TypeReference& t) const {
        to_tokens(t.and_token, out);
        print_optional(t.lifetime, out);
        if (t.mut_token) print_keyword("mut", *t.mut_token, out);
        print_pointee(*t.elem, out);
    }
    void operator()(const TypePtr& t) const {
        to_tokens(t.star_token, out);
        print_keyword(t.is_mut ? "mut" : "const", t.const_or_mut, out);
        print_pointee(*t.elem, out);
    }
    void operator()(const TypeSlice& t) const {
        print_group(Delimiter::Bracket, t.bracket, inner(*t.elem), out);
    }
    void operator()(const TypeArray& t) const {
        TokenStream s = inner(*t.elem);
        to_tokens(t.semi_token, s);
        to_tokens(*t.len, s);
        print_group(Delimiter::Bracket, t.bracket, std::move(s), out);
    }
    void operator()(const TypeTuple& t) const {
        // The comma of `(A,)` is stored in `elems`, so it is printed here and the type reads back
        // as a tuple, not as parentheses.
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
            if (t.abi->name) out.push_back(*t.abi->name);
        }
        print_keyword("fn", t.fn_token, out);
        // The variadic goes into the same stream as the inputs, inside the parentheses. For `fn(A,
        // ...)` the comma before the dots is the trailing one of `inputs`; `variadic->comma` is
        // the one that may follow them.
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
        // A bare trait object has no `dyn_token` and prints only its bounds, so `dyn` is not added
        // to code written without it.
        if (t.dyn_token) print_keyword("dyn", *t.dyn_token, out);
        to_tokens(t.bounds, out);
    }
    void operator()(const TypeMacro& t) const { to_tokens(t.mac, out); }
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

void to_tokens(const Type& node, TokenStream& out) { node.node.visit(TypePrinter{out}); }

}  // namespace tarvo::syntax
