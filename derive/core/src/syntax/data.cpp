// The data of an item: fields, variants, and the bodies of structs, enums and unions.
#include "syntax/data.hpp"

#include "syntax/generics.hpp"
#include "syntax/parse_internal.hpp"
#include "syntax/print_internal.hpp"

namespace tarvo::syntax {

using namespace detail;

// Parses and prints the body of a struct, an enum or a union. `parse_data_body` picks a body
// parser by keyword; each one returns its own tokens and writes the where clause into the caller's
// `Generics`, because the place of that clause depends on the kind of body. Field and variant
// lists are read from a sub-stream over their group until it is empty. Printing takes the same
// `Generics` back and puts the clause where the grammar wants it, so a body and its generics have
// to be printed together.
TARVO_SYNTAX_TAGGED_NODE_DEFAULTS(Fields);
TARVO_SYNTAX_FROM_KIND_DEFINITION(Fields)
TARVO_SYNTAX_TAGGED_NODE_DEFAULTS(Data);
TARVO_SYNTAX_FROM_KIND_DEFINITION(Data)

Punctuated<Field>* Fields::list() {
    if (auto* n = named()) return &n->named;
    if (auto* u = unnamed()) return &u->unnamed;
    return nullptr;
}

// The node holds one alternative at a time, so at most one getter gives a non-null pointer and the
// order of the tests does not matter.
const Punctuated<Field>* Fields::list() const {
    if (const auto* n = named()) return &n->named;
    if (const auto* u = unnamed()) return &u->unnamed;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Parsing

namespace {

// Each part is parsed in place, in order: a default field whose parts are assigned would
// build a default type and visibility and move every part twice more.
Field parse_named_field(ParseStream& input) {
    // The braces matter: a braced initialiser evaluates its elements from left to right, so the
    // calls consume the stream in source order. Ordinary function arguments would have no such
    // order. The members of `Field` must stay in the order of the grammar for the same reason.
    return Field{parse_outer_attributes(input), parse_visibility(input), input.parse_ident(),
                 input.parse_punct<':'>(), parse_type(input)};
}

// Name and colon both stay empty, and the printer takes the missing name as the sign of a tuple
// field.
Field parse_unnamed_field(ParseStream& input) {
    return Field{parse_outer_attributes(input), parse_visibility(input), std::nullopt, std::nullopt,
                 parse_type(input)};
}

// Fields separated by commas, a trailing comma allowed, filling the whole group.
template <class ParseField>
Punctuated<Field> parse_field_list(ParseStream& inner, ParseField parse_field) {
    Punctuated<Field> fields;
    while (!inner.is_empty()) {
        fields.push_value(parse_field(inner));
        // `a: A, b: B` ends here, with no separator on `b`; with a trailing comma the loop
        // condition ends it instead and `b` keeps its comma. If tokens remain, a comma must come
        // next.
        if (inner.is_empty()) break;
        fields.push_punct(inner.parse_punct<','>());
    }
    return fields;
}

FieldsNamed parse_fields_named(ParseStream& input) {
    const tokens::Group& group = input.parse_group(Delimiter::Brace);
    ParseStream inner = input.enter(group);
    return FieldsNamed{Delim::of(group), parse_field_list(inner, parse_named_field)};
}

FieldsUnnamed parse_fields_unnamed(ParseStream& input) {
    const tokens::Group& group = input.parse_group(Delimiter::Parenthesis);
    ParseStream inner = input.enter(group);
    return FieldsUnnamed{Delim::of(group), parse_field_list(inner, parse_unnamed_field)};
}

// A variant's `{...}`, `(...)` or nothing.
Fields parse_variant_fields(ParseStream& input) {
    // Neither test consumes anything, so for `A` or `A = 1` the stream stays where it was and the
    // variant gets a unit list.
    if (input.peek_group(Delimiter::Brace)) return Fields(parse_fields_named(input));
    if (input.peek_group(Delimiter::Parenthesis)) return Fields(parse_fields_unnamed(input));
    return Fields();
}

Variant parse_variant(ParseStream& input) {
    // In place and in order, as a field is.
    Variant v{parse_outer_attributes(input), parse_visibility(input), input.parse_ident(), parse_variant_fields(input),
              std::nullopt};
    // An `==` is left in the stream, where the enum's loop then meets it while it wants a comma.
    if (input.peek_punct('=') && !input.peek_punct("==")) {
        Discriminant d;
        d.eq_token = input.parse_punct<'='>();
        // The expression ends before the next `,` of this level, which leaves the separator to the
        // enum's loop.
        d.expr = parse_expr(input);
        v.discriminant = std::move(d);
    }
    return v;
}

// After `struct Name<...>`: `{...}`, `(...) where ...;`, `where ... {...}`, `;`.
DataStruct parse_struct_body(ParseStream& input, Span struct_token, Generics& generics) {
    DataStruct data;
    data.struct_token = struct_token;
    generics.where_clause = parse_where_clause(input);
    // Once a where clause has been read, parentheses are no longer accepted, because the clause of
    // a tuple struct follows its fields.
    if (!generics.where_clause && input.peek_group(Delimiter::Parenthesis)) {
        data.fields.node.set(parse_fields_unnamed(input));
        // This replaces the empty result of the first attempt. The semicolon is required with or
        // without a clause.
        generics.where_clause = parse_where_clause(input);
        data.semi_token = input.parse_punct<';'>();
        return data;
    }
    if (input.peek_group(Delimiter::Brace)) {
        data.fields.node.set(parse_fields_named(input));
        return data;
    }
    // A unit struct, so `fields` keeps its default.
    if (input.peek_punct(';')) {
        data.semi_token = input.parse_punct<';'>();
        return data;
    }
    // No form matched. The error lists what could have stood here, so `where` and the parentheses
    // are offered just when no clause has been read yet.
    Lookahead look(input);
    if (!generics.where_clause) {
        look.ident("where");
        look.group(Delimiter::Parenthesis);
    }
    look.group(Delimiter::Brace);
    look.punct(";");
    throw look.error();
}

DataEnum parse_enum_body(ParseStream& input, Span enum_token, Generics& generics) {
    DataEnum data;
    data.enum_token = enum_token;
    generics.where_clause = parse_where_clause(input);
    const tokens::Group& group = input.parse_group(Delimiter::Brace);
    data.brace = Delim::of(group);
    ParseStream inner = input.enter(group);
    while (!inner.is_empty()) {
        data.variants.push_value(parse_variant(inner));
        if (inner.is_empty()) break;
        data.variants.push_punct(inner.parse_punct<','>());
    }
    return data;
}

DataUnion parse_union_body(ParseStream& input, Span union_token, Generics& generics) {
    DataUnion data;
    data.union_token = union_token;
    generics.where_clause = parse_where_clause(input);
    data.fields = parse_fields_named(input);
    return data;
}

}  // namespace

// Any keyword other than `struct` and `enum` is taken for `union`, so the caller must have checked
// it. The body parsers assign `where_clause` whether or not they find one, so a clause already in
// `generics` is lost.
Data detail::parse_data_body(ParseStream& input, const Ident& keyword, Generics& generics) {
    Data data;
    if (keyword.text == "struct") {
        data.node.set(parse_struct_body(input, keyword.span, generics));
    } else if (keyword.text == "enum") {
        data.node.set(parse_enum_body(input, keyword.span, generics));
    } else {
        data.node.set(parse_union_body(input, keyword.span, generics));
    }
    return data;
}

// ---------------------------------------------------------------------------------------
// Printing

void to_tokens(const Field& node, TokenStream& out) {
    print_all(node.attrs, out);
    to_tokens(node.vis, out);
    if (node.ident) {
        out.push_back(*node.ident);
        // A field that was given a name in code may lack a colon, so a default one stands in.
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

void to_tokens(const Fields& node, TokenStream& out) {
    if (const auto* n = node.named()) to_tokens(*n, out);
    if (const auto* u = node.unnamed()) to_tokens(*u, out);
}

void to_tokens(const Variant& node, TokenStream& out) {
    print_all(node.attrs, out);
    to_tokens(node.vis, out);
    out.push_back(node.ident);
    to_tokens(node.fields, out);
    if (node.discriminant) {
        to_tokens(node.discriminant->eq_token, out);
        to_tokens(node.discriminant->expr, out);
    }
}

namespace {

void print_where(const Generics& generics, TokenStream& out) { print_optional(generics.where_clause, out); }

// Compare `struct S<T> where T: A { x: T }` with `struct S<T>(T) where T: A;`: the clause changes
// sides with the kind of fields.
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
    // Printed as stored: code that turns a struct into a tuple or unit one has to set the
    // semicolon itself, and code that turns it into a named one has to clear it.
    print_optional(data.semi_token, out);
}

}  // namespace

// Kept apart from the body because the item's name and generic parameters stand between the two.
void detail::print_data_keyword(const Data& data, TokenStream& out) {
    if (const auto* s = data.struct_data()) print_keyword("struct", s->struct_token, out);
    if (const auto* e = data.enum_data()) print_keyword("enum", e->enum_token, out);
    if (const auto* u = data.union_data()) print_keyword("union", u->union_token, out);
}

void detail::print_data_body(const Data& data, const Generics& generics, TokenStream& out) {
    if (const auto* s = data.struct_data()) {
        print_struct_body(*s, generics, out);
    } else if (const auto* e = data.enum_data()) {
        print_where(generics, out);
        TokenStream inner;
        to_tokens(e->variants, inner);
        print_group(Delimiter::Brace, e->brace, std::move(inner), out);
    } else if (const auto* u = data.union_data()) {
        print_where(generics, out);
        to_tokens(u->fields, out);
    }
}

}  // namespace tarvo::syntax
