/*
 * Builds the model of a struct or enum that code generation reads from the parsed item.
 * Container::from_ast reads the container's attributes, then the variants and fields, and then
 * applies the container-wide rules for names, aliases and skipped `None` values. The checks come
 * last and see the finished model. Problems are reported through the shared Ctxt, while the model
 * keeps pointers into the syntax tree, which must therefore outlive it.
 */
#include "internals/ast.hpp"

#include "internals/check.hpp"
#include "internals/mod.hpp"
#include "syntax/items.hpp"
#include "syntax/types.hpp"
#include "tokens/literal.hpp"

namespace tarvo::internals {

TARVO_SYNTAX_TAGGED_NODE_DEFAULTS(Member);
TARVO_SYNTAX_FROM_KIND_DEFINITION(Member)
TARVO_SYNTAX_TAGGED_NODE_DEFAULTS(Data);
TARVO_SYNTAX_FROM_KIND_DEFINITION(Data)

using tokens::TokenStream;

void to_tokens(const Member& member, TokenStream& out) {
    if (const auto* ident = member.named()) {
        out.push_back(*ident);
    } else {
        // The index is written without a type suffix because Rust takes `self.0` but not
        // `self.0usize`.
        out.push_back(tokens::lit_unsuffixed(*member.index()));
    }
}

// Fields come in declaration order, variant by variant for an enum. The pointers lead into this
// Data's own vectors, so they last only while those vectors are left unchanged.
std::vector<const Field*> Data::all_fields() const {
    std::vector<const Field*> fields;
    if (const auto* s = struct_data()) {
        for (const auto& f : s->fields) fields.push_back(&f);
    } else {
        for (const auto& v : enum_data()->variants) {
            for (const auto& f : v.fields) fields.push_back(&f);
        }
    }
    return fields;
}

// A single field with a getter is enough, in whichever variant it stands.
bool Data::has_getter() const {
    for (const Field* f : all_fields()) {
        if (f->attrs.getter()) return true;
    }
    return false;
}

namespace {

// The index advances for named fields too, so attribute parsing receives each field's position;
// only unnamed fields use it as their member. The type and the original field are stored as
// pointers into `list`, not as copies.
std::vector<Field> fields_from_ast(const Ctxt& ctxt, const syntax::Punctuated<syntax::Field>& list,
                                   const attr::Variant* variant, const attr::Default& container_default) {
    std::vector<Field> fields;
    fields.reserve(list.size());
    size_t index = 0;
    for (const auto& field : list) {
        Member member = field.ident ? Member{*field.ident} : Member{index};
        fields.push_back(Field{std::move(member),
                               attr::Field::from_ast(ctxt, index, field, variant, container_default),
                               &field.ty, &field});
        ++index;
    }
    return fields;
}

struct Shape {
    Style style;
    std::vector<Field> fields;
};

// The style follows the syntax and not just the field count: `A(T)` is a newtype, `A(T, U)` and
// the empty `A()` are tuples, `A {}` is a struct, and only a bare `A` is a unit. `variant` is null
// for a struct's own fields.
Shape struct_from_ast(const Ctxt& ctxt, const syntax::Fields& fields, const attr::Variant* variant,
                      const attr::Default& container_default) {
    if (const auto* named = fields.named()) {
        return {Style::Struct, fields_from_ast(ctxt, named->named, variant, container_default)};
    }
    if (const auto* unnamed = fields.unnamed()) {
        Style style = unnamed->unnamed.size() == 1 ? Style::Newtype : Style::Tuple;
        return {style, fields_from_ast(ctxt, unnamed->unnamed, variant, container_default)};
    }
    return {Style::Unit, {}};
}

// Untagged variants must all come after the last variant that is not untagged.
void check_untagged_position(const Ctxt& ctxt, const std::vector<Variant>& variants) {
    // The size stands for "no tagged variant", which also covers an enum without variants.
    size_t last_tagged = variants.size();
    for (size_t i = variants.size(); i-- > 0;) {
        if (!variants[i].attrs.untagged()) {
            last_tagged = i;
            break;
        }
    }
    if (last_tagged == variants.size()) return;
    // With variants untagged, tagged, untagged, last_tagged is 1, so the first is reported and the
    // third is accepted. Every misplaced variant gets its own error.
    for (size_t i = 0; i < last_tagged; ++i) {
        if (variants[i].attrs.untagged()) {
            ctxt.error_spanned_by(variants[i].ident,
                                  "all variants with the #[tarvo(untagged)] attribute must be placed at the end "
                                  "of the enum");
        }
    }
}

std::vector<Variant> enum_from_ast(const Ctxt& ctxt, const syntax::DataEnum& data,
                                   const attr::Container& container) {
    const attr::Default& container_default = container.default_();
    const attr::TagType& tag = container.tag();
    // The first flag is set for internally and adjacently tagged enums, the second for internally
    // tagged ones alone.
    const attr::VariantPlace place{tag.internal() || tag.adjacent(), tag.internal() != nullptr};
    std::vector<Variant> variants;
    variants.reserve(data.variants.size());
    for (const auto& variant : data.variants) {
        // A variant's attributes are read before its fields, because field parsing is handed a
        // pointer to them; they are moved into the model only afterwards.
        attr::Variant attrs = attr::Variant::from_ast(ctxt, variant, place);
        Shape shape = struct_from_ast(ctxt, variant.fields, &attrs, container_default);
        variants.push_back(Variant{variant.ident, std::move(attrs), shape.style, std::move(shape.fields), &variant});
    }
    check_untagged_position(ctxt, variants);
    return variants;
}

// Renames every variant and field by the rules in force, and notes flattened fields.
bool apply_rename_rules(Data& data, const attr::Container& attrs) {
    bool has_flatten = false;
    if (auto* e = data.enum_data()) {
        for (auto& variant : e->variants) {
            // On an enum the container's rename_all rules reach the variant names only. Fields
            // take the variant's own rules, backed by the container's separate rules for fields.
            variant.attrs.rename_by_rules(attrs.rename_all_rules());
            auto field_rules = variant.attrs.rename_all_rules().or_(attrs.rename_all_fields_rules());
            for (auto& field : variant.fields) {
                has_flatten |= field.attrs.flatten();
                field.attrs.rename_by_rules(field_rules);
            }
        }
    } else {
        // A struct has no variants, so here the same rename_all rules apply to the fields.
        for (auto& field : data.struct_data()->fields) {
            has_flatten |= field.attrs.flatten();
            field.attrs.rename_by_rules(attrs.rename_all_rules());
        }
    }
    return has_flatten;
}

// Each variant or field also accepts its identifier converted by the container's alias
// rules, beside the names it already has.
void apply_alias_rules(Data& data, const attr::Container& attrs) {
    const attr::RenameRule variant_rule = attrs.alias_all_rule();
    const attr::RenameRule field_rule = attrs.alias_all_fields_rule();
    auto alias_fields = [](std::vector<Field>& fields, attr::RenameRule rule) {
        if (rule.is_none()) return;
        for (Field& field : fields) {
            // Unnamed fields have no identifier to convert and get no alias. The alias starts from
            // the Rust identifier, not from the name the rename rules produced.
            if (const tokens::Ident* ident = field.member.named()) {
                field.attrs.add_alias(rule.apply_to_field(attr::unraw(*ident)));
            }
        }
    };
    if (auto* e = data.enum_data()) {
        for (Variant& variant : e->variants) {
            if (!variant_rule.is_none()) {
                variant.attrs.add_alias(variant_rule.apply_to_variant(attr::unraw(variant.ident)));
            }
            alias_fields(variant.fields, field_rule);
        }
    } else {
        // For a struct the alias_all rule governs the fields, and the rule for variants' fields
        // has no effect.
        alias_fields(data.struct_data()->fields, variant_rule);
    }
}

// `Option`, `std::option::Option` or `core::option::Option`, with its argument.
bool is_option_type(const syntax::Type& ty) {
    // The test looks at the spelling alone, so a type alias of `Option` is not recognized.
    const auto* path = ungroup(ty).as<syntax::TypePath>();
    if (!path || path->qself || path->path.segments.empty()) return false;
    const auto& segments = path->path.segments;
    if (!segments.back().arguments.angle_bracketed()) return false;
    auto is = [&](size_t i, const char* name) { return segments[i].ident.text == name && !segments[i].ident.raw; };
    // `Option<T>` and `::std::option::Option<T>` match, whereas `::Option<T>`, `option::Option<T>`
    // and a bare `Option` without arguments do not.
    if (segments.size() == 1) return !path->path.leading_colon && is(0, "Option");
    return segments.size() == 3 && (is(0, "std") || is(0, "core")) && is(1, "option") && is(2, "Option");
}

// Every `Option` field that is written and has no test of its own is left out when `None`.
// Fields written by a variant's own function, and flattened ones, keep what they have.
void skip_serializing_none(Data& data) {
    static const char* const is_none_path[] = {"_tarvo", "__private", "Option", "is_none"};
    auto skip_fields = [](std::vector<Field>& fields) {
        for (Field& field : fields) {
            if (field.attrs.skip_serializing() || field.attrs.flatten() || !is_option_type(*field.ty)) continue;
            // Builds `_tarvo::__private::Option::is_none`, which reaches the runtime's own
            // `Option` even where the user's module gives that name to something else.
            syntax::Path path = syntax::Path::from_ident(tokens::Ident(is_none_path[0]));
            for (size_t i = 1; i < 4; ++i) path.push_ident(tokens::Ident(is_none_path[i]));
            field.attrs.set_skip_serializing_if_if_none(syntax::ExprPath{std::nullopt, std::move(path)});
        }
    };
    if (auto* e = data.enum_data()) {
        for (Variant& variant : e->variants) {
            if (!variant.attrs.serialize_with()) skip_fields(variant.fields);
        }
    } else {
        skip_fields(data.struct_data()->fields);
    }
}

}  // namespace

// A union is the one case that yields nullopt. Other errors only land in `ctxt`, so a returned
// container does not mean that the item is valid.
std::optional<Container> Container::from_ast(const Ctxt& ctxt, const syntax::DeriveInput& item, Derive derive) {
    // Must come first: the container's default and tag style steer how variants and fields are
    // parsed.
    attr::Container attrs = attr::Container::from_ast(ctxt, item);

    Data data;
    if (const auto* e = item.data.enum_data()) {
        data = Data::Enum{enum_from_ast(ctxt, *e, attrs)};
    } else if (const auto* s = item.data.struct_data()) {
        Shape shape = struct_from_ast(ctxt, s->fields, nullptr, attrs.default_());
        data = Data::Struct{shape.style, std::move(shape.fields)};
    } else {
        ctxt.error_spanned_by(item, "Tarvo does not support derive for unions");
        return std::nullopt;
    }

    // The flatten mark is set while `attrs` is still at hand, before the move into the container,
    // so the checks can see it.
    if (apply_rename_rules(data, attrs)) attrs.mark_has_flatten();
    apply_alias_rules(data, attrs);
    if (attrs.skip_serializing_none()) skip_serializing_none(data);

    Container container{item.ident, std::move(attrs), std::move(data), &item.generics, &item};
    check::check(ctxt, container, derive);
    return container;
}

}  // namespace tarvo::internals
