/*
 * Builds the generics of generated impls by copying the ones it is given and extending the copy,
 * so the result of one step can be the input of the next. Predicates come either from attributes,
 * read through member-function pointers that pick the direction, or from inference: with_bound
 * sends the fields its filter accepts through FindTyParams, which collects the type parameters and
 * `T::Item` types they use, and turns both into predicates with trait_predicate. with_self_bound
 * bounds the item's own type, which type_of_item spells out from the container. The container is
 * read, not changed.
 */
#include "bound.hpp"

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "internals/mod.hpp"
#include "syntax/data.hpp"
#include "syntax/visit.hpp"
#include "this.hpp"

namespace tarvo::bound {

using internals::Container;

namespace {

syntax::Type path_type(syntax::Path path) { return syntax::Type(syntax::TypePath{std::nullopt, std::move(path)}); }

void append_predicates(syntax::WhereClause& where_clause, const attr::WherePredicates& predicates) {
    for (const auto& predicate : predicates) where_clause.predicates.push(predicate);
}

// Walks the types of the relevant fields and notes which type parameters they name.
class FindTyParams {
public:
    // Only type parameters enter the set, so when visit_path later meets a one-segment path such
    // as `String`, the lookup fails and nothing is noted.
    explicit FindTyParams(const syntax::Generics& generics) {
        for (const auto& param : generics.params) {
            if (const auto* ty = param.type()) all_type_params_.insert(ty->ident.text);
        }
        // Only type arguments and the types of associated type bindings name a type that is
        // serialized; lifetimes, const arguments (and array lengths), associated constants
        // and constraints do not.
        walk_.path = [this](const syntax::Path& path) { return visit_path(path); };
        walk_.generic_argument = [](const syntax::GenericArgument& arg) { return arg.type() || arg.assoc_type(); };
        walk_.expr = [](const syntax::Expr&) { return false; };
    }
    FindTyParams(const FindTyParams&) = delete;  // the hooks point at this object
    FindTyParams& operator=(const FindTyParams&) = delete;

    void visit_field(const syntax::Field& field) {
        // `T::Item` as the whole field type needs its own predicate; inside another type
        // (`Vec<T::Item>`) it does not count.
        if (const auto* ty = internals::ungroup(field.ty).as<syntax::TypePath>()) {
            const auto& pairs = ty->path.segments.pairs;
            // A `punct` on the first segment means that `::` follows it, so `T::Item` qualifies
            // and a plain `T` does not.
            if (!pairs.empty() && pairs.front().punct && all_type_params_.count(pairs.front().value.ident.text)) {
                associated_type_usage_.push_back(ty);
            }
        }
        // The walk runs for `T::Item` too, but its two segments fail the one-segment test in
        // visit_path, so `T` gets no bound of its own from it.
        syntax::visit_type(field.ty, walk_);
    }

    bool is_relevant(const std::string& ident) const { return relevant_type_params_.count(ident) != 0; }
    const std::vector<const syntax::TypePath*>& associated_type_usage() const { return associated_type_usage_; }

private:
    // The paths of path types and of trait bounds; macros, `_`, `!` and verbatim types are
    // not entered at all.
    bool visit_path(const syntax::Path& path) {
        // Must come before the look at the last segment, which an empty path does not have.
        if (path.segments.empty()) return false;
        // Nothing inside `PhantomData<...>` needs the trait.
        if (path.segments.back().ident == "PhantomData") return false;
        // A parameter is named by a bare identifier; `::T` and `a::T` name some other item even
        // when the text matches.
        if (!path.leading_colon && path.segments.size() == 1) {
            const std::string& ident = path.segments.front().ident.text;
            if (all_type_params_.count(ident)) relevant_type_params_.insert(ident);
        }
        // Going on into the arguments is what finds nested uses: for `Option<Vec<T>>` the hook
        // sees `Option`, then `Vec`, then `T`, and only the last is a parameter.
        return true;
    }

