// Serialize body of an enum: one match arm per variant, the externally tagged and untagged
// variant bodies, and the tuple-variant and struct-variant bodies that several
// representations share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fragment.hpp"
#include "internals/ast.hpp"
#include "ser/parameters.hpp"
#include "ser/structs.hpp"
#include "tokens/token.hpp"

namespace tarvo::ser {

// How a tuple variant is written.
struct TupleVariantForm {
    enum Kind { ExternallyTagged, Untagged };
    Kind kind;
    // ExternallyTagged only: the container's and the variant's serialize names.
    std::string type_name;
    uint32_t variant_index = 0;
    std::string variant_name;

    static TupleVariantForm externally_tagged(std::string type_name, uint32_t variant_index,
                                              std::string variant_name) {
        return {ExternallyTagged, std::move(type_name), variant_index, std::move(variant_name)};
    }
    static TupleVariantForm untagged() { return {Untagged, {}, 0, {}}; }
};

// How a struct variant is written; the struct's name is passed beside it.
struct StructVariantForm {
    enum Kind { ExternallyTagged, InternallyTagged, Untagged };
    Kind kind;
    uint32_t variant_index = 0;  // ExternallyTagged
    std::string tag;             // InternallyTagged
    std::string variant_name;    // ExternallyTagged and InternallyTagged
    // InternallyTagged: the tag entry's value when it is a number or bool, not the name.
    std::optional<tokens::TokenStream> tag_value;

    static StructVariantForm externally_tagged(uint32_t variant_index, std::string variant_name) {
        return {ExternallyTagged, variant_index, {}, std::move(variant_name), std::nullopt};
    }
    static StructVariantForm internally_tagged(std::string tag, std::string variant_name,
                                               std::optional<tokens::TokenStream> tag_value = std::nullopt) {
        return {InternallyTagged, 0, std::move(tag), std::move(variant_name), std::move(tag_value)};
    }
    static StructVariantForm untagged() { return {Untagged, 0, {}, {}, std::nullopt}; }

    // The value of the tag entry: the name as a string, or the number or bool.
    tokens::TokenStream variant_tag() const;
};

using Variants = std::vector<internals::Variant>;

// `match *self { arms }`, an expression fragment.
Fragment serialize_enum(const Parameters& params, const Variants& variants,
                        const internals::attr::Container& container_attrs);
// One match arm, pattern and body.
tokens::TokenStream serialize_variant(const Parameters& params, const internals::Variant& variant,
                                      uint32_t variant_index, const internals::attr::Container& container_attrs);

Fragment serialize_externally_tagged_variant(const Parameters& params, const internals::Variant& variant,
                                             uint32_t variant_index,
                                             const internals::attr::Container& container_attrs);
Fragment serialize_untagged_variant(const Parameters& params, const internals::Variant& variant,
                                    const internals::attr::Container& container_attrs);

Fragment serialize_tuple_variant(const TupleVariantForm& form, const Parameters& params, const Fields& fields);
Fragment serialize_struct_variant(const StructVariantForm& form, const Parameters& params, const Fields& fields,
                                  const std::string& name);

// The `__SerializeWith` wrapper over every field binding of the variant.
tokens::TokenStream wrap_serialize_variant_with(const Parameters& params, const syntax::ExprPath& path,
                                                const internals::Variant& variant);

// The bindings of the variant's fields in its match pattern: the member of a named field,
// `__field` + position for an unnamed one (`field_binding`).
std::vector<tokens::TokenStream> variant_bindings(const internals::Variant& variant);

// The field expression of a newtype variant: `__field0`, or its `serialize_with` wrapper.
tokens::TokenStream newtype_variant_field_expr(const Parameters& params, const internals::Field& field);

}  // namespace tarvo::ser
