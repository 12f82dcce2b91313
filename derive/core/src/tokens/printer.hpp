// Tokens to text that the compiler and rustfmt read back as the same tokens.
#pragma once

#include <string>

#include "tokens/token.hpp"

namespace tarvo::tokens {

// One space between tokens, none after a joint punct (so `+=` and `'a` come back joint) and
// none inside delimiters or before `,` and `;` that follow a non-punct. Two tokens are never
// glued into one. Invisible groups print their contents; raw identifiers print with `r#`.
std::string to_string(const TokenStream& stream);
std::string to_string(const TokenTree& tree);

}  // namespace tarvo::tokens
