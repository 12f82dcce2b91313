// A variant's record from its attributes.
#include "internals/attr.hpp"
#include "internals/attr_literals.hpp"
#include "internals/attr_walk.hpp"
#include "internals/symbol.hpp"
#include "syntax/data.hpp"

namespace tarvo::internals::attr {

namespace {

// Working state for one variant, filled by VariantHandler and emptied by from_ast. One set of
// slots spans all the variant's attributes, so a keyword repeated in a second `#[tarvo(...)]` is
// still caught. The symbol given to a slot is the name its duplicate message prints, which is why
// several slots share RENAME.
struct VariantSlots {
    explicit VariantSlots(const Ctxt& cx)
        : ser_name(Attr<std::string>::none(cx, symbol::RENAME)),
          de_name(Attr<std::string>::none(cx, symbol::RENAME)),
          de_aliases(VecAttr<std::string>::none(cx, symbol::RENAME)),
          skip_deserializing(BoolAttr::none(cx, symbol::SKIP_DESERIALIZING)),
          skip_serializing(BoolAttr::none(cx, symbol::SKIP_SERIALIZING)),
          rename_all_ser_rule(Attr<RenameRule>::none(cx, symbol::RENAME_ALL)),
          rename_all_de_rule(Attr<RenameRule>::none(cx, symbol::RENAME_ALL)),
          ser_bound(Attr<WherePredicates>::none(cx, symbol::BOUND)),
          de_bound(Attr<WherePredicates>::none(cx, symbol::BOUND)),
          other(BoolAttr::none(cx, symbol::OTHER)),
          serialize_with(Attr<syntax::ExprPath>::none(cx, symbol::SERIALIZE_WITH)),
          deserialize_with(Attr<syntax::ExprPath>::none(cx, symbol::DESERIALIZE_WITH)),
          borrow(Attr<BorrowAttribute>::none(cx, symbol::BORROW)),
          untagged(BoolAttr::none(cx, symbol::UNTAGGED)),
          ser_value(Attr<TagValue>::none(cx, symbol::RENAME)),
          default_variant(BoolAttr::none(cx, symbol::DEFAULT)) {}

    Attr<std::string> ser_name;
    Attr<std::string> de_name;
    // String names accepted when deserializing, from both `rename` and `alias`, including the one
    // that became `de_name`.
    VecAttr<std::string> de_aliases;
    BoolAttr skip_deserializing;
    BoolAttr skip_serializing;
    Attr<RenameRule> rename_all_ser_rule;
    Attr<RenameRule> rename_all_de_rule;
    Attr<WherePredicates> ser_bound;
    Attr<WherePredicates> de_bound;
    BoolAttr other;
    Attr<syntax::ExprPath> serialize_with;
    Attr<syntax::ExprPath> deserialize_with;
    Attr<BorrowAttribute> borrow;
    BoolAttr untagged;
    // The number or bool behind a serialize name that was not a string; `ser_name` then holds its
    // text.
    Attr<TagValue> ser_value;
    // Number and bool tags accepted when deserializing, from `rename` and `alias` alike.
    std::vector<TagValue> value_aliases;
    // True when `de_name` holds the text of a tag value rather than a string.
    bool de_name_is_value = false;
    BoolAttr default_variant;
};

// `V(T)` qualifies; `V`, `V(A, B)` and `V { a: T }` do not.
bool is_newtype(const syntax::Variant& variant) {
    const auto* unnamed = variant.fields.unnamed();
    return unnamed && unnamed->unnamed.size() == 1;
}

// Dispatches one attribute item to its slots. It holds references only, so the collector, variant,
// place and slots must outlive it.
class VariantHandler {
public:
    VariantHandler(const Ctxt& cx, const syntax::Variant& variant, const VariantPlace& place, VariantSlots& slots)
        : cx_(cx), variant_(variant), place_(place), s_(slots) {}

