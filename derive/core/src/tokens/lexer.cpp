/*
 * Turns source text into nested token streams in a single forward pass. `Lexer::run` alternates
 * between skipping trivia and lexing one token, and each token is appended to `current_`, the
 * stream of the innermost open group. An opening delimiter parks that stream on a stack and a
 * closing one wraps it into a group and restores the outer stream. Spans are either handles into a
 * recorded list of ranges or one fixed span, depending on the entry point. Errors travel as
 * `ScanFailure` exceptions, which the two entry points turn into `LexError` values.
 */
#include "tokens/lexer.hpp"

#include <optional>
#include <utility>

#include "tokens/literal.hpp"
#include "tokens/scan.hpp"

namespace tarvo::tokens {

namespace {

using scan::DocStyle;
using scan::ScanFailure;
using scan::Source;

// UTF-8 continuation bytes have the form 10xxxxxx. For `é`, bytes C3 A9, only C3 passes as a new
// character, so the column moves by one.
bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Turns byte offsets into line and column; offsets must be asked for in increasing order,
// so the whole text is walked once.
class PositionTracker {
public:
    explicit PositionTracker(std::string_view text) : text_(text) {}

    // The tracker cannot go back: for an offset behind the current one it returns the current
    // position. An offset past the end stops at the end of the text.
    LineColumn at(size_t offset) {
        for (; offset_ < offset && offset_ < text_.size(); ++offset_) {
            char c = text_[offset_];
            if (c == '\n') {
                ++position_.line;
                position_.column = 0;
            } else if (!is_continuation_byte(c)) {
                ++position_.column;
            }
        }
        return position_;
    }

private:
    std::string_view text_;
    size_t offset_ = 0;
    LineColumn position_;
};

// Starts a fresh tracker because an error may point backwards, as an unclosed delimiter does to
// its opening.
LineColumn position_of(std::string_view text, size_t offset) { return PositionTracker(text).at(offset); }

std::optional<Delimiter> opening(char c) {
    switch (c) {
        case '(': return Delimiter::Parenthesis;
        case '{': return Delimiter::Brace;
        case '[': return Delimiter::Bracket;
        default: return std::nullopt;
    }
}

std::optional<Delimiter> closing(char c) {
    switch (c) {
        case ')': return Delimiter::Parenthesis;
        case '}': return Delimiter::Brace;
        case ']': return Delimiter::Bracket;
        default: return std::nullopt;
    }
}

bool cannot_be_raw(std::string_view name) {
    return name == "_" || name == "crate" || name == "self" || name == "super" || name == "Self";
}

std::string describe_char(const Source& src, size_t pos) {
    CodePoint cp = src.code_point(pos);
    // These control characters are a single byte in UTF-8, so a slice of one byte holds the whole
    // character.
    if (cp.value < 0x20 || cp.value == 0x7F) return debug_string(src.slice(pos, pos + 1));
    return std::string(src.slice(pos, pos + cp.length));
}

// Lexes the whole text into trees, keeping an explicit stack of open groups so that nesting
// costs no native stack.
class Lexer {
public:
    Lexer(std::string_view text, bool record_positions, Span fixed_span)
        : src_(text), tracker_(text), record_positions_(record_positions), fixed_span_(fixed_span) {}

    TokenStream run(size_t pos) {
        for (;;) {
            size_t start = skip_trivia(pos);
            if (src_.at_end(start)) break;
            // `start == pos` means no trivia was skipped, which `lex_token` needs to tell `+=`
            // from `+ =`.
            pos = lex_token(start, start == pos);
        }
        // The top of the stack is the innermost open group, so `( [` is reported at the `[`.
        if (!open_.empty()) throw ScanFailure{"unclosed delimiter", open_.back().open_offset};
        return std::move(current_);
    }

    std::vector<SourceRange> take_positions() { return std::move(positions_); }

private:
    struct OpenGroup {
        Delimiter delimiter;
        // The tokens that came before the group at its own level; they become `current_` again
        // when it closes.
        TokenStream outer;
        size_t open_offset;
        Span whole;
        Span open;
    };

