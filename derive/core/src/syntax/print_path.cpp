// Printing lifetimes, paths and their arguments.
#include "syntax/print_internal.hpp"

namespace tarvo::syntax {

using namespace detail;

// Writes lifetimes, paths with their arguments, and macro calls. A path hands each segment to its
// own printer, which appends the name and then any angle-bracketed or parenthesized arguments.
// Qualified paths need a separate routine, because the trait and the rest share one segment list
// that the closing `>` splits.
void to_tokens(const Lifetime& node, TokenStream& out) {
    // Joint spacing ties the apostrophe to the identifier after it; together they form one
    // lifetime.
    out.push_back(tokens::Punct{'\'', Spacing::Joint, node.apostrophe});
    out.push_back(node.ident);
}

void to_tokens(const ReturnType& node, TokenStream& out) {
    // The type decides: an arrow without a type writes nothing, and a type without an arrow gets a
    // default one.
    if (!node.ty) return;
    to_tokens(node.arrow.value_or(RArrow{}), out);
    to_tokens(**node.ty, out);
}

void to_tokens(const ParenthesizedGenericArguments& node, TokenStream& out) {
    TokenStream inner;
    to_tokens(node.inputs, inner);
    print_group(Delimiter::Parenthesis, node.paren, std::move(inner), out);
    to_tokens(node.output, out);
}

void to_tokens(const AngleBracketedGenericArguments& node, TokenStream& out) {
    print_optional(node.colon2_token, out);
    to_tokens(node.lt_token, out);
    to_tokens(node.args, out);
    to_tokens(node.gt_token, out);
}

void to_tokens(const PathArguments& node, TokenStream& out) {
    if (const auto* a = node.angle_bracketed()) to_tokens(*a, out);
    if (const auto* p = node.parenthesized()) to_tokens(*p, out);
}

void to_tokens(const PathSegment& node, TokenStream& out) {
    out.push_back(node.ident);
    to_tokens(node.arguments, out);
}

void to_tokens(const Path& node, TokenStream& out) {
    print_optional(node.leading_colon, out);
    to_tokens(node.segments, out);
}

void to_tokens(const Macro& node, TokenStream& out) {
    to_tokens(node.path, out);
    to_tokens(node.bang_token, out);
    out.push_back(node.group);
}

void print_qualified_path(const std::optional<QSelf>& qself, const Path& path, TokenStream& out) {
    if (!qself) {
        to_tokens(path, out);
        return;
    }
    to_tokens(qself->lt_token, out);
    to_tokens(*qself->ty, out);
    // Clamping keeps the indexing below within the segment list.
    size_t position = std::min(qself->position, path.segments.size());
    if (position > 0) {
        print_keyword("as", qself->as_token.value_or(Span::call_site()), out);
        print_optional(path.leading_colon, out);
        // For `<T as a::B>::C`, `position` is 2: this writes `a::B` and holds back the separator
        // after `B`, which must follow the `>`.
        for (size_t i = 0; i < position; ++i) {
            const auto& pair = path.segments.pairs[i];
            to_tokens(pair.value, out);
            if (i + 1 < position && pair.punct) to_tokens(*pair.punct, out);
        }
        to_tokens(qself->gt_token, out);
        // The `::` after `>` is the separator that follows the trait's last segment.
        const auto& last_trait = path.segments.pairs[position - 1];
        // With no segment after the trait, no `::` is written.
        if (position < path.segments.size()) to_tokens(last_trait.punct.value_or(PathSep{}), out);
    } else {
        to_tokens(qself->gt_token, out);
        to_tokens(path.leading_colon.value_or(PathSep{}), out);
    }
    for (size_t i = position; i < path.segments.size(); ++i) {
        const auto& pair = path.segments.pairs[i];
        to_tokens(pair.value, out);
        if (pair.punct) to_tokens(*pair.punct, out);
    }
}

}  // namespace tarvo::syntax
