// Walks the items of one `#[tarvo(...)]` attribute: `a, b = "x", c(d = "y"),`.
//
// Each item starts with a path; the handler reads whatever value its keyword takes, and the
// walker then requires a `,` or the end. Every syntax error is a thrown `syntax::Error`, which
// ends the walk of that one attribute.
#pragma once

#include <string>

#include "internals/function_ref.hpp"
#include "syntax/error.hpp"
#include "syntax/parse_stream.hpp"
#include "syntax/paths.hpp"

namespace tarvo::internals::attr {

class MetaItem {
public:
    MetaItem(syntax::Path path, tokens::TokenStream path_tokens, syntax::ParseStream& input, size_t start)
        : path_(std::move(path)), path_tokens_(std::move(path_tokens)), input_(&input), start_(start) {}

    const syntax::Path& path() const { return path_; }
    // The path as it was written, for spans and messages.
    const tokens::TokenStream& path_tokens() const { return path_tokens_; }
    // A keyword is a lone plain identifier: `r#rename` is not `rename`.
    bool is(std::string_view keyword) const {
        const tokens::Ident* ident = path_.get_ident();
        return ident && !ident->raw && ident->text == keyword;
    }
    syntax::ParseStream& input() const { return *input_; }

    // Consumes the `=` and leaves the stream at the value.
    syntax::ParseStream& value() const;
    // Walks a parenthesized list that follows the path, with the same rules.
    void parse_nested_meta(FunctionRef<void(MetaItem&)> handler) const;
    // An error over the path and the part of the value read so far.
    syntax::Error error(std::string msg) const;

private:
    syntax::Path path_;
    tokens::TokenStream path_tokens_;
    syntax::ParseStream* input_;
    size_t start_;
};

// Walks the parenthesized list of `attr`; an attribute that is not such a list is an error.
void parse_nested_meta(const syntax::Attribute& attr, FunctionRef<void(MetaItem&)> handler);

}  // namespace tarvo::internals::attr
