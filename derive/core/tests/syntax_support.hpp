// Shared by the tests: lexing source text, comparing token streams exactly, and tokens as
// plain text for comparing generated code with expectations written as source.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "tokens/lexer.hpp"
#include "tokens/printer.hpp"
#include "tokens/token.hpp"

namespace tarvo::syntax::testing {

// Source text to tokens, every token with its own span; a lex error fails the test.
inline tokens::TokenStream lex(std::string_view text) {
    auto result = tokens::lex_source(text);
    if (auto* err = std::get_if<tokens::LexError>(&result)) {
        ADD_FAILURE() << "lex error: " << err->message << " in: " << text;
        return {};
    }
    return std::get<tokens::Lexed>(std::move(result)).tokens;
}

// Source text in which `$(x)` stands for an invisible group holding `x`, as rustc hands a
// macro fragment over; the group gets the spans of the parentheses.
inline void make_invisible_groups(tokens::TokenStream& stream) {
    tokens::TokenStream out;
    for (size_t i = 0; i < stream.size(); ++i) {
        tokens::Group* group = stream[i].group();
        bool marker = stream[i].is_punct('$') && i + 1 < stream.size() && stream[i + 1].group() &&
                      stream[i + 1].group()->delimiter == tokens::Delimiter::Parenthesis;
        if (marker) group = stream[++i].group();
        if (group) {
            make_invisible_groups(group->stream);
            if (marker) group->delimiter = tokens::Delimiter::None;
        }
        out.push_back(std::move(stream[i]));
    }
    stream = std::move(out);
}

inline tokens::TokenStream lex_with_invisible_groups(std::string_view text) {
    tokens::TokenStream stream = lex(text);
    make_invisible_groups(stream);
    return stream;
}

// Tokens as text, one space between any two and spacing ignored, so that generated tokens
// compare with expectations written as source. Only the top-level trees `[begin, end)` are
// written; the contents of groups always whole.
inline void text_into(const tokens::TokenStream& stream, size_t begin, size_t end, std::string& out) {
    for (size_t i = begin; i < end; ++i) {
        const tokens::TokenTree& tree = stream[i];
        if (!out.empty()) out += ' ';
        if (const auto* ident = tree.ident()) {
            out += (ident->raw ? "r#" : "") + ident->text;
        } else if (const auto* punct = tree.punct()) {
            out += punct->ch;
        } else if (const auto* literal = tree.literal()) {
            out += literal->text;
        } else {
            const tokens::Group& group = *tree.group();
            static constexpr const char* kOpen[] = {"(", "{", "[", "<<"};
            static constexpr const char* kClose[] = {")", "}", "]", ">>"};
            out += kOpen[int(group.delimiter)];
            text_into(group.stream, 0, group.stream.size(), out);
            out += ' ';
            out += kClose[int(group.delimiter)];
        }
    }
}

inline std::string text(const tokens::TokenStream& stream, size_t begin = 0, size_t end = SIZE_MAX) {
    std::string out;
    text_into(stream, begin, std::min(end, stream.size()), out);
    return out;
}

// Source text as `text` writes it.
inline std::string normalized(std::string_view source) { return text(lex(source)); }

inline const char* delimiter_name(tokens::Delimiter d) {
    switch (d) {
        case tokens::Delimiter::Parenthesis: return "()";
        case tokens::Delimiter::Brace: return "{}";
        case tokens::Delimiter::Bracket: return "[]";
        case tokens::Delimiter::None: return "none";
    }
    return "?";
}

// Empty when the streams have the same tokens with the same texts, spacing and spans;
// otherwise where they first differ.
inline std::string first_difference(const tokens::TokenStream& a, const tokens::TokenStream& b,
                                    const std::string& where = "") {
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        std::string at = where + "[" + std::to_string(i) + "]";
        if (i >= a.size() || i >= b.size()) return at + ": one stream ends early";
        const tokens::TokenTree& x = a[i];
        const tokens::TokenTree& y = b[i];
        if (x.kind() != y.kind()) return at + ": different kinds: " + tokens::to_string(x) + " vs " + tokens::to_string(y);
        if (x.span() != y.span()) return at + ": different spans at " + tokens::to_string(x);
        if (auto* i1 = x.ident()) {
            if (i1->text != y.ident()->text || i1->raw != y.ident()->raw) return at + ": " + i1->text + " vs " + y.ident()->text;
        } else if (auto* p = x.punct()) {
            if (p->ch != y.punct()->ch) return at + ": punct " + p->ch + " vs " + y.punct()->ch;
            if (p->spacing != y.punct()->spacing) return at + ": spacing of " + p->ch;
        } else if (auto* l = x.literal()) {
            if (l->text != y.literal()->text) return at + ": " + l->text + " vs " + y.literal()->text;
        } else {
            const tokens::Group& g = *x.group();
            const tokens::Group& h = *y.group();
            if (g.delimiter != h.delimiter) return at + ": delimiter " + delimiter_name(g.delimiter);
            if (g.span_open != h.span_open || g.span_close != h.span_close) return at + ": group spans";
            std::string inner = first_difference(g.stream, h.stream, at);
            if (!inner.empty()) return inner;
        }
    }
    return "";
}

// The span of the `occurrence`-th token (depth first) whose text is `text`; a group matches
// its opening delimiter's text with its opening span, and its closing one with its closing
// span.
inline bool find_span_in(const tokens::TokenStream& stream, std::string_view text, int& occurrence, tokens::Span& out) {
    for (const tokens::TokenTree& t : stream) {
        std::string shown;
        tokens::Span span = t.span();
        if (const tokens::Group* g = t.group()) {
            const char* open[] = {"(", "{", "[", ""};
            shown = open[static_cast<int>(g->delimiter)];
            span = g->span_open;
        } else {
            shown = tokens::to_string(t);
        }
        if (shown == text && occurrence-- == 0) {
            out = span;
            return true;
        }
        if (const tokens::Group* g = t.group()) {
            const char* close[] = {")", "}", "]", ""};
            if (text == close[static_cast<int>(g->delimiter)] && *close[static_cast<int>(g->delimiter)] &&
                occurrence-- == 0) {
                out = g->span_close;
                return true;
            }
        }
        if (const tokens::Group* g = t.group()) {
            if (find_span_in(g->stream, text, occurrence, out)) return true;
        }
    }
    return false;
}

inline tokens::Span find_span(const tokens::TokenStream& stream, std::string_view text, int occurrence = 0) {
    tokens::Span out;
    if (!find_span_in(stream, text, occurrence, out)) ADD_FAILURE() << "no token `" << text << "`";
    return out;
}

}  // namespace tarvo::syntax::testing
