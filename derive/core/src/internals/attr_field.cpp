// A field's record from its attributes, the enclosing variant's `borrow` and the container's
// default.
#include <string>

#include "internals/attr.hpp"
#include "internals/attr_literals.hpp"
#include "internals/attr_walk.hpp"
#include "internals/symbol.hpp"
#include "syntax/data.hpp"

namespace tarvo::internals::attr {

namespace {

// Collects what the attributes say while they are read; Field::from_ast empties it into the record
// once defaults and borrowing are settled. Slots filled by one attribute share its symbol:
// `rename` can write both names and the aliases, `bound` both bounds. `skip` and `with` have no
// slot of their own, as FieldHandler spreads them over the serializing and deserializing slots.
struct FieldSlots {
    explicit FieldSlots(const Ctxt& cx)
        : ser_name(Attr<std::string>::none(cx, symbol::RENAME)),
          de_name(Attr<std::string>::none(cx, symbol::RENAME)),
          de_aliases(VecAttr<std::string>::none(cx, symbol::RENAME)),
          skip_serializing(BoolAttr::none(cx, symbol::SKIP_SERIALIZING)),
          skip_deserializing(BoolAttr::none(cx, symbol::SKIP_DESERIALIZING)),
          skip_serializing_if(Attr<syntax::ExprPath>::none(cx, symbol::SKIP_SERIALIZING_IF)),
          default_(Attr<Default>::none(cx, symbol::DEFAULT)),
          serialize_with(Attr<syntax::ExprPath>::none(cx, symbol::SERIALIZE_WITH)),
          deserialize_with(Attr<syntax::ExprPath>::none(cx, symbol::DESERIALIZE_WITH)),
          ser_bound(Attr<WherePredicates>::none(cx, symbol::BOUND)),
          de_bound(Attr<WherePredicates>::none(cx, symbol::BOUND)),
          borrowed_lifetimes(Attr<LifetimeSet>::none(cx, symbol::BORROW)),
          getter(Attr<syntax::ExprPath>::none(cx, symbol::GETTER)),
          flatten(BoolAttr::none(cx, symbol::FLATTEN)) {}

    Attr<std::string> ser_name;
    Attr<std::string> de_name;
    // Handed to the readers of both `rename` and `alias`.
    VecAttr<std::string> de_aliases;
    BoolAttr skip_serializing;
    BoolAttr skip_deserializing;
    Attr<syntax::ExprPath> skip_serializing_if;
    // Unset is not the same as a set UseDefault: from_ast turns an unset slot into a
    // default-constructed Default.
    Attr<Default> default_;
    Attr<syntax::ExprPath> serialize_with;
    Attr<syntax::ExprPath> deserialize_with;
    Attr<WherePredicates> ser_bound;
    Attr<WherePredicates> de_bound;
    // Written from two places, the variant's `borrow` and the field's own, and taken once by
    // finish_borrowing.
    Attr<LifetimeSet> borrowed_lifetimes;
    Attr<syntax::ExprPath> getter;
    BoolAttr flatten;
};

// Adds one error for each wanted lifetime the field's type lacks: with {'a, 'b} wanted and {'a}
// available, 'b alone is reported. It neither filters the set nor stops the caller, which goes on
// to store the wanted set as written.
void report_missing_lifetimes(const Ctxt& cx, const std::string& name, const syntax::Field& field,
                              const LifetimeSet& wanted, const LifetimeSet& available) {
    for (const syntax::Lifetime& lifetime : wanted) {
        if (!available.count(lifetime)) {
            cx.error_spanned_by(field, "field `" + name + "` does not have lifetime " + lifetime.to_string());
        }
    }
}

// Routes one attribute item by its name to the matching slot. It keeps references, so the name,
// field and slots must outlive the walk; in from_ast they are locals that do. A branch has to
// consume the value of its item, because the stream is shared with the items that follow.
class FieldHandler {
public:
    FieldHandler(const Ctxt& cx, const std::string& name, const syntax::Field& field, FieldSlots& slots)
        : cx_(cx), name_(name), field_(field), s_(slots) {}

