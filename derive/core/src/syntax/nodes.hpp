// The syntax tree of a derive input.
//
// Every node keeps the tokens it was parsed from: the span (and spacing) of each fixed
// token, the value of each token whose text varies. Printing a node (print.hpp) gives back
// exactly those tokens. Nodes are values: copying one copies the whole subtree, and every
// part can be rewritten in place.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tokens/token.hpp"

namespace tarvo::syntax {

using tokens::Delimiter;
using tokens::Ident;
using tokens::Literal;
using tokens::Spacing;
using tokens::Span;
using tokens::TokenStream;

// ---------------------------------------------------------------------------------------
// Fixed tokens

// A punctuation token of one or more characters whose text is known from its place in the
// grammar (`,`, `::`, `->`). Each character has its own span; every character but the last
// is joint, the last keeps the spacing it had.
template <char... Cs>
struct PunctToken {
    static constexpr std::array<char, sizeof...(Cs)> chars{Cs...};
    std::array<Span, sizeof...(Cs)> spans{};
    Spacing spacing = Spacing::Alone;

    static PunctToken at(Span span, Spacing spacing = Spacing::Alone) {
        PunctToken t;
        t.spans.fill(span);
        t.spacing = spacing;
        return t;
    }
    Span span() const { return spans[0]; }
};

using Comma = PunctToken<','>;
using Colon = PunctToken<':'>;
using Semi = PunctToken<';'>;
using Eq = PunctToken<'='>;
using Lt = PunctToken<'<'>;
using Gt = PunctToken<'>'>;
using Plus = PunctToken<'+'>;
using Pound = PunctToken<'#'>;
using Bang = PunctToken<'!'>;
using And = PunctToken<'&'>;
using Star = PunctToken<'*'>;
using Question = PunctToken<'?'>;
using Tilde = PunctToken<'~'>;
using Dot = PunctToken<'.'>;
using PathSep = PunctToken<':', ':'>;
using RArrow = PunctToken<'-', '>'>;
using DotDotDot = PunctToken<'.', '.', '.'>;

// The three spans of a delimited group; the delimiter itself is known from the place.
struct Delim {
    Span span;
    Span open;
    Span close;
    static Delim at(Span s) { return Delim{s, s, s}; }
    static Delim of(const tokens::Group& g) { return Delim{g.span, g.span_open, g.span_close}; }
};

// `'a`: a `'` joint to an identifier. Two lifetimes are the same when their names are.
struct Lifetime {
    Span apostrophe;
    Ident ident;

    Lifetime() = default;
    // `name` with or without its `'`.
    Lifetime(std::string name, Span span)
        : apostrophe(span), ident(name.starts_with('\'') ? name.substr(1) : std::move(name), span) {}
    // The name with its `'`, as messages and sets show it.
    std::string to_string() const { return "'" + ident.text; }
    bool operator==(const Lifetime& other) const { return ident.text == other.ident.text; }
    bool operator<(const Lifetime& other) const { return ident.text < other.ident.text; }
};

// ---------------------------------------------------------------------------------------
// Containers

// An owned, never-null, deep-copied pointer: lets a node hold a node of a kind that is
// declared later or holds itself.
template <class T>
class Box {
public:
    Box() : ptr_(std::make_unique<T>()) {}
    Box(T value) : ptr_(std::make_unique<T>(std::move(value))) {}
    Box(const Box& other) : ptr_(copy_of(other)) {}
    Box(Box&& other) noexcept : ptr_(std::move(other.ptr_)) {}
    Box& operator=(const Box& other) {
        if (this != &other) ptr_ = copy_of(other);
        return *this;
    }
    Box& operator=(Box&& other) noexcept {
        ptr_.swap(other.ptr_);
        return *this;
    }
    Box& operator=(T value) {
        ptr_ = std::make_unique<T>(std::move(value));
        return *this;
    }
    T& operator*() { return *ptr_; }
    const T& operator*() const { return *ptr_; }
    T* operator->() { return ptr_.get(); }
    const T* operator->() const { return ptr_.get(); }
    T& get() { return *ptr_; }
    const T& get() const { return *ptr_; }

private:
    // A moved-from box copies as a default value rather than as a null pointer.
    static std::unique_ptr<T> copy_of(const Box& other) {
        return other.ptr_ ? std::make_unique<T>(*other.ptr_) : std::make_unique<T>();
    }

