// The storage of a node that is one of several kinds: the kind, as an enum, and the value of
// that kind in place.
//
// `std::variant` compiles, for every node and every operation (copy, move, assignment,
// destruction, each visit), a table of one function per kind and the machinery that builds
// it; here an operation is one function that tests the kind. Every member is inline, but a
// node declares its special members and its construction from a kind out of line
// (`TARVO_SYNTAX_TAGGED_NODE`) and defines them once, in its category's .cpp
// (`TARVO_SYNTAX_TAGGED_NODE_DEFAULTS`): only that file compiles the operations on every
// kind; the other files call them.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace tarvo::syntax {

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
    explicit Tagged(KindValue from) : kind_(from.kind) {
        with_kind(kind_, [this, &from]<class K>(std::type_identity<K>) {
            ::new (static_cast<void*>(bytes_)) K(std::move(*static_cast<K*>(from.value)));
        });
    }
    Tagged(const Tagged& other) : kind_(other.kind_) { construct_from(other); }
    Tagged(Tagged&& other) noexcept : kind_(other.kind_) { construct_from(std::move(other)); }
    ~Tagged() { destroy(); }

    // Both assignments take the value out of `other` before this value is destroyed, so that
    // assigning a node one of its own parts works.
    Tagged& operator=(const Tagged& other) {
        if (this != &other) *this = Tagged(other);
        return *this;
    }
    Tagged& operator=(Tagged&& other) noexcept {
        if (this != &other) {
            Tagged value(std::move(other));
            destroy();
            kind_ = value.kind_;
            construct_from(std::move(value));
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
        return kind_ == position_of<K, Kinds...>() ? value<K>() : nullptr;
    }
    template <class K>
        requires holds<K>
    const K* get_if() const {
        return kind_ == position_of<K, Kinds...>() ? value<K>() : nullptr;
    }

    // Calls `f` with the value, as its own type.
    template <class F>
    void visit(F&& f) {
        with_kind(kind_, [this, &f]<class K>(std::type_identity<K>) { f(*value<K>()); });
    }
    template <class F>
    void visit(F&& f) const {
        with_kind(kind_, [this, &f]<class K>(std::type_identity<K>) { f(*value<K>()); });
    }

private:
    template <class K>
    K* value() {
        return std::launder(reinterpret_cast<K*>(bytes_));
    }
    template <class K>
    const K* value() const {
        return std::launder(reinterpret_cast<const K*>(bytes_));
    }

    // Calls `f(std::type_identity<K>{})` for the kind `K` numbered `kind`.
    template <class F>
    static void with_kind(unsigned char kind, F&& f) {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (void)((kind == I ? (f(std::type_identity<Kinds>{}), true) : false) || ...);
        }(std::index_sequence_for<Kinds...>{});
    }

    // Builds this storage's kind (already set) from `other`'s value.
    void construct_from(const Tagged& other) {
        with_kind(kind_, [this, &other]<class K>(std::type_identity<K>) {
            ::new (static_cast<void*>(bytes_)) K(*other.value<K>());
        });
    }
    void construct_from(Tagged&& other) {
        with_kind(kind_, [this, &other]<class K>(std::type_identity<K>) {
            ::new (static_cast<void*>(bytes_)) K(std::move(*other.value<K>()));
        });
    }
    void destroy() {
        with_kind(kind_, [this]<class K>(std::type_identity<K>) { value<K>()->~K(); });
    }

    alignas(Kinds...) unsigned char bytes_[largest()];
    unsigned char kind_;
};

// The special members of a node holding a `Tagged` member, declared here and defined once,
// in the category's .cpp, with `TARVO_SYNTAX_TAGGED_NODE_DEFAULTS`.
#define TARVO_SYNTAX_TAGGED_NODE(Node) \
    Node();                            \
    Node(const Node&);                 \
    Node(Node&&) noexcept;             \
    Node& operator=(const Node&);      \
    Node& operator=(Node&&) noexcept;  \
    ~Node()

// A node whose only member is its `Tagged` `node`, built from any of its kinds: `Type(TypePath{...})`.
// The template only passes the value to the one constructor that moves it in, defined in the
// category's .cpp with `TARVO_SYNTAX_FROM_KIND_DEFINITION`.
#define TARVO_SYNTAX_FROM_KIND(Node)                      \
    template <class K>                                    \
        requires(decltype(node)::template holds<K>)       \
    Node(K kind) : Node(decltype(node)::moved(kind)) {}   \
    explicit Node(KindValue from)

// Assignment is the memberwise one: the tagged storage's handles a part of the node itself.
#define TARVO_SYNTAX_TAGGED_NODE_DEFAULTS(Node)              \
    Node::Node() = default;                                  \
    Node::Node(const Node&) = default;                       \
    Node::Node(Node&&) noexcept = default;                   \
    Node& Node::operator=(const Node&) = default;            \
    Node& Node::operator=(Node&&) noexcept = default;        \
    Node::~Node() = default

#define TARVO_SYNTAX_FROM_KIND_DEFINITION(Node) \
    Node::Node(KindValue from) : node(from) {}

}  // namespace tarvo::syntax
