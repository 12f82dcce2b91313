/*
 * Replaces `Self` in the generics and field types of a derive input with the container's own type,
 * editing the tree in place. `replace_receiver` builds one `ReplaceReceiver`, which holds that
 * type as tokens, and passes its callbacks to the syntax visitor for each place to rewrite. A
 * callback returns false for a node it replaced whole and true otherwise.
 */
#include "internals/receiver.hpp"

#include <stdexcept>
#include <utility>

#include "syntax/items.hpp"
#include "syntax/split_generics.hpp"
#include "syntax/visit.hpp"
#include "tokens/template.hpp"

namespace tarvo::internals {

namespace {

using syntax::Path;
using syntax::Type;
using syntax::TypePath;
using tokens::Span;
using tokens::TokenStream;

bool is_lone_self(const Path& path) { return path.is_ident("Self"); }

// Matches `Self::Item`, but not a lone `Self`, `::Self::Item` or `Self<T>::Item`.
bool starts_with_self(const Path& path) {
    return !path.leading_colon && path.segments.size() > 1 && path.segments.front().ident == "Self" &&
           path.segments.front().arguments.is_none();
}

class ReplaceReceiver {
public:
    explicit ReplaceReceiver(const syntax::DeriveInput& input) {
        static const tokens::Template self_tpl("#ident #ty_generics");
        container_type_ = self_tpl.expand(
            {{"ident", input.ident}, {"ty_generics", syntax::split_for_impl(input.generics).ty_generics}});
    }

    // The container's type, every token spanned like the `Self` it replaces.
    TypePath self_ty(Span span) const {
        // Works on a copy, because respanning changes the tokens and each `Self` has its own span.
        TokenStream tokens = container_type_;
        tokens::respan(tokens, span);
        Type ty = syntax::parse_type(tokens);
        auto* path = ty.as<TypePath>();
        if (!path) throw std::logic_error("the container type does not parse as a path type");
        return std::move(*path);
    }

    // `Self::Rest` becomes `<Container>::Rest`; a lone `Self` becomes the container's path.
    void self_to_qself(std::optional<syntax::QSelf>& qself, Path& path) const {
        if (!starts_with_self(path)) return;
        const Span span = path.segments.front().ident.span;
        syntax::QSelf q;
        q.lt_token = syntax::Lt::at(span);
        q.ty = Type(self_ty(span));
        // Position 0 means that no segment belongs to a trait: for a container `Foo<T>` the result
        // is `<Foo<T>>::Item`, with no `as` part.
        q.position = 0;
        q.gt_token = syntax::Gt::at(span);
        qself = std::move(q);
        // The `::` after `Self` becomes the leading `::` of the rest.
        path.leading_colon = path.segments.pairs.front().punct;
        // Erased last, since the span and the `::` are read from this first pair.
        path.segments.pairs.erase(path.segments.pairs.begin());
    }

    void self_to_expr_path(Path& path) const {
        Path replacement = self_ty(path.segments.front().ident.span).path;
        for (auto& segment : replacement.segments) {
            // In an expression, `<` after a name would read as less-than, so `Foo<T>` has to
            // become `Foo::<T>`. Empty argument lists and those that already have the `::` are
            // left alone.
            if (auto* args = segment.arguments.angle_bracketed(); args && !args->args.empty() && !args->colon2_token) {
                args->colon2_token = syntax::PathSep{};
            }
        }
        path = std::move(replacement);
    }

    bool visit_type(Type& ty) const {
        auto* path = ty.as<TypePath>();
        if (!path || path->qself) return true;
        if (is_lone_self(path->path)) {
            // The assignment destroys the node `path` points into, so `path` must not be used
            // after it.
            ty = Type(self_ty(path->path.segments.front().ident.span));
            return false;
        }
        self_to_qself(path->qself, path->path);
        return true;
    }

    bool visit_expr(syntax::Expr& expr) const {
        auto* path = expr.as<syntax::ExprPath>();
        if (!path || path->qself) return true;
        if (is_lone_self(path->path)) {
            self_to_expr_path(path->path);
            return false;
        }
        self_to_qself(path->qself, path->path);
        return true;
    }

    // The callbacks capture `this`, so the visitor must not outlive this object.
    syntax::VisitorMut visitor() const {
        syntax::VisitorMut v;
        v.type = [this](Type& ty) { return visit_type(ty); };
        v.expr = [this](syntax::Expr& expr) { return visit_expr(expr); };
        return v;
    }

private:
    TokenStream container_type_;
};

}  // namespace

void replace_receiver(syntax::DeriveInput& input) {
    // Built before the walk, so the container's type is taken from the generics as written, not
    // while they are being edited.
    const ReplaceReceiver receiver(input);
    const syntax::VisitorMut visitor = receiver.visitor();
    syntax::visit_generics_mut(input.generics, visitor);
    auto visit_fields = [&](syntax::Fields& fields) {
        if (auto* list = fields.list()) {
            for (auto& field : *list) syntax::visit_type_mut(field.ty, visitor);
        }
    };
    if (auto* s = input.data.struct_data()) {
        visit_fields(s->fields);
    } else if (auto* e = input.data.enum_data()) {
        for (auto& variant : e->variants) visit_fields(variant.fields);
    }
}

}  // namespace tarvo::internals
