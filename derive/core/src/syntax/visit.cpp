/*
 * Walks syntax trees depth first and calls optional hooks on the way, through one `Walk` class
 * that serves both the mutable and the read-only entry points. The named methods such as `type`,
 * `path` and `expr` call the hook and then dispatch on the node's variant to the `type_parts`,
 * `expr_parts` and `generic_argument` overloads, which call back into the named methods for the
 * children. The read-only functions first wrap their hooks with `reading` and drop the const of
 * the node with `unlocked`. One depth counter is shared by the whole recursion and bounds it.
 */
#include "syntax/visit.hpp"

#include <stdexcept>

#include "syntax/generics.hpp"

namespace tarvo::syntax {

namespace {

// The walk, over nodes it may let its hooks rewrite.
class Walk {
public:
    template <class T>
    using Ref = T&;
    using Hooks = VisitorMut;

    explicit Walk(const Hooks& hooks) : hooks_(hooks) {}

    void type(Ref<Type> node) {
        // The guard is taken before the hook and released on each way out, including the early
        // return and an exception from a hook.
        Depth depth(*this);
        if (hooks_.type && !hooks_.type(node)) return;
        // The variant is looked at only after the hook has returned, so if the hook turns a path
        // type into a tuple, the elements of the tuple are walked.
        node.node.visit([&](auto& t) { this->type_parts(t); });
    }

    void path(Ref<Path> node) {
        Depth depth(*this);
        if (hooks_.path && !hooks_.path(node)) return;
        for (auto& segment : node.segments) arguments(segment.arguments);
    }

    void expr(Ref<Expr> node) {
        Depth depth(*this);
        if (hooks_.expr && !hooks_.expr(node)) return;
        node.node.visit([&](auto& e) { this->expr_parts(e); });
    }

    void lifetime(Ref<Lifetime> node) {
        if (hooks_.lifetime) hooks_.lifetime(node);
    }

    // Bounds have no hook of their own: a trait bound shows up at the path hook and a lifetime
    // bound at the lifetime hook.
    void bound(Ref<TypeParamBound> node) {
        Depth depth(*this);
        if (auto* t = node.trait()) path(t->path);
        if (auto* l = node.lifetime()) lifetime(*l);
    }

    template <class List>
    void bounds(List& list) {
        for (auto& b : list) bound(b);
    }

    // The bounded type comes before its bounds, so in `T: Tr<U>` the hooks see `T`, then `Tr`,
    // then `U`.
    void where_predicate(Ref<WherePredicate> node) {
        if (auto* t = node.type()) {
            type(t->bounded_ty);
            bounds(t->bounds);
        }
        if (auto* l = node.lifetime()) {
            lifetime(l->lifetime);
            for (auto& b : l->bounds) lifetime(b);
        }
    }

    void generics(Ref<Generics> node) {
        for (auto& param : node.params) {
            if (auto* l = param.lifetime()) {
                // Only the bounds are visited: in `'a: 'b` the hook sees `'b`, while `'a` is a
                // declaration.
                for (auto& b : l->bounds) lifetime(b);
            }
            if (auto* t = param.type()) {
                bounds(t->bounds);
                if (t->default_type) type(*t->default_type);
            }
            if (auto* c = param.const_param()) {
                type(c->ty);
                if (c->default_value) expr(*c->default_value);
            }
        }
        if (node.where_clause) {
            for (auto& p : node.where_clause->predicates) where_predicate(p);
        }
    }

private:
    // Counts the depth of the walk; nodes deeper than any parse can build are a fault.
    struct Depth {
        // Each live guard is one level. `Vec<T>` reaches 4: the type and path of `Vec`, then the
        // type and path of `T`.
        explicit Depth(Walk& w) : walk(w) {
            if (++walk.depth_ > kWalkLimit) {
                // A constructor that throws gets no destructor call, so the increment has to be
                // undone by hand here.
                --walk.depth_;
                throw std::logic_error("syntax tree nested deeper than the walk limit");
            }
        }
        ~Depth() { --walk.depth_; }
        Walk& walk;
    };

    void qualified(auto& qself, auto& p) {
        if (qself) type(*qself->ty);
        path(p);
    }

    void return_type(Ref<ReturnType> output) {
        if (output.ty) type(**output.ty);
    }

    void angle_bracketed(Ref<AngleBracketedGenericArguments> args) {
        for (auto& arg : args.args) {
            // A false result skips this one argument; its siblings are still visited.
            if (hooks_.generic_argument && !hooks_.generic_argument(arg)) continue;
            arg.node.visit([&](auto& a) { this->generic_argument(a); });
        }
    }

    // These overloads are chosen by the alternative the argument holds. A type argument passes the
    // generic argument hook first and then the type hook, so a walker that sets both sees it
    // twice.
    void generic_argument(Ref<Type> t) { type(t); }
    void generic_argument(Ref<Lifetime> l) { lifetime(l); }
    void generic_argument(Ref<Expr> e) { expr(e); }
    void generic_argument(Ref<AssocType> a) {
        if (a.generics) angle_bracketed(**a.generics);
        type(a.ty);
    }
    void generic_argument(Ref<AssocConst> a) {
        if (a.generics) angle_bracketed(**a.generics);
        expr(a.value);
    }
    void generic_argument(Ref<Constraint> c) {
        if (c.generics) angle_bracketed(**c.generics);
        bounds(c.bounds);
    }

    void arguments(Ref<PathArguments> args) {
        if (hooks_.arguments && !hooks_.arguments(args)) return;
        if (auto* a = args.angle_bracketed()) angle_bracketed(*a);
        // The inputs of `Fn(A) -> B` go straight to the type walk, so the generic argument hook
        // does not see them.
        if (auto* p = args.parenthesized()) {
            for (auto& input : p->inputs) type(input);
            return_type(p->output);
        }
    }

