// Fuzzes the lexer, printer, literal decoders and wire decoder: nothing may crash, and what
// lexes must print to text that lexes back to the same trees.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "big_stack.hpp"
#include "tokens/lexer.hpp"
#include "tokens/literal.hpp"
#include "tokens/printer.hpp"
#include "tokens/wire.hpp"

namespace {

using namespace tarvo::tokens;

void read_literals(const TokenStream& stream) {
    for (const TokenTree& tree : stream) {
        if (const Literal* l = tree.literal()) {
            (void)string_literal_value(*l);
            (void)literal_suffix(*l);
        } else if (const Group* g = tree.group()) {
            read_literals(g->stream);  // depth is bounded by the lexer
        }
    }
}

// What the core hands back must decode to the trees it encoded, spans included: `output`
// with the call-site parts as text runs and what repeats `input` as slices of it.
void check_output(const TokenStream& output, const TokenStream& input) {
    std::string bytes = encode_output(output, input);
    Decoded decoded = decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &input);
    const TokenStream* tokens = std::get_if<TokenStream>(&decoded);
    if (!tokens || encode(*tokens) != encode(output)) std::abort();
}

void check_text(std::string_view text) {
    SourceLexResult source = lex_source(text);
    SpanLexResult first = lex_with_span(text, Span::call_site());
    auto* tokens = std::get_if<TokenStream>(&first);
    if (!tokens) return;
    read_literals(*tokens);
    // With every span the call site, equal encodings mean equal trees.
    SpanLexResult again = lex_with_span(to_string(*tokens), Span::call_site());
    auto* reread = std::get_if<TokenStream>(&again);
    if (!reread || encode(*reread) != encode(*tokens)) std::abort();
    check_output(*tokens, TokenStream{});
    if (const Lexed* lexed = std::get_if<Lexed>(&source)) {
        // The input's own tokens, each with its span, go back as slices; after the call-site
        // trees, which go as text, they are judged by their own spans.
        check_output(lexed->tokens, lexed->tokens);
        TokenStream mixed = *tokens;
        mixed.insert(mixed.end(), lexed->tokens.begin(), lexed->tokens.end());
        check_output(mixed, lexed->tokens);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // On the stack the bridge gives the core: deep inputs must get an error, not overflow.
    tarvo::harness::run_on_stack(tarvo::harness::kStackBytes, [&] {
        check_text(std::string_view(reinterpret_cast<const char*>(data), size));
        Decoded decoded = decode(data, size);
        if (auto* tokens = std::get_if<TokenStream>(&decoded)) {
            // The decoder also takes records only the core's output uses (text runs, plain
            // strings), so the input need not be what the encoder writes; what it writes must
            // decode to trees that encode to the same bytes.
            std::string bytes = encode(*tokens);
            Decoded again = decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            const TokenStream* reread = std::get_if<TokenStream>(&again);
            if (!reread || encode(*reread) != bytes) std::abort();
            (void)to_string(*tokens);
        }
    });
    return 0;
}
