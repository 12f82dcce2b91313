// The attribute records of the container, its variants and its fields, with the value
// types they hold. Every entry has a default that stands when no attribute sets it.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "internals/attr_slots.hpp"
#include "internals/case.hpp"
#include "internals/ctxt.hpp"
#include "syntax/common.hpp"
#include "syntax/generics.hpp"
#include "syntax/tagged.hpp"

namespace tarvo::internals::attr {

using case_::RenameRule;

// A variant tag written as an integer or a bool (`rename = 1`, `alias = true`) instead of a
// string; only the tagged representations, which write the tag as a value, can use one.
struct TagValue {
    enum class Kind { Integer, Bool };
    Kind kind = Kind::Integer;
    bool negative = false;   // integers: the sign and the absolute value
    uint64_t magnitude = 0;
    bool boolean = false;
    tokens::TokenStream tokens;  // as written, for spans

    // The value as messages and the list of expected variants show it: `3`, `-1`, `true`.
    std::string text() const;
    bool same_value(const TagValue& other) const {
        return kind == other.kind && negative == other.negative && magnitude == other.magnitude &&
               boolean == other.boolean;
    }
};

// The names of a container, variant or field.
class Name {
public:
    Name() = default;
    // Both names `source_name`, not explicit, no aliases.
    explicit Name(std::string source_name) : serialize_(source_name), deserialize_(std::move(source_name)) {}
    Name(std::string serialize, bool serialize_explicit, std::string deserialize, bool deserialize_explicit,
         std::set<std::string> aliases)
        : serialize_(std::move(serialize)),
          deserialize_(std::move(deserialize)),
          serialize_explicit_(serialize_explicit),
          deserialize_explicit_(deserialize_explicit),
          aliases_(std::move(aliases)) {}

    // `source_name` (the unraw identifier or the field index) stands for every name that no
    // slot sets; `de_aliases` is given for variants and fields, not for containers.
    // The slots are emptied, not copied or moved whole: their tokens stay behind.
    static Name from_attrs(std::string source_name, Attr<std::string>&& ser_name, Attr<std::string>&& de_name,
                           const VecAttr<std::string>* de_aliases);

    const std::string& serialize_name() const { return serialize_; }
    const std::string& deserialize_name() const { return deserialize_; }
    bool serialize_explicit() const { return serialize_explicit_; }
    bool deserialize_explicit() const { return deserialize_explicit_; }
    // Byte-wise ordered (std::string compares bytes), each text once.
    const std::set<std::string>& deserialize_aliases() const { return aliases_; }

    // Applies the rules to the names not set explicitly, then accepts the final
    // deserialize name among the aliases. `variant` picks the variant conversion.
    void rename_by_rules(RenameRule serialize_rule, RenameRule deserialize_rule, bool variant);
    // A deserialize name that is a tag value is matched as that value, not as text.
    void mark_deserialize_value() { deserialize_is_value_ = true; }
    // One more accepted text (an alias rule's name).
    void add_alias(std::string alias) { aliases_.insert(std::move(alias)); }

private:
    std::string serialize_;
    std::string deserialize_;
    bool serialize_explicit_ = false;
    bool deserialize_explicit_ = false;
    bool deserialize_is_value_ = false;
    std::set<std::string> aliases_;
};

// A rule per direction; both "none" by default.
struct RenameAllRules {
    RenameRule serialize;
    RenameRule deserialize;

    // Each side: this rule unless it is none, else `other`'s.
    RenameAllRules or_(const RenameAllRules& other) const {
        return {serialize.or_(other.serialize), deserialize.or_(other.deserialize)};
    }
};

// A field's or container's default: none, the type's `Default`, a function, or a value
// written in place (a literal, or an expression in parentheses).
enum class DefaultKind : unsigned char { None, UseDefault, Path, Expr };
struct Default {
    struct None {};
    struct UseDefault {};
    struct Path {
        syntax::ExprPath path;
    };
    struct Expr {
        tokens::TokenStream expr;  // ready to stand as an expression, with the user's spans
    };
    using KindValue = syntax::KindValue;
    syntax::Tagged<DefaultKind, None, UseDefault, Path, Expr> node;

