// Token trees: what the compiler hands us and what we hand back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tokens/tagged.hpp"
#include "tokens/text.hpp"

namespace tarvo::tokens {

// The deepest nesting of groups that the lexer and the wire decoder accept: above anything
// rustc compiles (about 10,500 nested parentheses in a type), and low enough that the
// recursive walks over trees this deep fit the stack the core runs on (see lib.hpp).
constexpr size_t kMaxNesting = 16384;

// A handle into this invocation's span table, kept by the bridge. The core
// never sees a real span; it only copies handles from input to output.
class Span {
public:
    constexpr Span() = default;
    static constexpr Span call_site() { return Span(); }
    static constexpr Span from_handle(uint32_t handle) { return Span(handle); }

    // Resolves names as the call site does but points at where `location` points: generated
    // tokens such as `self` that must resolve at the derive, while an error about the
    // expression they are part of is shown at the user's tokens.
    static constexpr Span call_site_located_at(Span location) {
        return location.is_call_site() ? Span() : Span(location.location().handle_ | kCallSiteFlag);
    }

    // The handle as the wire format carries it (the flag included).
    constexpr uint32_t handle() const { return handle_; }
    constexpr bool is_call_site() const { return handle_ == 0; }
    constexpr bool resolves_at_call_site() const { return handle_ == 0 || (handle_ & kCallSiteFlag) != 0; }
    // The span of the input this one points at (itself, unless it only borrows a location).
    constexpr Span location() const { return Span(handle_ & ~kCallSiteFlag); }
    constexpr bool operator==(const Span&) const = default;

    static constexpr uint32_t kCallSiteFlag = 0x80000000u;

private:
    constexpr explicit Span(uint32_t handle) : handle_(handle) {}
    uint32_t handle_ = 0;  // 0 is the macro's call site
};

enum class Delimiter : uint8_t { Parenthesis, Brace, Bracket, None };
enum class Spacing : uint8_t { Alone, Joint };

struct Ident {
    Text text;  // without the `r#` of a raw identifier
    bool raw = false;
    Span span;

    Ident() = default;
    Ident(Text text_, Span span_ = {}, bool raw_ = false)
        : text(std::move(text_)), raw(raw_), span(span_) {}
    bool operator==(std::string_view s) const { return !raw && text == s; }
};

// The identifier as written, with the `r#` of a raw identifier: for messages and names
// that show the user's spelling.
inline std::string ident_string(const Ident& ident) { return ident.raw ? "r#" + ident.text : ident.text.str(); }

struct Punct {
    char ch = 0;
    Spacing spacing = Spacing::Alone;
    Span span;
};

// A literal keeps its source text exactly (`"a\n"`, `0x1Fu8`, `r#"x"#`, `'c'`).
struct Literal {
    Text text;
    Span span;
};

struct TokenTree;
using TokenStream = std::vector<TokenTree>;

struct Group {
    Delimiter delimiter = Delimiter::None;
    TokenStream stream;
    Span span;        // the whole group
    Span span_open;   // the opening delimiter
    Span span_close;  // the closing delimiter

    // A group whose three spans are all `s`.
    static Group with_span(Delimiter d, TokenStream stream, Span s);
};

enum class TokenKind : uint8_t { Ident, Punct, Literal, Group };

struct TokenTree {
    // The special members are the storage's, inline: every expansion copies and moves trees
    // for each token it builds.
    Tagged<TokenKind, Ident, Punct, Literal, Group> node;

    TokenTree(Ident i) : node(std::in_place, std::move(i)) {}
    TokenTree(Punct p) : node(std::in_place, p) {}
    TokenTree(Literal l) : node(std::in_place, std::move(l)) {}
    TokenTree(Group g) : node(std::in_place, std::move(g)) {}
    // Builds the kind `K` in place, with no temporary to move.
    template <class K, class... Args>
    TokenTree(std::in_place_type_t<K> kind, Args&&... args) : node(kind, std::forward<Args>(args)...) {}

    TokenKind kind() const { return node.kind(); }
    const Ident* ident() const { return node.get_if<Ident>(); }
    const Punct* punct() const { return node.get_if<Punct>(); }
    const Literal* literal() const { return node.get_if<Literal>(); }
    const Group* group() const { return node.get_if<Group>(); }
    Ident* ident() { return node.get_if<Ident>(); }
    Punct* punct() { return node.get_if<Punct>(); }
    Literal* literal() { return node.get_if<Literal>(); }
    Group* group() { return node.get_if<Group>(); }

    bool is_ident(std::string_view s) const { auto* i = ident(); return i && *i == s; }
    bool is_punct(char c) const { auto* p = punct(); return p && p->ch == c; }

    // The span an error at this token points at (the whole group for groups).
    Span span() const;
    // Sets the span of this token; for a group all three spans.
    void set_span(Span s);
};

// Defined once TokenTree is complete, which clang needs to instantiate the stream's members.
inline Group Group::with_span(Delimiter d, TokenStream stream, Span s) {
    return Group{d, std::move(stream), s, s, s};
}

// Replaces every span in the stream, recursively.
void respan(TokenStream& stream, Span span);

// Appends `tail` to `head`, by move.
inline void extend(TokenStream& head, TokenStream&& tail) {
    if (head.empty()) {
        head = std::move(tail);
        return;
    }
    // Growth stays geometric: reserving exactly what one call needs would make a loop of
    // appends quadratic.
    const size_t needed = head.size() + tail.size();
    if (head.capacity() < needed) head.reserve(needed > 2 * head.capacity() ? needed : 2 * head.capacity());
    for (auto& t : tail) head.push_back(std::move(t));
}
inline void extend(TokenStream& head, const TokenStream& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
}

}  // namespace tarvo::tokens
