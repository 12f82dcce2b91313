/*
 * Names a container's type by its identifier or by a copy of its `remote` path, adjusting the `::`
 * before generic arguments in the copy so that the attribute itself stays unchanged.
 */
#include "this.hpp"

namespace tarvo {

syntax::Path this_type(const internals::Container& container) {
    const syntax::Path* remote = container.attrs.remote();
    if (!remote) return syntax::Path::from_ident(container.ident);
    syntax::Path path = *remote;
    for (auto& segment : path.segments) {
        if (auto* args = segment.arguments.angle_bracketed()) args->colon2_token.reset();
    }
    return path;
}

syntax::Path this_value(const internals::Container& container) {
    const syntax::Path* remote = container.attrs.remote();
    if (!remote) return syntax::Path::from_ident(container.ident);
    syntax::Path path = *remote;
    for (auto& segment : path.segments) {
        auto* args = segment.arguments.angle_bracketed();
        // `a::B<T>` becomes `a::B::<T>`; a `::` already there keeps its own span.
        if (args && !args->colon2_token) args->colon2_token = syntax::PathSep::at(args->lt_token.span());
    }
    return path;
}

}  // namespace tarvo
