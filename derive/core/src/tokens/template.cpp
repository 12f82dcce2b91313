#include "tokens/template.hpp"

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "tokens/lexer.hpp"

namespace tarvo::tokens {

// The compiled template: tokens to copy, placeholders to fill, groups, and repetitions.
struct Template::Piece {
    struct Token {
        TokenTree tree;  // an identifier, punct or literal; its span is chosen at expansion
    };
    struct Placeholder {
        std::string name;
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
    std::variant<Token, Placeholder, Nested, Repetition> node;
};

namespace {

using Piece = Template::Piece;

[[noreturn]] void fault(const std::string& what, std::string_view excerpt) {
    throw std::logic_error(what + " in template `" + std::string(excerpt) + "`");
}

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

void collect_names(const std::vector<Piece>& pieces, std::vector<std::string>& names) {
    for (const Piece& piece : pieces) {
        if (auto* p = std::get_if<Piece::Placeholder>(&piece.node)) {
            bool seen = false;
            for (const auto& n : names) seen = seen || n == p->name;
            if (!seen) names.push_back(p->name);
        } else if (auto* n = std::get_if<Piece::Nested>(&piece.node)) {
            collect_names(n->pieces, names);
        }
    }
}

// Compiles one level of template tokens; groups recurse, bounded by the lexer's nesting limit.
class Compiler {
public:
    explicit Compiler(std::string_view excerpt) : excerpt_(excerpt) {}

    std::vector<Piece> compile(const TokenStream& tokens) const {
        std::vector<Piece> pieces;
        for (size_t i = 0; i < tokens.size();) i = compile_one(tokens, i, pieces);
        return pieces;
    }

private:
    size_t compile_one(const TokenStream& tokens, size_t i, std::vector<Piece>& pieces) const {
        const TokenTree& tree = tokens[i];
        if (tree.is_punct('#') && i + 1 < tokens.size()) {
            const TokenTree& next = tokens[i + 1];
            if (const Ident* name = next.ident()) {
                before_interpolation(pieces);
                pieces.push_back(Piece{Piece::Placeholder{name->text}});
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
        size_t after = i + 2;
        if (after < tokens.size() && tokens[after].is_punct('*')) {
            after += 1;
        } else if (after + 1 < tokens.size() && tokens[after].punct() && tokens[after + 1].is_punct('*')) {
            Punct separator = *tokens[after].punct();
            separator.spacing = Spacing::Alone;
            repetition.separator = separator;
            after += 2;
        } else {
            fault("`#(...)` not followed by `*` or by a separator and `*`", excerpt_);
        }
        collect_names(repetition.pieces, repetition.names);
        if (repetition.names.empty()) fault("repetition `#(...)*` without a placeholder", excerpt_);
        before_interpolation(pieces);
        pieces.push_back(Piece{std::move(repetition)});
        return after;
    }

    // A punct written just before an interpolation must not join what gets interpolated
    // (`&#ty` with `&str` would otherwise become `&&`).
    static void before_interpolation(std::vector<Piece>& pieces) {
        if (pieces.empty()) return;
        if (auto* token = std::get_if<Piece::Token>(&pieces.back().node)) {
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
            std::visit([&](const auto& node) { expand_node(node, out); }, piece.node);
        }
    }

private:
    struct CurrentItem {
        std::string_view name;
        const TokenStream* item;
    };

    void expand_node(const Piece::Token& token, TokenStream& out) {
        out.push_back(token.tree);
        out.back().set_span(span_);
    }

    void expand_node(const Piece::Placeholder& placeholder, TokenStream& out) {
        extend(out, lookup(placeholder.name));
    }

    void expand_node(const Piece::Nested& nested, TokenStream& out) {
        TokenStream inner;
        expand(nested.pieces, inner);
        out.push_back(Group::with_span(nested.delimiter, std::move(inner), span_));
    }

    void expand_node(const Piece::Repetition& repetition, TokenStream& out) {
        std::vector<const Binding*> lists = driving_lists(repetition);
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
            if (i > 0 && repetition.separator) {
                out.push_back(*repetition.separator);
                out.back().set_span(span_);
            }
            for (const Binding* list : lists) current_.push_back(CurrentItem{list->name(), &list->items()[i]});
            expand(repetition.pieces, out);
            current_.resize(current_.size() - lists.size());
        }
    }

    // The list bindings a repetition runs over, in lockstep; lists that an enclosing
    // repetition already runs over stand for their current item instead.
    std::vector<const Binding*> driving_lists(const Piece::Repetition& repetition) const {
        std::vector<const Binding*> lists;
        for (const std::string& name : repetition.names) {
            if (find_current(name)) continue;
            const Binding& binding = find_binding(name);
            if (binding.is_list()) lists.push_back(&binding);
        }
        if (lists.empty()) fault("repetition without a list binding", excerpt_);
        return lists;
    }

    const TokenStream& lookup(std::string_view name) const {
        if (const TokenStream* item = find_current(name)) return *item;
        const Binding& binding = find_binding(name);
        if (binding.is_list()) fault("list binding `#" + std::string(name) + "` used outside a repetition", excerpt_);
        return binding.single();
    }

    const TokenStream* find_current(std::string_view name) const {
        for (auto it = current_.rbegin(); it != current_.rend(); ++it) {
            if (it->name == name) return it->item;
        }
        return nullptr;
    }

    const Binding& find_binding(std::string_view name) const {
        for (const Binding& binding : bindings_) {
            if (binding.name() == name) return binding;
        }
        fault("placeholder `#" + std::string(name) + "` has no binding", excerpt_);
    }

    std::initializer_list<Binding> bindings_;
    Span span_;
    std::string_view excerpt_;
    std::vector<CurrentItem> current_;
};

}  // namespace

Binding::Binding(std::string_view name) : name_(name) {}
Binding::Binding(std::string_view name, TokenStream value) : name_(name), single_(std::move(value)) {}
Binding::Binding(std::string_view name, std::vector<TokenStream> items)
    : name_(name), items_(std::move(items)), is_list_(true) {}
Binding::~Binding() = default;

Template::Template(std::string_view text) : excerpt_(excerpt_of(text)) {
    SpanLexResult lexed = lex_with_span(text, Span::call_site());
    if (auto* error = std::get_if<LexError>(&lexed)) {
        fault("lex error \"" + error->message + "\" at byte " + std::to_string(error->offset), excerpt_);
    }
    pieces_ = std::make_unique<const std::vector<Piece>>(Compiler(excerpt_).compile(std::get<TokenStream>(lexed)));
}

Template::~Template() = default;

TokenStream Template::expand(std::initializer_list<Binding> bindings, Span span) const {
    TokenStream out;
    expand_into(out, bindings, span);
    return out;
}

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
