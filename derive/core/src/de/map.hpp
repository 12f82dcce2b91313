// Deserialize bodies of structs with named fields and of struct variants: a field
// identifier, a visitor that accepts a map (and, for most forms, a sequence), and the call
// that hands it to the deserializer.
#pragma once

#include "de/forms.hpp"
#include "de/parameters.hpp"
#include "de/seq.hpp"
#include "fragment.hpp"
#include "internals/ast.hpp"
#include "tokens/token.hpp"

namespace tarvo::de {

Fragment deserialize_struct(const Parameters& params, const Fields& fields, const internals::attr::Container& cattrs,
                            const StructForm& form);

// The statements of `visit_map`: the key loop with one slot per field read, the entries kept
// for flattened fields, then the absent fields and the value. With `skips_own_tag`, the
// identifier has a `__tag` case, whose value is skipped.
Fragment deserialize_map(const tokens::TokenStream& type_path, const Parameters& params, const Fields& fields,
                         const internals::attr::Container& cattrs, bool skips_own_tag);

}  // namespace tarvo::de
