// What a derive gives: the generated code, or every error the item has (nothing is generated
// then).
#pragma once

#include <optional>
#include <utility>

#include "syntax/error.hpp"
#include "tokens/token.hpp"

namespace tarvo {

class Expansion {
public:
    Expansion(tokens::TokenStream code) : code_(std::move(code)) {}
    Expansion(syntax::Error error) : error_(std::move(error)) {}

    // The errors, or null when code was generated.
    const syntax::Error* error() const { return error_ ? &*error_ : nullptr; }
    syntax::Error* error() { return error_ ? &*error_ : nullptr; }
    // The generated code, or null when there are errors.
    const tokens::TokenStream* code() const { return error_ ? nullptr : &code_; }
    tokens::TokenStream* code() { return error_ ? nullptr : &code_; }

private:
    tokens::TokenStream code_;
    std::optional<syntax::Error> error_;
};

}  // namespace tarvo
