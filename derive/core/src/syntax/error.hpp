// Error values: what parsing throws and what the collector gathers.
//
// An error holds messages in order, each spanning a range of the input from a start token
// to an end token. As tokens, each message becomes `::core::compile_error! { "message" }`
// with the path located at the start and the braces at the end, so the compiler
// underlines the whole range.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tokens/template.hpp"
#include "tokens/token.hpp"

namespace tarvo::syntax {

class Error {
public:
    struct Message {
        std::string text;
        tokens::Span start;
        tokens::Span end;
    };

    Error(tokens::Span span, std::string msg) : Error(span, span, std::move(msg)) {}
    Error(tokens::Span start, tokens::Span end, std::string msg) {
        messages_.push_back(Message{std::move(msg), start, end});
    }

    // Spans the first to the last token `value` prints to; the call site when it prints
    // to nothing.
    template <tokens::ToTokens T>
    static Error new_spanned(const T& value, std::string msg) {
        tokens::TokenStream printed;
        to_tokens(value, printed);
        return spanning(printed, std::move(msg));
    }
    // The same, for tokens already printed.
    static Error spanning(const tokens::TokenStream& printed, std::string msg);

    // Appends the messages of `other`, in their order.
    void combine(Error other);

    const std::vector<Message>& messages() const { return messages_; }

    tokens::TokenStream to_compile_error() const;

private:
    std::vector<Message> messages_;  // never empty
};

// The span an error about `stream` starts at and ends at: for a group at either end, its
// opening or closing delimiter. Call site for an empty stream.
tokens::Span first_span(const tokens::TokenStream& stream);
tokens::Span last_span(const tokens::TokenStream& stream);

}  // namespace tarvo::syntax
