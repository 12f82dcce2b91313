// Parsing the content of a string literal (`bound = "T: Trait"`) as syntax. The content is
// lexed with the literal's span on every token, so errors and generated code point at the
// literal. Lex and parse errors are thrown as `syntax::Error` at the literal.
#pragma once

#include <string_view>

#include "syntax/error.hpp"
#include "syntax/common.hpp"

namespace tarvo::syntax {

// `content` is the literal's value (escapes decoded); `span` the literal's span.
Path parse_str_path(std::string_view content, Span span);
ExprPath parse_str_expr_path(std::string_view content, Span span);
Type parse_str_type(std::string_view content, Span span);
Punctuated<WherePredicate> parse_str_where_predicates(std::string_view content, Span span);
Punctuated<Lifetime, Plus> parse_str_lifetimes(std::string_view content, Span span);

// The content of a string literal lexed with `span` on every token.
TokenStream lex_str(std::string_view content, Span span);

}  // namespace tarvo::syntax