    std::unique_ptr<T> ptr_;  // null only after a move
};

template <class T, class P>
struct PunctuatedPair {
    T value;
    std::optional<P> punct;  // the separator after the value; absent only for the last
};

// A separated list (`a, b, c,`), keeping each separator and whether one trails.
template <class T, class P = Comma>
class Punctuated {
public:
    using Pair = PunctuatedPair<T, P>;

    // Iterates the values, not the separators.
    template <class PairIt, class V>
    class ValueIterator {
    public:
        using difference_type = std::ptrdiff_t;
        using value_type = std::remove_const_t<V>;
        ValueIterator() = default;
        explicit ValueIterator(PairIt it) : it_(it) {}
        V& operator*() const { return it_->value; }
        V* operator->() const { return &it_->value; }
        ValueIterator& operator++() { ++it_; return *this; }
        ValueIterator operator++(int) { auto copy = *this; ++it_; return copy; }
        bool operator==(const ValueIterator& other) const { return it_ == other.it_; }

    private:
        PairIt it_;
    };
    using iterator = ValueIterator<typename std::vector<Pair>::iterator, T>;
    using const_iterator = ValueIterator<typename std::vector<Pair>::const_iterator, const T>;

    std::vector<Pair> pairs;

    iterator begin() { return iterator(pairs.begin()); }
    iterator end() { return iterator(pairs.end()); }
    const_iterator begin() const { return const_iterator(pairs.begin()); }
    const_iterator end() const { return const_iterator(pairs.end()); }

    size_t size() const { return pairs.size(); }
    bool empty() const { return pairs.empty(); }
    T& operator[](size_t i) { return pairs[i].value; }
    const T& operator[](size_t i) const { return pairs[i].value; }
    T& front() { return pairs.front().value; }
    const T& front() const { return pairs.front().value; }
    T& back() { return pairs.back().value; }
    const T& back() const { return pairs.back().value; }
    bool trailing_punct() const { return !pairs.empty() && pairs.back().punct.has_value(); }
    void clear() { pairs.clear(); }

    // Appends a value, giving the previous last value a call-site separator if it has none.
    void push(T value) {
        if (!pairs.empty() && !pairs.back().punct) pairs.back().punct = P{};
        pairs.push_back(Pair{std::move(value), std::nullopt});
    }
    // Appends a value directly after a separator or at the start (the parser's form).
    void push_value(T value) { pairs.push_back(Pair{std::move(value), std::nullopt}); }
    void push_punct(P punct) { pairs.back().punct = std::move(punct); }
    // Removes a trailing separator, if any.
    void pop_punct() {
        if (!pairs.empty()) pairs.back().punct.reset();
    }
};

// ---------------------------------------------------------------------------------------
// Nodes that hold a variant

// Copying, moving and destroying a node whose kinds are a `std::variant` instantiates the
// whole subtree's special members; declared here and defaulted once in nodes.cpp, they are
// compiled once instead of inline in every file that touches a node.
#define TARVO_SYNTAX_VARIANT_NODE(Node)  \
    Node();                              \
    Node(const Node&);                   \
    Node(Node&&) noexcept;               \
    Node& operator=(const Node&);        \
    Node& operator=(Node&&) noexcept;    \
    ~Node()

// A node built from one of its kinds: `Type(TypePath{...})`.
#define TARVO_SYNTAX_FROM_KIND(Node)                                  \
    template <class T>                                                \
        requires(!std::same_as<std::remove_cvref_t<T>, Node>)         \
    Node(T&& kind) : node(std::in_place_type<std::remove_cvref_t<T>>, std::forward<T>(kind)) {}

// ---------------------------------------------------------------------------------------
// Forward declarations of the recursive kinds

struct Type;
struct Expr;
struct TypeParamBound;
struct GenericArgument;
struct AngleBracketedGenericArguments;
struct Attribute;
struct LifetimeParam;

// ---------------------------------------------------------------------------------------
// Paths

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

struct PathArguments {
    std::variant<std::monostate, AngleBracketedGenericArguments, ParenthesizedGenericArguments> node;

