// `Self` in the item's field types and generic bounds, rewritten to name the container.
//
// Generated code copies field types into helper structs and impls of its own, where `Self`
// would name the helper. Before the model is built, every `Self` in the generics and field
// types becomes `Node<T>` (type position), `<Node<T>>::Rest` (`Self::Rest`) or `Node::<T>`
// (a lone `Self` in an expression path), spanned like the `Self` it replaces. Attributes,
// type macros and blocks are left as written.
#pragma once

#include "syntax/common.hpp"

namespace tarvo::internals {

void replace_receiver(syntax::DeriveInput& input);

}  // namespace tarvo::internals