    // A branch has to consume exactly the value its keyword takes, because the walker then expects
    // `,` or the end. Flags read nothing, so `skip = true` is a syntax error at the `=`.
    void operator()(MetaItem& meta) {
        const auto& path = meta.path_tokens();
        if (meta.is(symbol::RENAME.text())) {
            read_names(meta);
        } else if (meta.is(symbol::ALIAS.text())) {
            if (auto alias = read_name_value(cx_, symbol::ALIAS, symbol::ALIAS, meta)) {
                add_de_name(meta, std::move(*alias), false);
            }
        } else if (meta.is(symbol::RENAME_ALL.text())) {
            auto [ser, de] = read_rename_rules(cx_, symbol::RENAME_ALL, meta);
            s_.rename_all_ser_rule.set_opt(path, ser);
            s_.rename_all_de_rule.set_opt(path, de);
        } else if (meta.is(symbol::SKIP.text())) {
            // `skip` fills the two specific flags instead of one of its own, so `skip,
            // skip_serializing` is reported as a duplicate `skip_serializing`.
            s_.skip_serializing.set_true(path);
            s_.skip_deserializing.set_true(path);
        } else if (meta.is(symbol::SKIP_DESERIALIZING.text())) {
            s_.skip_deserializing.set_true(path);
        } else if (meta.is(symbol::SKIP_SERIALIZING.text())) {
            s_.skip_serializing.set_true(path);
        } else if (meta.is(symbol::OTHER.text())) {
            s_.other.set_true(path);
        } else if (meta.is(symbol::BOUND.text())) {
            read_bound(cx_, meta, s_.ser_bound, s_.de_bound);
        } else if (meta.is(symbol::WITH.text())) {
            // Shares its slots with the two keywords below: `with = "m", serialize_with = "f"` is
            // a duplicate on the serialize side.
            read_with(cx_, meta, s_.serialize_with, s_.deserialize_with);
        } else if (meta.is(symbol::SERIALIZE_WITH.text())) {
            // The value is parsed before the slot is checked, so even a duplicate leaves the
            // stream past its value.
            s_.serialize_with.set_opt(path, parse_lit_into_expr_path(cx_, symbol::SERIALIZE_WITH, meta));
        } else if (meta.is(symbol::DESERIALIZE_WITH.text())) {
            s_.deserialize_with.set_opt(path, parse_lit_into_expr_path(cx_, symbol::DESERIALIZE_WITH, meta));
        } else if (meta.is(symbol::BORROW.text())) {
            read_borrow(meta);
        } else if (meta.is(symbol::UNTAGGED.text())) {
            s_.untagged.set_true(path);
        } else if (meta.is(symbol::DEFAULT.text()) && place_.default_variant) {
            s_.default_variant.set_true(path);
        } else {
            // Ends the walk of this attribute; what earlier items stored in the slots remains.
            throw unknown_attribute(meta, "variant");
        }
    }

private:
    // `rename` in either form; each name a string, or a number or bool tag.
    void read_names(const MetaItem& meta) {
        SerAndDe<NameValue> sides = get_ser_and_de<NameValue>(cx_, symbol::RENAME, meta, read_name_value);
        // Two `serialize` keys inside one `rename(...)` are reported here and give no name, while
        // two separate `rename` items meet in the `ser_name` slot.
        if (std::optional<NameValue> ser = sides.ser.at_most_one()) {
            if (const LitStr* lit = ser->lit()) {
                s_.ser_name.set(meta.path_tokens(), lit->value);
            } else if (tag_value_allowed(*ser->tag())) {
                const TagValue& tag = *ser->tag();
                // The test must come before `ser_name` is set below, or the tag would never be
                // stored. When a name is already there, this line is skipped and the next one
                // reports the duplicate, which gives one message instead of two.
                if (!s_.ser_name.get()) s_.ser_value.set(meta.path_tokens(), tag);
                s_.ser_name.set(meta.path_tokens(), tag.text());
            }
        }
        // Deserialize names add up instead of clashing: for names `a` then `b`, `de_name` is `a`
        // and the aliases are `a`, `b`.
        for (NameValue& name : sides.de.take()) add_de_name(meta, std::move(name), true);
    }