    TARVO_SYNTAX_VARIANT_NODE(PathArguments);
    TARVO_SYNTAX_FROM_KIND(PathArguments)

    bool is_none() const { return std::holds_alternative<std::monostate>(node); }
    AngleBracketedGenericArguments* angle_bracketed() { return std::get_if<AngleBracketedGenericArguments>(&node); }
    const AngleBracketedGenericArguments* angle_bracketed() const {
        return std::get_if<AngleBracketedGenericArguments>(&node);
    }
    ParenthesizedGenericArguments* parenthesized() { return std::get_if<ParenthesizedGenericArguments>(&node); }
    const ParenthesizedGenericArguments* parenthesized() const {
        return std::get_if<ParenthesizedGenericArguments>(&node);
    }
};

struct PathSegment {
    Ident ident;  // keywords such as `crate`, `self`, `Self`, `super` appear here too
    PathArguments arguments;
};

struct Path {
    std::optional<PathSep> leading_colon;
    Punctuated<PathSegment, PathSep> segments;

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
    Gt gt_token;
};

// `path!(tokens)` in type or expression position.
struct Macro {
    Path path;
    Bang bang_token;
    tokens::Group group;  // the delimited tokens, kept as written
};

// ---------------------------------------------------------------------------------------
// Expressions: what attribute values, discriminants, array lengths and const arguments hold

struct ExprLit {
    Literal lit;
};

// `a::b`, `T::f`, `<T as U>::f`, `f::<T>`.
struct ExprPath {
    std::optional<QSelf> qself;
    Path path;
};

// An invisible group around an expression (a macro variable `$e:expr`).
struct ExprGroup {
    Delim group;
    Box<Expr> expr;
};

struct ExprParen {
    Delim paren;
    Box<Expr> expr;
};

// `-x`, `!x`, `*x`.
struct ExprUnary {
    tokens::Punct op;
    Box<Expr> expr;
};

// `a + b`; `op` holds the one to three characters of the operator as written.
struct ExprBinary {
    Box<Expr> left;
    std::vector<tokens::Punct> op;
    Box<Expr> right;
    std::string op_text() const {
        std::string s;
        for (const auto& p : op) s += p.ch;
        return s;
    }
};

struct ExprCall {
    Box<Expr> func;
    Delim paren;
    Punctuated<Expr> args;
};

struct ExprCast {
    Box<Expr> expr;
    Span as_token;
    Box<Type> ty;
};

// `base.field` or `base.0`.
struct ExprField {
    Box<Expr> base;
    Dot dot_token;
    std::variant<Ident, Literal> member;
};

struct ExprIndex {
    Box<Expr> expr;
    Delim bracket;
    Box<Expr> index;
};

struct ExprMacro {
    Macro mac;
};

// Anything else (blocks, closures, method calls, ranges...), kept as its tokens.
struct ExprVerbatim {
    TokenStream tokens;
};

struct Expr {
    std::variant<ExprVerbatim, ExprLit, ExprPath, ExprGroup, ExprParen, ExprUnary, ExprBinary,
                 ExprCall, ExprCast, ExprField, ExprIndex, ExprMacro>
        node;

    TARVO_SYNTAX_VARIANT_NODE(Expr);
    TARVO_SYNTAX_FROM_KIND(Expr)

