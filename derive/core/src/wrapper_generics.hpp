// The generics of a local wrapper type that generated code declares beside the impl.
#pragma once

#include <optional>

#include "syntax/generics.hpp"
#include "syntax/split_generics.hpp"

namespace tarvo {

// The impl's own generics, with `'__a` put first (`with_lifetime_bound`) when the wrapper
// holds references, and the impl's unchanged otherwise, without copying them. Neither copied
// nor moved, since the split views point into it.
class WrapperGenerics {
public:
    WrapperGenerics(const syntax::Generics& generics, bool holds_references);
    WrapperGenerics(const WrapperGenerics&) = delete;
    WrapperGenerics& operator=(const WrapperGenerics&) = delete;

    syntax::SplitGenerics split() const { return syntax::split_for_impl(*generics_); }

private:
    std::optional<syntax::Generics> with_lifetime_;
    const syntax::Generics* generics_;
};

}  // namespace tarvo
