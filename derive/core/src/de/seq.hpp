// Deserialize bodies of unit, tuple and newtype structs and of tuple variants, and what the
// other bodies reuse: the sequence visitor body, the `__DeserializeWith` wrapper of a field
// read through a function, and the values that stand in for an absent field.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "de/forms.hpp"
#include "de/parameters.hpp"
#include "fragment.hpp"
#include "internals/ast.hpp"
#include "syntax/common.hpp"
#include "tokens/template.hpp"
#include "tokens/token.hpp"

namespace tarvo::de {

using Fields = std::vector<internals::Field>;

Fragment deserialize_unit_struct(const Parameters& params, const internals::attr::Container& cattrs);
Fragment deserialize_tuple(const Parameters& params, const Fields& fields, const internals::attr::Container& cattrs,
                           const TupleForm& form);

// The statements of `visit_seq`: one element per field that is read, in order, building the
// value by member names (`is_struct`) or by position. `expecting` is the body's text.
Fragment deserialize_seq(const tokens::TokenStream& type_path, const Parameters& params, const Fields& fields,
                         bool is_struct, const internals::attr::Container& cattrs, const std::string& expecting);
// `fn visit_seq` around `body` (a `deserialize_seq` of `fields`); its access parameter is `_`
// when no field is read.
tokens::TokenStream visit_seq_method(const Parameters& params, const Fields& fields, Fragment&& body);
// `fn visit_newtype_struct`, reading the one field from the deserializer it is given (a
// skipped field's content is read and dropped).
tokens::TokenStream deserialize_newtype_struct(const tokens::TokenStream& type_path, const Parameters& params,
                                               const internals::Field& field,
                                               const internals::attr::Container& cattrs);

// A local type whose `Deserialize` calls `path`: its items, and the type to read.
struct DeserializeWith {
    tokens::TokenStream wrapper;
    tokens::TokenStream wrapper_ty;
};
DeserializeWith wrap_deserialize_with(const Parameters& params, const tokens::TokenStream& value_ty,
                                      const syntax::ExprPath& path);
DeserializeWith wrap_deserialize_field_with(const Parameters& params, const syntax::Type& field_ty,
                                            const syntax::ExprPath& path);

// The expression that reads one field's value: `read` (a template of `#field_ty` that names
// the access call, spanned at the field) completed by `call` (a template of `#read`), or, for a
// field with `deserialize_with`, `with_read` (a template of `#wrapper` and `#wrapper_ty`) over
// the field's `__DeserializeWith` wrapper.
tokens::TokenStream read_field_value(const Parameters& params, const internals::Field& field,
                                     const tokens::Template& read, const tokens::Template& call,
                                     const tokens::Template& with_read);

// The value of a field that is absent from a map or skipped: its default, the container's,
// or the runtime's missing-field result.
Fragment expr_is_missing(const internals::Field& field, const internals::attr::Container& cattrs);
// The value of a sequence element that is absent: a default, or an early invalid-length error
// at `index` with the length message `expecting`.
tokens::TokenStream expr_is_missing_seq(size_t index, const internals::Field& field,
                                        const internals::attr::Container& cattrs, const std::string& expecting);

// Binds each pattern to the value at its position, evaluated in order, with one `let` per
// kTupleChunk of them: `let (#(#pattern,)*): (#(#type,)*) = (#(#value,)*);`, the type
// annotation only when `types` is not empty. A `let` per value opens a scope per value,
// nested as deep as the list is long (rustc's debug info overflows its stack on thousands);
// one tuple of them all costs rustc time that grows with the square of its length. The
// scopes nest one level per kTupleChunk values, far below where rustc gives out.
inline constexpr size_t kTupleChunk = 64;
tokens::TokenStream let_each(std::vector<tokens::TokenStream> patterns, std::vector<tokens::TokenStream> types,
                             std::vector<tokens::TokenStream> values);

// `let __default: Self::Value = ...;` for a container with `default`; nothing otherwise.
tokens::TokenStream let_container_default(const internals::attr::Container& cattrs);

}  // namespace tarvo::de
