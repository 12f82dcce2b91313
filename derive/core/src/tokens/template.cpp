/*
 * Compiles template text into a tree of pieces once, then replays that tree for each expansion.
 * The constructor lexes the text, has `Compiler` turn the tokens into pieces, counts how often
 * each placeholder name occurs and marks those whose value may be moved; after that the pieces are
 * const. Each expansion makes its own `Expander`, which walks the pieces in order and appends to
 * the output, keeping a stack of the current items of the running repetitions and a cache of
 * printed values. Malformed templates and unsuitable bindings end in a `std::logic_error` thrown
 * by `fault`.
 */
#include "tokens/template.hpp"

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "tokens/lexer.hpp"
#include "tokens/tagged.hpp"

namespace tarvo::tokens {

// The compiled template: tokens to copy, placeholders to fill, groups, and repetitions.
struct Template::Piece {
    struct Token {
        TokenTree tree;  // an identifier, punct or literal; its span is chosen at expansion
    };
    struct Placeholder {
        std::string name;
        // The only use of its name in the template, outside repetitions (`sole`), or at the
        // first level of one (`sole_per_item`: each item of the list is used once): an rvalue
        // value can be moved into the output instead of copied.
        bool sole = false;
        bool sole_per_item = false;
    };
    struct Nested {
        Delimiter delimiter;
        std::vector<Piece> pieces;
    };
    struct Repetition {
        std::vector<Piece> pieces;
        std::optional<Punct> separator;
        std::vector<std::string> names;  // placeholders inside, outside nested repetitions
    };
    // Listed in the same order as the alternatives of `node`. `Expander::expand` switches on the
    // kind and dereferences the matching `get_if` unchecked, so the two lists have to agree.
    enum class Kind : unsigned char { Token, Placeholder, Nested, Repetition };
    Tagged<Kind, Token, Placeholder, Nested, Repetition> node;