    template <class T> T* as() { return std::get_if<T>(&node); }
    template <class T> const T* as() const { return std::get_if<T>(&node); }
};

// ---------------------------------------------------------------------------------------
// Attributes

// `#[path]`, `#[path(tokens)]` (any delimiter), `#[path = expr]`.
struct MetaList {
    Delimiter delimiter = Delimiter::Parenthesis;
    Delim delim;
    TokenStream tokens;
};

struct MetaNameValue {
    Eq eq_token;
    Expr value;
};

struct Meta {
    Path path;
    std::variant<std::monostate, MetaList, MetaNameValue> args;

    TARVO_SYNTAX_VARIANT_NODE(Meta);

    bool is_path() const { return std::holds_alternative<std::monostate>(args); }
    const MetaList* list() const { return std::get_if<MetaList>(&args); }
    const MetaNameValue* name_value() const { return std::get_if<MetaNameValue>(&args); }
};

// An outer attribute `#[...]` (doc comments arrive as `#[doc = "..."]`).
struct Attribute {
    Pound pound_token;
    Delim bracket;
    Meta meta;
    std::optional<Delim> meta_group;  // the invisible group of a `#[$m]` with `$m:meta`

    const Path& path() const { return meta.path; }
};

// ---------------------------------------------------------------------------------------
// Bounds

// `for<'a, 'b>`.
struct BoundLifetimes {
    Span for_token;
    Lt lt_token;
    Punctuated<LifetimeParam> lifetimes;
    Gt gt_token;
};

// `?Sized`, `~const Trait`, `for<'a> Fn(&'a T)`, `(Trait)`.
struct TraitBound {
    std::optional<Delim> paren;
    std::optional<Question> question_token;  // `?`
    std::optional<Tilde> tilde_token;        // with `const_token`: `~const`
    std::optional<Span> const_token;
    std::optional<BoundLifetimes> lifetimes;
    bool lifetimes_first = false;  // `for<'a> ?Trait` rather than `?for<'a> Trait`
    Path path;
    std::optional<Delim> path_group;  // the invisible group of a `$p:path` around `path`
};

// Bounds that are kept as tokens, such as `use<'a, T>`.
struct BoundVerbatim {
    TokenStream tokens;
};

struct TypeParamBound {
    std::variant<TraitBound, Lifetime, BoundVerbatim> node;

    TARVO_SYNTAX_VARIANT_NODE(TypeParamBound);
    TARVO_SYNTAX_FROM_KIND(TypeParamBound)

    TraitBound* trait() { return std::get_if<TraitBound>(&node); }
    const TraitBound* trait() const { return std::get_if<TraitBound>(&node); }
    Lifetime* lifetime() { return std::get_if<Lifetime>(&node); }
    const Lifetime* lifetime() const { return std::get_if<Lifetime>(&node); }
};

// ---------------------------------------------------------------------------------------
// Types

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
    std::optional<Literal> name;
};

// `name: T`, `_: T` or `T` in a function pointer.
struct BareFnArg {
    std::vector<Attribute> attrs;
    std::optional<Ident> name;  // `_` is an identifier too
    std::optional<Colon> colon_token;
    Box<Type> ty;
};

// `...` (or `name: ...`) at the end of a function pointer's arguments.
struct BareVariadic {
    std::vector<Attribute> attrs;
    std::optional<Ident> name;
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

struct Type {
    std::variant<TypeVerbatim, TypePath, TypeReference, TypePtr, TypeSlice, TypeArray, TypeTuple,
                 TypeParen, TypeGroup, TypeBareFn, TypeImplTrait, TypeTraitObject, TypeMacro,
                 TypeInfer, TypeNever>
        node;

    TARVO_SYNTAX_VARIANT_NODE(Type);
    TARVO_SYNTAX_FROM_KIND(Type)

