// A cursor over a token stream, with the lookahead and error helpers the parsers share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/error.hpp"
#include "syntax/common.hpp"

namespace tarvo::syntax {

// How deep types, expressions and bounds may nest before the parser gives up. A level of a
// type counts one or two steps (`Option<T>` two: the type and its arguments), so every
// shape gets at least half of this, above what rustc compiles; the stack the core runs on
// is sized for it (see lib.hpp).
inline constexpr size_t kNestingLimit = tokens::kMaxNesting;

// State shared by one parse and every stream it enters: the current nesting depth.
struct ParseContext {
    size_t depth = 0;
    size_t limit = kNestingLimit;
};

// True for the words that can never be an identifier (strict and reserved keywords).
bool is_keyword(std::string_view word);

class ParseStream {
public:
    // `end_span` is where "unexpected end of input" points: a group's closing delimiter, or
    // the call site for a whole input.
    ParseStream(const TokenStream& tokens, Span end_span, ParseContext& context)
        : tokens_(&tokens), end_span_(end_span), context_(&context) {}

    // A stream over the contents of `group`, sharing this stream's depth.
    ParseStream enter(const tokens::Group& group) const {
        return ParseStream(group.stream, group.span_close, *context_);
    }
    ParseContext& context() const { return *context_; }

    // --- position
    bool is_empty() const { return pos_ >= tokens_->size(); }
    size_t position() const { return pos_; }
    void reset(size_t position) { pos_ = position; }
    const tokens::TokenTree* peek(size_t n = 0) const {
        return pos_ + n < tokens_->size() ? &(*tokens_)[pos_ + n] : nullptr;
    }
    const tokens::TokenTree& next();  // requires !is_empty()
    // The span of the next token (a group's opening delimiter), or the end span.
    Span span() const;
    Span end_span() const { return end_span_; }
    // The tokens from `start` up to the current position.
    TokenStream tokens_since(size_t start) const;
    // Every remaining token, consumed.
    TokenStream take_rest();

    // --- lookahead without consuming
    // The punctuation `chars` at offset `n`, all characters but the last joint.
    bool peek_punct(std::string_view chars, size_t n = 0) const;
    // The one-character punctuation `ch` at offset `n`, whatever its spacing.
    bool peek_punct(char ch, size_t n = 0) const;
    bool peek_ident(std::string_view word, size_t n = 0) const;  // also keywords; not raw
    // An identifier that is not a keyword (raw identifiers included).
    bool peek_plain_ident(size_t n = 0) const;
    bool peek_any_ident(size_t n = 0) const;
    // `'a`, or one in the invisible group of a `$lt:lifetime`.
    bool peek_lifetime(size_t n = 0) const { return lifetime_width(n) != 0; }
    // The token trees the lifetime at offset `n` takes: 2 for `'a`, 1 for an invisible group
    // holding one, 0 when no lifetime is there.
    size_t lifetime_width(size_t n = 0) const;
    bool peek_group(Delimiter d, size_t n = 0) const;
    // The invisible group at offset `n` (how a macro fragment arrives), or null.
    const tokens::Group* peek_invisible_group(size_t n = 0) const;
    bool peek_literal(size_t n = 0) const;

    // --- consuming
    template <char... Cs>
    PunctToken<Cs...> parse_punct() {
        static constexpr char text[] = {Cs..., '\0'};
        if (!peek_chars<Cs...>()) throw error_expected(std::string("`") + text + "`");
        PunctToken<Cs...> token;
        for (size_t i = 0; i < sizeof...(Cs); ++i) {
            const tokens::Punct* p = next().punct();
            token.spans[i] = p->span;
            token.spacing = p->spacing;
        }
        return token;
    }
    template <char... Cs>
    std::optional<PunctToken<Cs...>> try_punct() {
        if (!peek_chars<Cs...>()) return std::nullopt;
        return parse_punct<Cs...>();
    }
    // A non-keyword identifier.
    Ident parse_ident();
    // Any identifier, keywords included (attribute paths, `crate`, `self`).
    Ident parse_any_ident();
    Span parse_keyword(std::string_view word);
    std::optional<Span> try_keyword(std::string_view word);
    Lifetime parse_lifetime();
    const tokens::Group& parse_group(Delimiter d);
    Literal parse_literal();

    // --- errors
    // An error at the next token, or at the end of the stream.
    Error error(std::string msg) const;
    // "expected X", or "unexpected end of input, expected X" at the end.
    Error error_expected(const std::string& what) const;
    // Requires that nothing remains: "unexpected token" otherwise.
    void expect_end() const;

private:
    // `peek_punct` of the characters of a fixed token, with no count of the characters.
    template <char C0, char... Cs>
    bool peek_chars() const {
        if constexpr (sizeof...(Cs) == 0) {
            return peek_punct(C0);
        } else {
            static constexpr char text[] = {C0, Cs...};
            return peek_punct(std::string_view(text, sizeof(text)));
        }
    }

    const TokenStream* tokens_;
    size_t pos_ = 0;
    Span end_span_;
    ParseContext* context_;
};

// Collects what the parser could have accepted at one position, for "expected one of".
class Lookahead {
public:
    explicit Lookahead(const ParseStream& input) : input_(input) {}

    bool punct(std::string_view chars);
    bool ident(std::string_view word);
    bool plain_ident();
    bool lifetime();
    bool group(Delimiter d);
    bool literal();
    // Adds an expectation checked by the caller.
    void expect(std::string what) { expected_.push_back(std::move(what)); }

    Error error() const;

private:
    const ParseStream& input_;
    std::vector<std::string> expected_;
};

// Counts one level of nesting for the life of the guard; past the limit it throws an error
// at the stream's next token. `deepen` counts one more level, for loops that build a tree
// one level deeper per step (`a + b + c`, `x.a.b`).
class NestingGuard {
public:
    explicit NestingGuard(const ParseStream& input) : NestingGuard(input, 1) {}
    // A guard that counts `levels` levels to begin with (0 for one that only `deepen`s).
    NestingGuard(const ParseStream& input, size_t levels);
    ~NestingGuard() { context_.depth -= levels_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

    void deepen();

private:
    const ParseStream& input_;
    ParseContext& context_;
    size_t levels_ = 0;
};

}  // namespace tarvo::syntax
