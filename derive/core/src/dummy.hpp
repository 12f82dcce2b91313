// The anonymous constant around every output, which also binds the runtime as `_tarvo`.
#pragma once

#include "syntax/common.hpp"
#include "tokens/token.hpp"

namespace tarvo::dummy {

// `custom_tarvo_path` is the container's `crate = "..."` path, or null.
tokens::TokenStream wrap_in_const(const syntax::Path* custom_tarvo_path, tokens::TokenStream code);

}  // namespace tarvo::dummy
