#include "internals/attr.hpp"

#include "internals/symbol.hpp"

namespace tarvo::internals::attr {

void Name::rename_by_rules(RenameRule serialize_rule, RenameRule deserialize_rule, bool variant) {
    auto apply = [variant](RenameRule rule, const std::string& name) {
        return variant ? rule.apply_to_variant(name) : rule.apply_to_field(name);
    };
    if (!serialize_explicit_) serialize_ = apply(serialize_rule, serialize_);
    if (!deserialize_explicit_) deserialize_ = apply(deserialize_rule, deserialize_);
    aliases_.insert(deserialize_);
}

std::string unraw(const tokens::Ident& ident) {
    std::string_view text = ident.text;
    while (text.starts_with("r#")) text.remove_prefix(2);
    return std::string(text);
}

syntax::Path Container::tarvo_path() const {
    if (tarvo_path_) return *tarvo_path_;
    return syntax::Path::from_ident(tokens::Ident("_tarvo"));
}

namespace {

bool is_repr_packed(const syntax::Attribute& attr) {
    if (!attr.path().is_ident(symbol::REPR.text())) return false;
    const syntax::MetaList* list = attr.meta.list();
    if (!list) return false;
    for (const auto& token : list->tokens) {
        if (token.is_ident("packed")) return true;
    }
    return false;
}

bool is_bare_non_exhaustive(const syntax::Attribute& attr) {
    return attr.meta.is_path() && attr.path().is_ident(symbol::NON_EXHAUSTIVE.text());
}

}  // namespace

Container Container::from_ast(const Ctxt&, const syntax::DeriveInput& item) {
    Container record;
    record.name_ = Name(unraw(item.ident));
    for (const auto& attr : item.attrs) {
        if (is_repr_packed(attr)) record.is_packed_ = true;
        if (is_bare_non_exhaustive(attr)) record.non_exhaustive_ = true;
    }
    return record;
}

Variant Variant::from_ast(const Ctxt&, const syntax::Variant& variant) {
    Variant record;
    record.name_ = Name(unraw(variant.ident));
    return record;
}

Field Field::from_ast(const Ctxt&, size_t index, const syntax::Field& field, const Variant*,
                      const Default&) {
    Field record;
    record.name_ = Name(field.ident ? unraw(*field.ident) : std::to_string(index));
    return record;
}

}  // namespace tarvo::internals::attr
