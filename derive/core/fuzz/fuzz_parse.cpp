// Fuzzes the syntax layer: any source text either fails to lex or parse with an error value,
// or parses to an item that prints back to exactly its tokens (an empty where clause aside).
// The same bytes are also parsed as string-literal content of every kind.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <variant>

#include "big_stack.hpp"
#include "syntax/items.hpp"
#include "syntax/parse_str.hpp"
#include "tokens/lexer.hpp"
#include "tokens/template.hpp"

namespace {

using namespace tarvo;

bool same_tokens(const tokens::TokenStream& a, const tokens::TokenStream& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind() != b[i].kind() || a[i].span() != b[i].span()) return false;
        if (const auto* g = a[i].group()) {
            const auto* h = b[i].group();
            if (g->delimiter != h->delimiter || !same_tokens(g->stream, h->stream)) return false;
        } else if (const auto* p = a[i].punct()) {
            if (p->ch != b[i].punct()->ch || p->spacing != b[i].punct()->spacing) return false;
        } else if (const auto* id = a[i].ident()) {
            if (id->text != b[i].ident()->text || id->raw != b[i].ident()->raw) return false;
        } else if (a[i].literal()->text != b[i].literal()->text) {
            return false;
        }
    }
    return true;
}

// The tokens the item prints back as: the input, less the `where` of a where clause without
// predicates (`enum E<T> where {}`), which printing leaves out because it says nothing.
tokens::TokenStream printed_form(const tokens::TokenStream& input, const syntax::DeriveInput& item) {
    const auto& where = item.generics.where_clause;
    if (!where || !where->predicates.empty()) return input;
    tokens::TokenStream kept;
    for (const auto& t : input) {
        if (!(t.is_ident("where") && t.span() == where->where_token)) kept.push_back(t);
    }
    return kept;
}

template <class Parse>
void parse_content(std::string_view text, Parse parse) {
    try {
        (void)parse(text, tokens::Span::from_handle(1));
    } catch (const syntax::Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // On the stack the bridge gives the core: deep inputs must get an error, not overflow.
    tarvo::harness::run_on_stack(tarvo::harness::kStackBytes, [&] {
        std::string_view text(reinterpret_cast<const char*>(data), size);
        auto lexed = tokens::lex_source(text);
        if (auto* ok = std::get_if<tokens::Lexed>(&lexed)) {
            try {
                syntax::DeriveInput item = syntax::parse_derive_input(ok->tokens);
                if (!same_tokens(printed_form(ok->tokens, item), tokens::tokens_of(item))) {
                    throw std::logic_error("round trip differs");
                }
            } catch (const syntax::Error&) {
            }
        }
        parse_content(text, syntax::parse_str_type);
        parse_content(text, syntax::parse_str_path);
        parse_content(text, syntax::parse_str_expr_path);
        parse_content(text, syntax::parse_str_where_predicates);
        parse_content(text, syntax::parse_str_lifetimes);
    });
    return 0;
}
