/*
 * Answers questions about a type from its spelling, and gathers the lifetimes written in it. The
 * predicates nest: is_option, is_cow and is_reference peel one layer and pass what is inside to a
 * TypeTest, and the innermost tests end in is_primitive_path, which compares a single bare
 * segment. collect_lifetimes steers a syntax visitor through callbacks and hands macro bodies to a
 * token scan; both add to the caller's set. No state is kept between calls.
 */
#include "internals/attr_types.hpp"

#include "internals/mod.hpp"
#include "syntax/generics.hpp"
#include "syntax/visit.hpp"

namespace tarvo::internals::attr {

namespace {

// The last segment of a plain path type, if `ty` is one.
const syntax::PathSegment* last_segment(const syntax::Type& ty) {
    const auto* path = ungroup(ty).as<syntax::TypePath>();
    if (!path || path->path.segments.empty()) return nullptr;
    return &path->path.segments.back();
}

// Just the final segment's name counts, so `std::option::Option<T>` and `my::Option<T>` both
// match. Null means another name or no `<...>` list.
const syntax::AngleBracketedGenericArguments* angle_args_of(const syntax::PathSegment& segment,
                                                            std::string_view name) {
    if (segment.ident.text != name) return nullptr;
    return segment.arguments.angle_bracketed();
}

}  // namespace

// One `Option` layer is peeled: `Option<&str>` passes, but `Option<Option<&str>>` does not, since
// the inner test wants a reference.
bool is_implicitly_borrowed(const syntax::Type& ty) {
    return is_implicitly_borrowed_reference(ty) || is_option(ty, is_implicitly_borrowed_reference);
}

bool is_implicitly_borrowed_reference(const syntax::Type& ty) {
    return is_reference(ty, is_str) || is_reference(ty, is_slice_u8);
}

bool is_reference(const syntax::Type& ty, TypeTest elem) {
    const auto* reference = ungroup(ty).as<syntax::TypeReference>();
    return reference && !reference->mut_token && elem(reference->elem.get());
}

bool is_option(const syntax::Type& ty, TypeTest elem) {
    const syntax::PathSegment* segment = last_segment(ty);
    const auto* args = segment ? angle_args_of(*segment, "Option") : nullptr;
    // The count is checked before the index below, and `arg` is null when the one argument is not
    // a type, as in `Option<'a>`.
    if (!args || args->args.size() != 1) return false;
    const syntax::Type* arg = args->args[0].type();
    return arg && elem(*arg);
}

bool is_cow(const syntax::Type& ty, TypeTest elem) {
    const syntax::PathSegment* segment = last_segment(ty);
    const auto* args = segment ? angle_args_of(*segment, "Cow") : nullptr;
    // `Cow<'a, str>` passes with the lifetime at 0 and the type at 1; `Cow<str>` has one argument
    // and fails.
    if (!args || args->args.size() != 2 || !args->args[0].lifetime()) return false;
    const syntax::Type* arg = args->args[1].type();
    return arg && elem(*arg);
}

bool is_str(const syntax::Type& ty) { return is_primitive_type(ty, "str"); }

bool is_slice_u8(const syntax::Type& ty) {
    const auto* slice = ungroup(ty).as<syntax::TypeSlice>();
    return slice && is_primitive_type(slice->elem.get(), "u8");
}

bool is_primitive_type(const syntax::Type& ty, std::string_view name) {
    const auto* path = ungroup(ty).as<syntax::TypePath>();
    // A qualified type such as `<T>::u8` names an associated type, so `qself` rules it out.
    return path && !path->qself && is_primitive_path(path->path, name);
}

bool is_primitive_path(const syntax::Path& path, std::string_view name) {
    // `str` matches; `::str`, `core::str`, `r#str` and `str<T>` do not.
    return !path.leading_colon && path.segments.size() == 1 && path.segments[0].ident.text == name &&
           !path.segments[0].ident.raw && path.segments[0].arguments.is_none();
}

void collect_lifetimes(const syntax::Type& ty, LifetimeSet& out) {
    syntax::Visitor walk;
    walk.type = [&out](const syntax::Type& t) {
        // A macro's body is tokens rather than parsed types, so it is scanned here, and returning
        // false keeps the visitor from going into it.
        if (const auto* mac = t.as<syntax::TypeMacro>()) {
            collect_lifetimes_from_tokens(mac->mac.group.stream, out);
            return false;
        }
        // Function pointers, trait objects and `impl Trait` borrow nothing the derive could
        // name.
        return !t.as<syntax::TypeBareFn>() && !t.as<syntax::TypeTraitObject>() && !t.as<syntax::TypeImplTrait>();
    };
    // In a path, the lifetimes and types among `<...>` arguments and the types of associated
    // type bindings; not `Fn(A) -> B`, const arguments, array lengths or constraints.
    walk.arguments = [](const syntax::PathArguments& args) { return !args.parenthesized(); };
    walk.generic_argument = [](const syntax::GenericArgument& arg) {
        return arg.type() || arg.lifetime() || arg.assoc_type();
    };
    walk.expr = [](const syntax::Expr&) { return false; };
    // The set drops repeats: `&'a Foo<'a>` adds one entry.
    walk.lifetime = [&out](const syntax::Lifetime& lifetime) { out.insert(lifetime); };
    syntax::visit_type(ty, walk);
}

void collect_lifetimes_from_tokens(const syntax::TokenStream& tokens, LifetimeSet& out) {
    for (size_t i = 0; i < tokens.size(); ++i) {
        const tokens::TokenTree& tree = tokens[i];
        if (const auto* group = tree.group()) {
            collect_lifetimes_from_tokens(group->stream, out);
            continue;
        }
        const auto* punct = tree.punct();
        // The length check keeps `tokens[i]` in range after the increment below. For `& 'a str`,
        // the tokens are `&`, `'`, `a`, `str`: the quote at 1 takes the identifier at 2, and the
        // loop goes on at 3.
        if (!punct || punct->ch != '\'' || punct->spacing != tokens::Spacing::Joint || i + 1 >= tokens.size())
            continue;
        // The token after a joint `'` is taken whatever it is.
        ++i;
        if (const auto* ident = tokens[i].ident()) {
            syntax::Lifetime lifetime;
            lifetime.apostrophe = punct->span;
            lifetime.ident = *ident;
            out.insert(lifetime);
        }
    }
}

}  // namespace tarvo::internals::attr
