// The model of the annotated item that every generator works on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "internals/attr.hpp"
#include "internals/ctxt.hpp"
#include "syntax/common.hpp"

namespace tarvo::internals {

// The direction of the derive being expanded.
enum class Derive : uint32_t { Serialize = 0, Deserialize = 1 };

// The shape of a struct or of one variant, decided by the syntax of its field list alone.
enum class Style {
    Struct,   // named fields, also `{}`
    Tuple,    // unnamed fields, any number but one, also `()`
    Newtype,  // exactly one unnamed field
    Unit,     // no field list
};

// How generated code reaches a field: by name, or by position.
struct Member {
    std::variant<tokens::Ident, size_t> value;

    const tokens::Ident* named() const { return std::get_if<tokens::Ident>(&value); }
    std::optional<size_t> index() const {
        if (auto* i = std::get_if<size_t>(&value)) return *i;
        return std::nullopt;
    }
};
// A name prints as the identifier, a position as an unsuffixed integer (`self.0`).
void to_tokens(const Member& member, tokens::TokenStream& out);

struct Field {
    Member member;
    attr::Field attrs;
    const syntax::Type* ty;
    const syntax::Field* original;
};

struct Variant {
    tokens::Ident ident;
    attr::Variant attrs;
    Style style;
    std::vector<Field> fields;
    const syntax::Variant* original;
};

// `Enum(variants)` or `Struct(style, fields)`.
class Data {
public:
    struct Enum {
        std::vector<Variant> variants;
    };
    struct Struct {
        Style style;
        std::vector<Field> fields;
    };
    std::variant<Enum, Struct> value;

    Enum* enum_data() { return std::get_if<Enum>(&value); }
    const Enum* enum_data() const { return std::get_if<Enum>(&value); }
    Struct* struct_data() { return std::get_if<Struct>(&value); }
    const Struct* struct_data() const { return std::get_if<Struct>(&value); }

    // Every field: a struct's, or each variant's in turn.
    std::vector<const Field*> all_fields() const;
    bool has_getter() const;
};

struct Container {
    tokens::Ident ident;
    attr::Container attrs;
    Data data;
    const syntax::Generics* generics;
    const syntax::DeriveInput* original;

    // Builds the model. Nothing for a union. Errors go to `ctxt`; a container is returned
    // even when some were reported.
    static std::optional<Container> from_ast(const Ctxt& ctxt, const syntax::DeriveInput& item, Derive derive);
};

}  // namespace tarvo::internals
