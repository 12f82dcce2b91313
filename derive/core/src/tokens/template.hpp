// Templates: generated code written the way it reads.
//
//   static const Template impl_tpl(R"(impl #generics #runtime::Serialize for #ident { #body })");
//   TokenStream out = impl_tpl.expand({{"generics", g}, {"runtime", rt}, {"ident", ident}, {"body", body}});
//
// `#name` interpolates a binding; `#( ... )*` repeats its contents once per item of the list
// bindings named inside it (all of them in lockstep; single bindings are repeated as they are);
// `#( ... ),*` puts the separator (any one punctuation token) between the repetitions.
// `#[` is an ordinary outer attribute. Every token written in the template gets the span given
// to `expand` (the call site by default); interpolated tokens keep their own spans.
//
// A template is lexed once, when constructed; keep each one in a `static const` at its use.
// Expansion never lexes and never mutates the template, so one template serves every thread.
// The identifiers and literals of an expansion refer to the template's text, so no output may
// outlive its template.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tokens/token.hpp"

namespace tarvo::tokens {

// Anything that prints itself to tokens: `void to_tokens(const T&, TokenStream&)` found by ADL.
template <class T>
concept ToTokens = requires(const T& value, TokenStream& out) { to_tokens(value, out); };

void to_tokens(const TokenStream& stream, TokenStream& out);
void to_tokens(const TokenTree& tree, TokenStream& out);
void to_tokens(const Ident& ident, TokenStream& out);
void to_tokens(const Punct& punct, TokenStream& out);
void to_tokens(const Literal& literal, TokenStream& out);
void to_tokens(const Group& group, TokenStream& out);

template <ToTokens T>
TokenStream tokens_of(const T& value) {
    TokenStream out;
    to_tokens(value, out);
    return out;
}

// One value bound to a placeholder name: a single value, or a list for repetitions.
//
// A binding refers to its value, which must outlive the expansion: bindings are written in the
// braced list of an `expand` call, where the values (temporaries included) live until the call
// returns. A value is printed straight into the output where its placeholder stands; a stream or
// list given as an rvalue is moved there when the template uses it only once, and copied
// otherwise. Nothing is converted or copied for a binding the template does not use.
class Binding {
public:
    enum class Kind : uint8_t { Stream, MovableStream, List, MovableList, Value };

    Binding(std::string_view name, const TokenStream& value) : Binding(name, Kind::Stream, &value) {}
    Binding(std::string_view name, TokenStream&& value) : Binding(name, Kind::MovableStream, &value) {}
    Binding(std::string_view name, const std::vector<TokenStream>& items) : Binding(name, Kind::List, &items) {}
    Binding(std::string_view name, std::vector<TokenStream>&& items)
        : Binding(name, Kind::MovableList, &items) {}
    template <ToTokens T>
        requires(!std::same_as<T, TokenStream>)
    Binding(std::string_view name, const T& value) : Binding(name, Kind::Value, &value) {
        print_ = [](const void* v, TokenStream& out) { to_tokens(*static_cast<const T*>(v), out); };
    }
    // An optional value interpolates as nothing when absent.
    template <ToTokens T>
    Binding(std::string_view name, const std::optional<T>& value) : Binding(name, Kind::Value, &value) {
        print_ = [](const void* v, TokenStream& out) {
            if (const auto& o = *static_cast<const std::optional<T>*>(v)) to_tokens(*o, out);
        };
    }
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

    std::string_view name() const { return name_; }
    Kind kind() const { return kind_; }
    bool is_list() const { return kind_ == Kind::List || kind_ == Kind::MovableList; }
    // Only for a stream (either kind).
    const TokenStream& stream() const { return *static_cast<const TokenStream*>(value_); }
    TokenStream& movable_stream() const { return *static_cast<TokenStream*>(const_cast<void*>(value_)); }
    // Only for a list (either kind).
    const std::vector<TokenStream>& items() const { return *static_cast<const std::vector<TokenStream>*>(value_); }
    std::vector<TokenStream>& movable_items() const {
        return *static_cast<std::vector<TokenStream>*>(const_cast<void*>(value_));
    }
    // Only for a value: appends its tokens.
    void print(TokenStream& out) const { print_(value_, out); }

private:
    Binding(std::string_view name, Kind kind, const void* value) : name_(name), value_(value), kind_(kind) {}

    std::string_view name_;
    const void* value_;
    void (*print_)(const void*, TokenStream&) = nullptr;
    Kind kind_;
};

class Template {
public:
    // Lexes the text. A text that does not lex, or a malformed `#(...)`, is a fault of the
    // plug-in and throws `std::logic_error`.
    explicit Template(std::string_view text);
    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    // A placeholder without a binding, a list binding outside a repetition, a repetition
    // without list bindings or with lists of different lengths are faults: `std::logic_error`.
    TokenStream expand(std::initializer_list<Binding> bindings = {}, Span span = Span::call_site()) const;
    void expand_into(TokenStream& out, std::initializer_list<Binding> bindings = {},
                     Span span = Span::call_site()) const;

    struct Piece;  // the compiled form, private to the implementation

private:
    std::unique_ptr<const std::vector<Piece>> pieces_;
    std::string excerpt_;  // the start of the text, naming the template in fault messages
};

}  // namespace tarvo::tokens
