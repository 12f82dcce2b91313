#include "syntax/error.hpp"

#include "tokens/literal.hpp"

namespace tarvo::syntax {

using tokens::Delimiter;
using tokens::Group;
using tokens::Ident;
using tokens::Punct;
using tokens::Spacing;
using tokens::Span;
using tokens::TokenStream;
using tokens::TokenTree;

namespace {

void push_path_sep(TokenStream& out, Span span) {
    out.push_back(Punct{':', Spacing::Joint, span});
    out.push_back(Punct{':', Spacing::Alone, span});
}

}  // namespace

Span first_span(const TokenStream& stream) {
    if (stream.empty()) return Span::call_site();
    const TokenTree& first = stream.front();
    if (const Group* g = first.group()) return g->span_open;
    return first.span();
}

Span last_span(const TokenStream& stream) {
    if (stream.empty()) return Span::call_site();
    const TokenTree& last = stream.back();
    if (const Group* g = last.group()) return g->span_close;
    return last.span();
}

Error Error::spanning(const TokenStream& printed, std::string msg) {
    return Error(first_span(printed), last_span(printed), std::move(msg));
}

void Error::combine(Error other) {
    // No exact reserve: the collector combines its errors one by one, and growth must stay
    // geometric for that to be linear.
    for (auto& m : other.messages_) messages_.push_back(std::move(m));
}

// The invocation resolves at the call site, which has the derive's own edition, and is only
// located at the offending tokens: resolved at a user's token, `::core` would follow that
// crate's edition, and in a 2015 crate it names the crate root's `core`, which is not there.
TokenStream Error::to_compile_error() const {
    TokenStream out;
    for (const Message& m : messages_) {
        Span start = Span::call_site_located_at(m.start);
        Span end = Span::call_site_located_at(m.end);
        push_path_sep(out, start);
        out.push_back(Ident("core", start));
        push_path_sep(out, start);
        out.push_back(Ident("compile_error", start));
        out.push_back(Punct{'!', Spacing::Alone, start});
        TokenStream message;
        message.push_back(tokens::lit_str(m.text, end));
        out.push_back(Group::with_span(Delimiter::Brace, std::move(message), end));
    }
    return out;
}

}  // namespace tarvo::syntax