    void type_parts(Ref<TypePath> t) { qualified(t.qself, t.path); }
    void type_parts(Ref<TypeReference> t) {
        if (t.lifetime) lifetime(*t.lifetime);
        type(*t.elem);
    }
    void type_parts(Ref<TypePtr> t) { type(*t.elem); }
    void type_parts(Ref<TypeSlice> t) { type(*t.elem); }
    void type_parts(Ref<TypeArray> t) {
        type(*t.elem);
        expr(*t.len);
    }
    void type_parts(Ref<TypeTuple> t) {
        for (auto& e : t.elems) type(e);
    }
    void type_parts(Ref<TypeParen> t) { type(*t.elem); }
    void type_parts(Ref<TypeGroup> t) { type(*t.elem); }
    void type_parts(Ref<TypeBareFn> t) {
        for (auto& arg : t.inputs) type(*arg.ty);
        return_type(t.output);
    }
    void type_parts(Ref<TypeImplTrait> t) { bounds(t.bounds); }
    void type_parts(Ref<TypeTraitObject> t) { bounds(t.bounds); }
    // These kinds have nothing to walk, but the dispatch in `type` still needs an overload for
    // them to compile.
    void type_parts(Ref<TypeMacro>) {}
    void type_parts(Ref<TypeInfer>) {}
    void type_parts(Ref<TypeNever>) {}
    void type_parts(Ref<TypeVerbatim>) {}

    void expr_parts(Ref<ExprPath> e) { qualified(e.qself, e.path); }
    void expr_parts(Ref<ExprGroup> e) { expr(*e.expr); }
    void expr_parts(Ref<ExprParen> e) { expr(*e.expr); }
    void expr_parts(Ref<ExprUnary> e) { expr(*e.expr); }
    void expr_parts(Ref<ExprBinary> e) {
        expr(*e.left);
        expr(*e.right);
    }
    void expr_parts(Ref<ExprCall> e) {
        expr(*e.func);
        for (auto& arg : e.args) expr(arg);
    }
    // Casts lead from the expression walk back into the type walk, as array lengths lead the other
    // way.
    void expr_parts(Ref<ExprCast> e) {
        expr(*e.expr);
        type(*e.ty);
    }
    void expr_parts(Ref<ExprField> e) { expr(*e.base); }
    void expr_parts(Ref<ExprIndex> e) {
        expr(*e.expr);
        expr(*e.index);
    }
    void expr_parts(Ref<ExprLit>) {}
    void expr_parts(Ref<ExprMacro>) {}
    void expr_parts(Ref<ExprVerbatim>) {}

    // Held by reference, so the hooks must outlive the walk. The temporary made by `reading(v)`
    // does, because it lives to the end of the full expression that runs the walk.
    const Hooks& hooks_;
    size_t depth_ = 0;
};

// The read-only walk is the mutable one with hooks that only read: compiling the walk once
// rather than twice. Nothing is written through the nodes it is given.
VisitorMut reading(const Visitor& v) {
    VisitorMut hooks;
    // Hooks are wrapped only when set: a lambda around an empty function would count as set, and
    // calling it would throw `std::bad_function_call`. The lambdas refer to `v`, which must
    // outlive the result.
    if (v.type) hooks.type = [&v](Type& n) { return v.type(n); };
    if (v.path) hooks.path = [&v](Path& n) { return v.path(n); };
    if (v.arguments) hooks.arguments = [&v](PathArguments& n) { return v.arguments(n); };
    if (v.generic_argument) hooks.generic_argument = [&v](GenericArgument& n) { return v.generic_argument(n); };
    if (v.expr) hooks.expr = [&v](Expr& n) { return v.expr(n); };
    if (v.lifetime) hooks.lifetime = [&v](Lifetime& n) { v.lifetime(n); };
    return hooks;
}

// Use this only together with hooks from `reading`. They pass the node on as const, and the walk
// itself writes nothing, so the cast never leads to a write to a const object.
template <class Node>
Node& unlocked(const Node& node) {
    return const_cast<Node&>(node);
}

}  // namespace

void visit_type(const Type& node, const Visitor& v) { Walk(reading(v)).type(unlocked(node)); }
void visit_path(const Path& node, const Visitor& v) { Walk(reading(v)).path(unlocked(node)); }
void visit_expr(const Expr& node, const Visitor& v) { Walk(reading(v)).expr(unlocked(node)); }
void visit_bound(const TypeParamBound& node, const Visitor& v) { Walk(reading(v)).bound(unlocked(node)); }
void visit_where_predicate(const WherePredicate& node, const Visitor& v) {
    Walk(reading(v)).where_predicate(unlocked(node));
}
void visit_generics(const Generics& node, const Visitor& v) { Walk(reading(v)).generics(unlocked(node)); }

void visit_type_mut(Type& node, const VisitorMut& v) { Walk(v).type(node); }
void visit_path_mut(Path& node, const VisitorMut& v) { Walk(v).path(node); }
void visit_expr_mut(Expr& node, const VisitorMut& v) { Walk(v).expr(node); }
void visit_bound_mut(TypeParamBound& node, const VisitorMut& v) { Walk(v).bound(node); }
void visit_where_predicate_mut(WherePredicate& node, const VisitorMut& v) { Walk(v).where_predicate(node); }
void visit_generics_mut(Generics& node, const VisitorMut& v) { Walk(v).generics(node); }

}  // namespace tarvo::syntax
