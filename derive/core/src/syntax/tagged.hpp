// The tagged storage of the syntax tree's nodes of several kinds (tokens/tagged.hpp), and the
// macros that declare a node's special members and its construction from a kind out of line
// and define them once, in the node's category's .cpp: only that file compiles the
// operations on every kind; the other files call them.
#pragma once

#include "tokens/tagged.hpp"

namespace tarvo::syntax {

using tokens::KindValue;
using tokens::Tagged;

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
