/*
 * Generates the bodies that serialize unit, newtype, tuple and named structs, along with the field
 * statements that enum variants reuse through `is_enum`. Except for unit and newtype structs, a
 * body opens a serializer state, writes the fields and ends the state; the statements find it by
 * the fixed name `__tarvo_state`, so a body that embeds them must declare that variable first.
 * `StructTrait` and `TupleTrait` choose which runtime trait the statements call. The announced
 * length is computed apart from the statements, and both must apply the same skip rules.
 */
#include "ser/structs.hpp"

#include <cstdint>
#include <stdexcept>
#include <string>

#include "fields.hpp"
#include "syntax/expressions.hpp"
#include "syntax/types.hpp"
#include "tokens/literal.hpp"
#include "tokens/template.hpp"
#include "wrapper_generics.hpp"

namespace tarvo::ser {

using internals::Field;
using internals::Member;
using tokens::Span;
using tokens::Template;
using tokens::TokenStream;

namespace attr = internals::attr;

// Yields the path of the function without its arguments. All three functions are called with the
// state, a key and a value, so the visitor and the tag field can use one call template for each
// kind.
TokenStream StructTrait::serialize_field(Span span) const {
    static const Template map_entry("_tarvo::ser::SerializeMap::serialize_entry");
    static const Template struct_field("_tarvo::ser::SerializeStruct::serialize_field");
    static const Template variant_field("_tarvo::ser::SerializeStructVariant::serialize_field");
    switch (kind_) {
        case SerializeMap: return map_entry.expand({}, span);
        case SerializeStruct: return struct_field.expand({}, span);
        case SerializeStructVariant: return variant_field.expand({}, span);
    }
    throw std::logic_error("unknown StructTrait");
}

// A map has no call for a skipped entry, so the result is empty and the visitor then emits no
// `else` branch.
std::optional<TokenStream> StructTrait::skip_field(Span span) const {
    static const Template struct_skip("_tarvo::ser::SerializeStruct::skip_field");
    static const Template variant_skip("_tarvo::ser::SerializeStructVariant::skip_field");
    switch (kind_) {
        case SerializeMap: return std::nullopt;
        case SerializeStruct: return struct_skip.expand({}, span);
        case SerializeStructVariant: return variant_skip.expand({}, span);
    }
    throw std::logic_error("unknown StructTrait");
}

// There is no skip counterpart for tuples: an element left out at run time gets no call at all.
TokenStream TupleTrait::serialize_element(Span span) const {
    static const Template tuple_element("_tarvo::ser::SerializeTuple::serialize_element");
    static const Template tuple_struct_field("_tarvo::ser::SerializeTupleStruct::serialize_field");
    static const Template tuple_variant_field("_tarvo::ser::SerializeTupleVariant::serialize_field");
    switch (kind_) {
        case SerializeTuple: return tuple_element.expand({}, span);
        case SerializeTupleStruct: return tuple_struct_field.expand({}, span);
        case SerializeTupleVariant: return tuple_variant_field.expand({}, span);
    }
    throw std::logic_error("unknown TupleTrait");
}

// Decides whether the generated state is declared `mut`. A field with only `skip_serializing_if`
// counts, since its statement still borrows the state mutably. An empty list gives false, which
// avoids an unused `mut` in the output.
bool any_serialized(const Fields& fields) {
    for (const auto& field : fields) {
        if (!field.attrs.skip_serializing()) return true;
    }
    return false;
}

// Builds the length expression: `counted` plus the fields that are always written, plus a run-time
// test for each conditional one. With `counted` 1, a plain field, a `skip_serializing` field and
// one with `skip_serializing_if`, `fixed` becomes 2 and the block starts `__len` at 2, adding 1 if
// the predicate is false. The predicate runs here and again in the field's statement, so it must
// give the same answer both times.
TokenStream serialized_len(size_t counted, const Fields& fields,
                           internals::FunctionRef<TokenStream(const Field&, size_t)> field_expr) {
    static const Template count_if("if !#path(#field_expr) { __len += 1; }");
    static const Template len_block("{ let mut __len = #fixed; #(#count_ifs)* __len }");
    size_t fixed = counted;
    std::vector<TokenStream> count_ifs;
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& field = fields[i];
        // Skipped fields still advance `i`, so `field_expr` receives the position in the
        // declaration and not a count of written fields.
        if (field.attrs.skip_serializing()) continue;
        if (const syntax::ExprPath* path = field.attrs.skip_serializing_if()) {
            count_ifs.push_back(count_if.expand({{"path", *path}, {"field_expr", field_expr(field, i)}}));
        } else {
            ++fixed;
        }
    }
    // With no conditional field the length is a plain literal and no block is generated.
    if (count_ifs.empty()) return {tokens::lit_usize(fixed)};
    return len_block.expand({{"fixed", tokens::lit_usize(fixed)}, {"count_ifs", std::move(count_ifs)}});
}

