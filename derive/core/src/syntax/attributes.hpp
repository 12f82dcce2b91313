// Outer attributes (`#[path]`, `#[path(tokens)]`, `#[path = expr]`; doc comments arrive as
// `#[doc = "..."]`), and the questions the model asks of an item's other attributes
// (`repr`, `non_exhaustive`).
#pragma once

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "syntax/common.hpp"
#include "syntax/expressions.hpp"
#include "syntax/paths.hpp"

namespace tarvo::syntax {

// `#[path]`, `#[path(tokens)]` (any delimiter), `#[path = expr]`.
struct MetaList {
    Delimiter delimiter = Delimiter::Parenthesis;
    Delim delim;
    TokenStream tokens;
};

struct MetaNameValue {
    Eq eq_token;
    Expr value;
};

enum class MetaKind : unsigned char { Path, List, NameValue };

struct Meta {
    Path path;
    Tagged<MetaKind, std::monostate, MetaList, MetaNameValue> args;  // monostate: a path alone

    TARVO_SYNTAX_TAGGED_NODE(Meta);

    MetaKind kind() const { return args.kind(); }
    bool is_path() const { return args.kind() == MetaKind::Path; }
    const MetaList* list() const { return args.get_if<MetaList>(); }
    const MetaNameValue* name_value() const { return args.get_if<MetaNameValue>(); }
};

// An outer attribute `#[...]`.
struct Attribute {
    Pound pound_token;
    Delim bracket;
    Meta meta;
    std::optional<Delim> meta_group;  // the invisible group of a `#[$m]` with `$m:meta`

    const Path& path() const { return meta.path; }
};

// --- parsing (throws `syntax::Error`)

// One outer attribute `#[...]`, the whole stream.
Attribute parse_attribute(const TokenStream& tokens);
std::vector<Attribute> parse_outer_attributes(ParseStream& input);

// --- printing

void to_tokens(const Meta& node, TokenStream& out);
void to_tokens(const Attribute& node, TokenStream& out);

// --- questions

// Whether the attribute's path is the single identifier `name` (`#[repr(...)]`).
bool attr_is(const Attribute& attr, std::string_view name);
// Whether the attribute is the bare path `name`, without arguments (`#[non_exhaustive]`).
bool attr_is_bare(const Attribute& attr, std::string_view name);
// The identifiers at the top level of the attribute's list: `C`, `packed` for
// `#[repr(C, packed(2))]`; none when the attribute is not a list.
std::vector<Ident> top_level_idents(const Attribute& attr);

}  // namespace tarvo::syntax