    void operator()(MetaItem& meta) {
        const auto& path = meta.path_tokens();
        if (meta.is(symbol::RENAME.text())) {
            read_renames(cx_, meta, s_.ser_name, s_.de_name, s_.de_aliases);
        } else if (meta.is(symbol::ALIAS.text())) {
            read_alias(cx_, meta, s_.de_aliases);
        } else if (meta.is(symbol::DEFAULT.text())) {
            // The bare word and `default = ...` share a name, so the next token decides. If no
            // value can be read, the slot stays unset.
            if (meta.input().peek_punct('=')) {
                if (auto value = read_default_value(cx_, meta)) s_.default_.set(path, std::move(*value));
            } else {
                s_.default_.set(path, Default{Default::UseDefault{}});
            }
        } else if (meta.is(symbol::SKIP_SERIALIZING.text())) {
            s_.skip_serializing.set_true(path);
        } else if (meta.is(symbol::SKIP_DESERIALIZING.text())) {
            s_.skip_deserializing.set_true(path);
        } else if (meta.is(symbol::SKIP.text())) {
            // Equal to writing both flags, so from_ast also gives such a field a default when the
            // container has none.
            s_.skip_serializing.set_true(path);
            s_.skip_deserializing.set_true(path);
        } else if (meta.is(symbol::SKIP_SERIALIZING_IF.text())) {
            s_.skip_serializing_if.set_opt(path, parse_lit_into_expr_path(cx_, symbol::SKIP_SERIALIZING_IF, meta));
        } else if (meta.is(symbol::SERIALIZE_WITH.text())) {
            s_.serialize_with.set_opt(path, parse_lit_into_expr_path(cx_, symbol::SERIALIZE_WITH, meta));
        } else if (meta.is(symbol::DESERIALIZE_WITH.text())) {
            s_.deserialize_with.set_opt(path, parse_lit_into_expr_path(cx_, symbol::DESERIALIZE_WITH, meta));
        } else if (meta.is(symbol::WITH.text())) {
            read_with(cx_, meta, s_.serialize_with, s_.deserialize_with);
        } else if (meta.is(symbol::BOUND.text())) {
            read_bound(cx_, meta, s_.ser_bound, s_.de_bound);
        } else if (meta.is(symbol::BORROW.text())) {
            read_borrow(meta);
        } else if (meta.is(symbol::GETTER.text())) {
            s_.getter.set_opt(path, parse_lit_into_expr_path(cx_, symbol::GETTER, meta));
        } else if (meta.is(symbol::FLATTEN.text())) {
            s_.flatten.set_true(path);
        } else {
            // Thrown instead of recorded on the context: no branch here knows how to consume what
            // may follow an unknown name.
            throw unknown_attribute(meta, "field");
        }
    }

private:
    // With `=` the attribute names the lifetimes; without it, all those found in the type are
    // taken. A type that has none stores nothing, since borrowable_lifetimes has already reported
    // it.
    void read_borrow(const MetaItem& meta) {
        if (meta.input().peek_punct('=')) {
            // Parsed before the type is checked, so the value is consumed even when the field has
            // nothing to borrow.
            LifetimeSet wanted = parse_lit_into_lifetimes(cx_, meta);
            if (auto available = borrowable_lifetimes(cx_, name_, field_)) {
                report_missing_lifetimes(cx_, name_, field_, wanted, *available);
                s_.borrowed_lifetimes.set(meta.path_tokens(), std::move(wanted));
            }
        } else if (auto available = borrowable_lifetimes(cx_, name_, field_)) {
            s_.borrowed_lifetimes.set(meta.path_tokens(), std::move(*available));
        }
    }

