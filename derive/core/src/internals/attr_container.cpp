// The container's record from the attributes on the struct or enum.
#include <string>

#include "internals/attr.hpp"
#include "internals/attr_literals.hpp"
#include "internals/attr_walk.hpp"
#include "internals/symbol.hpp"
#include "syntax/items.hpp"

namespace tarvo::internals::attr {

namespace {

using Data = syntax::Data;

bool is_enum(const syntax::DeriveInput& item) { return item.data.enum_data() != nullptr; }

// A struct with named or unnamed fields, also `{}` or `()`.
bool is_struct_with_fields(const syntax::DeriveInput& item) {
    // Null for an enum or a union, so both this test and is_unit_struct are false for them.
    // read_default relies on that to choose between "structs that have fields" and "structs" in
    // its messages.
    const auto* s = item.data.struct_data();
    return s && !s->fields.is_unit();
}

bool is_unit_struct(const syntax::DeriveInput& item) {
    const auto* s = item.data.struct_data();
    return s && s->fields.is_unit();
}

// Narrower than is_struct_with_fields: a struct with unnamed fields fails here, and so it is
// refused `tag`.
bool is_named_struct(const syntax::DeriveInput& item) {
    const auto* s = item.data.struct_data();
    return s && s->fields.named();
}

// The `struct` or `union` keyword, for messages that an enum was needed.
tokens::Ident item_keyword(const syntax::DeriveInput& item) {
    if (const auto* s = item.data.struct_data()) return tokens::Ident("struct", s->struct_token);
    if (const auto* u = item.data.union_data()) return tokens::Ident("union", u->union_token);
    // Reached only when the item is neither a struct nor a union, so the enum data is not null
    // here. decide_identifier calls this after it has ruled enums out.
    return tokens::Ident("enum", item.data.enum_data()->enum_token);
}

// Looks for the word among the list's tokens without parsing the list, so other entries and an
// argument do not matter: `repr(C, packed(2))` matches on `packed`, `repr(C)` does not. A `repr`
// without a list is not packed.
bool is_repr_packed(const syntax::Attribute& attr) {
    if (!attr.path().is_ident(symbol::REPR.text())) return false;
    const syntax::MetaList* list = attr.meta.list();
    if (!list) return false;
    for (const auto& token : list->tokens) {
        if (token.is_ident("packed")) return true;
    }
    return false;
}

// Accepts just the plain path form `#[non_exhaustive]`; the same word with a list or a value does
// not count.
bool is_bare_non_exhaustive(const syntax::Attribute& attr) {
    return attr.meta.is_path() && attr.path().is_ident(symbol::NON_EXHAUSTIVE.text());
}

// The slots of the container builder, in the order they are created.
struct ContainerSlots {
    // C++ initializes members in the order they are declared below, whatever order is written
    // here. Keep the two lists in step when a slot is added, so that the written order stays the
    // real one.
    explicit ContainerSlots(const Ctxt& cx)
        : ser_name(Attr<std::string>::none(cx, symbol::RENAME)),
          de_name(Attr<std::string>::none(cx, symbol::RENAME)),
          transparent(BoolAttr::none(cx, symbol::TRANSPARENT)),
          deny_unknown_fields(BoolAttr::none(cx, symbol::DENY_UNKNOWN_FIELDS)),
          default_(Attr<Default>::none(cx, symbol::DEFAULT)),
          rename_all_ser_rule(Attr<RenameRule>::none(cx, symbol::RENAME_ALL)),
          rename_all_de_rule(Attr<RenameRule>::none(cx, symbol::RENAME_ALL)),
          rename_all_fields_ser_rule(Attr<RenameRule>::none(cx, symbol::RENAME_ALL_FIELDS)),
          rename_all_fields_de_rule(Attr<RenameRule>::none(cx, symbol::RENAME_ALL_FIELDS)),
          ser_bound(Attr<WherePredicates>::none(cx, symbol::BOUND)),
          de_bound(Attr<WherePredicates>::none(cx, symbol::BOUND)),
          untagged(BoolAttr::none(cx, symbol::UNTAGGED)),
          internal_tag(Attr<std::string>::none(cx, symbol::TAG)),
          content(Attr<std::string>::none(cx, symbol::CONTENT)),
          type_from(Attr<syntax::Type>::none(cx, symbol::FROM)),
          type_try_from(Attr<syntax::Type>::none(cx, symbol::TRY_FROM)),
          type_into(Attr<syntax::Type>::none(cx, symbol::INTO)),
          remote(Attr<syntax::Path>::none(cx, symbol::REMOTE)),
          field_identifier(BoolAttr::none(cx, symbol::FIELD_IDENTIFIER)),
          variant_identifier(BoolAttr::none(cx, symbol::VARIANT_IDENTIFIER)),
          tarvo_path(Attr<syntax::Path>::none(cx, symbol::CRATE)),
          expecting(Attr<std::string>::none(cx, symbol::EXPECTING)),
          alias_all(Attr<RenameRule>::none(cx, symbol::ALIAS_ALL)),
          alias_all_fields(Attr<RenameRule>::none(cx, symbol::ALIAS_ALL_FIELDS)),
          skip_serializing_none(BoolAttr::none(cx, symbol::SKIP_SERIALIZING_NONE)),
          validate(Attr<syntax::ExprPath>::none(cx, symbol::VALIDATE)) {}

