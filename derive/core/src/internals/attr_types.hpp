// Syntactic tests on field types, and the lifetimes a type mentions. Nothing here resolves
// names: an alias of `&str` is not recognised.
#pragma once

#include <set>
#include <string_view>

#include "syntax/common.hpp"

namespace tarvo::internals::attr {

using LifetimeSet = std::set<syntax::Lifetime>;  // ordered by name, each name once
using TypeTest = bool (*)(const syntax::Type&);

// `&str`, `&[u8]`, or either inside `Option`: borrowed from the input without `borrow`.
bool is_implicitly_borrowed(const syntax::Type& ty);
bool is_implicitly_borrowed_reference(const syntax::Type& ty);
// `&T` or `&'a T` (not `&mut`) with `elem(T)`.
bool is_reference(const syntax::Type& ty, TypeTest elem);
// `...::Option<T>` with `elem(T)`.
bool is_option(const syntax::Type& ty, TypeTest elem);
// `...::Cow<'a, T>` with `elem(T)`.
bool is_cow(const syntax::Type& ty, TypeTest elem);
bool is_str(const syntax::Type& ty);
bool is_slice_u8(const syntax::Type& ty);
bool is_primitive_type(const syntax::Type& ty, std::string_view name);
bool is_primitive_path(const syntax::Path& path, std::string_view name);

// Adds every lifetime written in the type, in macros too.
void collect_lifetimes(const syntax::Type& ty, LifetimeSet& out);
void collect_lifetimes_from_tokens(const syntax::TokenStream& tokens, LifetimeSet& out);

}  // namespace tarvo::internals::attr
