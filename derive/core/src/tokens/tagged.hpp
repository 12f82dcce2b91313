// The storage of a value that is one of several kinds: the kind, as an enum, and the value of
// that kind in place.
//
// `std::variant` compiles, for every type and every operation (copy, move, assignment,
// destruction, each visit), a table of one function per kind and the machinery that builds
// it; here an operation is one function that tests the kind. Every member is inline. A token
// tree keeps its special members inline (every expansion copies and moves trees per token);
// a syntax tree's node declares them out of line and defines them once, in its category's
// .cpp (see syntax/tagged.hpp), so that only that file compiles the operations on every kind.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace tarvo::tokens {

// A value of one of a node's kinds, to be moved into the node: what the node's one
// non-template constructor from a kind takes.
struct KindValue {
    unsigned char kind;
    void* value;
};

// `Kind` is an enum whose values number `Kinds` in order: the first is 0, the last
// `sizeof...(Kinds) - 1`. A default-built storage holds a default-built first kind.
template <class Kind, class... Kinds>
class Tagged {
    static_assert(std::is_enum_v<Kind>);
    static_assert(sizeof...(Kinds) > 0 && sizeof...(Kinds) < 256);

    template <class K, class Head, class... Rest>
    static constexpr unsigned char position_of() {
        if constexpr (std::is_same_v<K, Head>) {
            return 0;
        } else {
            return 1 + position_of<K, Rest...>();
        }
    }
    template <class Head, class... Rest>
    static Head first_of();
    using First = decltype(first_of<Kinds...>());

    static constexpr std::size_t largest() {
        std::size_t size = 0;
        ((size = sizeof(Kinds) > size ? sizeof(Kinds) : size), ...);
        return size;
    }

public:
    // Whether `K` is one of the kinds.
    template <class K>
    static constexpr bool holds = (std::is_same_v<K, Kinds> || ...);
    // The kind of the values of type `K`.
    template <class K>
        requires holds<K>
    static constexpr Kind kind_of = Kind(position_of<K, Kinds...>());

    // `value` (of type `K`, a kind), to be moved into a node.
    template <class K>
        requires holds<K>
    static KindValue moved(K& value) {
        return KindValue{position_of<K, Kinds...>(), &value};
    }

    Tagged() : kind_(0) { ::new (static_cast<void*>(bytes_)) First(); }
    // Holds `value`, of a kind known here: built in place, with no test of the kind.
    template <class K>
        requires holds<std::remove_cvref_t<K>>
    Tagged(std::in_place_t, K&& value) : kind_(position_of<std::remove_cvref_t<K>, Kinds...>()) {
        ::new (static_cast<void*>(bytes_)) std::remove_cvref_t<K>(std::forward<K>(value));
    }
    // Holds a `K` built in place from `args`; an aggregate from braces, which compilers
    // without C++20's parenthesised aggregate initialisation (clang before 16) need.
    template <class K, class... Args>
        requires holds<K>
    Tagged(std::in_place_type_t<K>, Args&&... args) : kind_(position_of<K, Kinds...>()) {
        if constexpr (std::is_aggregate_v<K>) {
            ::new (static_cast<void*>(bytes_)) K{std::forward<Args>(args)...};
        } else {
            ::new (static_cast<void*>(bytes_)) K(std::forward<Args>(args)...);
        }
    }
    explicit Tagged(KindValue from) : kind_(from.kind) { construct_moved(from.value, Indices{}); }
    Tagged(const Tagged& other) : kind_(other.kind_) { construct_copied(other.bytes_, Indices{}); }
    Tagged(Tagged&& other) noexcept : kind_(other.kind_) { construct_moved(other.bytes_, Indices{}); }
    ~Tagged() { destroy(Indices{}); }

    // Both assignments take the value out of `other` before this value is destroyed, so that
    // assigning a node one of its own parts works.
    Tagged& operator=(const Tagged& other) {
        if (this != &other) *this = Tagged(other);
        return *this;
    }
    Tagged& operator=(Tagged&& other) noexcept {
        if (this != &other) {
            Tagged value(std::move(other));
            destroy(Indices{});
            kind_ = value.kind_;
            construct_moved(value.bytes_, Indices{});
        }
        return *this;
    }
    // Replaces the value with `value`, of any kind.
    template <class K>
        requires holds<K>
    void set(K value) {
        *this = Tagged(moved(value));
    }

    Kind kind() const { return Kind(kind_); }

    // The value if it is of kind `K`, else null.
    template <class K>
        requires holds<K>
    K* get_if() {
        return kind_ == position_of<K, Kinds...>() ? std::launder(reinterpret_cast<K*>(bytes_)) : nullptr;
    }
    template <class K>
        requires holds<K>
    const K* get_if() const {
        return kind_ == position_of<K, Kinds...>() ? std::launder(reinterpret_cast<const K*>(bytes_)) : nullptr;
    }

    // Calls `f` with the value, as its own type.
    template <class F>
    void visit(F&& f) {
        visit_as(f, Indices{});
    }
    template <class F>
    void visit(F&& f) const {
        visit_as(f, Indices{});
    }

private:
    using Indices = std::index_sequence_for<Kinds...>;

    // Each operation tests the kind against every kind in turn: a fold over the kinds and
    // their numbers, with no function between the test and the work.
    template <class F, std::size_t... I>
    void visit_as(F& f, std::index_sequence<I...>) {
        (void)((kind_ == I ? (f(*std::launder(reinterpret_cast<Kinds*>(bytes_))), true) : false) || ...);
    }
    template <class F, std::size_t... I>
    void visit_as(F& f, std::index_sequence<I...>) const {
        (void)((kind_ == I ? (f(*std::launder(reinterpret_cast<const Kinds*>(bytes_))), true) : false) || ...);
    }
    // Builds a value of this storage's kind (already set) from the one at `from`.
    template <std::size_t... I>
    void construct_copied(const void* from, std::index_sequence<I...>) {
        (void)((kind_ == I ? (::new (static_cast<void*>(bytes_)) Kinds(*std::launder(static_cast<const Kinds*>(from))), true)
                           : false) ||
               ...);
    }
    template <std::size_t... I>
    void construct_moved(void* from, std::index_sequence<I...>) {
        (void)((kind_ == I
                    ? (::new (static_cast<void*>(bytes_)) Kinds(std::move(*std::launder(static_cast<Kinds*>(from)))), true)
                    : false) ||
               ...);
    }
    template <std::size_t... I>
    void destroy(std::index_sequence<I...>) {
        (void)((kind_ == I ? (std::launder(reinterpret_cast<Kinds*>(bytes_))->~Kinds(), true) : false) || ...);
    }

    alignas(Kinds...) unsigned char bytes_[largest()];
    unsigned char kind_;
};

}  // namespace tarvo::tokens