    const Ctxt& cx_;
    const std::string& name_;
    const syntax::Field& field_;
    FieldSlots& s_;
};

// The newtype variant's `borrow` is about its only field.
void borrow_for_variant(const Ctxt& cx, const std::string& name, const syntax::Field& field,
                        const BorrowAttribute& borrow, FieldSlots& slots) {
    // Nothing here means the error is already recorded, so the slot is left as it was.
    std::optional<LifetimeSet> available = borrowable_lifetimes(cx, name, field);
    if (!available) return;
    if (borrow.lifetimes) {
        report_missing_lifetimes(cx, name, field, *borrow.lifetimes, *available);
        // Copied, because this set belongs to the variant's attribute; `available` below is a
        // local and can be moved.
        slots.borrowed_lifetimes.set(borrow.path, *borrow.lifetimes);
    } else {
        slots.borrowed_lifetimes.set(borrow.path, std::move(*available));
    }
}

// Builds a path such as `_tarvo::__private::de::borrow_cow_str`. The function name becomes a
// single identifier, so pass it without any `::`.
syntax::ExprPath private_de_path(const char* function) {
    syntax::Path path = syntax::Path::from_ident(tokens::Ident("_tarvo"));
    for (const char* segment : {"__private", "de", function}) path.push_ident(tokens::Ident(segment));
    return syntax::ExprPath{std::nullopt, std::move(path)};
}

// Explicitly borrowed `Cow<str>` and `Cow<[u8]>` need a function that keeps the borrow;
// `&str`, `&[u8]` and their `Option` borrow without being asked.
LifetimeSet finish_borrowing(const syntax::Type& ty, FieldSlots& slots) {
    // This has to run after the attributes are walked and before from_ast takes
    // `deserialize_with`, a slot it may still fill.
    LifetimeSet lifetimes = slots.borrowed_lifetimes.take().value_or(LifetimeSet{});
    if (!lifetimes.empty()) {
        if (is_cow(ty, is_str)) {
            // A function the field chose through `deserialize_with` or `with` is kept. A `Cow<'a,
            // str>` with `borrow` and no such choice gets borrow_cow_str.
            slots.deserialize_with.set_if_none(private_de_path("borrow_cow_str"));
        } else if (is_cow(ty, is_slice_u8)) {
            slots.deserialize_with.set_if_none(private_de_path("borrow_cow_bytes"));
        }
    } else if (is_implicitly_borrowed(ty)) {
        // With no lifetimes asked for, a `&'a str` still yields {'a}, whereas a type that does not
        // borrow by itself, such as an unmarked `Cow<'a, str>`, leaves the set empty.
        collect_lifetimes(ty, lifetimes);
    }
    return lifetimes;
}

}  // namespace

// A returned set is never empty: a type without lifetimes is reported here and gives nullopt, so
// callers skip their work without a second message.
std::optional<LifetimeSet> borrowable_lifetimes(const Ctxt& cx, const std::string& name, const syntax::Field& field) {
    LifetimeSet lifetimes;
    collect_lifetimes(field.ty, lifetimes);
    if (lifetimes.empty()) {
        cx.error_spanned_by(field, "field `" + name + "` has no lifetimes to borrow");
        return std::nullopt;
    }
    return lifetimes;
}

Field Field::from_ast(const Ctxt& cx, size_t index, const syntax::Field& field, const Variant* variant,
                      const Default& container_default) {
    FieldSlots slots(cx);
    // A raw identifier loses its prefix, `r#type` becoming `type`; a field without an identifier
    // is named by its position, so index 0 gives `0`.
    const std::string name = field.ident ? unraw(*field.ident) : std::to_string(index);

    // `variant` may be null. Its `borrow` goes in before the field's own attributes are read, and
    // both use the same slot.
    if (variant && variant->borrow()) borrow_for_variant(cx, name, field, *variant->borrow(), slots);
    walk_tarvo_attrs(cx, field.attrs, FieldHandler(cx, name, field, slots));

    // A field that is never read needs a value all the same; an explicit default wins, and a
    // container default covers it.
    if (container_default.is_none() && slots.skip_deserializing.get()) {
        slots.default_.set_if_none(Default{Default::UseDefault{}});
    }
    LifetimeSet lifetimes = finish_borrowing(field.ty, slots);

    Field record;
    // From here on the slots are emptied one by one, so anything that adjusts them has to come
    // earlier.
    record.name_ = Name::from_attrs(name, std::move(slots.ser_name), std::move(slots.de_name), &slots.de_aliases);
    record.skip_serializing_ = slots.skip_serializing.get();
    record.skip_deserializing_ = slots.skip_deserializing.get();
    record.skip_serializing_if_ = slots.skip_serializing_if.take();
    record.default_value_ = slots.default_.take().value_or(Default{});
    record.serialize_with_ = slots.serialize_with.take();
    record.deserialize_with_ = slots.deserialize_with.take();
    record.ser_bound_ = slots.ser_bound.take();
    record.de_bound_ = slots.de_bound.take();
    record.borrowed_lifetimes_ = std::move(lifetimes);
    record.getter_ = slots.getter.take();
    record.flatten_ = slots.flatten.get();
    return record;
}

}  // namespace tarvo::internals::attr
