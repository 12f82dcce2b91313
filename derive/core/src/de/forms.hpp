// Which container or variant a tuple-like or named-field body is generated for. The bodies
// are written once and serve a struct container and the payload of an enum variant alike.
#pragma once

#include <utility>

#include "tokens/token.hpp"

namespace tarvo::de {

struct TupleForm {
    enum Kind {
        Tuple,             // a tuple or newtype struct container
        ExternallyTagged,  // a tuple variant read through the variant access `__variant`
        Untagged,          // a tuple variant read from `deserializer`
    };
    Kind kind = Tuple;
    const tokens::Ident* variant = nullptr;  // every kind but Tuple
    tokens::TokenStream deserializer;        // Untagged

    static TupleForm tuple() { return {}; }
    static TupleForm externally_tagged(const tokens::Ident& variant) { return {ExternallyTagged, &variant, {}}; }
    static TupleForm untagged(const tokens::Ident& variant, tokens::TokenStream deserializer) {
        return {Untagged, &variant, std::move(deserializer)};
    }
};

struct StructForm {
    enum Kind {
        Struct,            // a struct container with named fields
        ExternallyTagged,  // a struct variant read through the variant access `__variant`
        InternallyTagged,  // a struct variant read from `deserializer` (the buffered content)
        Untagged,          // a struct variant read from `deserializer`
    };
    Kind kind = Struct;
    const tokens::Ident* variant = nullptr;  // every kind but Struct
    tokens::TokenStream deserializer;        // InternallyTagged and Untagged

    static StructForm struct_() { return {}; }
    static StructForm externally_tagged(const tokens::Ident& variant) { return {ExternallyTagged, &variant, {}}; }
    static StructForm internally_tagged(const tokens::Ident& variant, tokens::TokenStream deserializer) {
        return {InternallyTagged, &variant, std::move(deserializer)};
    }
    static StructForm untagged(const tokens::Ident& variant, tokens::TokenStream deserializer) {
        return {Untagged, &variant, std::move(deserializer)};
    }
};

}  // namespace tarvo::de
