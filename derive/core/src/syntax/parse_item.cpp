// The derive input: attributes, visibility, fields, variants and the item itself.
#include "syntax/parse_internal.hpp"

namespace tarvo::syntax {

using namespace detail;

namespace {

// The inside of `#[...]`: a path, then nothing, a delimited group, or `= expr`.
Meta parse_meta(ParseStream& input) {
    // Each path that returns leaves `input` empty, which is why `parse_one_attribute` makes no end
    // check of its own after calling this.
    Meta meta;
    meta.path = parse_mod_style_path(input);
    if (input.is_empty()) return meta;
    // Cannot be null, because the empty case has already returned.
    const tokens::TokenTree* t = input.peek();
    // An invisible group is not an argument list, so it falls through to the error below.
    if (const tokens::Group* g = t->group(); g && g->delimiter != Delimiter::None) {
        const tokens::Group& group = *input.next().group();
        meta.args = MetaList{group.delimiter, Delim::of(group), group.stream};
        // Rejects tokens after the group, as in `#[a(b) c]`.
        input.expect_end();
        return meta;
    }
    if (input.peek_punct("=")) {
        MetaNameValue nv;
        nv.eq_token = input.parse_punct<'='>();
        // Marks the place after `=`, so that a second reading covers the value alone. For `#[a =
        // 1, 2]`, `parse_expr` stops at the comma; the stream goes back to here and `1, 2` is kept
        // whole as verbatim tokens.
        size_t start = input.position();
        nv.value = parse_expr(input);
        // Tokens past a `,` are kept with the value, as the attribute wrote them.
        if (!input.is_empty()) {
            input.reset(start);
            nv.value = Expr(ExprVerbatim{input.take_rest()});
        }
        meta.args = std::move(nv);
        return meta;
    }
    throw input.error("expected `=`, parentheses or the end of the attribute");
}

Attribute parse_one_attribute(ParseStream& input) {
    Attribute attr;
    attr.pound_token = input.parse_punct<'#'>();
    // Tested before the bracket is read, so that `#![...]` gets this message and not one about a
    // missing `[`.
    if (input.peek_punct("!")) throw input.error("inner attributes are not allowed here");
    const tokens::Group& group = input.parse_group(Delimiter::Bracket);
    attr.bracket = Delim::of(group);
    ParseStream inner = input.enter(group);
    // The whole content may come as one invisible group, which is then opened and its delimiters
    // kept. With other tokens beside the group, the content is parsed as it stands.
    if (inner.peek_group(Delimiter::None) && group.stream.size() == 1) {
        const tokens::Group& meta_group = inner.parse_group(Delimiter::None);
        attr.meta_group = Delim::of(meta_group);
        ParseStream meta = inner.enter(meta_group);
        attr.meta = parse_meta(meta);
        return attr;
    }
    attr.meta = parse_meta(inner);
    return attr;
}

// `pub(crate)`, `pub(self)`, `pub(super)`: the one keyword inside the parentheses.
bool is_restricted_keyword(const tokens::Group& group) {
    // The size test also protects `front` from an empty group, as in `pub ()`.
    if (group.stream.size() != 1) return false;
    const tokens::TokenTree& t = group.stream.front();
    return t.is_ident("crate") || t.is_ident("self") || t.is_ident("super");
}

Field parse_named_field(ParseStream& input) {
    Field f;
    f.attrs = parse_outer_attributes(input);
    f.vis = parse_visibility(input);
    f.ident = input.parse_ident();
    f.colon_token = input.parse_punct<':'>();
    f.ty = parse_type(input);
    return f;
}

Field parse_unnamed_field(ParseStream& input) {
    Field f;
    f.attrs = parse_outer_attributes(input);
    f.vis = parse_visibility(input);
    f.ty = parse_type(input);
    return f;
}

// Fields separated by commas, a trailing comma allowed, filling the whole group.
template <class ParseField>
Punctuated<Field> parse_field_list(ParseStream& inner, ParseField parse_field) {
    // Runs until the group is empty, so the callers need no end check. Two fields without a comma
    // between them throw, and an empty group gives an empty list.
    Punctuated<Field> fields;
    while (!inner.is_empty()) {
        fields.push_value(parse_field(inner));
        if (inner.is_empty()) break;
        fields.push_punct(inner.parse_punct<','>());
    }
    return fields;
}

FieldsNamed parse_fields_named(ParseStream& input) {
    const tokens::Group& group = input.parse_group(Delimiter::Brace);
    ParseStream inner = input.enter(group);
    return FieldsNamed{Delim::of(group), parse_field_list(inner, parse_named_field)};
}

FieldsUnnamed parse_fields_unnamed(ParseStream& input) {
    const tokens::Group& group = input.parse_group(Delimiter::Parenthesis);
    ParseStream inner = input.enter(group);
    return FieldsUnnamed{Delim::of(group), parse_field_list(inner, parse_unnamed_field)};
}

// Reads attributes, name, optional fields and optional discriminant, in that order. Without a
// group after the name, `fields` keeps its default, and fields and a discriminant may appear
// together, as in `A(u8) = 3`.
Variant parse_variant(ParseStream& input) {
    Variant v;
    v.attrs = parse_outer_attributes(input);
    v.ident = input.parse_ident();
    if (input.peek_group(Delimiter::Brace)) {
        v.fields.node = parse_fields_named(input);
    } else if (input.peek_group(Delimiter::Parenthesis)) {
        v.fields.node = parse_fields_unnamed(input);
    }
    if (input.peek_punct("=") && !input.peek_punct("==")) {
        Discriminant d;
        d.eq_token = input.parse_punct<'='>();
        // The expression ends at the next comma on this level, so in `A = 1, B` the comma is left
        // for the variant loop in `parse_enum_body`.
        d.expr = parse_expr(input);
        v.discriminant = std::move(d);
    }
    return v;
}

// After `struct Name<...>`: `{...}`, `(...) where ...;`, `where ... {...}`, `;`.
DataStruct parse_struct_body(ParseStream& input, Span struct_token, Generics& generics) {
    DataStruct data;
    data.struct_token = struct_token;
    // A where clause found here rules out a tuple struct, whose clause comes after the fields. It
    // is therefore read first, and the parenthesis test below applies only when there was none.
    generics.where_clause = parse_where_clause(input);
    if (!generics.where_clause && input.peek_group(Delimiter::Parenthesis)) {
        data.fields.node = parse_fields_unnamed(input);
        // Assigning again loses nothing, since this branch is reached only when the first attempt
        // found no clause.
        generics.where_clause = parse_where_clause(input);
        // A tuple struct must end in `;`, while the braced form below returns without looking for
        // one.
        data.semi_token = input.parse_punct<';'>();
        return data;
    }
    if (input.peek_group(Delimiter::Brace)) {
        data.fields.node = parse_fields_named(input);
        return data;
    }
    if (input.peek_punct(";")) {
        data.semi_token = input.parse_punct<';'>();
        return data;
    }
    Lookahead look(input);
    // Offers `where` and `(` only if no clause was read, since neither can follow one.
    if (!generics.where_clause) {
        look.ident("where");
        look.group(Delimiter::Parenthesis);
    }
    look.group(Delimiter::Brace);
    look.punct(";");
    throw look.error();
}

DataEnum parse_enum_body(ParseStream& input, Span enum_token, Generics& generics) {
    DataEnum data;
    data.enum_token = enum_token;
    generics.where_clause = parse_where_clause(input);
    // The body is required, but it may be empty: `enum E {}` gives no variants.
    const tokens::Group& group = input.parse_group(Delimiter::Brace);
    data.brace = Delim::of(group);
    ParseStream inner = input.enter(group);
    while (!inner.is_empty()) {
        data.variants.push_value(parse_variant(inner));
        if (inner.is_empty()) break;
        data.variants.push_punct(inner.parse_punct<','>());
    }
    return data;
}

DataUnion parse_union_body(ParseStream& input, Span union_token, Generics& generics) {
    DataUnion data;
    data.union_token = union_token;
    generics.where_clause = parse_where_clause(input);
    // Only the braced form is accepted; there is no tuple or unit union.
    data.fields = parse_fields_named(input);
    return data;
}

}  // namespace

std::vector<Attribute> parse_outer_attributes(ParseStream& input) {
    std::vector<Attribute> attrs;
    while (input.peek_punct("#")) attrs.push_back(parse_one_attribute(input));
    return attrs;
}

Visibility parse_visibility(ParseStream& input) {
    // `$vis:vis` arrives as an invisible group holding the visibility, or nothing.
    if (input.peek_group(Delimiter::None)) {
        const tokens::Group& group = *input.peek()->group();
        // Only an empty group or one that starts with `pub` is a visibility. Any other invisible
        // group, such as the type of a tuple field, is left unread for the next parser.
        bool visibility = group.stream.empty() || group.stream.front().is_ident("pub");
        if (visibility) {
            input.next();
            ParseStream inner = input.enter(group);
            Visibility vis = parse_visibility(inner);
            inner.expect_end();
            // Set on the result of the inner call, so the visibility keeps the delimiters it came
            // in.
            vis.group = Delim::of(group);
            return vis;
        }
    }
    Visibility vis;
    // No `pub` means the default visibility, with nothing consumed.
    if (!input.peek_ident("pub")) return vis;
    Span pub = input.parse_keyword("pub");
    // Only looks at the next token, because parentheses after `pub` may belong to a field's type.
    // In `struct S(pub (A, B));` the group is neither a lone keyword nor starts with `in`, so it
    // stays in the stream and the visibility is plain `pub`.
    const tokens::TokenTree* t = input.peek();
    const tokens::Group* group = t ? t->group() : nullptr;
    if (group && group->delimiter == Delimiter::Parenthesis) {
        if (is_restricted_keyword(*group)) {
            input.next();
            VisRestricted r{pub, Delim::of(*group), std::nullopt, {}};
            ParseStream inner = input.enter(*group);
            // Accepts keywords, which `crate`, `self` and `super` are. No end check is needed,
            // since the group is known to hold a single token.
            r.path.push_ident(inner.parse_any_ident());
            vis.node = std::move(r);
            return vis;
        }
        if (!group->stream.empty() && group->stream.front().is_ident("in")) {
            input.next();
            VisRestricted r{pub, Delim::of(*group), std::nullopt, {}};
            ParseStream inner = input.enter(*group);
            r.in_token = inner.parse_keyword("in");
            // After `in` a full path may follow, as in `pub(in a::b)`, so this branch has to check
            // that nothing is left.
            r.path = parse_mod_style_path(inner);
            inner.expect_end();
            vis.node = std::move(r);
            return vis;
        }
    }
    vis.node = VisPublic{pub};
    return vis;
}

Attribute parse_attribute(const TokenStream& tokens) {
    ParseContext context;
    ParseStream input(tokens, Span::call_site(), context);
    Attribute attr = parse_one_attribute(input);
    input.expect_end();
    return attr;
}

// Reads the item from left to right and hands the part after the generics to the body parser for
// its keyword.
DeriveInput parse_derive_input(const TokenStream& tokens) {
    ParseContext context;
    ParseStream input(tokens, Span::call_site(), context);
    DeriveInput item;
    item.attrs = parse_outer_attributes(input);
    item.vis = parse_visibility(input);
    // `union` is also an ordinary identifier, so it counts as the keyword only with a name after
    // it.
    bool is_union = input.peek_ident("union") && input.peek_plain_ident(1);
    if (!input.peek_ident("struct") && !input.peek_ident("enum") && !is_union) {
        throw input.error_expected("`struct`, `enum`, or `union`");
    }
    // The check above guarantees an identifier here, so the dereference is valid. It is copied
    // because its text and span are still needed after the name and generics are read.
    Ident keyword = *input.next().ident();
    item.ident = input.parse_ident();
    // Covers `<...>` only. The body parsers fill in `where_clause`, since its place depends on the
    // kind of item.
    item.generics = parse_generics(input);
    if (keyword.text == "struct") {
        item.data.node = parse_struct_body(input, keyword.span, item.generics);
    } else if (keyword.text == "enum") {
        item.data.node = parse_enum_body(input, keyword.span, item.generics);
    } else {
        item.data.node = parse_union_body(input, keyword.span, item.generics);
    }
    // Rejects tokens after the body, such as a second item or a `;` after a braced struct.
    input.expect_end();
    return item;
}

}  // namespace tarvo::syntax
