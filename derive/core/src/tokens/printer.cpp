/*
 * Writes a token stream as text by walking its trees with an explicit stack of frames, one for
 * each group being printed. Before a token is written, `separate` looks at what came last and
 * decides whether a space is needed; afterwards the token is recorded in `previous_`. That order
 * matters, because the spacing rules compare the old token with the new one.
 */
#include "tokens/printer.hpp"

#include <vector>

namespace tarvo::tokens {

namespace {

// `Delimiter::None` has no character; `open` and `close` return before asking for one, so the 0 is
// never written.
char open_char(Delimiter d) {
    switch (d) {
        case Delimiter::Parenthesis: return '(';
        case Delimiter::Brace: return '{';
        case Delimiter::Bracket: return '[';
        case Delimiter::None: break;
    }
    return 0;
}

char close_char(Delimiter d) {
    switch (d) {
        case Delimiter::Parenthesis: return ')';
        case Delimiter::Brace: return '}';
        case Delimiter::Bracket: return ']';
        case Delimiter::None: break;
    }
    return 0;
}

// What was printed last, which decides the separator before the next token.
struct Previous {
    // `Nothing` holds at the start and just after an opening delimiter, where no space is wanted.
    enum class Kind { Nothing, Punct, Other } kind = Kind::Nothing;
    char ch = 0;
    Spacing spacing = Spacing::Alone;
};

// Iterative over groups, so any depth prints without growing the native stack.
class Printer {
public:
    std::string print(const TokenTree* trees, size_t count) {
        // The input is treated as the contents of an invisible group, so finishing it writes no
        // closing delimiter.
        std::vector<Frame> frames{Frame{trees, count, 0, Delimiter::None}};
        while (!frames.empty()) {
            Frame& frame = frames.back();
            if (frame.next == frame.count) {
                close(frame.delimiter);
                frames.pop_back();
                continue;
            }
            // The position moves on before a group is pushed, so the parent resumes at the next
            // sibling. `push_back` may reallocate the frames, so `frame` must not be used after
            // it.
            const TokenTree& tree = frame.trees[frame.next++];
            if (const Group* g = tree.group()) {
                open(g->delimiter);
                frames.push_back(Frame{g->stream.data(), g->stream.size(), 0, g->delimiter});
            } else {
                leaf(tree);
            }
        }
        // Moving the text out leaves the printer spent, so one `Printer` serves one call.
        return std::move(out_);
    }

private:
    struct Frame {
        // Borrowed from the caller's stream, which must stay unchanged while printing.
        const TokenTree* trees;
        size_t count;
        size_t next;
        Delimiter delimiter;
    };

    void open(Delimiter d) {
        // `previous_` is left alone, so spacing runs through an invisible group as if its contents
        // stood in the parent.
        if (d == Delimiter::None) return;
        separate(false, false, '\0');
        out_ += open_char(d);
        previous_ = Previous{};
    }

    void close(Delimiter d) {
        if (d == Delimiter::None) return;
        out_ += close_char(d);
        // A closed group counts as a non-punct, so `(a)` followed by a comma prints as `(a),`.
        previous_ = Previous{Previous::Kind::Other};
    }

    void leaf(const TokenTree& tree) {
        if (const Punct* p = tree.punct()) {
            separate(true, false, p->ch);
            out_ += p->ch;
            previous_ = Previous{Previous::Kind::Punct, p->ch, p->spacing};
        } else if (const Ident* i = tree.ident()) {
            separate(false, true, '\0');
            if (i->raw) out_ += "r#";
            out_ += i->text;
            previous_ = Previous{Previous::Kind::Other};
        } else if (const Literal* l = tree.literal()) {
            separate(false, false, '\0');
            out_ += l->text;
            previous_ = Previous{Previous::Kind::Other};
        }
    }

    // Writes the space that must or should come before the next token.
    void separate(bool is_punct, bool is_ident, char ch) {
        if (previous_.kind == Previous::Kind::Nothing) return;
        if (previous_.kind == Previous::Kind::Punct && previous_.spacing == Spacing::Joint) {
            if (joint_without_space(is_punct, is_ident, ch)) return;
        } else if (previous_.kind == Previous::Kind::Other && is_punct && (ch == ',' || ch == ';')) {
            return;
        }
        out_ += ' ';
    }

    // A joint punct touches what follows, unless touching would change the tokens: `'` only
    // makes a lifetime before an identifier, and `/` before `/` or `*` would open a comment.
    bool joint_without_space(bool is_punct, bool is_ident, char ch) const {
        // Before anything but an identifier, a touching `'` could be read as the start of a
        // character literal.
        if (previous_.ch == '\'') return is_ident;
        if (previous_.ch == '/' && is_punct && (ch == '/' || ch == '*')) return false;
        return true;
    }

    std::string out_;
    Previous previous_;
};

}  // namespace

std::string to_string(const TokenStream& stream) { return Printer().print(stream.data(), stream.size()); }

// A single tree is passed as an array of one.
std::string to_string(const TokenTree& tree) { return Printer().print(&tree, 1); }

}  // namespace tarvo::tokens