    TARVO_SYNTAX_TAGGED_NODE(Default);
    TARVO_SYNTAX_FROM_KIND(Default);

    bool is_none() const { return node.kind() == DefaultKind::None; }
    bool is_default() const { return node.kind() == DefaultKind::UseDefault; }
    const syntax::ExprPath* path() const {
        auto* p = node.get_if<Path>();
        return p ? &p->path : nullptr;
    }
    const tokens::TokenStream* expr() const {
        auto* e = node.get_if<Expr>();
        return e ? &e->expr : nullptr;
    }
};

// The enum representation.
enum class TagTypeKind : unsigned char { External, Internal, Adjacent, Untagged };
struct TagType {
    struct External {};
    struct Internal {
        std::string tag;
    };
    struct Adjacent {
        std::string tag;
        std::string content;
    };
    struct Untagged {};
    using KindValue = syntax::KindValue;
    syntax::Tagged<TagTypeKind, External, Internal, Adjacent, Untagged> node;

    TARVO_SYNTAX_TAGGED_NODE(TagType);
    TARVO_SYNTAX_FROM_KIND(TagType);

    bool is_external() const { return node.kind() == TagTypeKind::External; }
    bool is_untagged() const { return node.kind() == TagTypeKind::Untagged; }
    const Internal* internal() const { return node.get_if<Internal>(); }
    const Adjacent* adjacent() const { return node.get_if<Adjacent>(); }
};

enum class IdentifierKind { NotIdentifier, FieldIdentifier, VariantIdentifier };

// `borrow` or `borrow = "'a + 'b"`: the keyword's tokens for error spans, and the lifetimes
// when given.
struct BorrowAttribute {
    tokens::TokenStream path;
    std::optional<std::set<syntax::Lifetime>> lifetimes;
};

using WherePredicates = std::vector<syntax::WherePredicate>;

class Container {
public:
    // Reads the item's attributes. Problems are reported to `ctxt`; the entry keeps its default.
    static Container from_ast(const Ctxt& ctxt, const syntax::DeriveInput& item);

    const Name& name() const { return name_; }
    bool transparent() const { return transparent_; }
    bool deny_unknown_fields() const { return deny_unknown_fields_; }
    const Default& default_() const { return default_value_; }
    const RenameAllRules& rename_all_rules() const { return rename_all_rules_; }
    const RenameAllRules& rename_all_fields_rules() const { return rename_all_fields_rules_; }
    const WherePredicates* ser_bound() const { return ser_bound_ ? &*ser_bound_ : nullptr; }
    const WherePredicates* de_bound() const { return de_bound_ ? &*de_bound_ : nullptr; }
    const TagType& tag() const { return tag_; }
    const syntax::Type* type_from() const { return type_from_ ? &*type_from_ : nullptr; }
    const syntax::Type* type_try_from() const { return type_try_from_ ? &*type_try_from_ : nullptr; }
    const syntax::Type* type_into() const { return type_into_ ? &*type_into_ : nullptr; }
    const syntax::Path* remote() const { return remote_ ? &*remote_ : nullptr; }
    IdentifierKind identifier() const { return identifier_; }
    bool has_flatten() const { return has_flatten_; }
    void mark_has_flatten() { has_flatten_ = true; }
    const syntax::Path* custom_tarvo_path() const { return tarvo_path_ ? &*tarvo_path_ : nullptr; }
    // The `crate` path, or the one-segment path `_tarvo`.
    syntax::Path tarvo_path() const;
    bool is_packed() const { return is_packed_; }
    const std::string* expecting() const { return expecting_ ? &*expecting_ : nullptr; }
    bool non_exhaustive() const { return non_exhaustive_; }
    // More accepted names: each variant or field (`alias_all`), each field of a struct
    // variant (`alias_all_fields`), by a rule.
    const RenameRule& alias_all_rule() const { return alias_all_rule_; }
    const RenameRule& alias_all_fields_rule() const { return alias_all_fields_rule_; }
    bool skip_serializing_none() const { return skip_serializing_none_; }
    // Called with the finished value; an `Err` fails the deserialization with its text.
    const syntax::ExprPath* validate() const { return validate_ ? &*validate_ : nullptr; }