    // A setting with a serialize and a deserialize side has two slots under the same keyword, so
    // that one attribute can fill either side or both.
    Attr<std::string> ser_name;
    Attr<std::string> de_name;
    BoolAttr transparent;
    BoolAttr deny_unknown_fields;
    Attr<Default> default_;
    Attr<RenameRule> rename_all_ser_rule;
    Attr<RenameRule> rename_all_de_rule;
    Attr<RenameRule> rename_all_fields_ser_rule;
    Attr<RenameRule> rename_all_fields_de_rule;
    Attr<WherePredicates> ser_bound;
    Attr<WherePredicates> de_bound;
    // This slot, `internal_tag` and `content` are filled independently and weighed against each
    // other in decide_tag, after all attributes are read. The order in which the user writes them
    // therefore does not change the representation.
    BoolAttr untagged;
    Attr<std::string> internal_tag;
    Attr<std::string> content;
    Attr<syntax::Type> type_from;
    Attr<syntax::Type> type_try_from;
    Attr<syntax::Type> type_into;
    Attr<syntax::Path> remote;
    BoolAttr field_identifier;
    BoolAttr variant_identifier;
    Attr<syntax::Path> tarvo_path;
    Attr<std::string> expecting;
    Attr<RenameRule> alias_all;
    Attr<RenameRule> alias_all_fields;
    BoolAttr skip_serializing_none;
    Attr<syntax::ExprPath> validate;
};

// Sorts each attribute item into its slot. It holds references only, so the temporary given to the
// walk fills the caller's slots; item, context and slots must outlive it.
class ContainerHandler {
public:
    ContainerHandler(const Ctxt& cx, const syntax::DeriveInput& item, ContainerSlots& slots)
        : cx_(cx), item_(item), s_(slots) {}

