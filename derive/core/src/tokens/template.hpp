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
#pragma once

#include <concepts>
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

// One value bound to a placeholder name: a single stream, or a list for repetitions.
class Binding {
public:
    Binding(std::string_view name, TokenStream value);
    Binding(std::string_view name, std::vector<TokenStream> items);
    template <ToTokens T>
        requires(!std::same_as<T, TokenStream>)
    Binding(std::string_view name, const T& value) : Binding(name) {
        to_tokens(value, single_);
    }
    // An optional value interpolates as nothing when absent.
    template <ToTokens T>
    Binding(std::string_view name, const std::optional<T>& value) : Binding(name) {
        if (value) to_tokens(*value, single_);
    }
    // Out of line, like the constructors the templates delegate to: a template expansion
    // builds and destroys a binding per placeholder, and the streams' destruction would
    // otherwise be compiled at every one of them.
    ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

    std::string_view name() const { return name_; }
    bool is_list() const { return is_list_; }
    const TokenStream& single() const { return single_; }
    const std::vector<TokenStream>& items() const { return items_; }

private:
    explicit Binding(std::string_view name);

    std::string_view name_;
    TokenStream single_;
    std::vector<TokenStream> items_;
    bool is_list_ = false;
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