Fragment serialize_unit_struct(const attr::Container& attrs) {
    static const Template unit_tpl("_tarvo::Serializer::serialize_unit_struct(__serializer, #type_name)");
    return Fragment::expr(unit_tpl.expand({{"type_name", tokens::lit_str(attrs.name().serialize_name())}}));
}

// Passes the field directly to the serializer, with no state to open or end. The function path
// carries the field's span, so that a compile error about the field's type can point at the field.
Fragment serialize_newtype_struct(const Parameters& params, const internals::Field& field,
                                  const attr::Container& attrs) {
    TokenStream field_expr = get_member(params, field, internals::Member{size_t{0}});
    if (const syntax::ExprPath* path = field.attrs.serialize_with()) {
        field_expr = wrap_serialize_field_with(params, *field.ty, *path, std::move(field_expr));
    }
    static const Template func_tpl("_tarvo::Serializer::serialize_newtype_struct");
    static const Template call_tpl("#func(__serializer, #type_name, #field_expr)");
    return Fragment::expr(call_tpl.expand({
        {"func", func_tpl.expand({}, field_span(field))},
        {"type_name", tokens::lit_str(attrs.name().serialize_name())},
        {"field_expr", std::move(field_expr)},
    }));
}

Fragment serialize_tuple_struct(const Parameters& params, const Fields& fields,
                                const attr::Container& container_attrs) {
    std::vector<TokenStream> serialize_stmts =
        serialize_tuple_struct_visitor(fields, params, false, TupleTrait::SerializeTupleStruct);
    // The predicates in the length get the plain field reference, as they do in the statements,
    // and not the `serialize_with` wrapper.
    TokenStream len = serialized_len(0, fields, [&](const Field& field, size_t i) {
        return get_member(params, field, Member{i});
    });

    static const Template body(R"(
        let #let_mut __tarvo_state = _tarvo::Serializer::serialize_tuple_struct(__serializer, #type_name, #len)?;
        #(#serialize_stmts)*
        _tarvo::ser::SerializeTupleStruct::end(__tarvo_state)
    )");
    return Fragment::block(body.expand({
        {"let_mut", mut_if(any_serialized(fields))},
        {"type_name", tokens::lit_str(container_attrs.name().serialize_name())},
        {"len", std::move(len)},
        {"serialize_stmts", std::move(serialize_stmts)},
    }));
}

Fragment serialize_struct(const Parameters& params, const Fields& fields, const attr::Container& container_attrs) {
    // Widening to 64 bits keeps the comparison meaningful where `size_t` is narrower.
    if (static_cast<uint64_t>(fields.size()) > uint64_t{UINT32_MAX}) {
        throw std::logic_error("assertion failed: fields.len() as u64 <= u64::from(u32::max_value())");
    }
    // A flattened field adds entries whose number and keys are not known when the code is
    // generated, which the fixed length and static keys of a struct cannot express.
    if (container_attrs.has_flatten()) return serialize_struct_as_map(params, fields, container_attrs);
    return serialize_struct_as_struct(params, fields, container_attrs);
}