    // Takes one item: the keyword picks the branch, the branch reads the value and fills a slot.
    // Checks that need just this item and the kind of the type are made here, while conflicts
    // between keywords are left to decide_tag and decide_identifier. A keyword in the wrong place
    // leaves its slot untouched, so the entry keeps its default.
    void operator()(MetaItem& meta) {
        const auto& path = meta.path_tokens();
        if (meta.is(symbol::RENAME.text())) {
            auto [ser, de] = get_renames(cx_, symbol::RENAME, meta);
            // Either side may be missing. Its slot then stays unset, and Name::from_attrs uses the
            // source name for that direction and does not mark it explicit.
            if (ser) s_.ser_name.set(path, ser->value);
            if (de) s_.de_name.set(path, de->value);
        } else if (meta.is(symbol::RENAME_ALL.text())) {
            auto [ser, de] = read_rename_rules(cx_, symbol::RENAME_ALL, meta);
            s_.rename_all_ser_rule.set_opt(path, ser);
            s_.rename_all_de_rule.set_opt(path, de);
        } else if (meta.is(symbol::RENAME_ALL_FIELDS.text())) {
            // The value is read before the enum check, so the item's input is dealt with even when
            // the keyword is refused. A new branch with a value should keep this order, because
            // place_error does not stop the walk.
            auto [ser, de] = read_rename_rules(cx_, symbol::RENAME_ALL_FIELDS, meta);
            if (!is_enum(item_)) {
                place_error(meta, "#[tarvo(rename_all_fields)] can only be used on enums");
                return;
            }
            s_.rename_all_fields_ser_rule.set_opt(path, ser);
            s_.rename_all_fields_de_rule.set_opt(path, de);
        } else if (meta.is(symbol::TRANSPARENT.text())) {
            s_.transparent.set_true(path);
        } else if (meta.is(symbol::DENY_UNKNOWN_FIELDS.text())) {
            s_.deny_unknown_fields.set_true(path);
        } else if (meta.is(symbol::DEFAULT.text())) {
            read_default(meta);
        } else if (meta.is(symbol::BOUND.text())) {
            read_bound(cx_, meta, s_.ser_bound, s_.de_bound);
        } else if (meta.is(symbol::UNTAGGED.text())) {
            if (!is_enum(item_)) {
                place_error(meta, "#[tarvo(untagged)] can only be used on enums");
                return;
            }
            s_.untagged.set_true(path);
        } else if (meta.is(symbol::TAG.text())) {
            std::optional<LitStr> tag = get_lit_str(cx_, symbol::TAG, meta);
            // Without a usable string there is nothing to store, and the check of the place is
            // skipped too.
            if (!tag) return;
            // Structs with named fields are let through as well as enums; decide_tag gives them
            // TagType::Internal just like an internally tagged enum.
            if (!is_enum(item_) && !is_named_struct(item_)) {
                place_error(meta, "#[tarvo(tag = \"...\")] can only be used on enums and structs with named fields");
                return;
            }
            s_.internal_tag.set(path, tag->value);
        } else if (meta.is(symbol::CONTENT.text())) {
            std::optional<LitStr> content = get_lit_str(cx_, symbol::CONTENT, meta);
            if (!content) return;
            // Stricter than `tag`: a struct never fills this slot here, so its record cannot
            // become TagType::Adjacent. A named struct with both keywords gets this error and
            // stays internally tagged.
            if (!is_enum(item_)) {
                place_error(meta, "#[tarvo(content = \"...\")] can only be used on enums");
                return;
            }
            s_.content.set(path, content->value);
        } else if (meta.is(symbol::FROM.text())) {
            s_.type_from.set_opt(path, parse_lit_into_ty(cx_, symbol::FROM, meta));
        } else if (meta.is(symbol::TRY_FROM.text())) {
            s_.type_try_from.set_opt(path, parse_lit_into_ty(cx_, symbol::TRY_FROM, meta));
        } else if (meta.is(symbol::INTO.text())) {
            s_.type_into.set_opt(path, parse_lit_into_ty(cx_, symbol::INTO, meta));
        } else if (meta.is(symbol::REMOTE.text())) {
            read_remote(meta);
        } else if (meta.is(symbol::FIELD_IDENTIFIER.text())) {
            // No check of the place here. decide_identifier makes it once both identifier slots
            // are known, and points at the item's `struct` or `union` keyword.
            s_.field_identifier.set_true(path);
        } else if (meta.is(symbol::VARIANT_IDENTIFIER.text())) {
            s_.variant_identifier.set_true(path);
        } else if (meta.is(symbol::CRATE.text())) {
            s_.tarvo_path.set_opt(path, parse_lit_into_path(cx_, symbol::CRATE, meta));
        } else if (meta.is(symbol::EXPECTING.text())) {
            std::optional<LitStr> text = get_lit_str(cx_, symbol::EXPECTING, meta);
            if (text) s_.expecting.set(path, text->value);
        } else if (meta.is(symbol::ALIAS_ALL.text())) {
            s_.alias_all.set_opt(path, read_alias_rule(meta, symbol::ALIAS_ALL));
        } else if (meta.is(symbol::ALIAS_ALL_FIELDS.text())) {
            // Read before the enum check, as for `rename_all_fields`: a misspelt rule on a struct
            // is reported for its text and then for its place.
            std::optional<RenameRule> rule = read_alias_rule(meta, symbol::ALIAS_ALL_FIELDS);
            if (!is_enum(item_)) {
                place_error(meta, "#[tarvo(alias_all_fields)] can only be used on enums");
                return;
            }
            s_.alias_all_fields.set_opt(path, rule);
        } else if (meta.is(symbol::SKIP_SERIALIZING_NONE.text())) {
            s_.skip_serializing_none.set_true(path);
        } else if (meta.is(symbol::VALIDATE.text())) {
            s_.validate.set_opt(path, parse_lit_into_expr_path(cx_, symbol::VALIDATE, meta));
        } else {
            // An unknown keyword leaves the handler by an exception, whereas place_error records
            // its message and returns normally.
            throw unknown_attribute(meta, "container");
        }
    }

private:
    // Recorded at once; the walk goes on with the next item.
    void place_error(const MetaItem& meta, std::string msg) { cx_.syntax_error(meta.error(std::move(msg))); }