    template <class T> T* as() { return std::get_if<T>(&node); }
    template <class T> const T* as() const { return std::get_if<T>(&node); }
};

// ---------------------------------------------------------------------------------------
// Generic arguments

// `Item = T` (with its own generics: `Item<'a> = T`).
struct AssocType {
    Ident ident;
    std::optional<Box<AngleBracketedGenericArguments>> generics;
    Eq eq_token;
    Type ty;
};

// `N = 3`.
struct AssocConst {
    Ident ident;
    std::optional<Box<AngleBracketedGenericArguments>> generics;
    Eq eq_token;
    Expr value;
};

// `Item: Bound + Other`.
struct Constraint {
    Ident ident;
    std::optional<Box<AngleBracketedGenericArguments>> generics;
    Colon colon_token;
    Punctuated<TypeParamBound, Plus> bounds;
};

struct GenericArgument {
    // A const argument is a literal, a negative literal or a block; any path is a `Type`.
    std::variant<Type, Lifetime, Expr, AssocType, AssocConst, Constraint> node;

    TARVO_SYNTAX_VARIANT_NODE(GenericArgument);
    TARVO_SYNTAX_FROM_KIND(GenericArgument)

    Type* type() { return std::get_if<Type>(&node); }
    const Type* type() const { return std::get_if<Type>(&node); }
    Lifetime* lifetime() { return std::get_if<Lifetime>(&node); }
    const Lifetime* lifetime() const { return std::get_if<Lifetime>(&node); }
    Expr* const_expr() { return std::get_if<Expr>(&node); }
    const Expr* const_expr() const { return std::get_if<Expr>(&node); }
    AssocType* assoc_type() { return std::get_if<AssocType>(&node); }
    const AssocType* assoc_type() const { return std::get_if<AssocType>(&node); }
};

// ---------------------------------------------------------------------------------------
// Generics

// `'a: 'b + 'c`.
struct LifetimeParam {
    std::vector<Attribute> attrs;
    Lifetime lifetime;
    std::optional<Colon> colon_token;
    Punctuated<Lifetime, Plus> bounds;
};

// `T: Bound = Default`.
struct TypeParam {
    std::vector<Attribute> attrs;
    Ident ident;
    std::optional<Colon> colon_token;
    Punctuated<TypeParamBound, Plus> bounds;
    std::optional<Eq> eq_token;
    std::optional<Type> default_type;
};

// `const N: usize = 3`.
struct ConstParam {
    std::vector<Attribute> attrs;
    Span const_token;
    Ident ident;
    Colon colon_token;
    Type ty;
    std::optional<Eq> eq_token;
    std::optional<Expr> default_value;
};

struct GenericParam {
    std::variant<LifetimeParam, TypeParam, ConstParam> node;

    TARVO_SYNTAX_VARIANT_NODE(GenericParam);
    TARVO_SYNTAX_FROM_KIND(GenericParam)

    LifetimeParam* lifetime() { return std::get_if<LifetimeParam>(&node); }
    const LifetimeParam* lifetime() const { return std::get_if<LifetimeParam>(&node); }
    TypeParam* type() { return std::get_if<TypeParam>(&node); }
    const TypeParam* type() const { return std::get_if<TypeParam>(&node); }
    ConstParam* const_param() { return std::get_if<ConstParam>(&node); }
    const ConstParam* const_param() const { return std::get_if<ConstParam>(&node); }
};

// `for<'a> T: Bound + 'b`.
struct PredicateType {
    std::optional<BoundLifetimes> lifetimes;
    Type bounded_ty;
    Colon colon_token;
    Punctuated<TypeParamBound, Plus> bounds;
};

// `'a: 'b + 'c`.
struct PredicateLifetime {
    Lifetime lifetime;
    Colon colon_token;
    Punctuated<Lifetime, Plus> bounds;
};

struct WherePredicate {
    std::variant<PredicateType, PredicateLifetime> node;

    TARVO_SYNTAX_VARIANT_NODE(WherePredicate);
    TARVO_SYNTAX_FROM_KIND(WherePredicate)

