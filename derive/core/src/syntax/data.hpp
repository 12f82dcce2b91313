// The data of an item: fields (named or unnamed, with attributes and visibility), variants
// with their discriminants, and the bodies of a struct, an enum and a union.
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "syntax/attributes.hpp"
#include "syntax/common.hpp"
#include "syntax/expressions.hpp"
#include "syntax/types.hpp"
#include "syntax/visibility.hpp"

namespace tarvo::syntax {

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

enum class FieldsKind : unsigned char { Unit, Named, Unnamed };

struct Fields {
    Tagged<FieldsKind, std::monostate, FieldsNamed, FieldsUnnamed> node;  // monostate: unit

    TARVO_SYNTAX_TAGGED_NODE(Fields);
    TARVO_SYNTAX_FROM_KIND(Fields);

    FieldsKind kind() const { return node.kind(); }
    bool is_unit() const { return node.kind() == FieldsKind::Unit; }
    FieldsNamed* named() { return node.get_if<FieldsNamed>(); }
    const FieldsNamed* named() const { return node.get_if<FieldsNamed>(); }
    FieldsUnnamed* unnamed() { return node.get_if<FieldsUnnamed>(); }
    const FieldsUnnamed* unnamed() const { return node.get_if<FieldsUnnamed>(); }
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
    // The compiler refuses any but an inherited one, which a `$vis:vis` can hand over as an
    // empty invisible group.
    Visibility vis;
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

enum class DataKind : unsigned char { Struct, Enum, Union };

struct Data {
    Tagged<DataKind, DataStruct, DataEnum, DataUnion> node;

    TARVO_SYNTAX_TAGGED_NODE(Data);
    TARVO_SYNTAX_FROM_KIND(Data);

    DataKind kind() const { return node.kind(); }

    DataStruct* struct_data() { return node.get_if<DataStruct>(); }
    const DataStruct* struct_data() const { return node.get_if<DataStruct>(); }
    DataEnum* enum_data() { return node.get_if<DataEnum>(); }
    const DataEnum* enum_data() const { return node.get_if<DataEnum>(); }
    DataUnion* union_data() { return node.get_if<DataUnion>(); }
    const DataUnion* union_data() const { return node.get_if<DataUnion>(); }
};

void to_tokens(const Field& node, TokenStream& out);
void to_tokens(const Fields& node, TokenStream& out);
void to_tokens(const FieldsNamed& node, TokenStream& out);
void to_tokens(const FieldsUnnamed& node, TokenStream& out);
void to_tokens(const Variant& node, TokenStream& out);

}  // namespace tarvo::syntax
