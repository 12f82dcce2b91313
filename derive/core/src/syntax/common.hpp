// What the nodes of every category are made of (fixed tokens, lifetimes, boxes, separated
// lists), and a declaration of every node, for headers that only refer to nodes.
//
// The syntax tree of a derive input is split by category, each header holding its nodes,
// its parsers and its printers: paths.hpp, expressions.hpp, attributes.hpp, types.hpp,
// generics.hpp (bounds, generic arguments and parameters, where clauses), visibility.hpp,
// data.hpp (fields, variants, struct, enum and union bodies), items.hpp (the derive input).
//
// Every node keeps the tokens it was parsed from: the span (and spacing) of each fixed
// token, the value of each token whose text varies. Printing a node (`to_tokens`, found by
// ADL, so templates interpolate nodes directly) gives back exactly those tokens. Nodes are
// values: copying one copies the whole subtree, and every part can be rewritten in place.
#pragma once

#include <array>
#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "syntax/tagged.hpp"
#include "tokens/token.hpp"

namespace tarvo::syntax {

using tokens::Delimiter;
using tokens::Ident;
using tokens::Literal;
using tokens::Spacing;
using tokens::Span;
using tokens::TokenStream;

// ---------------------------------------------------------------------------------------
// Every node, declared

class ParseStream;

struct ReturnType;
struct ParenthesizedGenericArguments;
struct AngleBracketedGenericArguments;
struct PathArguments;
struct PathSegment;
struct Path;
struct QSelf;
struct Macro;

struct Expr;
struct ExprLit;
struct ExprPath;

struct MetaList;
struct MetaNameValue;
struct Meta;
struct Attribute;

struct BoundLifetimes;
struct Type;
struct TypePath;
struct BareFnArg;

struct TraitBound;
struct TypeParamBound;
struct GenericArgument;
struct LifetimeParam;
struct TypeParam;
struct ConstParam;
struct GenericParam;
struct WherePredicate;
struct WhereClause;
struct Generics;

struct Visibility;

struct Field;
struct FieldsNamed;
struct FieldsUnnamed;
struct Fields;
struct Variant;
struct DataStruct;
struct DataEnum;
struct DataUnion;
struct Data;

struct DeriveInput;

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

template <char... Cs>
void to_tokens(const PunctToken<Cs...>& token, TokenStream& out) {
    constexpr size_t n = sizeof...(Cs);
    for (size_t i = 0; i < n; ++i) {
        Spacing spacing = i + 1 < n ? Spacing::Joint : token.spacing;
        out.push_back(tokens::Punct{PunctToken<Cs...>::chars[i], spacing, token.spans[i]});
    }
}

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
    std::optional<Delim> group;  // the invisible group of a `$lt:lifetime` around it

    Lifetime() = default;
    // `name` with or without its `'`.
    Lifetime(std::string name, Span span)
        : apostrophe(span), ident(name.starts_with('\'') ? name.substr(1) : std::move(name), span) {}
    // The name with its `'`, as messages and sets show it.
    std::string to_string() const { return "'" + ident.text; }
    bool operator==(const Lifetime& other) const { return ident.text == other.ident.text; }
    bool operator<(const Lifetime& other) const { return ident.text < other.ident.text; }
};

inline void to_tokens(const Lifetime& node, TokenStream& out) {
    if (node.group) {
        const Delim& g = *node.group;
        TokenStream lifetime{tokens::Punct{'\'', Spacing::Joint, node.apostrophe}, node.ident};
        out.push_back(tokens::Group{Delimiter::None, std::move(lifetime), g.span, g.open, g.close});
        return;
    }
    out.push_back(tokens::Punct{'\'', Spacing::Joint, node.apostrophe});
    out.push_back(node.ident);
}

// ---------------------------------------------------------------------------------------
// Containers

// An owned, never-null, deep-copied pointer: lets a node hold a node of a kind that is
// declared later or holds itself.
template <class T>
class Box {
public:
    Box() : ptr_(new T()) {}
    Box(T value) : ptr_(new T(std::move(value))) {}
    Box(const Box& other) : ptr_(copy_of(other)) {}
    Box(Box&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    ~Box() { delete ptr_; }
    Box& operator=(const Box& other) {
        if (this != &other) replace(copy_of(other));
        return *this;
    }
    Box& operator=(Box&& other) noexcept {
        std::swap(ptr_, other.ptr_);
        return *this;
    }
    Box& operator=(T value) {
        replace(new T(std::move(value)));
        return *this;
    }
    T& operator*() { return *ptr_; }
    const T& operator*() const { return *ptr_; }
    T* operator->() { return ptr_; }
    const T* operator->() const { return ptr_; }
    T& get() { return *ptr_; }
    const T& get() const { return *ptr_; }

private:
    // A moved-from box copies as a default value rather than as a null pointer.
    static T* copy_of(const Box& other) { return other.ptr_ ? new T(*other.ptr_) : new T(); }

    // The new value is in place before the old one is destroyed, as `unique_ptr::reset` does.
    void replace(T* fresh) noexcept { delete std::exchange(ptr_, fresh); }

    // Owned; a raw pointer rather than `std::unique_ptr` keeps <memory> out of every unit
    // that reads the syntax tree.
    T* ptr_;  // null only after a move
};

template <class T>
void to_tokens(const Box<T>& value, TokenStream& out) {
    to_tokens(*value, out);
}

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
        push_value(std::move(value));
    }
    // Appends a value directly after a separator or at the start (the parser's form). The
    // pair is built in the list's storage where the compiler can (parenthesized aggregate
    // initialisation), which moves the value once instead of twice: the parser pushes every
    // node it builds, and this code is compiled without inlining.
    void push_value(T value) {
#if defined(__cpp_aggregate_paren_init)
        pairs.emplace_back(std::move(value));
#else
        pairs.push_back(Pair{std::move(value), std::nullopt});
#endif
    }
    void push_punct(P punct) { pairs.back().punct = std::move(punct); }
    // Removes a trailing separator, if any.
    void pop_punct() {
        if (!pairs.empty()) pairs.back().punct.reset();
    }
};

template <class T, class P>
void to_tokens(const Punctuated<T, P>& list, TokenStream& out) {
    for (const auto& pair : list.pairs) {
        to_tokens(pair.value, out);
        if (pair.punct) to_tokens(*pair.punct, out);
    }
}

}  // namespace tarvo::syntax