    // Handles both forms, `default` and `default = ...`, told apart by a peek at the next token.
    // Either one needs a struct with fields; a unit struct gets its own message, and enums and
    // unions share the last one.
    void read_default(const MetaItem& meta) {
        if (meta.input().peek_punct('=')) {
            // Read whatever the item is, so a value that cannot be read ends here and no message
            // about the place follows.
            std::optional<Default> value = read_default_value(cx_, meta);
            if (!value) return;
            if (is_struct_with_fields(item_)) {
                s_.default_.set(meta.path_tokens(), std::move(*value));
            } else if (is_unit_struct(item_)) {
                place_error(meta, "#[tarvo(default = \"...\")] can only be used on structs that have fields");
            } else {
                place_error(meta, "#[tarvo(default = \"...\")] can only be used on structs");
            }
            return;
        }
        if (is_struct_with_fields(item_)) {
            // The bare keyword stores UseDefault, which stands for the type's own `Default`. It
            // differs from an unset slot, which from_ast turns into a default-constructed Default.
            s_.default_.set(meta.path_tokens(), Default{Default::UseDefault{}});
        } else if (const auto* s = item_.data.struct_data()) {
            // A unit struct's field list prints no tokens: the message lands at the call site.
            cx_.error_spanned_by(s->fields, "#[tarvo(default)] can only be used on structs that have fields");
        } else {
            place_error(meta, "#[tarvo(default)] can only be used on structs");
        }
    }

    // `alias_all = "rule"`: one rule, for reading only.
    std::optional<RenameRule> read_alias_rule(const MetaItem& meta, Symbol keyword) {
        std::optional<LitStr> lit = get_lit_str(cx_, keyword, meta);
        if (!lit) return std::nullopt;
        // Null for a text that is no known rule. The error is then put on the literal, and the
        // null result leaves the entry without a rule.
        std::optional<RenameRule> rule = RenameRule::from_str(lit->value);
        if (!rule) {
            // The rule message names `rename_all`; here the keyword is another.
            std::string msg = case_::ParseError(lit->value).to_string();
            const std::string named = "`rename_all = ";
            // Swaps the keyword inside the shared message: for `alias_all`, "`rename_all = "
            // becomes "`alias_all = " wherever it first occurs. If the wording is not found, the
            // message is used unchanged.
            if (size_t at = msg.find(named); at != std::string::npos) {
                msg.replace(at, named.size(), "`" + keyword.to_string() + " = ");
            }
            cx_.error_spanned_by(*lit, msg);
            return std::nullopt;
        }
        return rule;
    }

