// Prints what both derives produce for every derived item of the Rust files given, token by
// token with each token's span handle, so that two builds of the core can be compared
// byte for byte (scripts/expansion-diff). Items are found at any depth of the files' token
// trees: a `#[derive(...)]` attribute starts one, the first `;` or brace group after its
// `struct`, `enum` or `union` keyword ends it.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <variant>

#include "lib.hpp"
#include "tokens/lexer.hpp"

namespace {

using tarvo::tokens::Delimiter;
using tarvo::tokens::Group;
using tarvo::tokens::Span;
using tarvo::tokens::TokenStream;
using tarvo::tokens::TokenTree;

// Walks the token trees of each Rust file and prints, as indented text, what the derives make of
// the items found there. main lexes one file at a time and hands its tokens to find_items, which
// recurses through groups and cuts out a slice per item. dump_item expands that slice once per
// selected derive and sends the tokens, the error messages or the exception text to the same
// output stream. One counter, passed by reference through the recursion, numbers the items of a
// file.
void print_span(std::ostream& out, Span span) { out << '@' << span.handle(); }

void print_stream(std::ostream& out, const TokenStream& stream, int depth) {
    for (const TokenTree& tree : stream) {
        out << std::string(depth * 2, ' ');
        if (const auto* ident = tree.ident()) {
            out << (ident->raw ? "r#" : "") << ident->text;
            print_span(out, ident->span);
        } else if (const auto* punct = tree.punct()) {
            // The "~" marks Joint spacing, so two streams that differ only in how punctuation is
            // glued together still print differently.
            out << punct->ch << (punct->spacing == tarvo::tokens::Spacing::Joint ? "~" : "");
            print_span(out, punct->span);
        } else if (const auto* literal = tree.literal()) {
            out << literal->text;
            print_span(out, literal->span);
        } else if (const auto* group = tree.group()) {
            // Indexed by the numeric value of Delimiter, so the order here must follow the
            // enumerators; a reordering there would mislabel groups, and a fifth enumerator would
            // read past the array.
            static constexpr const char* kOpen[] = {"(", "{", "[", "<none>"};
            out << kOpen[int(group->delimiter)];
            print_span(out, group->span);
            print_span(out, group->span_open);
            print_span(out, group->span_close);
            out << '\n';
            print_stream(out, group->stream, depth + 1);
            out << std::string(depth * 2, ' ') << "end";
        }
        out << '\n';
    }
}

// Needs `#` directly followed by a bracket group whose first token is `derive`; `#![...]` fails
// because `!` comes second.
bool is_derive_attribute(const TokenStream& stream, size_t at) {
    if (at + 1 >= stream.size() || !stream[at].is_punct('#')) return false;
    const Group* bracket = stream[at + 1].group();
    return bracket && bracket->delimiter == Delimiter::Bracket && !bracket->stream.empty() &&
           bracket->stream[0].is_ident("derive");
}

// The end (exclusive) of the item that starts at `start`, or `start` when none is found.
size_t item_end(const TokenStream& stream, size_t start) {
    size_t k = start;
    // Looks only at this level of the stream: a keyword inside an attribute's brackets or other
    // group is not seen.
    while (k < stream.size() && !stream[k].is_ident("struct") && !stream[k].is_ident("enum") &&
           !stream[k].is_ident("union")) {
        ++k;
    }
    // Starts at the keyword, or at the end of the stream if there was none, which falls through to
    // `start`. Parentheses don't end an item: in `#[derive(X)] struct A(u8);` the tokens are 0 to
    // 5, and the `;` at 5 gives 6.
    for (; k < stream.size(); ++k) {
        if (stream[k].is_punct(';')) return k + 1;
        if (const Group* g = stream[k].group(); g && g->delimiter == Delimiter::Brace) return k + 1;
    }
    return start;
}

struct Options {
    bool serialize = true;
    bool deserialize = true;
};

void dump_item(std::ostream& out, const TokenStream& item, size_t number, Options options) {
    for (auto derive : {tarvo::Derive::Serialize, tarvo::Derive::Deserialize}) {
        if (!(derive == tarvo::Derive::Serialize ? options.serialize : options.deserialize)) continue;
        out << "== item " << number << (derive == tarvo::Derive::Serialize ? " Serialize" : " Deserialize")
            << '\n';
        // An exception from one expansion becomes a line of the dump, and the next derive or item
        // still runs.
        try {
            auto result = tarvo::expand(derive, item);
            if (auto* tokens = std::get_if<TokenStream>(&result)) {
                print_stream(out, *tokens, 0);
            } else {
                for (const auto& message : std::get<tarvo::syntax::Error>(result).messages()) {
                    out << "error " << message.text;
                    print_span(out, message.start);
                    print_span(out, message.end);
                    out << '\n';
                }
            }
        } catch (const std::exception& fault) {
            out << "fault " << fault.what() << '\n';
        }
    }
}

void find_items(std::ostream& out, const TokenStream& stream, size_t& count, Options options) {
    for (size_t k = 0; k < stream.size(); ++k) {
        if (is_derive_attribute(stream, k)) {
            size_t end = item_end(stream, k);
            if (end > k) {
                // The slice begins at the derive attribute, so attributes written before it are
                // not passed on, while those after it are.
                dump_item(out, TokenStream(stream.begin() + k, stream.begin() + end), ++count, options);
                // The loop's own ++k then lands on `end`, so the item's body is not searched for
                // further items.
                k = end - 1;
                continue;
            }
        }
        // Also reached when a derive attribute has no item end, so the search goes on token by
        // token.
        if (const Group* g = stream[k].group()) find_items(out, g->stream, count, options);
    }
}

}  // namespace

// Usage: expansion_dump [--only Serialize|Deserialize] FILE...
int main(int argc, char** argv) {
    Options options;
    int a = 1;
    if (argc > 2 && std::string(argv[1]) == "--only") {
        options.serialize = std::string(argv[2]) == "Serialize";
        options.deserialize = std::string(argv[2]) == "Deserialize";
        a = 3;
    }
    for (; a < argc; ++a) {
        std::ifstream file(argv[a], std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        std::cout << "=== file " << argv[a] << '\n';
        auto lexed = tarvo::tokens::lex_source(text.str());
        if (auto* error = std::get_if<tarvo::tokens::LexError>(&lexed)) {
            std::cout << "lex error " << error->message << '\n';
            continue;
        }
        // Restarts for each file, so an item added to one file leaves the numbers in the others
        // unchanged.
        size_t count = 0;
        find_items(std::cout, std::get<tarvo::tokens::Lexed>(lexed).tokens, count, options);
    }
    return 0;
}