    // Entries in declaration order; the attribute parser fills them.
    Name name_;
    bool transparent_ = false;
    bool deny_unknown_fields_ = false;
    Default default_value_;
    RenameAllRules rename_all_rules_;
    RenameAllRules rename_all_fields_rules_;
    std::optional<WherePredicates> ser_bound_;
    std::optional<WherePredicates> de_bound_;
    TagType tag_;
    std::optional<syntax::Type> type_from_;
    std::optional<syntax::Type> type_try_from_;
    std::optional<syntax::Type> type_into_;
    std::optional<syntax::Path> remote_;
    IdentifierKind identifier_ = IdentifierKind::NotIdentifier;
    bool has_flatten_ = false;
    std::optional<syntax::Path> tarvo_path_;
    bool is_packed_ = false;
    std::optional<std::string> expecting_;
    bool non_exhaustive_ = false;
    RenameRule alias_all_rule_;
    RenameRule alias_all_fields_rule_;
    bool skip_serializing_none_ = false;
    std::optional<syntax::ExprPath> validate_;
};

// What a variant's attributes may use, by the container's representation.
struct VariantPlace {
    bool tag_values = false;      // number and bool names: internally or adjacently tagged
    bool default_variant = false; // `default`: internally tagged
};

class Variant {
public:
    static Variant from_ast(const Ctxt& ctxt, const syntax::Variant& variant) {
        return from_ast(ctxt, variant, VariantPlace{});
    }
    static Variant from_ast(const Ctxt& ctxt, const syntax::Variant& variant, const VariantPlace& place);

    const Name& name() const { return name_; }
    const std::set<std::string>& aliases() const { return name_.deserialize_aliases(); }
    void rename_by_rules(const RenameAllRules& rules) {
        name_.rename_by_rules(rules.serialize, rules.deserialize, true);
    }
    const RenameAllRules& rename_all_rules() const { return rename_all_rules_; }
    const WherePredicates* ser_bound() const { return ser_bound_ ? &*ser_bound_ : nullptr; }
    const WherePredicates* de_bound() const { return de_bound_ ? &*de_bound_ : nullptr; }
    bool skip_deserializing() const { return skip_deserializing_; }
    bool skip_serializing() const { return skip_serializing_; }
    bool other() const { return other_; }
    const syntax::ExprPath* serialize_with() const { return serialize_with_ ? &*serialize_with_ : nullptr; }
    const syntax::ExprPath* deserialize_with() const {
        return deserialize_with_ ? &*deserialize_with_ : nullptr;
    }
    bool untagged() const { return untagged_; }
    // Read only while the variant's fields are built.
    const BorrowAttribute* borrow() const { return borrow_ ? &*borrow_ : nullptr; }
    // The tag written for this variant when it is a number or bool, else null.
    const TagValue* serialize_value() const { return serialize_value_ ? &*serialize_value_ : nullptr; }
    // Every number or bool tag read as this variant (the deserialize name among them when it
    // is one); the texts of `aliases()` are matched as strings only.
    const std::vector<TagValue>& value_aliases() const { return value_aliases_; }
    bool has_tag_values() const { return serialize_value_ || !value_aliases_.empty(); }
    // Read when the tag is absent (internally tagged enums).
    bool default_variant() const { return default_variant_.has_value(); }
    const tokens::TokenStream* default_tokens() const { return default_variant_ ? &*default_variant_ : nullptr; }
    void add_alias(std::string alias) { name_.add_alias(std::move(alias)); }

