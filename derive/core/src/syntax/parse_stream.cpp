/*
 * Implements the token cursor that the parsers share. The peek methods test tokens at an offset
 * without moving; the parse and try methods run the same tests and then step forward through
 * next(), so a failed test leaves the position unchanged and the error points at the token that
 * did not fit. Lookahead gathers failed tests at one position into a single message, and
 * NestingGuard counts depth in a context shared with each entered stream.
 */
#include "syntax/parse_stream.hpp"

#include <array>

namespace tarvo::syntax {

using tokens::Group;
using tokens::Punct;
using tokens::TokenTree;

namespace {

// `'a` arrives as a joint `'` followed by an identifier. `i` must be a valid index; only the token
// after it is range-checked.
bool is_lifetime_at(const TokenStream& tokens, size_t i) {
    const Punct* p = tokens[i].punct();
    return p && p->ch == '\'' && p->spacing == tokens::Spacing::Joint && i + 1 < tokens.size() &&
           tokens[i + 1].ident();
}

}  // namespace

bool is_keyword(std::string_view word) {
    // The keywords of every edition. `async`, `await`, `dyn` and `try` became keywords in
    // 2018 and `gen` in 2024; before that they are names. rustc has already parsed the item
    // under its crate's edition, so such a word where a name stands was a name there.
    //
    // The words of each length, written one after the other: a name is compared only with
    // the keywords of its length, and most comparisons end at the first character. This runs
    // for every identifier the parser looks at, compiled without inlining, so it makes no
    // calls.
    static constexpr const char* by_length[] = {
        "",
        "",
        "asdofnifin",
        "boxforletmodmutpubrefuse",
        "Selfelseenumimplloopmoveprivselftruetype",
        "breakconstcratefalsefinalmacromatchsupertraitwherewhile",
        "becomeexternreturnstaticstructtypeofunsafe",
        "unsizedvirtual",
        "abstractcontinueoverride",
    };
    const size_t size = word.size();
    // The table has entries for lengths 0 to 8, so a longer word is rejected before it could index
    // past the end.
    if (size >= sizeof(by_length) / sizeof(by_length[0])) return false;
    const char* text = word.data();
    // Steps through the row one keyword at a time: for `mut` it compares `box`, `for`, `let`,
    // `mod` and then `mut`. Each row's length must be a multiple of its index, or a step would
    // jump over the terminator. The empty rows 0 and 1 end the loop at once, which matters for
    // size 0, where the step would not advance.
    for (const char* keyword = by_length[size]; *keyword; keyword += size) {
        size_t i = 0;
        while (i < size && keyword[i] == text[i]) ++i;
        if (i == size) return true;
    }
    return false;
}

const TokenTree& ParseStream::next() {
    return (*tokens_)[pos_++];
}

// A group reports its opening delimiter only, so a message about the next token does not cover the
// group's whole content.
Span ParseStream::span() const {
    const TokenTree* t = peek();
    if (!t) return end_span_;
    if (const Group* g = t->group()) return g->span_open;
    return t->span();
}

// Copies the half-open range from `start` to the cursor; `start` must not lie beyond the cursor.
TokenStream ParseStream::tokens_since(size_t start) const {
    return TokenStream(tokens_->begin() + static_cast<std::ptrdiff_t>(start),
                       tokens_->begin() + static_cast<std::ptrdiff_t>(pos_));
}

TokenStream ParseStream::take_rest() {
    size_t start = pos_;
    // The cursor moves to the end first, because tokens_since copies up to the cursor.
    pos_ = tokens_->size();
    return tokens_since(start);
}

bool ParseStream::peek_punct(std::string_view chars, size_t n) const {
    const size_t count = chars.size();
    const size_t at = pos_ + n;
    // The whole sequence must fit in the stream, so the loop below needs no further bounds checks.
    if (at + count > tokens_->size()) return false;
    const TokenTree* t = tokens_->data() + at;
    for (size_t i = 0; i < count; ++i) {
        const Punct* p = t[i].punct();
        if (!p || p->ch != chars[i]) return false;
        // The spacing of the last character is not checked. `::` needs a joint first `:`, but `=`
        // also matches the start of `==`, so a caller that wants a lone `=` must rule out `==`
        // itself.
        if (i + 1 < count && p->spacing != tokens::Spacing::Joint) return false;
    }
    return true;
}

bool ParseStream::peek_punct(char ch, size_t n) const {
    const size_t at = pos_ + n;
    if (at >= tokens_->size()) return false;
    const Punct* p = (*tokens_)[at].punct();
    return p && p->ch == ch;
}

bool ParseStream::peek_ident(std::string_view word, size_t n) const {
    const TokenTree* t = peek(n);
    return t && t->is_ident(word);
}

bool ParseStream::peek_plain_ident(size_t n) const {
    const TokenTree* t = peek(n);
    const Ident* i = t ? t->ident() : nullptr;
    if (!i) return false;
    // A raw identifier such as `r#type` is a name even though its word is a keyword.
    if (i->raw) return true;
    // `_` by its length and character: a string comparison would be a call per identifier.
    const std::string& text = i->text;
    return !is_keyword(text) && !(text.size() == 1 && text[0] == '_');
}

bool ParseStream::peek_any_ident(size_t n) const {
    const TokenTree* t = peek(n);
    return t && t->ident();
}

size_t ParseStream::lifetime_width(size_t n) const {
    if (pos_ + n >= tokens_->size()) return 0;
    if (is_lifetime_at(*tokens_, pos_ + n)) return 2;
    const Group* g = peek_invisible_group(n);
    // The group must hold exactly the two tokens of a lifetime; with anything more, it is not
    // treated as one.
    return g && g->stream.size() == 2 && is_lifetime_at(g->stream, 0) ? 1 : 0;
}

bool ParseStream::peek_group(Delimiter d, size_t n) const {
    const TokenTree* t = peek(n);
    const Group* g = t ? t->group() : nullptr;
    return g && g->delimiter == d;
}

const Group* ParseStream::peek_invisible_group(size_t n) const {
    const TokenTree* t = peek(n);
    const Group* g = t ? t->group() : nullptr;
    return g && g->delimiter == Delimiter::None ? g : nullptr;
}

bool ParseStream::peek_literal(size_t n) const {
    const TokenTree* t = peek(n);
    return t && t->literal();
}

Ident ParseStream::parse_ident() {
    // The two messages differ so that a keyword used as a name is reported by its text.
    if (!peek_plain_ident()) {
        if (peek_any_ident()) {
            throw error("expected identifier, found keyword `" + peek()->ident()->text + "`");
        }
        throw error_expected("identifier");
    }
    return *next().ident();
}

Ident ParseStream::parse_any_ident() {
    if (!peek_any_ident()) throw error_expected("identifier");
    return *next().ident();
}

Span ParseStream::parse_keyword(std::string_view word) {
    if (!peek_ident(word)) throw error_expected("`" + std::string(word) + "`");
    return next().ident()->span;
}

std::optional<Span> ParseStream::try_keyword(std::string_view word) {
    // Returns the keyword's span, which is all that callers need to store, and consumes nothing
    // when the word is absent.
    if (!peek_ident(word)) return std::nullopt;
    return next().ident()->span;
}

Lifetime ParseStream::parse_lifetime() {
    size_t width = lifetime_width();
    if (width == 0) throw error_expected("lifetime");
    if (width == 1) {
        // The inner call sees the bare `'a` with width 2, so this recursion goes one level deep.
        // The group's delimiters are recorded afterwards, since the inner stream does not contain
        // them.
        const Group& group = *next().group();
        Lifetime lt = enter(group).parse_lifetime();
        lt.group = Delim::of(group);
        return lt;
    }
    Lifetime lt;
    lt.apostrophe = next().punct()->span;
    lt.ident = *next().ident();
    return lt;
}

const Group& ParseStream::parse_group(Delimiter d) {
    if (!peek_group(d)) {
        // The switch only picks the wording; each case throws, so the return below runs only when
        // the delimiter matched.
        switch (d) {
            case Delimiter::Parenthesis: throw error_expected("parentheses");
            case Delimiter::Brace: throw error_expected("curly braces");
            case Delimiter::Bracket: throw error_expected("square brackets");
            case Delimiter::None: throw error_expected("invisible group");
        }
    }
    return *next().group();
}

Literal ParseStream::parse_literal() {
    if (!peek_literal()) throw error_expected("literal");
    return *next().literal();
}

Error ParseStream::error(std::string msg) const {
    const TokenTree* t = peek();
    // At the end there is no token to point at, so the error goes to the end span: for an entered
    // group, its closing delimiter.
    if (!t) return Error(end_span_, std::move(msg));
    // A group is marked from its opening to its closing delimiter, unlike in span().
    if (const Group* g = t->group()) return Error(g->span_open, g->span_close, std::move(msg));
    return Error(t->span(), std::move(msg));
}

Error ParseStream::error_expected(const std::string& what) const {
    if (is_empty()) return error("unexpected end of input, expected " + what);
    return error("expected " + what);
}

void ParseStream::expect_end() const {
    if (!is_empty()) throw error("unexpected token");
}

// --- Lookahead

bool Lookahead::punct(std::string_view chars) {
    // A successful test records nothing. Tests must be made at the same position as error(), which
    // reports at the stream's current token.
    if (input_.peek_punct(chars)) return true;
    expected_.push_back("`" + std::string(chars) + "`");
    return false;
}

bool Lookahead::ident(std::string_view word) {
    if (input_.peek_ident(word)) return true;
    expected_.push_back("`" + std::string(word) + "`");
    return false;
}

bool Lookahead::plain_ident() {
    if (input_.peek_plain_ident()) return true;
    expected_.push_back("identifier");
    return false;
}

bool Lookahead::lifetime() {
    if (input_.peek_lifetime()) return true;
    expected_.push_back("lifetime");
    return false;
}

bool Lookahead::group(Delimiter d) {
    if (input_.peek_group(d)) return true;
    switch (d) {
        case Delimiter::Parenthesis: expected_.push_back("parentheses"); break;
        case Delimiter::Brace: expected_.push_back("curly braces"); break;
        case Delimiter::Bracket: expected_.push_back("square brackets"); break;
        case Delimiter::None: expected_.push_back("invisible group"); break;
    }
    return false;
}

bool Lookahead::literal() {
    if (input_.peek_literal()) return true;
    expected_.push_back("literal");
    return false;
}

Error Lookahead::error() const {
    std::string what;
    // With no recorded expectation there is nothing to list, so the message only says what was
    // met.
    if (expected_.empty()) {
        return input_.is_empty() ? input_.error("unexpected end of input") : input_.error("unexpected token");
    }
    // One expectation stands alone, two give "a or b", and three or more give "one of: a, b, c".
    // error_expected then puts "expected " in front, and mentions the end of input if that is
    // where the stream stands.
    if (expected_.size() == 1) {
        what = expected_[0];
    } else if (expected_.size() == 2) {
        what = expected_[0] + " or " + expected_[1];
    } else {
        what = "one of: ";
        for (size_t i = 0; i < expected_.size(); ++i) {
            if (i) what += ", ";
            what += expected_[i];
        }
    }
    return input_.error_expected(what);
}

// --- NestingGuard

NestingGuard::NestingGuard(const ParseStream& input, size_t levels) : input_(input), context_(input.context()) {
    for (size_t i = 0; i < levels; ++i) deepen();
}

void NestingGuard::deepen() {
    // The limit is tested before counting, so a throw here leaves both counters as they were.
    // `levels_` grows together with the shared depth, which lets the destructor take back exactly
    // what this guard added.
    if (context_.depth >= context_.limit) {
        // Each level of a type or expression counts one or two steps, so the message names
        // no number.
        throw input_.error("nesting limit exceeded: types, bounds or expressions nested too deeply");
    }
    ++context_.depth;
    ++levels_;
}

}  // namespace tarvo::syntax
