/*
 * Walks the comma-separated items of an attribute and calls a handler for each. An item's path is
 * read here, but its value stays in the stream, and the handler must consume it through the
 * MetaItem before the walk looks for the next comma. Nested lists and invisible groups that hold
 * whole items go through the same walk on a stream of their own. A MetaItem points at that stream,
 * so it must not be kept after the handler returns.
 */
#include "internals/attr_meta.hpp"

#include "syntax/attributes.hpp"

namespace tarvo::internals::attr {

namespace {

// Whether the group holds a path of identifiers and nothing else: `a`, `a::b`, `::a`.
bool holds_only_path(const tokens::Group& group) {
    // Works on a stream of its own, so the caller's position does not move. An empty group, a
    // trailing `::` or anything after the path, as in `a = 1`, gives false.
    syntax::ParseContext context;
    syntax::ParseStream inner(group.stream, group.span_close, context);
    inner.try_punct<':', ':'>();
    while (inner.peek_any_ident()) {
        inner.next();
        if (inner.is_empty()) return true;
        if (!inner.try_punct<':', ':'>()) return false;
    }
    return false;
}

void walk_list(syntax::ParseStream& input, FunctionRef<void(MetaItem&)> handler);

// A `$m:meta` arrives as an invisible group holding a whole item, read inside the group; a
// `$p:path` as one holding only the path, whose value follows the group.
void walk_item(syntax::ParseStream& input, FunctionRef<void(MetaItem&)> handler) {
    if (const tokens::Group* group = input.peek_invisible_group(); group && !holds_only_path(*group)) {
        input.next();
        syntax::ParseStream inner = input.enter(*group);
        walk_list(inner, handler);
        return;
    }
    // Remembered so that MetaItem::error can mark the item from its path up to whatever has been
    // read.
    size_t start = input.position();
    syntax::Path path = syntax::parse_mod_style_path(input);
    MetaItem item(std::move(path), input.tokens_since(start), input, start);
    handler(item);
}

void walk_list(syntax::ParseStream& input, FunctionRef<void(MetaItem&)> handler) {
    while (!input.is_empty()) {
        walk_item(input, handler);
        // Allows a trailing comma; otherwise leftover tokens of an item fail at the comma required
        // next.
        if (input.is_empty()) break;
        input.parse_punct<','>();
    }
}

std::string attribute_name(const syntax::Attribute& attr) {
    const tokens::Ident* ident = attr.path().get_ident();
    return ident ? ident->text : "tarvo";
}

}  // namespace

syntax::ParseStream& MetaItem::value() const {
    // Each call consumes an `=`, so call it once per item.
    input_->parse_punct<'='>();
    return *input_;
}

void MetaItem::parse_nested_meta(FunctionRef<void(MetaItem&)> handler) const {
    const tokens::Group& group = input_->parse_group(tokens::Delimiter::Parenthesis);
    syntax::ParseStream inner = input_->enter(group);
    walk_list(inner, handler);
}

syntax::Error MetaItem::error(std::string msg) const {
    return syntax::Error::spanning(input_->tokens_since(start_), std::move(msg));
}

void parse_nested_meta(const syntax::Attribute& attr, FunctionRef<void(MetaItem&)> handler) {
    const std::string name = attribute_name(attr);
    if (attr.meta.is_path()) {
        throw syntax::Error::spanning(tokens::tokens_of(attr.meta.path.segments.back().ident),
                                      "expected attribute arguments in parentheses: #[" + name + "(...)]");
    }
    if (const syntax::MetaNameValue* name_value = attr.meta.name_value()) {
        throw syntax::Error(name_value->eq_token.span(), "expected parentheses: #[" + name + "(...)]");
    }
    // Neither a bare path nor a name with a value, both thrown on above, so the list is there to
    // dereference.
    const syntax::MetaList* list = attr.meta.list();
    if (list->delimiter != tokens::Delimiter::Parenthesis) {
        throw syntax::Error(list->delim.open, "expected parentheses: #[" + name + "(...)]");
    }
    syntax::ParseContext context;
    syntax::ParseStream input(list->tokens, list->delim.close, context);
    walk_list(input, handler);
}

}  // namespace tarvo::internals::attr
