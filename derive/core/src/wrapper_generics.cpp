/*
 * Picks which generics later splits read: the caller's object, which must then outlive this one,
 * or an owned copy extended with `'__a`.
 */
#include "wrapper_generics.hpp"

#include "bound.hpp"

namespace tarvo {

WrapperGenerics::WrapperGenerics(const syntax::Generics& generics, bool holds_references) : generics_(&generics) {
    if (holds_references) generics_ = &with_lifetime_.emplace(bound::with_lifetime_bound(generics, "'__a"));
}

}  // namespace tarvo