    template <class K>
        requires(decltype(node)::template holds<K>)
    Piece(K kind) : node(std::in_place, std::move(kind)) {}
};

namespace {

using Piece = Template::Piece;

[[noreturn]] void fault(const std::string& what, std::string_view excerpt) {
    throw std::logic_error(what + " in template `" + std::string(excerpt) + "`");
}

// Squeezes each run of whitespace to one space and drops it at both ends: `  impl\n    #x ` gives
// `impl #x`. At 60 characters the result is cut and gets `...`, even if the text ends exactly
// there.
std::string excerpt_of(std::string_view text) {
    constexpr size_t kLength = 60;
    std::string out;
    for (char c : text) {
        bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (space && (out.empty() || out.back() == ' ')) continue;
        out += space ? ' ' : c;
        if (out.size() >= kLength) return out + "...";
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Gathers each name once, in order of first use, so that no list drives the same repetition twice.
// Groups are searched, but nested repetitions are not: they collect their own names.
void collect_names(const std::vector<Piece>& pieces, std::vector<std::string>& names) {
    for (const Piece& piece : pieces) {
        if (auto* p = piece.node.get_if<Piece::Placeholder>()) {
            bool seen = false;
            for (const auto& n : names) seen = seen || n == p->name;
            if (!seen) names.push_back(p->name);
        } else if (auto* n = piece.node.get_if<Piece::Nested>()) {
            collect_names(n->pieces, names);
        }
    }
}

// Unlike `collect_names`, this also descends into repetitions, because a second use anywhere in
// the template rules out a move. The views in `counts` point into the names held by `pieces`,
// which must stay alive while `counts` is read.
void count_names(const std::vector<Piece>& pieces, std::vector<std::pair<std::string_view, int>>& counts) {
    for (const Piece& piece : pieces) {
        if (auto* p = piece.node.get_if<Piece::Placeholder>()) {
            bool seen = false;
            for (auto& [name, count] : counts) {
                if (name == p->name) count += 1, seen = true;
            }
            if (!seen) counts.emplace_back(p->name, 1);
        } else if (auto* n = piece.node.get_if<Piece::Nested>()) {
            count_names(n->pieces, counts);
        } else if (auto* r = piece.node.get_if<Piece::Repetition>()) {
            count_names(r->pieces, counts);
        }
    }
}

// Marks the placeholders whose value is used once per expansion (see Placeholder); `depth` is
// the number of repetitions around `pieces`.
void mark_sole_uses(std::vector<Piece>& pieces, const std::vector<std::pair<std::string_view, int>>& counts,
                    int depth) {
    for (Piece& piece : pieces) {
        if (auto* p = piece.node.get_if<Piece::Placeholder>()) {
            bool once = false;
            for (const auto& [name, count] : counts) once = once || (name == p->name && count == 1);
            // In `#a #(#b #(#c)*)*`, `a` is sole and `b` is sole per item, but `c` is neither: the
            // inner list runs again for each item of the outer one, so an item moved out on the
            // first pass would be missing on the second.
            p->sole = once && depth == 0;
            p->sole_per_item = once && depth == 1;
        } else if (auto* n = piece.node.get_if<Piece::Nested>()) {
            mark_sole_uses(n->pieces, counts, depth);
        } else if (auto* r = piece.node.get_if<Piece::Repetition>()) {
            mark_sole_uses(r->pieces, counts, depth + 1);
        }
    }
}

// Compiles one level of template tokens; groups recurse, bounded by the lexer's nesting limit.
class Compiler {
public:
    explicit Compiler(std::string_view excerpt) : excerpt_(excerpt) {}

    std::vector<Piece> compile(const TokenStream& tokens) const {
        std::vector<Piece> pieces;
        // `compile_one` returns the index of the first token it did not consume, at least `i + 1`,
        // so the loop ends.
        for (size_t i = 0; i < tokens.size();) i = compile_one(tokens, i, pieces);
        return pieces;
    }

private:
    size_t compile_one(const TokenStream& tokens, size_t i, std::vector<Piece>& pieces) const {
        const TokenTree& tree = tokens[i];
        // `#` is special only before an identifier or a parenthesised group. In `#[x]`, or as the
        // last token, it is copied as an ordinary punct, and the bracket group is compiled by the
        // next call.
        if (tree.is_punct('#') && i + 1 < tokens.size()) {
            const TokenTree& next = tokens[i + 1];
            if (const Ident* name = next.ident()) {
                before_interpolation(pieces);
                pieces.push_back(Piece{Piece::Placeholder{name->text.str(), false, false}});
                return i + 2;
            }
            const Group* body = next.group();
            if (body && body->delimiter == Delimiter::Parenthesis) return compile_repetition(tokens, i, pieces);
        }
        if (const Group* g = tree.group()) {
            pieces.push_back(Piece{Piece::Nested{g->delimiter, compile(g->stream)}});
        } else {
            pieces.push_back(Piece{Piece::Token{tree}});
        }
        return i + 1;
    }

    // `#( ... )*` or `#( ... ) SEP *`, with `#` at `i`.
    size_t compile_repetition(const TokenStream& tokens, size_t i, std::vector<Piece>& pieces) const {
        Piece::Repetition repetition{compile(tokens[i + 1].group()->stream), std::nullopt, {}};
        // With `#` at 4 and the group at 5, `after` starts at 6. `#(...)*` has its `*` there and
        // returns 7; `#(...),*` has the comma at 6 and the `*` at 7 and returns 8.
        size_t after = i + 2;
        // A `*` right after the group always ends the repetition, so `#(#a)**` has no separator
        // and leaves the second `*` as an ordinary token. A separator of two puncts, such as `=>`,
        // matches neither branch and is a fault.
        if (after < tokens.size() && tokens[after].is_punct('*')) {
            after += 1;
        } else if (after + 1 < tokens.size() && tokens[after].punct() && tokens[after + 1].is_punct('*')) {
            Punct separator = *tokens[after].punct();
            // The separator's neighbour in the template is the `*`, which is not output, so any
            // joint spacing towards it must not carry over to the next item's first token.
            separator.spacing = Spacing::Alone;
            repetition.separator = separator;
            after += 2;
        } else {
            fault("`#(...)` not followed by `*` or by a separator and `*`", excerpt_);
        }
        collect_names(repetition.pieces, repetition.names);
        // Names inside a nested repetition do not count here, so `#(#(#a)*)*` is a fault although
        // it contains a placeholder.
        if (repetition.names.empty()) fault("repetition `#(...)*` without a placeholder", excerpt_);
        before_interpolation(pieces);
        pieces.push_back(Piece{std::move(repetition)});
        return after;
    }

    // A punct written just before an interpolation must not join what gets interpolated
    // (`&#ty` with `&str` would otherwise become `&&`).
    static void before_interpolation(std::vector<Piece>& pieces) {
        if (pieces.empty()) return;
        if (auto* token = pieces.back().node.get_if<Piece::Token>()) {
            if (Punct* p = token->tree.punct()) p->spacing = Spacing::Alone;
        }
    }

    std::string_view excerpt_;
};

// One expansion: reads the bindings and the items of the repetitions being expanded.
class Expander {
public:
    Expander(std::initializer_list<Binding> bindings, Span span, std::string_view excerpt)
        : bindings_(bindings), span_(span), excerpt_(excerpt) {}

    void expand(const std::vector<Piece>& pieces, TokenStream& out) {
        for (const Piece& piece : pieces) {
            switch (piece.node.kind()) {
                case Piece::Kind::Token: expand_token(*piece.node.get_if<Piece::Token>(), out); break;
                case Piece::Kind::Placeholder: expand_placeholder(*piece.node.get_if<Piece::Placeholder>(), out); break;
                case Piece::Kind::Nested: expand_nested(*piece.node.get_if<Piece::Nested>(), out); break;
                case Piece::Kind::Repetition: expand_repetition(*piece.node.get_if<Piece::Repetition>(), out); break;
            }
        }
    }

private:
    struct CurrentItem {
        std::string_view name;
        const Binding* list;
        size_t index;
    };

    // The text of identifiers and literals refers to the template's own (see Text).
    void expand_token(const Piece::Token& token, TokenStream& out) {
        const TokenTree& tree = token.tree;
        if (const Punct* p = tree.punct()) {
            out.emplace_back(Punct{p->ch, p->spacing, span_});
        } else if (const Ident* i = tree.ident()) {
            out.emplace_back(std::in_place_type<Ident>, Text::of_template(i->text), span_, i->raw);
        } else {
            // Only a literal can be left: `compile_one` turns groups into `Nested` pieces, so none
            // is stored as a `Token`.
            out.emplace_back(std::in_place_type<Literal>, Text::of_template(tree.literal()->text), span_);
        }
    }

    void expand_placeholder(const Piece::Placeholder& placeholder, TokenStream& out) {
        // The running repetitions are consulted first, so inside one a list's name means its
        // current item. The list itself is looked up below only when no repetition is running over
        // it.
        if (const CurrentItem* current = find_current(placeholder.name)) {
            if (placeholder.sole_per_item && current->list->kind() == Binding::Kind::MovableList) {
                extend(out, std::move(current->list->movable_items()[current->index]));
            } else {
                extend(out, current->list->items()[current->index]);
            }
            return;
        }
        const Binding& binding = find_binding(placeholder.name);
        switch (binding.kind()) {
            case Binding::Kind::Stream: extend(out, binding.stream()); return;
            case Binding::Kind::MovableStream:
                // A value that is not sole may be needed again, by another use or by the next
                // round of a repetition, so the stream has to stay intact and is copied.
                if (placeholder.sole) {
                    extend(out, std::move(binding.movable_stream()));
                } else {
                    extend(out, binding.stream());
                }
                return;
            case Binding::Kind::Value:
                // A sole value prints straight into the output. Otherwise it is printed once into
                // the cache and copied from there at each use.
                if (placeholder.sole) {
                    binding.print(out);
                } else {
                    extend(out, printed(binding));
                }
                return;
            case Binding::Kind::List:
            case Binding::Kind::MovableList:
                fault("list binding `#" + std::string(placeholder.name) + "` used outside a repetition", excerpt_);
        }
    }

    void expand_nested(const Piece::Nested& nested, TokenStream& out) {
        TokenStream inner;
        inner.reserve(nested.pieces.size());  // at least one tree per piece, mostly exactly one
        expand(nested.pieces, inner);
        out.push_back(Group::with_span(nested.delimiter, std::move(inner), span_));
    }

    void expand_repetition(const Piece::Repetition& repetition, TokenStream& out) {
        std::vector<const Binding*> lists = driving_lists(repetition);
        // `driving_lists` throws rather than return an empty vector, so `front()` is valid.
        // Lengths are compared before any item is expanded, so a mismatch adds nothing from this
        // repetition; lists that are all empty also add nothing.
        size_t count = lists.front()->items().size();
        for (const Binding* list : lists) {
            if (list->items().size() != count) {
                fault("repetition over lists of different lengths (`#" + std::string(lists.front()->name()) +
                          "` has " + std::to_string(count) + ", `#" + std::string(list->name()) + "` has " +
                          std::to_string(list->items().size()) + ")",
                      excerpt_);
            }
        }
        for (size_t i = 0; i < count; ++i) {
            // The separator goes before each item except the first, so three items with `,` give
            // `a , b , c` with no trailing comma.
            if (i > 0 && repetition.separator) {
                out.push_back(*repetition.separator);
                out.back().set_span(span_);
            }
            // One entry per driving list, all at the same index, is pushed for the body and
            // removed after it. Nested repetitions do the same on top, so the stack is back at its
            // earlier size here.
            for (const Binding* list : lists) current_.push_back(CurrentItem{list->name(), list, i});
            expand(repetition.pieces, out);
            current_.resize(current_.size() - lists.size());
        }
    }

    // The list bindings a repetition runs over, in lockstep; lists that an enclosing
    // repetition already runs over stand for their current item instead.
    std::vector<const Binding*> driving_lists(const Piece::Repetition& repetition) const {
        std::vector<const Binding*> lists;
        for (const std::string& name : repetition.names) {
            // An inner repetition needs a list of its own: in `#(#a #(#a)*)*` the inner `a` is
            // already an item of the outer list, leaving nothing to run over, which is a fault.
            if (find_current(name)) continue;
            const Binding& binding = find_binding(name);
            if (binding.is_list()) lists.push_back(&binding);
        }
        if (lists.empty()) fault("repetition without a list binding", excerpt_);
        return lists;
    }

    // The tokens of a value that the template uses more than once, printed at its first use.
    const TokenStream& printed(const Binding& binding) {
        for (const auto& [which, tokens] : printed_) {
            if (which == &binding) return tokens;
        }
        printed_.emplace_back(&binding, TokenStream{});
        binding.print(printed_.back().second);
        return printed_.back().second;
    }

    const CurrentItem* find_current(std::string_view name) const {
        // `driving_lists` skips names already on this stack, so a name is found here at most once.
        // The pointer is valid only until `current_` next changes.
        for (auto it = current_.rbegin(); it != current_.rend(); ++it) {
            if (it->name == name) return &*it;
        }
        return nullptr;
    }

    // If two bindings share a name, the first one wins. Bindings that the template does not use
    // are not reported.
    const Binding& find_binding(std::string_view name) const {
        for (const Binding& binding : bindings_) {
            if (binding.name() == name) return binding;
        }
        fault("placeholder `#" + std::string(name) + "` has no binding", excerpt_);
    }

    // Refers to the caller's array without owning it. The elements stay put during the expansion,
    // so their addresses can identify them in `printed_` and `current_`.
    std::initializer_list<Binding> bindings_;
    Span span_;
    std::string_view excerpt_;
    std::vector<CurrentItem> current_;
    // Values used more than once, printed once; a template has few.
    std::vector<std::pair<const Binding*, TokenStream>> printed_;
};

}  // namespace

Template::Template(std::string_view text) : excerpt_(excerpt_of(text)) {
    SpanLexResult lexed = lex_with_span(text, Span::call_site());
    if (auto* error = std::get_if<LexError>(&lexed)) {
        fault("lex error \"" + error->message + "\" at byte " + std::to_string(error->offset), excerpt_);
    }
    std::vector<Piece> pieces = Compiler(excerpt_).compile(std::get<TokenStream>(lexed));
    std::vector<std::pair<std::string_view, int>> counts;
    count_names(pieces, counts);
    // Marking needs the counts of the whole template, and has to happen before the pieces become
    // const below.
    mark_sole_uses(pieces, counts, 0);
    pieces_ = std::make_unique<const std::vector<Piece>>(std::move(pieces));
}

// Defined here because destroying the vector needs the complete `Piece`, which the header only
// declares.
Template::~Template() = default;

TokenStream Template::expand(std::initializer_list<Binding> bindings, Span span) const {
    TokenStream out;
    out.reserve(pieces_->size());
    expand_into(out, bindings, span);
    return out;
}

// Appends after whatever `out` already holds. If a fault is thrown midway, the tokens appended so
// far stay in `out`. The changing state lives in the temporary `Expander`, not in the template.
void Template::expand_into(TokenStream& out, std::initializer_list<Binding> bindings, Span span) const {
    Expander(bindings, span, excerpt_).expand(*pieces_, out);
}

void to_tokens(const TokenStream& stream, TokenStream& out) { extend(out, stream); }
void to_tokens(const TokenTree& tree, TokenStream& out) { out.push_back(tree); }
void to_tokens(const Ident& ident, TokenStream& out) { out.push_back(ident); }
void to_tokens(const Punct& punct, TokenStream& out) { out.push_back(punct); }
void to_tokens(const Literal& literal, TokenStream& out) { out.push_back(literal); }
void to_tokens(const Group& group, TokenStream& out) { out.push_back(group); }

}  // namespace tarvo::tokens
