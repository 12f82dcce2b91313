// Attribute values written as Rust literals instead of strings: number and bool variant tags,
// and defaults given as a literal or as an expression in parentheses. A string after `=`
// keeps its old meaning, read by the string readers.
#pragma once

#include <optional>
#include <string>

#include "internals/attr.hpp"
#include "internals/attr_meta.hpp"
#include "internals/attr_values.hpp"
#include "internals/ctxt.hpp"
#include "internals/symbol.hpp"
#include "syntax/tagged.hpp"

namespace tarvo::internals::attr {

// What follows the `=` of an item, looked at without consuming anything.
enum class ValueForm {
    String,         // "..." (a plain or raw string)
    Integer,        // 5, 0x1F, -3
    Bool,           // true, false
    OtherLiteral,   // 1.5, -2.0, 'c', b'c'
    Parenthesized,  // (any expression)
    Other,          // anything else, left to the string readers and their messages
};
ValueForm peek_value_form(const MetaItem& meta);

// Reports that a number or bool was written where only a string name works.
void report_tag_value_misplaced(const Ctxt& cx, const tokens::TokenStream& value);

// `= 5` or `= true`, after `peek_value_form` said so. An integer beyond 64 bits is reported
// and gives nothing.
std::optional<TagValue> read_tag_value(const Ctxt& cx, const MetaItem& meta);

// A name that may be a tag value: `= "n"`, `= 1` or `= true`.
enum class NameValueKind : unsigned char { String, Tag };
struct NameValue {
    using KindValue = syntax::KindValue;
    syntax::Tagged<NameValueKind, LitStr, TagValue> node;

    TARVO_SYNTAX_TAGGED_NODE(NameValue);
    TARVO_SYNTAX_FROM_KIND(NameValue);

    LitStr* lit() { return node.get_if<LitStr>(); }
    TagValue* tag() { return node.get_if<TagValue>(); }
};
std::optional<NameValue> read_name_value(const Ctxt& cx, Symbol attr_name, Symbol meta_item_name,
                                         const MetaItem& meta);

// `default = ...` on a field or container: a function path in a string, a literal, or an
// expression in parentheses.
std::optional<Default> read_default_value(const Ctxt& cx, const MetaItem& meta);

}  // namespace tarvo::internals::attr