    void read_remote(const MetaItem& meta) {
        std::optional<syntax::Path> path = parse_lit_into_path(cx_, symbol::REMOTE, meta);
        if (!path) return;
        // `remote = "Self"` is stored as the item's own identifier, so readers of the record get a
        // path that names the type. Any other path is stored as written.
        if (path->is_ident("Self")) {
            s_.remote.set(meta.path_tokens(), syntax::Path::from_ident(item_.ident));
        } else {
            s_.remote.set(meta.path_tokens(), std::move(*path));
        }
    }

    const Ctxt& cx_;
    const syntax::DeriveInput& item_;
    ContainerSlots& s_;
};

}  // namespace

// Maps the eight combinations of the three slots to a representation. None gives External,
// `untagged` alone Untagged, `tag` alone Internal, and `tag` with `content` Adjacent. The other
// four are errors, reported at each keyword involved, and fall back to External so that the caller
// still gets a usable record.
TagType decide_tag(const Ctxt& cx, const syntax::DeriveInput& item, BoolAttr untagged,
                   Attr<std::string> internal_tag, Attr<std::string> content) {
    std::optional<tokens::TokenStream> untagged_tokens = untagged.tokens();
    // A pair when set: `first` holds the keyword's tokens for error spans, `second` the text.
    auto tag = internal_tag.get_with_tokens();
    auto body = content.get_with_tokens();
    auto report = [&](const tokens::TokenStream& at, const char* msg) { cx.error_spanned_by(at, msg); };

    if (!untagged_tokens && !tag && !body) return TagType{TagType::External{}};
    if (untagged_tokens && !tag && !body) return TagType{TagType::Untagged{}};
    if (!untagged_tokens && tag && !body) {
        // Null for a struct with a `tag`, which has no variants to check and goes straight to
        // Internal.
        if (const auto* data = item.data.enum_data()) {
            for (const syntax::Variant& variant : data->variants) {
                const auto* unnamed = variant.fields.unnamed();
                // Exactly one unnamed field is a newtype variant and is allowed. `V(A, B)` is
                // refused, and so is `V()` with its zero fields; named and unit variants have no
                // unnamed list and pass.
                if (unnamed && unnamed->unnamed.size() != 1) {
                    cx.error_spanned_by(variant, "#[tarvo(tag = \"...\")] cannot be used with tuple variants");
                    // One report per enum is enough: later tuple variants are not listed, and
                    // Internal is still returned.
                    break;
                }
            }
        }
        return TagType{TagType::Internal{tag->second}};
    }
    if (untagged_tokens && tag && !body) {
        const char* msg = "enum cannot be both untagged and internally tagged";
        report(*untagged_tokens, msg);
        report(tag->first, msg);
    } else if (!untagged_tokens && !tag && body) {
        report(body->first, "#[tarvo(tag = \"...\", content = \"...\")] must be used together");
    } else if (untagged_tokens && !tag && body) {
        const char* msg = "untagged enum cannot have #[tarvo(content = \"...\")]";
        report(*untagged_tokens, msg);
        report(body->first, msg);
    } else if (!untagged_tokens && tag && body) {
        return TagType{TagType::Adjacent{tag->second, body->second}};
    } else {
        // Only the case with all three set is left, which is why all three optionals can be
        // dereferenced here. A change to the conditions above must keep that true.
        const char* msg = "untagged enum cannot have #[tarvo(tag = \"...\", content = \"...\")]";
        report(*untagged_tokens, msg);
        report(tag->first, msg);
        report(body->first, msg);
    }
    // Reached only after an error was reported above.
    return TagType{TagType::External{}};
}

// Works after the walk because it needs both slots. Both set is a conflict reported at each
// keyword, one set needs an enum, and every failure yields NotIdentifier, the same value as when
// neither is set.
IdentifierKind decide_identifier(const Ctxt& cx, const syntax::DeriveInput& item, BoolAttr field_identifier,
                                 BoolAttr variant_identifier) {
    std::optional<tokens::TokenStream> field = field_identifier.tokens();
    std::optional<tokens::TokenStream> variant = variant_identifier.tokens();
    if (field && variant) {
        const char* msg = "#[tarvo(field_identifier)] and #[tarvo(variant_identifier)] cannot both be set";
        cx.error_spanned_by(*field, msg);
        cx.error_spanned_by(*variant, msg);
        return IdentifierKind::NotIdentifier;
    }
    if (!field && !variant) return IdentifierKind::NotIdentifier;
    // Exactly one of the two is set from here on, so testing `field` alone decides the kind and,
    // below, the message.
    if (is_enum(item)) return field ? IdentifierKind::FieldIdentifier : IdentifierKind::VariantIdentifier;
    cx.error_spanned_by(item_keyword(item), field ? "#[tarvo(field_identifier)] can only be used on an enum"
                                                  : "#[tarvo(variant_identifier)] can only be used on an enum");
    return IdentifierKind::NotIdentifier;
}

// Runs in three steps: plain Rust attributes and the walk are read first, then the slots are
// emptied into the record, with the two decide functions called on the way. Nothing stops at an
// error; the record is always completed, so callers have to look to the context for failures.
Container Container::from_ast(const Ctxt& cx, const syntax::DeriveInput& item) {
    ContainerSlots slots(cx);
    Container record;
    for (const auto& attr : item.attrs) {
        if (is_bare_non_exhaustive(attr)) record.non_exhaustive_ = true;
    }
    // Must finish before any slot is emptied below, since a slot gets its value only during this
    // walk.
    walk_tarvo_attrs(cx, item.attrs, ContainerHandler(cx, item, slots));
    // `repr` and `non_exhaustive` are looked up directly on the item's attributes and have no
    // slot; a single match among several attributes is enough to set the flag.
    for (const auto& attr : item.attrs) {
        if (is_repr_packed(attr)) record.is_packed_ = true;
    }

    // The null alias list reflects that a container has no alias keyword of its own. The raw
    // prefix is dropped first, so a type `r#type` is named `type` unless a rename says otherwise.
    record.name_ = Name::from_attrs(unraw(item.ident), std::move(slots.ser_name), std::move(slots.de_name), nullptr);
    record.transparent_ = slots.transparent.get();
    record.deny_unknown_fields_ = slots.deny_unknown_fields.get();
    record.default_value_ = slots.default_.take().value_or(Default{});
    // Each direction falls back on its own: a rule given for serializing only leaves the
    // deserialize side with a default-constructed rule, which means none.
    record.rename_all_rules_ = {slots.rename_all_ser_rule.take().value_or(RenameRule()),
                                slots.rename_all_de_rule.take().value_or(RenameRule())};
    record.rename_all_fields_rules_ = {slots.rename_all_fields_ser_rule.take().value_or(RenameRule()),
                                       slots.rename_all_fields_de_rule.take().value_or(RenameRule())};
    record.ser_bound_ = slots.ser_bound.take();
    record.de_bound_ = slots.de_bound.take();
    // The three slots are handed over whole and not taken, because decide_tag also needs their
    // tokens to place errors. They must not be read again after this.
    record.tag_ = decide_tag(cx, item, std::move(slots.untagged), std::move(slots.internal_tag),
                             std::move(slots.content));
    record.type_from_ = slots.type_from.take();
    record.type_try_from_ = slots.type_try_from.take();
    record.type_into_ = slots.type_into.take();
    record.remote_ = slots.remote.take();
    record.identifier_ = decide_identifier(cx, item, std::move(slots.field_identifier),
                                           std::move(slots.variant_identifier));
    // Left empty when `crate` is not given. tarvo_path() then supplies `_tarvo`, while
    // custom_tarvo_path() returns null, so callers can tell a chosen path from the standard one.
    record.tarvo_path_ = slots.tarvo_path.take();
    record.expecting_ = slots.expecting.take();
    record.alias_all_rule_ = slots.alias_all.take().value_or(RenameRule());
    record.alias_all_fields_rule_ = slots.alias_all_fields.take().value_or(RenameRule());
    // Only the wish is stored here; the fields' own records are not touched by this function.
    record.skip_serializing_none_ = slots.skip_serializing_none.get();
    record.validate_ = slots.validate.take();
    return record;
}

}  // namespace tarvo::internals::attr