Fragment serialize_struct_as_struct(const Parameters& params, const Fields& fields,
                                    const attr::Container& container_attrs) {
    std::vector<TokenStream> serialize_fields =
        serialize_struct_visitor(fields, params, false, StructTrait::SerializeStruct);
    TokenStream tag_field = serialize_struct_tag_field(container_attrs, StructTrait::SerializeStruct);
    // Read before `tag_field` is moved into the template. The tag counts as one more field in the
    // length, and it needs a `mut` state even when all the fields are skipped.
    const bool has_tag = !tag_field.empty();

    TokenStream len = serialized_len(has_tag ? 1 : 0, fields,
                                     [&](const Field& field, size_t) { return get_member(params, field, field.member); });

    static const Template body(R"(
        let #let_mut __tarvo_state = _tarvo::Serializer::serialize_struct(__serializer, #type_name, #len)?;
        #tag_field
        #(#serialize_fields)*
        _tarvo::ser::SerializeStruct::end(__tarvo_state)
    )");
    return Fragment::block(body.expand({
        {"let_mut", mut_if(any_serialized(fields) || has_tag)},
        {"type_name", tokens::lit_str(container_attrs.name().serialize_name())},
        {"len", std::move(len)},
        {"tag_field", std::move(tag_field)},
        {"serialize_fields", std::move(serialize_fields)},
    }));
}

// Announces no length, since flattened fields decide it at run time. `serialize_map` takes no type
// name either, so the container's name appears in the output only through a tag field.
Fragment serialize_struct_as_map(const Parameters& params, const Fields& fields,
                                 const attr::Container& container_attrs) {
    std::vector<TokenStream> serialize_fields =
        serialize_struct_visitor(fields, params, false, StructTrait::SerializeMap);
    TokenStream tag_field = serialize_struct_tag_field(container_attrs, StructTrait::SerializeMap);
    const bool has_tag = !tag_field.empty();

    static const Template body(R"(
        let #let_mut __tarvo_state = _tarvo::Serializer::serialize_map(__serializer, _tarvo::__private::None)?;
        #tag_field
        #(#serialize_fields)*
        _tarvo::ser::SerializeMap::end(__tarvo_state)
    )");
    return Fragment::block(body.expand({
        {"let_mut", mut_if(any_serialized(fields) || has_tag)},
        {"tag_field", std::move(tag_field)},
        {"serialize_fields", std::move(serialize_fields)},
    }));
}

// Gives an empty stream unless the container is internally tagged; callers test for that to learn
// whether there is a tag. Otherwise it writes the type's serialize name under the tag key, and
// callers place it ahead of the fields.
TokenStream serialize_struct_tag_field(const attr::Container& container_attrs, StructTrait struct_trait) {
    const auto* internal = container_attrs.tag().internal();
    if (!internal) return {};
    static const Template tag_tpl("#func(&mut __tarvo_state, #tag, #type_name)?;");
    return tag_tpl.expand({
        {"func", struct_trait.serialize_field(Span::call_site())},
        {"tag", tokens::lit_str(internal->tag)},
        {"type_name", tokens::lit_str(container_attrs.name().serialize_name())},
    });
}

