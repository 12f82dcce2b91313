/*
 * Tests a finished container model for attributes that contradict each other or the shape of the
 * type, and reports each problem at the field, variant or item concerned. `check` calls the single
 * checks in turn; they share nothing but the error collector, so a problem found by one does not
 * hide those of the next. Checks that concern only enums or only tuple structs return at once for
 * other containers. The model is read-only to all but the transparent check, which marks the field
 * it chose.
 */
#include "internals/check.hpp"

#include <cstdint>
#include <set>
#include <tuple>

#include "internals/mod.hpp"
#include "syntax/items.hpp"

namespace tarvo::internals::check {

namespace {

using attr::IdentifierKind;

// Goes by the spelling of the last path segment, so `PhantomData<T>` and
// `std::marker::PhantomData<T>` both match, while an alias under another name does not.
bool is_phantom_data(const syntax::Type& ty) {
    const auto* path = ungroup(ty).as<syntax::TypePath>();
    return path && !path->path.segments.empty() && path->path.segments.back().ident.text == "PhantomData";
}

// Later fields of a tuple struct cannot be missing once an earlier one may be.
void check_default_on_tuple(const Ctxt& cx, const Container& cont) {
    // A default on the container lifts the rule for its fields.
    if (!cont.attrs.default_().is_none()) return;
    const auto* data = cont.data.struct_data();
    if (!data || data->style != Style::Tuple) return;
    std::optional<size_t> first_default;
    for (size_t i = 0; i < data->fields.size(); ++i) {
        const Field& field = data->fields[i];
        // A skipped field is not read from the input, so it neither needs a default nor starts the
        // run of defaults. It still counts in the index that the message shows.
        if (field.attrs.skip_deserializing()) continue;
        if (!field.attrs.default_().is_none()) {
            // Keeps the first index only. With a default on field 1 of four and none on 2 and 3,
            // both later fields are reported, each naming field 1.
            if (!first_default) first_default = i;
        } else if (first_default) {
            cx.error_spanned_by(*field.ty, "field must have #[tarvo(default)] because previous field " +
                                               std::to_string(*first_default) + " has #[tarvo(default)]");
        }
    }
}

void check_remote_generic(const Ctxt& cx, const Container& cont) {
    const syntax::Path* remote = cont.attrs.remote();
    // Without generic parameters on the container, arguments in the remote path are accepted:
    // `Foo<u8>` passes there, but `Foo<T>` is an error on a container that declares `T`.
    if (!remote || cont.generics->params.empty() || remote->segments.empty()) return;
    if (!remote->segments.back().arguments.is_none()) {
        cx.error_spanned_by(*remote, "remove generic parameters from this path");
    }
}

// An enum may have no getter at all, and a struct only together with `remote`. The whole item is
// the span, because `has_getter` does not tell which field has one.
void check_getter(const Ctxt& cx, const Container& cont) {
    if (cont.data.enum_data()) {
        if (cont.data.has_getter()) {
            cx.error_spanned_by(*cont.original, "#[tarvo(getter = \"...\")] is not allowed in an enum");
        }
    } else if (cont.data.has_getter() && !cont.attrs.remote()) {
        cx.error_spanned_by(*cont.original,
                            "#[tarvo(getter = \"...\")] can only be used in structs that have #[tarvo(remote = \"...\")]");
    }
}

// Flattening passes for fields of struct style. Enum variants come through here as well and get
// the same wording as structs.
void check_flatten_fields(const Ctxt& cx, Style style, const std::vector<Field>& fields) {
    for (const Field& field : fields) {
        if (!field.attrs.flatten()) continue;
        if (style == Style::Tuple) {
            cx.error_spanned_by(*field.original, "#[tarvo(flatten)] cannot be used on tuple structs");
        } else if (style == Style::Newtype) {
            cx.error_spanned_by(*field.original, "#[tarvo(flatten)] cannot be used on newtype structs");
        }
    }
}

void check_flatten(const Ctxt& cx, const Container& cont) {
    if (const auto* e = cont.data.enum_data()) {
        for (const Variant& variant : e->variants) check_flatten_fields(cx, variant.style, variant.fields);
    } else {
        // Whatever is not an enum is taken to be a struct, so the pointer is used without a null
        // test.
        const auto* s = cont.data.struct_data();
        check_flatten_fields(cx, s->style, s->fields);
    }
}

// The message for one variant of an identifier or `other`-carrying enum, or none.
const char* identifier_problem(IdentifierKind kind, bool untagged, const Variant& variant, bool is_last,
                               std::string& scratch) {
    bool other = variant.attrs.other();
    // `other` is judged first and settles the result for its variant. It is refused on variant
    // identifiers and untagged enums; elsewhere the variant must be a unit and the last one, with
    // the unit rule reported before the position.
    if (other) {
        if (kind == IdentifierKind::VariantIdentifier) return "#[tarvo(other)] may not be used on a variant identifier";
        if (kind == IdentifierKind::NotIdentifier && untagged) return "#[tarvo(other)] cannot appear on untagged enum";
        if (variant.style == Style::Unit) return is_last ? nullptr : "#[tarvo(other)] must be on the last variant";
        return "#[tarvo(other)] must be on a unit variant";
    }
    // A variant without `other` is free in an ordinary enum, and a unit variant fits either kind
    // of identifier.
    if (kind == IdentifierKind::NotIdentifier || variant.style == Style::Unit) return nullptr;
    if (kind == IdentifierKind::FieldIdentifier) {
        if (variant.style == Style::Newtype) {
            // A field identifier may end in one newtype variant. In `A, Rest(String), B` the
            // message is that `Rest` must be the last variant.
            if (is_last) return nullptr;
            scratch = "`" + tokens::ident_string(variant.ident) + "` must be the last variant";
            // The pointer refers to the caller's string, which must stay alive and unchanged until
            // the message has been used; the other messages are literals.
            return scratch.c_str();
        }
        return "#[tarvo(field_identifier)] may only contain unit variants";
    }
    return "#[tarvo(variant_identifier)] may only contain unit variants";
}

void check_identifier(const Ctxt& cx, const Container& cont) {
    const auto* e = cont.data.enum_data();
    if (!e) return;
    IdentifierKind kind = cont.attrs.identifier();
    bool untagged = cont.attrs.tag().is_untagged();
    for (size_t i = 0; i < e->variants.size(); ++i) {
        const Variant& variant = e->variants[i];
        // Declared outside the `if` because `msg` may point into it while the error is reported.
        std::string scratch;
        if (const char* msg = identifier_problem(kind, untagged, variant, i + 1 == e->variants.size(), scratch)) {
            cx.error_spanned_by(*variant.original, msg);
        }
    }
}

void check_variant_skip_attrs(const Ctxt& cx, const Container& cont) {
    const auto* e = cont.data.enum_data();
    if (!e) return;
    for (const Variant& variant : e->variants) {
        // The message is made only for an error: most variants have none.
        auto report = [&](const std::string& rest) {
            cx.error_spanned_by(*variant.original,
                                "variant `" + tokens::ident_string(variant.ident) + "` cannot have both " + rest);
        };
        // The given function takes over writing the variant, so a skip on the variant or on one of
        // its fields contradicts it. Each clash is reported separately, so one variant can yield
        // several messages.
        if (variant.attrs.serialize_with()) {
            if (variant.attrs.skip_serializing()) {
                report("#[tarvo(serialize_with)] and #[tarvo(skip_serializing)]");
            }
            for (const Field& field : variant.fields) {
                if (field.attrs.skip_serializing()) {
                    report("#[tarvo(serialize_with)] and a field " + member_message(field.member) +
                           " marked with #[tarvo(skip_serializing)]");
                }
                if (field.attrs.skip_serializing_if()) {
                    report("#[tarvo(serialize_with)] and a field " + member_message(field.member) +
                           " marked with #[tarvo(skip_serializing_if)]");
                }
            }
        }
        // Mirrors the block above for reading; `skip_serializing_if` has no part here, since it
        // concerns writing only.
        if (variant.attrs.deserialize_with()) {
            if (variant.attrs.skip_deserializing()) {
                report("#[tarvo(deserialize_with)] and #[tarvo(skip_deserializing)]");
            }
            for (const Field& field : variant.fields) {
                if (field.attrs.skip_deserializing()) {
                    report("#[tarvo(deserialize_with)] and a field " + member_message(field.member) +
                           " marked with #[tarvo(skip_deserializing)]");
                }
            }
        }
    }
}

// Whether the field is written or read under the name `tag`. A skip on the field or its variant
// rules out that direction only, so a field left out of writing can still clash through an alias
// accepted on reading.
bool field_takes_name(const Variant& variant, const Field& field, const std::string& tag) {
    bool serialized = !field.attrs.skip_serializing() && !variant.attrs.skip_serializing();
    bool deserialized = !field.attrs.skip_deserializing() && !variant.attrs.skip_deserializing();
    if (serialized && field.attrs.name().serialize_name() == tag) return true;
    return deserialized && field.attrs.aliases().count(tag) > 0;
}

void check_internal_tag_field_name_conflict(const Ctxt& cx, const Container& cont) {
    const auto* e = cont.data.enum_data();
    const auto* internal = cont.attrs.tag().internal();
    if (!e || !internal) return;
    for (const Variant& variant : e->variants) {
        // Only struct variants have named fields that could share a name with the tag, and an
        // untagged variant carries no tag.
        if (variant.style != Style::Struct || variant.attrs.untagged()) continue;
        for (const Field& field : variant.fields) {
            if (field_takes_name(variant, field, internal->tag)) {
                cx.error_spanned_by(*cont.original,
                                    "variant field name `" + internal->tag + "` conflicts with internal tag");
                // One report is enough: the span is the whole container and the text names only
                // the tag, so a second would be identical.
                return;
            }
        }
    }
}

void check_adjacent_tag_conflict(const Ctxt& cx, const Container& cont) {
    const auto* adjacent = cont.attrs.tag().adjacent();
    if (adjacent && adjacent->tag == adjacent->content) {
        cx.error_spanned_by(*cont.original,
                            "enum tags `" + adjacent->tag + "` for type and content conflict with each other");
    }
}

// Rules out the conversions and shapes that do not fit, then looks for the one field that can
// carry the value. The answer depends on the direction, so a struct can pass for one derive and
// fail for the other.
void check_transparent(const Ctxt& cx, Container& cont, Derive derive) {
    if (!cont.attrs.transparent()) return;
    const syntax::DeriveInput& item = *cont.original;
    // These three conflicts are reported without returning, so the field search below still runs.
    // The enum and unit cases return, as they leave no field to choose.
    if (cont.attrs.type_from()) {
        cx.error_spanned_by(item, "#[tarvo(transparent)] is not allowed with #[tarvo(from = \"...\")]");
    }
    if (cont.attrs.type_try_from()) {
        cx.error_spanned_by(item, "#[tarvo(transparent)] is not allowed with #[tarvo(try_from = \"...\")]");
    }
    if (cont.attrs.type_into()) {
        cx.error_spanned_by(item, "#[tarvo(transparent)] is not allowed with #[tarvo(into = \"...\")]");
    }
    auto* data = cont.data.struct_data();
    if (!data) {
        cx.error_spanned_by(item, "#[tarvo(transparent)] is not allowed on an enum");
        return;
    }
    if (data->style == Style::Unit) {
        cx.error_spanned_by(item, "#[tarvo(transparent)] is not allowed on a unit struct");
        return;
    }
    Field* chosen = nullptr;
    for (Field& field : data->fields) {
        if (!allow_transparent(field, derive)) continue;
        // A second candidate ends the check before anything is marked. `(PhantomData<T>, u32)` has
        // a single candidate, the `u32`, since phantom fields are passed over.
        if (chosen) {
            cx.error_spanned_by(item, "#[tarvo(transparent)] requires struct to have at most one transparent field");
            return;
        }
        chosen = &field;
    }
    if (chosen) {
        chosen->attrs.mark_transparent();
    } else if (derive == Derive::Serialize) {
        cx.error_spanned_by(item, "#[tarvo(transparent)] requires at least one field that is not skipped");
    } else {
        cx.error_spanned_by(item,
                            "#[tarvo(transparent)] requires at least one field that is neither skipped nor has a default");
    }
}

void check_from_and_try_from(const Ctxt& cx, const Container& cont) {
    if (cont.attrs.type_from() && cont.attrs.type_try_from()) {
        cx.error_spanned_by(*cont.original,
                            "#[tarvo(from = \"...\")] and #[tarvo(try_from = \"...\")] conflict with each other");
    }
}

}  // namespace

std::string member_message(const Member& member) {
    if (const auto* ident = member.named()) return "`" + tokens::ident_string(*ident) + "`";
    // A member without a name has an index, so it is dereferenced without a test.
    return "#" + std::to_string(*member.index());
}

// Phantom data carries no value, so it never qualifies. When deserializing, a field with a default
// is passed over as well, which lets a struct hold one real field beside others that are filled in
// by default.
bool allow_transparent(const Field& field, Derive derive) {
    if (is_phantom_data(*field.ty)) return false;
    if (derive == Derive::Serialize) return !field.attrs.skip_serializing();
    return !field.attrs.skip_deserializing() && field.attrs.default_().is_none();
}

namespace {

// At most one variant is read when the tag is absent, and it must be one that is read by
// its tag.
void check_default_variant(const Ctxt& ctxt, const Container& cont) {
    const auto* data = cont.data.enum_data();
    if (!data) return;
    bool seen = false;
    for (const Variant& variant : data->variants) {
        const tokens::TokenStream* at = variant.attrs.default_tokens();
        if (!at) continue;
        // Every default after the first is reported at its own tokens, and the other two rules are
        // still tested for the same variant.
        if (seen) ctxt.error_spanned_by(*at, "#[tarvo(default)] can only be used on one variant");
        if (variant.attrs.skip_deserializing()) {
            ctxt.error_spanned_by(*at, "#[tarvo(default)] cannot be used on a variant that is not deserialized");
        }
        if (variant.attrs.untagged()) {
            ctxt.error_spanned_by(*at, "#[tarvo(default)] cannot be used on an untagged variant");
        }
        seen = true;
    }
}

// Two variants read by the same number or bool would leave one of them unreachable.
void check_tag_values_unique(const Ctxt& ctxt, const Container& cont) {
    const auto* data = cont.data.enum_data();
    if (!data) return;
    using Key = std::tuple<attr::TagValue::Kind, bool, uint64_t, bool>;
    // Values are equal only if all four parts are: -1 and 1 share the magnitude 1 but differ in
    // sign, and the kind is compared as well.
    auto key = [](const attr::TagValue& v) { return Key{v.kind, v.negative, v.magnitude, v.boolean}; };
    std::set<Key> seen;
    for (const Variant& variant : data->variants) {
        // These variants are not read by their tag, so they neither clash nor reserve a value.
        if (variant.attrs.skip_deserializing() || variant.attrs.untagged()) continue;
        for (const attr::TagValue& value : variant.attrs.value_aliases()) {
            if (seen.count(key(value))) {
                ctxt.error_spanned_by(value.tokens, "variant tag `" + value.text() + "` is used by another variant");
            }
        }
        // Inserted only after all values of this variant were tested, so a value it repeats itself
        // is not reported. If `A` lists 1 twice and `B` lists 1, only `B` gets an error.
        for (const attr::TagValue& value : variant.attrs.value_aliases()) seen.insert(key(value));
    }
}

}  // namespace

// The collector joins errors in report order, so the order of these calls is the order in which
// the user sees the messages.
void check(const Ctxt& ctxt, Container& container, Derive derive) {
    check_default_on_tuple(ctxt, container);
    check_remote_generic(ctxt, container);
    check_getter(ctxt, container);
    check_flatten(ctxt, container);
    check_identifier(ctxt, container);
    check_variant_skip_attrs(ctxt, container);
    check_internal_tag_field_name_conflict(ctxt, container);
    check_adjacent_tag_conflict(ctxt, container);
    check_transparent(ctxt, container, derive);
    check_from_and_try_from(ctxt, container);
    check_default_variant(ctxt, container);
    check_tag_values_unique(ctxt, container);
}

}  // namespace tarvo::internals::check