    // A deserialize name (`rename`, where the first one is the name) or an alias.
    void add_de_name(const MetaItem& meta, NameValue name, bool is_rename) {
        if (LitStr* lit = name.lit()) {
            // Copies the text, since the next line moves it out of the literal.
            if (is_rename) s_.de_name.set_if_none(lit->value);
            s_.de_aliases.insert(meta.path_tokens(), std::move(lit->value));
            return;
        }
        TagValue& tag = *name.tag();
        if (!tag_value_allowed(tag)) return;
        // Checked before filling the slot, so the flag describes the name that won. With
        // `rename(deserialize = "a", deserialize = 2)` the name stays `a`, the flag stays false,
        // and 2 is just a value alias.
        if (is_rename && !s_.de_name.get()) {
            s_.de_name.set_if_none(tag.text());
            s_.de_name_is_value = true;
        }
        s_.value_aliases.push_back(std::move(tag));
    }

    // Reports as well as tests: on false the message has been issued and the caller just drops the
    // tag.
    bool tag_value_allowed(const TagValue& tag) {
        if (!place_.tag_values) report_tag_value_misplaced(cx_, tag.tokens);
        return place_.tag_values;
    }

    void read_borrow(const MetaItem& meta) {
        BorrowAttribute borrow{meta.path_tokens(), std::nullopt};
        // Plain `borrow` leaves `lifetimes` as nullopt, while `borrow = "'a"` stores a set. The
        // value is read before the newtype check so that a rejected item leaves nothing unread in
        // the stream.
        if (meta.input().peek_punct('=')) borrow.lifetimes = parse_lit_into_lifetimes(cx_, meta);
        if (is_newtype(variant_)) {
            s_.borrow.set(meta.path_tokens(), std::move(borrow));
        } else {
            cx_.error_spanned_by(variant_, "#[tarvo(borrow)] may only be used on newtype variants");
        }
    }

    const Ctxt& cx_;
    const syntax::Variant& variant_;
    const VariantPlace& place_;
    VariantSlots& s_;
};

}  // namespace

// Works in two phases: the walk fills the slots, then they are moved into the record. Problems go
// to `cx` and a record is returned regardless, so a caller learns of errors from the collector.
Variant Variant::from_ast(const Ctxt& cx, const syntax::Variant& variant, const VariantPlace& place) {
    VariantSlots slots(cx);
    // The handler is a temporary that lives until this call returns; its results survive because
    // it writes to `slots`.
    walk_tarvo_attrs(cx, variant.attrs, VariantHandler(cx, variant, place, slots));

    Variant record;
    record.name_ = Name::from_attrs(unraw(variant.ident), std::move(slots.ser_name), std::move(slots.de_name),
                                    &slots.de_aliases);
    // A side without a rule gets a default-constructed RenameRule, so the record has no "not
    // given" state for it.
    record.rename_all_rules_ = {slots.rename_all_ser_rule.take().value_or(RenameRule()),
                                slots.rename_all_de_rule.take().value_or(RenameRule())};
    record.ser_bound_ = slots.ser_bound.take();
    record.de_bound_ = slots.de_bound.take();
    record.skip_deserializing_ = slots.skip_deserializing.get();
    record.skip_serializing_ = slots.skip_serializing.get();
    record.other_ = slots.other.get();
    record.serialize_with_ = slots.serialize_with.take();
    record.deserialize_with_ = slots.deserialize_with.take();
    record.borrow_ = slots.borrow.take();
    record.untagged_ = slots.untagged.get();
    // Must follow the assignment to `name_` above, which would overwrite the mark.
    if (slots.de_name_is_value) record.name_.mark_deserialize_value();
    record.serialize_value_ = slots.ser_value.take();
    record.value_aliases_ = std::move(slots.value_aliases);
    // Keeps the tokens of the item rather than a bool, so a later message can point at it; nullopt
    // when the keyword was not given.
    record.default_variant_ = slots.default_variant.tokens();
    return record;
}

}  // namespace tarvo::internals::attr
