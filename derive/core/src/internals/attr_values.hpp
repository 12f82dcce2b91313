// Reading the value of one attribute item: strings, and the syntax written inside them.
//
// A problem with the value is reported to the collector and gives no value, so the walk goes
// on; a syntax error (no `=`, a value that is no expression) is thrown.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internals/attr.hpp"
#include "internals/attr_meta.hpp"
#include "internals/attr_slots.hpp"
#include "internals/attr_types.hpp"
#include "internals/ctxt.hpp"
#include "internals/symbol.hpp"

namespace tarvo::internals::attr {

// A string literal and its decoded content.
struct LitStr {
    tokens::Literal lit;
    std::string value;
};
void to_tokens(const LitStr& lit, tokens::TokenStream& out);

std::optional<LitStr> get_lit_str(const Ctxt& cx, Symbol attr_name, const MetaItem& meta);
// `meta_item_name` is the key before `=`: the keyword, or `serialize` / `deserialize`.
std::optional<LitStr> get_lit_str2(const Ctxt& cx, Symbol attr_name, Symbol meta_item_name, const MetaItem& meta);

std::optional<syntax::Path> parse_lit_into_path(const Ctxt& cx, Symbol attr_name, const MetaItem& meta);
std::optional<syntax::ExprPath> parse_lit_into_expr_path(const Ctxt& cx, Symbol attr_name, const MetaItem& meta);
std::optional<syntax::Type> parse_lit_into_ty(const Ctxt& cx, Symbol attr_name, const MetaItem& meta);
// Always a list: empty when the value was no string or did not parse (both reported).
WherePredicates parse_lit_into_where(const Ctxt& cx, Symbol attr_name, Symbol meta_item_name,
                                     const MetaItem& meta);
// The lifetimes of `borrow = "'a + 'b"`; empty after a reported problem.
LifetimeSet parse_lit_into_lifetimes(const Ctxt& cx, const MetaItem& meta);

template <class T>
struct SerAndDe {
    VecAttr<T> ser;
    VecAttr<T> de;
};

template <class T>
using ValueReader = std::optional<T> (*)(const Ctxt&, Symbol attr_name, Symbol meta_item_name, const MetaItem&);

std::optional<WherePredicates> read_where(const Ctxt& cx, Symbol attr_name, Symbol meta_item_name,
                                          const MetaItem& meta);

// `= value` (both sides), or `(serialize = value, deserialize = value)`.
template <class T>
SerAndDe<T> get_ser_and_de(const Ctxt& cx, Symbol attr_name, const MetaItem& meta, ValueReader<T> reader) {
    SerAndDe<T> sides{VecAttr<T>::none(cx, attr_name), VecAttr<T>::none(cx, attr_name)};
    syntax::Lookahead lookahead(meta.input());
    if (lookahead.punct("=")) {
        if (std::optional<T> value = reader(cx, attr_name, attr_name, meta)) {
            sides.ser.insert(meta.path_tokens(), *value);
            sides.de.insert(meta.path_tokens(), std::move(*value));
        }
    } else if (lookahead.group(tokens::Delimiter::Parenthesis)) {
        meta.parse_nested_meta([&](MetaItem& inner) {
            if (inner.is(symbol::SERIALIZE.text())) {
                if (std::optional<T> value = reader(cx, attr_name, symbol::SERIALIZE, inner))
                    sides.ser.insert(inner.path_tokens(), std::move(*value));
            } else if (inner.is(symbol::DESERIALIZE.text())) {
                if (std::optional<T> value = reader(cx, attr_name, symbol::DESERIALIZE, inner))
                    sides.de.insert(inner.path_tokens(), std::move(*value));
            } else {
                std::string name = attr_name.to_string();
                throw inner.error("malformed " + name + " attribute, expected `" + name +
                                  "(serialize = ..., deserialize = ...)`");
            }
        });
    } else {
        throw lookahead.error();
    }
    return sides;
}

using Renames = std::pair<std::optional<LitStr>, std::optional<LitStr>>;
Renames get_renames(const Ctxt& cx, Symbol attr_name, const MetaItem& meta);
// The serialize side at most once; every deserialize name in order.
std::pair<std::optional<LitStr>, std::vector<LitStr>> get_multiple_renames(const Ctxt& cx, const MetaItem& meta);
std::pair<std::optional<WherePredicates>, std::optional<WherePredicates>> get_where_predicates(const Ctxt& cx,
                                                                                            const MetaItem& meta);

}  // namespace tarvo::internals::attr