// Makes one statement per field that is not marked `skip_serializing`, in declaration order. With
// `is_enum` the field is the variable bound by the match arm, otherwise it is reached through the
// receiver. The statements end in `?`, so the first failure leaves the generated function.
std::vector<TokenStream> serialize_struct_visitor(const Fields& fields, const Parameters& params, bool is_enum,
                                                  StructTrait struct_trait) {
    // A flattened value gets no key: it writes its entries into the state that is already open,
    // which is why the serializer it receives borrows `__tarvo_state`.
    static const Template flatten_tpl(
        "#func(&#field_expr, _tarvo::__private::ser::FlatMapSerializer(&mut __tarvo_state))?;");
    static const Template field_tpl("#func(&mut __tarvo_state, #key_expr, #field_expr)?;");
    static const Template skip_call_tpl("#path(#field_expr)");
    static const Template skip_else_tpl(
        "if !#skip { #ser } else { #skip_func(&mut __tarvo_state, #key_expr)?; }");
    static const Template skip_tpl("if !#skip { #ser }");
    static const Template serialize_path("_tarvo::Serialize::serialize");

    std::vector<TokenStream> stmts;
    for (const Field& field : fields) {
        if (field.attrs.skip_serializing()) continue;
        const Span span = field_span(field);
        TokenStream field_expr = is_enum ? get_bound_field(params, field, tokens::tokens_of(field.member))
                                         : get_member(params, field, field.member);
        TokenStream key_expr = {tokens::lit_str(field.attrs.name().serialize_name())};

        // Built before `serialize_with` replaces `field_expr`, because the predicate expects a
        // reference to the field's own type and not to the wrapper struct.
        std::optional<TokenStream> skip;
        if (const syntax::ExprPath* path = field.attrs.skip_serializing_if()) {
            skip = skip_call_tpl.expand({{"path", *path}, {"field_expr", field_expr}});
        }
        if (const syntax::ExprPath* path = field.attrs.serialize_with()) {
            field_expr = wrap_serialize_field_with(params, *field.ty, *path, std::move(field_expr));
        }

        TokenStream ser;
        if (field.attrs.flatten()) {
            ser = flatten_tpl.expand({{"func", serialize_path.expand({}, span)}, {"field_expr", std::move(field_expr)}});
        } else {
            ser = field_tpl.expand({
                {"func", struct_trait.serialize_field(span)},
                {"key_expr", key_expr},
                {"field_expr", std::move(field_expr)},
            });
        }

        // Three outcomes: an unconditional statement, an `if` with an `else` that reports the
        // skip, or a bare `if`. For a field `a` with predicate `p` on a struct, the output has the
        // form `if !p(..) { serialize_field(..)?; } else { skip_field(.., "a")?; }`; on a map the
        // `else` is missing.
        if (!skip) {
            stmts.push_back(std::move(ser));
        } else if (std::optional<TokenStream> skip_func = struct_trait.skip_field(span)) {
            stmts.push_back(skip_else_tpl.expand({
                {"skip", std::move(*skip)},
                {"ser", std::move(ser)},
                {"skip_func", std::move(*skip_func)},
                {"key_expr", std::move(key_expr)},
            }));
        } else {
            stmts.push_back(skip_tpl.expand({{"skip", std::move(*skip)}, {"ser", std::move(ser)}}));
        }
    }
    return stmts;
}

// The positional counterpart of `serialize_struct_visitor`, with no keys and no flattening.
// Bindings and members use the declared position: if the second of three fields is skipped, a
// variant's statements use `__field0` and `__field2`.
std::vector<TokenStream> serialize_tuple_struct_visitor(const Fields& fields, const Parameters& params, bool is_enum,
                                                        TupleTrait tuple_trait) {
    static const Template element_tpl("#func(&mut __tarvo_state, #field_expr)?;");
    static const Template skip_call_tpl("#path(#field_expr)");
    static const Template skip_tpl("if !#skip { #ser }");

    std::vector<TokenStream> stmts;
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& field = fields[i];
        if (field.attrs.skip_serializing()) continue;
        const Span span = field_span(field);
        TokenStream field_expr = is_enum ? get_bound_field(params, field, {field_binding(i, span)})
                                         : get_member(params, field, Member{i});

        // As for named fields, the predicate takes the reference before it is wrapped.
        std::optional<TokenStream> skip;
        if (const syntax::ExprPath* path = field.attrs.skip_serializing_if()) {
            skip = skip_call_tpl.expand({{"path", *path}, {"field_expr", field_expr}});
        }
        if (const syntax::ExprPath* path = field.attrs.serialize_with()) {
            field_expr = wrap_serialize_field_with(params, *field.ty, *path, std::move(field_expr));
        }

        TokenStream ser = element_tpl.expand({
            {"func", tuple_trait.serialize_element(span)},
            {"field_expr", std::move(field_expr)},
        });
        if (skip) {
            stmts.push_back(skip_tpl.expand({{"skip", std::move(*skip)}, {"ser", std::move(ser)}}));
        } else {
            stmts.push_back(std::move(ser));
        }
    }
    return stmts;
}

