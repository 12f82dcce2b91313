// The derive input: `#[attrs] vis struct|enum|union Ident<generics> ...`.
#pragma once

#include <vector>

#include "syntax/attributes.hpp"
#include "syntax/common.hpp"
#include "syntax/data.hpp"
#include "syntax/generics.hpp"
#include "syntax/visibility.hpp"

namespace tarvo::syntax {

struct DeriveInput {
    std::vector<Attribute> attrs;
    Visibility vis;
    Ident ident;
    Generics generics;
    Data data;
};

// The whole stream as one item (throws `syntax::Error`).
DeriveInput parse_derive_input(const TokenStream& tokens);

void to_tokens(const DeriveInput& node, TokenStream& out);

}  // namespace tarvo::syntax