    Name name_;
    RenameAllRules rename_all_rules_;
    std::optional<WherePredicates> ser_bound_;
    std::optional<WherePredicates> de_bound_;
    bool skip_deserializing_ = false;
    bool skip_serializing_ = false;
    bool other_ = false;
    std::optional<syntax::ExprPath> serialize_with_;
    std::optional<syntax::ExprPath> deserialize_with_;
    std::optional<BorrowAttribute> borrow_;
    bool untagged_ = false;
    std::optional<TagValue> serialize_value_;
    std::vector<TagValue> value_aliases_;
    std::optional<tokens::TokenStream> default_variant_;
};

class Field {
public:
    // `index` is the field's position; `variant` is the record of the variant holding the
    // field (null for a struct's field); `container_default` is the container's default.
    static Field from_ast(const Ctxt& ctxt, size_t index, const syntax::Field& field, const Variant* variant,
                          const Default& container_default);

    const Name& name() const { return name_; }
    const std::set<std::string>& aliases() const { return name_.deserialize_aliases(); }
    void rename_by_rules(const RenameAllRules& rules) {
        name_.rename_by_rules(rules.serialize, rules.deserialize, false);
    }
    bool skip_serializing() const { return skip_serializing_; }
    bool skip_deserializing() const { return skip_deserializing_; }
    const syntax::ExprPath* skip_serializing_if() const {
        return skip_serializing_if_ ? &*skip_serializing_if_ : nullptr;
    }
    const Default& default_() const { return default_value_; }
    const syntax::ExprPath* serialize_with() const { return serialize_with_ ? &*serialize_with_ : nullptr; }
    const syntax::ExprPath* deserialize_with() const {
        return deserialize_with_ ? &*deserialize_with_ : nullptr;
    }
    const WherePredicates* ser_bound() const { return ser_bound_ ? &*ser_bound_ : nullptr; }
    const WherePredicates* de_bound() const { return de_bound_ ? &*de_bound_ : nullptr; }
    const std::set<syntax::Lifetime>& borrowed_lifetimes() const { return borrowed_lifetimes_; }
    const syntax::ExprPath* getter() const { return getter_ ? &*getter_ : nullptr; }
    bool flatten() const { return flatten_; }
    bool transparent() const { return transparent_; }
    void mark_transparent() { transparent_ = true; }
    void add_alias(std::string alias) { name_.add_alias(std::move(alias)); }
    // `skip_serializing_none` on the container gives an `Option` field this test.
    void set_skip_serializing_if_if_none(syntax::ExprPath path) {
        if (!skip_serializing_if_) skip_serializing_if_ = std::move(path);
    }

    Name name_;
    bool skip_serializing_ = false;
    bool skip_deserializing_ = false;
    std::optional<syntax::ExprPath> skip_serializing_if_;
    Default default_value_;
    std::optional<syntax::ExprPath> serialize_with_;
    std::optional<syntax::ExprPath> deserialize_with_;
    std::optional<WherePredicates> ser_bound_;
    std::optional<WherePredicates> de_bound_;
    std::set<syntax::Lifetime> borrowed_lifetimes_;
    std::optional<syntax::ExprPath> getter_;
    bool flatten_ = false;
    bool transparent_ = false;
};

// The representation, from the three slots that can set it (their tokens are the keywords).
TagType decide_tag(const Ctxt& cx, const syntax::DeriveInput& item, BoolAttr untagged,
                   Attr<std::string> internal_tag, Attr<std::string> content);
IdentifierKind decide_identifier(const Ctxt& cx, const syntax::DeriveInput& item, BoolAttr field_identifier,
                                 BoolAttr variant_identifier);

// Every lifetime of the field's type; reports and gives nothing when there is none.
std::optional<std::set<syntax::Lifetime>> borrowable_lifetimes(const Ctxt& cx, const std::string& name,
                                                               const syntax::Field& field);

// The identifier's text without every leading `r#`.
std::string unraw(const tokens::Ident& ident);

}  // namespace tarvo::internals::attr
