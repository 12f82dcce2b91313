/*
 * Settles the texts under which a container, variant or field is written and read, and gives tag
 * values, identifiers and the library path their plain form. A name starts from the attribute
 * slots or the source name; the rename rules run on it later, guided by the explicit flags stored
 * at the start. A deserialize name that is a tag value has to be marked before the rules run,
 * since that step adds the name to the text aliases.
 */
#include "internals/attr.hpp"

#include "internals/symbol.hpp"

namespace tarvo::internals::attr {

TARVO_SYNTAX_TAGGED_NODE_DEFAULTS(Default);
TARVO_SYNTAX_FROM_KIND_DEFINITION(Default)
TARVO_SYNTAX_TAGGED_NODE_DEFAULTS(TagType);
TARVO_SYNTAX_FROM_KIND_DEFINITION(TagType)

Name Name::from_attrs(std::string source_name, Attr<std::string>&& ser_name, Attr<std::string>&& de_name,
                      const VecAttr<std::string>* de_aliases) {
    std::set<std::string> aliases;
    if (de_aliases) aliases.insert(de_aliases->get().begin(), de_aliases->get().end());
    std::optional<std::string> ser = ser_name.take();
    std::optional<std::string> de = de_name.take();
    // Kept apart from the text, so `rename = "a"` on a field `a` still counts as explicit and no
    // later rule changes it.
    bool ser_explicit = ser.has_value();
    bool de_explicit = de.has_value();
    // One copy of the source name at most: the deserialize name takes the original.
    std::string serialize = ser_explicit ? std::move(*ser) : source_name;
    std::string deserialize = de_explicit ? std::move(*de) : std::move(source_name);
    return Name(std::move(serialize), ser_explicit, std::move(deserialize), de_explicit, std::move(aliases));
}

void Name::rename_by_rules(RenameRule serialize_rule, RenameRule deserialize_rule, bool variant) {
    auto apply = [variant](RenameRule rule, const std::string& name) {
        return variant ? rule.apply_to_variant(name) : rule.apply_to_field(name);
    };
    // No rule leaves a name as it is, without making it again.
    if (!serialize_explicit_ && !serialize_rule.is_none()) serialize_ = apply(serialize_rule, serialize_);
    if (!deserialize_explicit_ && !deserialize_rule.is_none()) deserialize_ = apply(deserialize_rule, deserialize_);
    // Comes after the rule, so the set receives the final name and not the source name; a name
    // already given as an alias collapses in the set.
    if (!deserialize_is_value_) aliases_.insert(deserialize_);
}

std::string TagValue::text() const {
    if (kind == Kind::Bool) return boolean ? "true" : "false";
    // With the sign stored apart, a magnitude of 1 and `negative` give `-1`, and the whole
    // uint64_t range can be printed.
    return (negative ? "-" : "") + std::to_string(magnitude);
}

std::string unraw(const tokens::Ident& ident) {
    std::string_view text = ident.text;
    while (text.size() >= 2 && text[0] == 'r' && text[1] == '#') text.remove_prefix(2);
    return std::string(text);
}

syntax::Path Container::tarvo_path() const {
    if (tarvo_path_) return *tarvo_path_;
    return syntax::Path::from_ident(tokens::Ident("_tarvo"));
}

}  // namespace tarvo::internals::attr
