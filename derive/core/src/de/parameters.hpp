// What every deserialize body of one invocation reads: the type's paths, the impl generics,
// the deserializer's lifetime `'de` with the lifetimes that fields borrow from the input,
// and the two generics printers that put `'de` first.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "internals/ast.hpp"
#include "syntax/generics.hpp"
#include "syntax/split_generics.hpp"
#include "tokens/token.hpp"

namespace tarvo::de {

using internals::Container;
using internals::Style;

// The lifetime the impl deserializes from.
class BorrowedLifetimes {
public:
    // `Borrowed(set)`: the lifetimes the value borrows from the input, ordered by name.
    static BorrowedLifetimes borrowed(std::set<syntax::Lifetime> lifetimes) {
        return BorrowedLifetimes(std::move(lifetimes), false);
    }
    // `Static`: some field borrows `'static`, so the impl reads only from `'static` input.
    static BorrowedLifetimes static_() { return BorrowedLifetimes({}, true); }

    bool is_static() const { return is_static_; }
    // `'de`, or `'static` (call-site span).
    syntax::Lifetime de_lifetime() const;
    // `'de: 'a + 'b` (plain `'de` for an empty set); nothing for `Static`.
    std::optional<syntax::LifetimeParam> de_lifetime_param() const;

private:
    BorrowedLifetimes(std::set<syntax::Lifetime> lifetimes, bool is_static)
        : lifetimes_(std::move(lifetimes)), is_static_(is_static) {}
    std::set<syntax::Lifetime> lifetimes_;
    bool is_static_;
};

struct Parameters {
    // The container's own identifier.
    tokens::Ident local;
    // The target type's path in type position and in expression position.
    syntax::Path this_type;
    syntax::Path this_value;
    // The impl generics: without defaults, with every explicit and inferred bound.
    syntax::Generics generics;
    BorrowedLifetimes borrowed = BorrowedLifetimes::borrowed({});
    // The container mirrors the type at its `remote` path.
    bool is_remote = false;
    // Some field has a `getter` (a remote type with private fields).
    bool has_getter = false;
    bool is_packed = false;
    // `generics` with `de_lifetime_param()` put first, for the two printers below.
    syntax::Generics de_generics;

    static Parameters new_(const Container& container);
    // The identifier of the last segment of `this_type`: the type name the expecting texts show.
    std::string type_name() const;
};

// `<'de: 'a, 'a, T: Bound>`: the impl generics with `'de` first when the impl declares it.
struct DeImplGenerics {
    const Parameters* params;
};
// `<'de, 'a, T>`: the type generics with `'de` first when the impl declares it.
struct DeTypeGenerics {
    const Parameters* params;
};
void to_tokens(const DeImplGenerics& generics, tokens::TokenStream& out);
void to_tokens(const DeTypeGenerics& generics, tokens::TokenStream& out);

struct SplitWithDeLifetime {
    DeImplGenerics de_impl_generics;
    DeTypeGenerics de_ty_generics;
    syntax::TypeGenerics ty_generics;
    syntax::WhereClauseView where_clause;
};
SplitWithDeLifetime split_with_de_lifetime(const Parameters& params);

BorrowedLifetimes borrowed_lifetimes(const Container& container);
syntax::Generics build_generics(const Container& container, const BorrowedLifetimes& borrowed);
// The impl requires the container itself to be `Default`: a plain container `default`, and no
// container `bound` that replaces every inferred one.
bool requires_self_default(const Container& container);
bool needs_deserialize_bound(const internals::attr::Field& field, const internals::attr::Variant* variant);
bool requires_default(const internals::attr::Field& field, const internals::attr::Variant* variant);

}  // namespace tarvo::de
