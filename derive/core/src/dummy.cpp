/*
 * Wraps generated code in an anonymous constant whose block first binds the runtime crate as
 * `_tarvo`, the name the templates use. The block keeps that binding out of the user's module, and
 * since `const _` may be repeated, several derives can stand side by side.
 */
#include "dummy.hpp"

#include "syntax/paths.hpp"
#include "tokens/template.hpp"

namespace tarvo::dummy {

using tokens::Template;
using tokens::TokenStream;

namespace {

TokenStream use_tarvo(const syntax::Path* custom_tarvo_path) {
    // A given path is imported under the alias; a null one falls back to the crate named `tarvo`,
    // which must then be a dependency of the user's crate.
    if (custom_tarvo_path) {
        static const Template use_path("use #path as _tarvo;");
        return use_path.expand({{"path", *custom_tarvo_path}});
    }
    static const Template extern_crate(
        "#[allow(unused_extern_crates, clippy::useless_attribute)] extern crate tarvo as _tarvo;");
    return extern_crate.expand();
}

}  // namespace

TokenStream wrap_in_const(const syntax::Path* custom_tarvo_path, TokenStream code) {
    static const Template wrapper(R"(
        #[doc(hidden)]
        #[allow(non_upper_case_globals, unused_attributes, unused_qualifications)]
        const _: () = {
            #use_tarvo
            #code
        };
    )");
    return wrapper.expand({{"use_tarvo", use_tarvo(custom_tarvo_path)}, {"code", std::move(code)}});
}

}  // namespace tarvo::dummy
