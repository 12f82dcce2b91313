/*
 * Turns the source text of one item into printed derive output or into tab-separated error lines.
 * The text is lexed, its derive attributes are stripped while the derives they name are noted, and
 * the remaining tokens are expanded once for each requested derive. Token spans carry handles into
 * the lexer's position table, which is how an error finds its line and column again.
 */
#include "expand_source.hpp"

#include "lib.hpp"
#include "tokens/lexer.hpp"
#include "tokens/printer.hpp"

namespace tarvo {

using tokens::TokenStream;

namespace {

// Bits of the set that expand_source takes as `derives`, so 3 asks for both.
constexpr uint32_t kSerialize = 1;
constexpr uint32_t kDeserialize = 2;

// The last identifier of each comma-separated path in `derive(...)`.
uint32_t derives_named(const TokenStream& list) {
    uint32_t found = 0;
    const tokens::Ident* last = nullptr;
    // Closes the current path and clears `last`, so an empty entry after a trailing comma adds
    // nothing. For `Debug, tarvo::Serialize` the last identifiers are `Debug` and `Serialize`,
    // which gives 1.
    auto finish = [&] {
        if (last && *last == "Serialize") found |= kSerialize;
        if (last && *last == "Deserialize") found |= kDeserialize;
        last = nullptr;
    };
    for (const auto& token : list) {
        if (token.is_punct(',')) {
            finish();
        } else if (const auto* ident = token.ident()) {
            last = ident;
        }
    }
    // The last path has no comma after it unless the list ends in one.
    finish();
    return found;
}

// `[derive(...)]`: the derives it names, or nothing when it is another attribute.
std::optional<uint32_t> derive_attribute(const tokens::Group& bracket) {
    const TokenStream& inner = bracket.stream;
    // The bracket must hold exactly the word `derive` and one parenthesized group.
    if (inner.size() != 2 || !inner[0].is_ident("derive")) return std::nullopt;
    const tokens::Group* list = inner[1].group();
    if (!list || list->delimiter != tokens::Delimiter::Parenthesis) return std::nullopt;
    return derives_named(list->stream);
}

// Removes the top-level `#[derive(...)]` attributes, returning the derives they named.
uint32_t strip_derive_attributes(TokenStream& item) {
    uint32_t found = 0;
    TokenStream kept;
    kept.reserve(item.size());
    for (size_t i = 0; i < item.size(); ++i) {
        // An inner attribute has `!` between the `#` and the bracket, so it fails the group test
        // and is kept.
        if (item[i].is_punct('#') && i + 1 < item.size()) {
            const tokens::Group* bracket = item[i + 1].group();
            if (bracket && bracket->delimiter == tokens::Delimiter::Bracket) {
                if (auto named = derive_attribute(*bracket)) {
                    found |= *named;
                    // Skips the bracket as well as the `#`. The whole attribute goes, including
                    // other derives it names, such as `Debug`.
                    ++i;
                    continue;
                }
            }
        }
        kept.push_back(std::move(item[i]));
    }
    item = std::move(kept);
    return found;
}

// Handles count from 1, so handle 1 reads positions[0]. Handle 0 or one past the table leaves the
// default position. Columns are stored from 0 and printed from 1.
std::string error_line(const tokens::Lexed& lexed, tokens::Span span, const std::string& message) {
    tokens::LineColumn at;
    uint32_t handle = span.location().handle();
    if (handle != 0 && handle <= lexed.positions.size()) at = lexed.positions[handle - 1].start;
    return std::to_string(at.line) + "\t" + std::to_string(at.column + 1) + "\t" + message + "\n";
}

}  // namespace

SourceExpansion expand_source(uint32_t derives, std::string_view text) {
    auto lexed_or_error = tokens::lex_source(text);
    if (auto* error = std::get_if<tokens::LexError>(&lexed_or_error)) {
        return {false, std::to_string(error->position.line) + "\t" + std::to_string(error->position.column + 1) +
                           "\t" + error->message + "\n"};
    }
    auto& lexed = std::get<tokens::Lexed>(lexed_or_error);
    // Runs even when the caller chose the derives, since the attributes must not reach the
    // expansion; the names found matter only when `derives` is 0.
    uint32_t named = strip_derive_attributes(lexed.tokens);
    if (derives == 0) derives = named;
    if (derives == 0) {
        return {false, "1\t1\tthe item derives neither Serialize nor Deserialize; name one with --derive\n"};
    }

    SourceExpansion result{true, {}};
    std::string errors;
    // The order is fixed, so Serialize output comes first whatever order the attribute used.
    for (Derive derive : {Derive::Serialize, Derive::Deserialize}) {
        uint32_t bit = derive == Derive::Serialize ? kSerialize : kDeserialize;
        if (!(derives & bit)) continue;
        Expansion expansion = expand(derive, lexed.tokens);
        if (auto* error = std::get_if<syntax::Error>(&expansion)) {
            for (const auto& message : error->messages()) errors += error_line(lexed, message.start, message.text);
        } else {
            result.text += tokens::to_string(std::get<TokenStream>(expansion));
            result.text += "\n";
        }
    }
    // One failing derive discards the code of the other. Errors of both are gathered first, so a
    // fault that both report is listed twice.
    if (!errors.empty()) return {false, errors};
    return result;
}

}  // namespace tarvo
