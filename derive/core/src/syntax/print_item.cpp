// Printing attributes, visibility, fields, variants and the item.
#include "syntax/print_internal.hpp"

namespace tarvo::syntax {

using namespace detail;

// Writes attributes, visibility, fields, variants and finally the whole derive input. The
// `DeriveInput` overload drives the rest: attributes, visibility, keyword, name and generics come
// first, then a body whose shape depends on the kind of item. The where clause is not part of the
// generics' output, so each kind of item places it itself. Delimited parts are collected in a
// local stream and then wrapped in a group. A meta that is a bare path ends after that path.
void to_tokens(const Meta& node, TokenStream& out) {
    to_tokens(node.path, out);
    if (const auto* list = node.list()) {
        // The delimiter comes from the node, because `a(..)`, `a[..]` and `a{..}` are all legal
        // lists.
        out.push_back(tokens::Group{list->delimiter, list->tokens, list->delim.span, list->delim.open,
                                    list->delim.close});
    }
    if (const auto* nv = node.name_value()) {
        to_tokens(nv->eq_token, out);
        to_tokens(nv->value, out);
    }
}

void to_tokens(const Attribute& node, TokenStream& out) {
    to_tokens(node.pound_token, out);
    TokenStream inner;
    // The invisible group sits inside the square brackets and covers the whole meta, not just its
    // path.
    if (node.meta_group) {
        TokenStream meta;
        to_tokens(node.meta, meta);
        print_group(Delimiter::None, *node.meta_group, std::move(meta), inner);
    } else {
        to_tokens(node.meta, inner);
    }
    print_group(Delimiter::Bracket, node.bracket, std::move(inner), out);
}

namespace {

// Writes nothing when the node is neither public nor restricted, as for a private field.
void print_visibility(const Visibility& node, TokenStream& out) {
    if (const auto* p = std::get_if<VisPublic>(&node.node)) print_keyword("pub", p->pub_token, out);
    if (const auto* r = std::get_if<VisRestricted>(&node.node)) {
        print_keyword("pub", r->pub_token, out);
        TokenStream inner;
        // `in` is stored only when written, which separates `pub(in a::b)` from `pub(crate)`.
        if (r->in_token) print_keyword("in", *r->in_token, inner);
        to_tokens(r->path, inner);
        print_group(Delimiter::Parenthesis, r->paren, std::move(inner), out);
    }
}

}  // namespace

void to_tokens(const Visibility& node, TokenStream& out) {
    // A stored group is written even when the visibility inside it is empty, so the result is then
    // an empty invisible group.
    if (!node.group) {
        print_visibility(node, out);
        return;
    }
    TokenStream inner;
    print_visibility(node, inner);
    print_group(Delimiter::None, *node.group, std::move(inner), out);
}

void to_tokens(const Field& node, TokenStream& out) {
    print_all(node.attrs, out);
    to_tokens(node.vis, out);
    // A tuple field has no name, and then no colon is written either, even if one is stored.
    if (node.ident) {
        out.push_back(*node.ident);
        to_tokens(node.colon_token.value_or(Colon{}), out);
    }
    to_tokens(node.ty, out);
}

void to_tokens(const FieldsNamed& node, TokenStream& out) {
    TokenStream inner;
    to_tokens(node.named, inner);
    print_group(Delimiter::Brace, node.brace, std::move(inner), out);
}

void to_tokens(const FieldsUnnamed& node, TokenStream& out) {
    TokenStream inner;
    to_tokens(node.unnamed, inner);
    print_group(Delimiter::Parenthesis, node.paren, std::move(inner), out);
}

// Unit fields match neither test and write nothing, so a unit variant is just its name.
void to_tokens(const Fields& node, TokenStream& out) {
    if (const auto* n = node.named()) to_tokens(*n, out);
    if (const auto* u = node.unnamed()) to_tokens(*u, out);
}

void to_tokens(const Variant& node, TokenStream& out) {
    print_all(node.attrs, out);
    out.push_back(node.ident);
    to_tokens(node.fields, out);
    if (node.discriminant) {
        to_tokens(node.discriminant->eq_token, out);
        to_tokens(node.discriminant->expr, out);
    }
}

namespace {

void print_where(const Generics& generics, TokenStream& out) { print_optional(generics.where_clause, out); }

// Rust puts the where clause before a braced body but after a tuple body: `struct A<T> where T: B
// { x: T }` against `struct A<T>(T) where T: B;`. A unit struct has only the clause. The semicolon
// ends all three forms, but only when the node stores one.
void print_struct_body(const DataStruct& data, const Generics& generics, TokenStream& out) {
    if (data.fields.named()) {
        print_where(generics, out);
        to_tokens(data.fields, out);
    } else if (data.fields.unnamed()) {
        to_tokens(data.fields, out);
        print_where(generics, out);
    } else {
        print_where(generics, out);
    }
    print_optional(data.semi_token, out);
}

}  // namespace

void to_tokens(const DeriveInput& node, TokenStream& out) {
    print_all(node.attrs, out);
    to_tokens(node.vis, out);
    if (const auto* s = node.data.struct_data()) {
        print_keyword("struct", s->struct_token, out);
        out.push_back(node.ident);
        to_tokens(node.generics, out);
        print_struct_body(*s, node.generics, out);
    } else if (const auto* e = node.data.enum_data()) {
        print_keyword("enum", e->enum_token, out);
        out.push_back(node.ident);
        to_tokens(node.generics, out);
        // Enums and unions have braced bodies, so the clause goes between the generics and the
        // brace.
        print_where(node.generics, out);
        TokenStream inner;
        to_tokens(e->variants, inner);
        print_group(Delimiter::Brace, e->brace, std::move(inner), out);
    } else if (const auto* u = node.data.union_data()) {
        print_keyword("union", u->union_token, out);
        out.push_back(node.ident);
        to_tokens(node.generics, out);
        print_where(node.generics, out);
        to_tokens(u->fields, out);
    }
}

}  // namespace tarvo::syntax