    // Whitespace and plain comments; stops at a doc comment, which is a token.
    size_t skip_trivia(size_t pos) const {
        while (!src_.at_end(pos)) {
            char c = src_.at(pos);
            if (c == '/' && (src_.at(pos + 1) == '/' || src_.at(pos + 1) == '*')) {
                if (scan::doc_comment_style(src_, pos) != DocStyle::None) return pos;
                pos = src_.at(pos + 1) == '/' ? scan::scan_line_comment(src_, pos)
                                              : scan::scan_block_comment(src_, pos);
                continue;
            }
            // A `/` that starts no comment also gets here and, not being whitespace, is returned
            // as the start of a token.
            CodePoint cp = src_.code_point(pos);
            if (!is_whitespace(cp.value)) return pos;
            pos += cp.length;
        }
        return pos;
    }

    // Lexes the token at `start`; `adjacent` when no trivia separates it from the previous one.
    size_t lex_token(size_t start, bool adjacent) {
        char c = src_.at(start);
        // The flag is read and cleared for each token, and only `emit_punct` sets it again. A
        // group, literal or word in between therefore breaks a run of puncts.
        bool was_punct = last_was_punct_;
        last_was_punct_ = false;
        // Must come before the punct check, which would otherwise split a doc comment into
        // slashes.
        if (c == '/') {
            DocStyle style = scan::doc_comment_style(src_, start);
            if (style != DocStyle::None) return lex_doc_comment(start, style);
        }
        if (auto d = opening(c)) return open_group(start, *d);
        if (auto d = closing(c)) return close_group(start, *d);
        if (c == '\'') return lex_quote(start);
        if (c == '"') return emit_literal(start, scan::scan_quoted_string(src_, start));
        if (scan::is_digit(c)) return emit_literal(start, scan::scan_number(src_, start));
        if (scan::is_punct_char(c)) return emit_punct(start, adjacent && was_punct);
        if (src_.ident_start_at(start)) return lex_word(start);
        throw ScanFailure{"unknown start of token: " + describe_char(src_, start), start};
    }

    size_t emit_punct(size_t start, bool joins_previous) {
        // Whether a punct is joint is known only once the next one arrives. In `+=` the `+` is
        // stored as alone and changed to joint when the adjacent `=` is lexed. The flag guarantees
        // that the last token of `current_` is a punct.
        if (joins_previous) current_.back().punct()->spacing = Spacing::Joint;
        current_.push_back(Punct{src_.at(start), Spacing::Alone, span_of(start, start + 1)});
        last_was_punct_ = true;
        return start + 1;
    }

    size_t emit_literal(size_t start, size_t end) {
        current_.push_back(Literal{std::string(src_.slice(start, end)), span_of(start, end)});
        return end;
    }

    // The span starts at `start` and so includes an `r#`, while the stored text begins at
    // `text_start` without it.
    size_t emit_ident(size_t start, size_t text_start, size_t end, bool raw) {
        std::string text(src_.slice(text_start, end));
        if (raw && cannot_be_raw(text)) throw ScanFailure{"`" + text + "` cannot be a raw identifier", start};
        current_.push_back(Ident(std::move(text), span_of(start, end), raw));
        return end;
    }

    // An identifier, a raw identifier, or a literal with a prefix (`b'x'`, `br"x"`, `c"x"`, ...).
    size_t lex_word(size_t start) {
        char c = src_.at(start);
        char next = src_.at(start + 1);
        // Tested before raw strings, since both can begin with `r#`: `r#a` is an identifier,
        // `r#"a"#` a string.
        if (c == 'r' && next == '#' && src_.ident_start_at(start + 2)) {
            return emit_ident(start, start + 2, src_.skip_ident_continue(start + 2), true);
        }
        if (c == 'r' && (next == '"' || next == '#')) {
            return emit_literal(start, scan::scan_raw_string(src_, start + 1));
        }
        // For prefixed literals the scanner starts after the prefix, but the token is cut from
        // `start`, so its text keeps the prefix.
        if (c == 'b' && next == '\'') return emit_literal(start, scan::scan_char(src_, start + 1));
        if ((c == 'b' || c == 'c') && next == '"') {
            return emit_literal(start, scan::scan_quoted_string(src_, start + 1));
        }
        if ((c == 'b' || c == 'c') && next == 'r' && (src_.at(start + 2) == '"' || src_.at(start + 2) == '#')) {
            return emit_literal(start, scan::scan_raw_string(src_, start + 2));
        }
        return emit_ident(start, start, src_.skip_ident_continue(start), false);
    }