    PredicateType* type() { return std::get_if<PredicateType>(&node); }
    const PredicateType* type() const { return std::get_if<PredicateType>(&node); }
    PredicateLifetime* lifetime() { return std::get_if<PredicateLifetime>(&node); }
    const PredicateLifetime* lifetime() const { return std::get_if<PredicateLifetime>(&node); }
};

struct WhereClause {
    Span where_token;
    Punctuated<WherePredicate> predicates;
};

// `<params>` and the where clause. `lt_token` and `gt_token` are present together; a
// parameter list added to generics without brackets prints call-site brackets.
struct Generics {
    std::optional<Lt> lt_token;
    Punctuated<GenericParam> params;
    std::optional<Gt> gt_token;
    std::optional<WhereClause> where_clause;

    // The where clause, created (call-site `where`) when absent.
    WhereClause& make_where_clause();
};

// ---------------------------------------------------------------------------------------
// The item

// `pub(crate)`, `pub(self)`, `pub(super)`, `pub(in a::b)`.
struct VisRestricted {
    Span pub_token;
    Delim paren;
    std::optional<Span> in_token;
    Path path;
};

struct VisPublic {
    Span pub_token;
};

struct Visibility {
    std::variant<std::monostate, VisPublic, VisRestricted> node;  // monostate: inherited
    // The invisible group a visibility from a macro variable (`$vis:vis`) arrives in; it may
    // be empty (inherited).
    std::optional<Delim> group;

    TARVO_SYNTAX_VARIANT_NODE(Visibility);
    bool is_inherited() const { return std::holds_alternative<std::monostate>(node); }
};

struct Field {
    std::vector<Attribute> attrs;
    Visibility vis;
    std::optional<Ident> ident;  // absent in a tuple field list
    std::optional<Colon> colon_token;
    Type ty;
};

struct FieldsNamed {
    Delim brace;
    Punctuated<Field> named;
};

struct FieldsUnnamed {
    Delim paren;
    Punctuated<Field> unnamed;
};

struct Fields {
    std::variant<std::monostate, FieldsNamed, FieldsUnnamed> node;  // monostate: unit

    TARVO_SYNTAX_VARIANT_NODE(Fields);

    bool is_unit() const { return std::holds_alternative<std::monostate>(node); }
    FieldsNamed* named() { return std::get_if<FieldsNamed>(&node); }
    const FieldsNamed* named() const { return std::get_if<FieldsNamed>(&node); }
    FieldsUnnamed* unnamed() { return std::get_if<FieldsUnnamed>(&node); }
    const FieldsUnnamed* unnamed() const { return std::get_if<FieldsUnnamed>(&node); }
    // The fields in order; null for a unit field list.
    Punctuated<Field>* list();
    const Punctuated<Field>* list() const;
    size_t size() const {
        const auto* l = list();
        return l ? l->size() : 0;
    }
};

struct Discriminant {
    Eq eq_token;
    Expr expr;
};

struct Variant {
    std::vector<Attribute> attrs;
    Ident ident;
    Fields fields;
    std::optional<Discriminant> discriminant;
};

// The where clause of a struct is printed after tuple fields but before named ones, as in
// the source; it lives in the item's generics.
struct DataStruct {
    Span struct_token;
    Fields fields;
    std::optional<Semi> semi_token;  // after tuple and unit fields
};

struct DataEnum {
    Span enum_token;
    Delim brace;
    Punctuated<Variant> variants;
};

struct DataUnion {
    Span union_token;
    FieldsNamed fields;
};

struct Data {
    std::variant<DataStruct, DataEnum, DataUnion> node;

    TARVO_SYNTAX_VARIANT_NODE(Data);

    DataStruct* struct_data() { return std::get_if<DataStruct>(&node); }
    const DataStruct* struct_data() const { return std::get_if<DataStruct>(&node); }
    DataEnum* enum_data() { return std::get_if<DataEnum>(&node); }
    const DataEnum* enum_data() const { return std::get_if<DataEnum>(&node); }
    DataUnion* union_data() { return std::get_if<DataUnion>(&node); }
    const DataUnion* union_data() const { return std::get_if<DataUnion>(&node); }
};

struct DeriveInput {
    std::vector<Attribute> attrs;
    Visibility vis;
    Ident ident;
    Generics generics;
    Data data;
};

}  // namespace tarvo::syntax
