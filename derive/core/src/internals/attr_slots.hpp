// The slots a record builder collects values in while it walks the attributes.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "internals/ctxt.hpp"
#include "internals/symbol.hpp"
#include "tokens/template.hpp"

namespace tarvo::internals::attr {

inline std::string duplicate_message(Symbol name) {
    return "duplicate tarvo attribute `" + name.to_string() + "`";
}

// One value, set at most once; a second `set` is reported at the item that tried it.
template <class T>
class Attr {
public:
    static Attr none(const Ctxt& cx, Symbol name) { return Attr(cx, name); }

    template <tokens::ToTokens O>
    void set(const O& obj, T value) {
        if (value_) {
            cx_->error_spanned_by(obj, duplicate_message(name_));
            return;
        }
        tokens_ = tokens::tokens_of(obj);
        value_ = std::move(value);
    }
    template <tokens::ToTokens O>
    void set_opt(const O& obj, std::optional<T> value) {
        if (value) set(obj, std::move(*value));
    }
    // Fills an empty slot silently; the tokens stay as they are.
    void set_if_none(T value) {
        if (!value_) value_ = std::move(value);
    }

    const std::optional<T>& get() const { return value_; }
    std::optional<T> take() { return std::move(value_); }
    // The tokens of the item that set the value, for messages about it later.
    std::optional<std::pair<tokens::TokenStream, T>> get_with_tokens() const {
        if (!value_) return std::nullopt;
        return std::pair<tokens::TokenStream, T>(tokens_, *value_);
    }

private:
    Attr(const Ctxt& cx, Symbol name) : cx_(&cx), name_(name) {}

    const Ctxt* cx_;
    Symbol name_;
    tokens::TokenStream tokens_;
    std::optional<T> value_;
};

// A flag: set when the keyword was given.
class BoolAttr {
public:
    static BoolAttr none(const Ctxt& cx, Symbol name) { return BoolAttr(cx, name); }

    template <tokens::ToTokens O>
    void set_true(const O& obj) {
        attr_.set(obj, std::monostate{});
    }
    bool get() const { return attr_.get().has_value(); }
    std::optional<tokens::TokenStream> tokens() const {
        auto with = attr_.get_with_tokens();
        if (!with) return std::nullopt;
        return std::move(with->first);
    }

private:
    // The record is built in place: one made apart and moved in is one more stream to destroy.
    BoolAttr(const Ctxt& cx, Symbol name) : attr_(Attr<std::monostate>::none(cx, name)) {}
    Attr<std::monostate> attr_;
};

// Several values in order; a place that takes one asks `at_most_one`, which reports the
// second value.
template <class T>
class VecAttr {
public:
    static VecAttr none(const Ctxt& cx, Symbol name) { return VecAttr(cx, name); }

    template <tokens::ToTokens O>
    void insert(const O& obj, T value) {
        if (values_.size() == 1) second_tokens_ = tokens::tokens_of(obj);
        values_.push_back(std::move(value));
    }

    std::optional<T> at_most_one() {
        if (values_.size() > 1) {
            cx_->error_spanned_by(second_tokens_, duplicate_message(name_));
            return std::nullopt;
        }
        if (values_.empty()) return std::nullopt;
        return std::move(values_.front());
    }

    const std::vector<T>& get() const { return values_; }
    std::vector<T> take() { return std::move(values_); }

private:
    VecAttr(const Ctxt& cx, Symbol name) : cx_(&cx), name_(name) {}

    const Ctxt* cx_;
    Symbol name_;
    tokens::TokenStream second_tokens_;
    std::vector<T> values_;
};

}  // namespace tarvo::internals::attr
