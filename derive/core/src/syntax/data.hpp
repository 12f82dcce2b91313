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

void to_tokens(const Field& node, TokenStream& out);
void to_tokens(const Fields& node, TokenStream& out);
void to_tokens(const FieldsNamed& node, TokenStream& out);
void to_tokens(const FieldsUnnamed& node, TokenStream& out);
void to_tokens(const Variant& node, TokenStream& out);

}  // namespace tarvo::syntax