    // A lifetime (`'a`, `'r#a`) or a character literal.
    size_t lex_quote(size_t start) {
        size_t first = start + 1;
        if (src_.at_end(first)) throw ScanFailure{"unterminated character literal", start};
        CodePoint cp = src_.code_point(first);
        // The closing quote decides: `'a'` is a character and `'a` a lifetime. The step is
        // `cp.length` because the character may take several bytes.
        bool second_is_quote = src_.at(first + cp.length) == '\'';
        // Digits are let through only to get a fitting error below; `'1'` is still a character
        // literal because its second quote is checked first.
        bool can_be_lifetime = !second_is_quote && (is_ident_start(cp.value) || scan::is_digit(src_.at(first)));
        if (!can_be_lifetime) return emit_literal(start, scan::scan_char(src_, start));

        bool raw = src_.at(first) == 'r' && src_.at(first + 1) == '#' && src_.ident_start_at(first + 2);
        size_t name_start = raw ? first + 2 : first;
        size_t end = src_.skip_ident_continue(name_start);
        // Catches `'ab'`, where the name runs up to a quote. It comes before the digit check, so
        // `'12'` is also reported as a character literal that is too long.
        if (src_.at(end) == '\'') throw ScanFailure{"character literal may only contain one codepoint", start};
        if (scan::is_digit(src_.at(first))) throw ScanFailure{"lifetimes cannot start with a number", start};
        current_.push_back(Punct{'\'', Spacing::Joint, span_of(start, first)});
        return emit_ident(first, name_start, end, raw);
    }

    // `/// text` becomes `# [doc = "text"]`, `//! text` becomes `# ! [doc = "text"]`, every
    // token spanned over the whole comment, as the compiler hands doc comments to macros.
    size_t lex_doc_comment(size_t start, DocStyle style) {
        bool line = src_.at(start + 1) == '/';
        size_t end = line ? scan::scan_line_comment(src_, start) : scan::scan_block_comment(src_, start);
        std::string_view body = line ? src_.slice(start + 3, end) : src_.slice(start + 3, end - 2);
        // With CRLF line ends the `\r` would otherwise become part of the doc text.
        if (line && !body.empty() && body.back() == '\r') body.remove_suffix(1);

        // The attribute's brackets are a group like any other and count toward the limit.
        if (open_.size() >= kMaxNesting) throw ScanFailure{"tokens nested too deeply", start};
        Span span = span_of(start, end);
        current_.push_back(Punct{'#', Spacing::Alone, span});
        if (style == DocStyle::Inner) current_.push_back(Punct{'!', Spacing::Alone, span});
        TokenStream attribute;
        attribute.push_back(Ident("doc", span));
        attribute.push_back(Punct{'=', Spacing::Alone, span});
        attribute.push_back(Literal{"\"" + escape_doc_text(body) + "\"", span});
        current_.push_back(Group::with_span(Delimiter::Bracket, std::move(attribute), span));
        return end;
    }

    size_t open_group(size_t start, Delimiter delimiter) {
        // Checked before the push, so at most `kMaxNesting` groups are open at once.
        if (open_.size() >= kMaxNesting) throw ScanFailure{"tokens nested too deeply", start};
        Span whole = open_whole_span(start);
        Span open = span_of(start, start + 1);
        open_.push_back(OpenGroup{delimiter, std::move(current_), start, whole, open});
        // The contents start in a fresh stream, so nothing depends on what the move left in
        // `current_`.
        current_ = TokenStream{};
        return start + 1;
    }

    size_t close_group(size_t start, Delimiter delimiter) {
        std::string shown(1, src_.at(start));
        if (open_.empty()) throw ScanFailure{"unexpected closing delimiter: `" + shown + "`", start};
        if (open_.back().delimiter != delimiter) {
            throw ScanFailure{"mismatched closing delimiter: `" + shown + "`", start};
        }
        OpenGroup group = std::move(open_.back());
        open_.pop_back();
        Span close = span_of(start, start + 1);
        // Must follow the `span_of` call for the closing delimiter, whose recorded range it reads.
        close_whole_span(group.whole, close);
        // At this point `current_` holds exactly the contents of the group; the outer stream is
        // restored next and the finished group appended to it.
        Group tree{delimiter, std::move(current_), group.whole, group.open, close};
        current_ = std::move(group.outer);
        current_.push_back(std::move(tree));
        return start + 1;
    }

