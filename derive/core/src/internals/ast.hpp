// The model of the annotated item that every generator works on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "internals/attr.hpp"
#include "internals/ctxt.hpp"
#include "syntax/common.hpp"
#include "syntax/tagged.hpp"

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
enum class MemberKind : unsigned char { Named, Unnamed };
struct Member {
    using KindValue = syntax::KindValue;
    syntax::Tagged<MemberKind, tokens::Ident, size_t> node;

    TARVO_SYNTAX_TAGGED_NODE(Member);
    TARVO_SYNTAX_FROM_KIND(Member);

    const tokens::Ident* named() const { return node.get_if<tokens::Ident>(); }
    std::optional<size_t> index() const {
        if (auto* i = node.get_if<size_t>()) return *i;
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
enum class DataKind : unsigned char { Enum, Struct };
class Data {
public:
    struct Enum {
        std::vector<Variant> variants;
    };
    struct Struct {
        Style style;
        std::vector<Field> fields;
    };
    using KindValue = syntax::KindValue;
    syntax::Tagged<DataKind, Enum, Struct> node;

    TARVO_SYNTAX_TAGGED_NODE(Data);
    TARVO_SYNTAX_FROM_KIND(Data);

    Enum* enum_data() { return node.get_if<Enum>(); }
    const Enum* enum_data() const { return node.get_if<Enum>(); }
    Struct* struct_data() { return node.get_if<Struct>(); }
    const Struct* struct_data() const { return node.get_if<Struct>(); }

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
