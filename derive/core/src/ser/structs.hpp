// Serialize bodies of every struct shape, the per-field statements that struct-shaped and
// tuple-shaped variants reuse, and the `__SerializeWith` wrapper.
#pragma once

#include <optional>
#include <vector>

#include "fragment.hpp"
#include "internals/ast.hpp"
#include "internals/function_ref.hpp"
#include "ser/parameters.hpp"
#include "syntax/common.hpp"
#include "tokens/token.hpp"

namespace tarvo::ser {

// The runtime state trait of a named-field body and its per-field functions.
class StructTrait {
public:
    enum Kind { SerializeMap, SerializeStruct, SerializeStructVariant };
    constexpr StructTrait(Kind kind) : kind_(kind) {}

    // The path of the per-field function, spanned at `span`.
    tokens::TokenStream serialize_field(tokens::Span span) const;
    // The path of the function that notes a skipped field; the map form has none.
    std::optional<tokens::TokenStream> skip_field(tokens::Span span) const;

private:
    Kind kind_;
};

// The same for tuple bodies.
class TupleTrait {
public:
    enum Kind { SerializeTuple, SerializeTupleStruct, SerializeTupleVariant };
    constexpr TupleTrait(Kind kind) : kind_(kind) {}

    tokens::TokenStream serialize_element(tokens::Span span) const;

private:
    Kind kind_;
};

using Fields = std::vector<internals::Field>;

Fragment serialize_unit_struct(const internals::attr::Container& attrs);
Fragment serialize_newtype_struct(const Parameters& params, const internals::Field& field,
                                  const internals::attr::Container& attrs);

Fragment serialize_tuple_struct(const Parameters& params, const Fields& fields,
                                const internals::attr::Container& container_attrs);
Fragment serialize_struct(const Parameters& params, const Fields& fields,
                          const internals::attr::Container& container_attrs);
Fragment serialize_struct_as_struct(const Parameters& params, const Fields& fields,
                                    const internals::attr::Container& container_attrs);
Fragment serialize_struct_as_map(const Parameters& params, const Fields& fields,
                                 const internals::attr::Container& container_attrs);

// The tag entry of an internally tagged struct, written first; nothing otherwise.
tokens::TokenStream serialize_struct_tag_field(const internals::attr::Container& container_attrs,
                                               StructTrait struct_trait);

// One statement per field that is not `skip_serializing`. With `is_enum` the fields are
// reached through the bindings of the variant's match pattern.
std::vector<tokens::TokenStream> serialize_struct_visitor(const Fields& fields, const Parameters& params,
                                                          bool is_enum, StructTrait struct_trait);
std::vector<tokens::TokenStream> serialize_tuple_struct_visitor(const Fields& fields, const Parameters& params,
                                                                bool is_enum, TupleTrait tuple_trait);

// A block expression evaluating to a reference to a local wrapper whose `Serialize` calls
// `path` with the given references and the serializer.
tokens::TokenStream wrap_serialize_field_with(const Parameters& params, const syntax::Type& field_type,
                                              const syntax::ExprPath& path, tokens::TokenStream field_expr);
tokens::TokenStream wrap_serialize_with(const Parameters& params, const syntax::ExprPath& path,
                                        const std::vector<const syntax::Type*>& field_types,
                                        std::vector<tokens::TokenStream> field_exprs);

// The length expression of a body: `counted` (the entries written before the fields, such as
// a tag) plus one for each field that is not `skip_serializing`. The fixed part is one
// literal; a field with `skip_serializing_if` adds one flat statement to a block around it,
// `{ let mut __len = N; if !#path(#field_expr) { __len += 1; } ... __len }`, so that the
// expression's depth does not grow with the number of fields. `field_expr` gives the
// expression of a field and its position.
tokens::TokenStream serialized_len(
    size_t counted, const Fields& fields,
    internals::FunctionRef<tokens::TokenStream(const internals::Field&, size_t)> field_expr);

// True when at least one field is not `skip_serializing`: the state is then used.
bool any_serialized(const Fields& fields);

}  // namespace tarvo::ser