    Span span_of(size_t begin, size_t end) {
        if (!record_positions_) return fixed_span_;
        // Braced initialisation evaluates left to right, so the tracker is asked for `begin`
        // before `end`, as its increasing order requires. Spans must likewise be made in source
        // order.
        positions_.push_back(SourceRange{tracker_.at(begin), tracker_.at(end), uint32_t(begin), uint32_t(end)});
        // The size after the push is the handle, so the first range, at index 0, has handle 1.
        return Span::from_handle(uint32_t(positions_.size()));
    }

    // A group's whole span starts at its opening delimiter and is finished at its closing one.
    Span open_whole_span(size_t begin) {
        if (!record_positions_) return fixed_span_;
        LineColumn start = tracker_.at(begin);
        positions_.push_back(SourceRange{start, start, uint32_t(begin), uint32_t(begin)});
        return Span::from_handle(uint32_t(positions_.size()));
    }

    void close_whole_span(Span whole, Span close) {
        if (!record_positions_) return;
        SourceRange& range = positions_[whole.handle() - 1];
        // Nothing is added to the vector while these two references are in use; growth could
        // invalidate them.
        const SourceRange& end = positions_[close.handle() - 1];
        range.end = end.end;
        range.end_offset = end.end_offset;
    }

    Source src_;
    PositionTracker tracker_;
    bool record_positions_;
    Span fixed_span_;
    std::vector<SourceRange> positions_;
    std::vector<OpenGroup> open_;
    TokenStream current_;
    bool last_was_punct_ = false;
};

// Skips a byte order mark and a `#!` line that does not begin an inner attribute.
size_t skip_file_header(std::string_view text) {
    size_t pos = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    if (text.substr(pos, 2) != "#!") return pos;
    size_t after = text.find_first_not_of(" \t\r\n", pos + 2);
    // `#![allow(x)]` and `#! [allow(x)]` are attributes and are kept, while `#!/bin/sh` is
    // skipped.
    if (after != std::string_view::npos && text[after] == '[') return pos;
    size_t newline = text.find('\n', pos);
    // Stops at the newline and leaves it to be skipped as whitespace. The result is an offset into
    // the full text, so recorded positions still count the skipped header.
    return newline == std::string_view::npos ? text.size() : newline;
}

LexError to_error(std::string_view text, const ScanFailure& failure) {
    return LexError{failure.message, uint32_t(failure.offset), position_of(text, failure.offset)};
}

// Offsets and handles are 32-bit; longer text is refused rather than silently truncated.
std::optional<LexError> too_long(std::string_view text) {
    // The bound is half the 32-bit range because handles can outnumber bytes: `()` takes three
    // handles for two bytes, so 2^31 bytes need about 3.2 billion, still below 2^32.
    if (text.size() < (size_t{1} << 31)) return std::nullopt;
    return LexError{"source text too long", 0, {}};
}

}  // namespace

std::string to_rustc_position(LineColumn position) {
    return std::to_string(position.line) + ":" + std::to_string(position.column + 1);
}

SourceLexResult lex_source(std::string_view text) {
    if (auto error = too_long(text)) return *error;
    Lexer lexer(text, true, Span::call_site());
    try {
        TokenStream tokens = lexer.run(skip_file_header(text));
        return Lexed{std::move(tokens), lexer.take_positions()};
    } catch (const ScanFailure& failure) {
        return to_error(text, failure);
    }
}

SpanLexResult lex_with_span(std::string_view text, Span span) {
    if (auto error = too_long(text)) return *error;
    Lexer lexer(text, false, span);
    try {
        // Starts at 0 without skipping a header, so a leading `#!` in this text is lexed as
        // puncts.
        return lexer.run(0);
    } catch (const ScanFailure& failure) {
        return to_error(text, failure);
    }
}

}  // namespace tarvo::tokens