// Adapts a single field to the general wrapper. `push_back` moves the stream into the vector,
// where an initializer list would copy it.
TokenStream wrap_serialize_field_with(const Parameters& params, const syntax::Type& field_type,
                                      const syntax::ExprPath& path, TokenStream field_expr) {
    std::vector<TokenStream> field_exprs;
    field_exprs.push_back(std::move(field_expr));
    return wrap_serialize_with(params, path, {&field_type}, std::move(field_exprs));
}

// Generates a block that declares a local struct holding references to the fields, implements
// `Serialize` for it by calling the user's function, and yields a reference to an instance. The
// result can thus stand wherever a field expression is expected. For two fields the inner call
// becomes `path(self.values.0, self.values.1, __s)`. Types and expressions pair up by index, so a
// difference in number is rejected at once.
TokenStream wrap_serialize_with(const Parameters& params, const syntax::ExprPath& serialize_with,
                                const std::vector<const syntax::Type*>& field_types,
                                std::vector<TokenStream> field_exprs) {
    if (field_types.size() != field_exprs.size()) {
        throw std::logic_error("wrap_serialize_with: field types and expressions differ in number");
    }
    // The flag tells whether the struct holds any `&'__a` reference. Rust rejects a lifetime
    // parameter that no field uses, so the case without fields has to be told apart.
    const WrapperGenerics wrapper_generics(params.generics, !field_exprs.empty());
    const auto split = syntax::split_for_impl(params.generics);
    const auto wrapper_split = wrapper_generics.split();

    std::vector<TokenStream> field_tys;
    std::vector<TokenStream> indices;
    field_tys.reserve(field_types.size());
    indices.reserve(field_types.size());
    for (size_t n = 0; n < field_types.size(); ++n) {
        field_tys.push_back(tokens::tokens_of(*field_types[n]));
        // The index must be unsuffixed, since `self.values.0` is valid Rust and
        // `self.values.0usize` is not.
        indices.push_back({tokens::lit_unsuffixed(n)});
    }

    // An item inside a function cannot use the function's generic parameters, so the wrapper
    // declares them again, and `phantom` mentions the container's type so that none of them counts
    // as unused. The comma after each element makes `(x, )` a tuple even for one field, which
    // `self.values.0` depends on.
    static const Template wrapper(R"({
        #[doc(hidden)]
        struct __SerializeWith #wrapper_impl_generics #where_clause {
            values: (#(&'__a #field_tys, )*),
            phantom: _tarvo::__private::PhantomData<#this_type #ty_generics>,
        }

        impl #wrapper_impl_generics _tarvo::Serialize for __SerializeWith #wrapper_ty_generics #where_clause {
            fn serialize<__S>(&self, __s: __S) -> _tarvo::__private::Result<__S::Ok, __S::Error>
            where
                __S: _tarvo::Serializer,
            {
                #serialize_with(#(self.values.#n, )* __s)
            }
        }

        &__SerializeWith {
            values: (#(#field_exprs, )*),
            phantom: _tarvo::__private::PhantomData::<#this_type #ty_generics>,
        }
    })");
    return wrapper.expand({
        {"wrapper_impl_generics", wrapper_split.impl_generics},
        {"wrapper_ty_generics", wrapper_split.ty_generics},
        {"where_clause", split.where_clause},
        {"field_tys", std::move(field_tys)},
        {"this_type", params.this_type},
        {"ty_generics", split.ty_generics},
        {"serialize_with", serialize_with},
        {"n", std::move(indices)},
        {"field_exprs", std::move(field_exprs)},
    });
}

}  // namespace tarvo::ser