    std::set<std::string> all_type_params_;
    std::set<std::string> relevant_type_params_;
    // Points into the types of the visited fields, so the container must outlive the visitor and
    // stay unmodified until with_bound has copied these types.
    std::vector<const syntax::TypePath*> associated_type_usage_;
    syntax::Visitor walk_;
};

}  // namespace

syntax::WherePredicate trait_predicate(syntax::Type ty, const syntax::Path& bound) {
    syntax::PredicateType predicate;
    predicate.bounded_ty = std::move(ty);
    syntax::TraitBound trait;
    trait.path = bound;
    predicate.bounds.push(syntax::TypeParamBound(std::move(trait)));
    return syntax::WherePredicate(std::move(predicate));
}

syntax::Generics without_defaults(const syntax::Generics& generics) {
    syntax::Generics out = generics;
    for (auto& param : out.params) {
        if (auto* ty = param.type()) {
            // The `=` and the default go together, since either one alone is not valid syntax.
            // Rust does not accept defaults in the parameter list of an impl.
            ty->eq_token.reset();
            ty->default_type.reset();
        }
    }
    return out;
}

syntax::Generics with_where_predicates(const syntax::Generics& generics, const attr::WherePredicates& predicates) {
    syntax::Generics out = generics;
    append_predicates(out.make_where_clause(), predicates);
    return out;
}

syntax::Generics with_where_predicates_from_fields(const Container& container, const syntax::Generics& generics,
                                                   FieldPredicates from_field) {
    syntax::Generics out = generics;
    syntax::WhereClause& where_clause = out.make_where_clause();
    for (const internals::Field* field : container.data.all_fields()) {
        // A null result means that the field has nothing for this direction and adds no predicate.
        if (const attr::WherePredicates* predicates = (field->attrs.*from_field)()) {
            append_predicates(where_clause, *predicates);
        }
    }
    return out;
}

syntax::Generics with_where_predicates_from_variants(const Container& container, const syntax::Generics& generics,
                                                     VariantPredicates from_variant) {
    syntax::Generics out = generics;
    const auto* data = container.data.enum_data();
    if (!data) return out;
    syntax::WhereClause& where_clause = out.make_where_clause();
    for (const auto& variant : data->variants) {
        if (const attr::WherePredicates* predicates = (variant.attrs.*from_variant)()) {
            append_predicates(where_clause, *predicates);
        }
    }
    return out;
}

syntax::Generics with_bound(const Container& container, const syntax::Generics& generics,
                            FieldFilter filter, const syntax::Path& bound) {
    FindTyParams visitor(generics);
    if (const auto* data = container.data.enum_data()) {
        for (const auto& variant : data->variants) {
            for (const auto& field : variant.fields) {
                // The variant's attributes go along with the field's, so the filter can turn down
                // a field because of its variant.
                if (filter(field.attrs, &variant.attrs)) visitor.visit_field(*field.original);
            }
        }
    } else {
        for (const auto& field : container.data.struct_data()->fields) {
            if (filter(field.attrs, nullptr)) visitor.visit_field(*field.original);
        }
    }

    syntax::Generics out = generics;
    syntax::WhereClause& where_clause = out.make_where_clause();
    // Goes through the parameters rather than the visitor's set, which is sorted by name: for `<T,
    // A>` with both in use the bounds come out as T, A and not A, T.
    for (const auto& param : generics.params) {
        const auto* ty = param.type();
        if (ty && visitor.is_relevant(ty->ident.text)) {
            where_clause.predicates.push(trait_predicate(path_type(syntax::Path::from_ident(ty->ident)), bound));
        }
    }
    for (const syntax::TypePath* usage : visitor.associated_type_usage()) {
        where_clause.predicates.push(trait_predicate(syntax::Type(*usage), bound));
    }
    return out;
}

syntax::Generics with_self_bound(const Container& container, const syntax::Generics& generics,
                                 const syntax::Path& bound) {
    syntax::Generics out = generics;
    // The type is spelled with the container's own parameters, not those of `generics`, so a
    // lifetime that with_lifetime_bound put there does not become an argument of the item.
    out.make_where_clause().predicates.push(trait_predicate(type_of_item(container), bound));
    return out;
}

syntax::Generics with_lifetime_bound(const syntax::Generics& generics, std::string_view lifetime) {
    std::string_view name = lifetime;
    // The lifetime is built from the name without its quote: "'__a" becomes `__a`.
    if (name.starts_with('\'')) name.remove_prefix(1);
    const syntax::Lifetime bound(std::string(name), tokens::Span::call_site());

    syntax::Generics out;
    out.lt_token = generics.lt_token;
    out.gt_token = generics.gt_token;
    out.where_clause = generics.where_clause;

    // Pushed before the loop, both to stand first in the list and to stay out of the bounds added
    // below, so it is not bounded by itself.
    syntax::LifetimeParam first;
    first.lifetime = bound;
    out.params.push(syntax::GenericParam(std::move(first)));
    for (const auto& param : generics.params) {
        syntax::GenericParam copy = param;
        if (auto* lt = copy.lifetime()) {
            // A parameter without bounds needs the colon first: `'a` becomes `'a: '__a`, while
            // `'a: 'b` keeps its colon and just gains a bound. Type parameters below work the same
            // way.
            if (!lt->colon_token) lt->colon_token.emplace();
            lt->bounds.push(bound);
        } else if (auto* ty = copy.type()) {
            if (!ty->colon_token) ty->colon_token.emplace();
            ty->bounds.push(syntax::TypeParamBound(bound));
        }
        // A const parameter matches neither branch and is copied as it is.
        out.params.push(std::move(copy));
    }
    return out;
}

syntax::Type type_of_item(const Container& container) {
    syntax::AngleBracketedGenericArguments args;
    for (const auto& param : container.generics->params) {
        if (const auto* lt = param.lifetime()) {
            args.args.push(syntax::GenericArgument(lt->lifetime));
        } else if (const auto* ty = param.type()) {
            args.args.push(syntax::GenericArgument(path_type(syntax::Path::from_ident(ty->ident))));
        } else {
            throw std::runtime_error("Tarvo does not support const generics yet");
        }
    }
    // A remote container's value is the remote type: its path carries the arguments, or
    // keeps its own when the mirror has no parameters (`remote = "a::Remote<u8>"`).
    syntax::Path path = this_type(container);
    // A reference into `path`, so the arguments must be set before the path is moved out below.
    syntax::PathSegment& last = path.segments.back();
    if (!container.attrs.remote() || !container.generics->params.empty() || last.arguments.is_none()) {
        last.arguments = syntax::PathArguments{std::move(args)};
    }
    return path_type(std::move(path));
}

}  // namespace tarvo::bound
