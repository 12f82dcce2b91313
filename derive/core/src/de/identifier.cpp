/*
 * Generates the Rust visitors that turn a key or tag from the input into a case of an enum, either
 * the generated `__Field` or an identifier enum written by the user. Callers build a list of names
 * and choose what an unmatched key becomes; `deserialize_identifier` turns both into visitor
 * methods for indexes, strings and bytes, and the caller adds the visitor type and the call that
 * drives it. Tags that may be integers or booleans take a separate path, which reuses the text
 * methods. List order matters, because an index is matched by position.
 */
#include "de/identifier.hpp"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "de/visitor.hpp"
#include "tokens/literal.hpp"
#include "tokens/template.hpp"

namespace tarvo::de {

using internals::Style;
using tokens::Template;
using tokens::TokenStream;

namespace attr = internals::attr;

// `field_identifiers` passes the position in the full field list, so a field's case keeps its
// number when an earlier field is skipped.
tokens::Ident field_i(size_t i) { return tokens::Ident("__field" + std::to_string(i)); }

namespace {

// `"a" | "b"`, or `b"a" | b"b"` with `bytes`.
TokenStream alias_patterns(const std::set<std::string>& aliases, bool bytes) {
    // The match arms are built from these aliases alone, so a name is recognised only if it is in
    // the set. An empty set would leave an arm without a pattern. The sorted set keeps the
    // generated order stable.
    TokenStream patterns;
    for (const std::string& alias : aliases) {
        if (!patterns.empty()) patterns.push_back(tokens::punct('|'));
        patterns.push_back(bytes ? tokens::lit_byte_str(alias) : tokens::lit_str(alias));
    }
    return patterns;
}

// The methods that turn a key of any other kind into the catch-all case of a struct with
// flattened fields, so that the flattened fields can claim it.
TokenStream collect_other_methods() {
    // `#case` names the `Content` case that wraps the value, so the buffered key keeps the type it
    // arrived with.
    static const Template value_tpl(R"(
        fn #method<__E>(self, __value: #ty) -> _tarvo::__private::Result<Self::Value, __E>
        where
            __E: _tarvo::de::Error,
        {
            _tarvo::__private::Ok(__Field::__other(_tarvo::__private::de::Content::#case(__value)))
        }
    )");
    static const Template unit_tpl(R"(
        fn visit_unit<__E>(self) -> _tarvo::__private::Result<Self::Value, __E>
        where
            __E: _tarvo::de::Error,
        {
            _tarvo::__private::Ok(__Field::__other(_tarvo::__private::de::Content::Unit))
        }
    )");
    struct Kind {
        const char* method;
        const char* ty;
        const char* content_case;
    };
    // Each row becomes one method: the `visit_u16` row gives a function taking a `u16` and
    // returning `__other(Content::U16(__value))`. Text and bytes are missing here because they may
    // match a field name first; `visit_text_method` handles them.
    static constexpr Kind kinds[] = {
        {"visit_bool", "bool", "Bool"}, {"visit_i8", "i8", "I8"},    {"visit_i16", "i16", "I16"},
        {"visit_i32", "i32", "I32"},    {"visit_i64", "i64", "I64"}, {"visit_u8", "u8", "U8"},
        {"visit_u16", "u16", "U16"},    {"visit_u32", "u32", "U32"}, {"visit_u64", "u64", "U64"},
        {"visit_f32", "f32", "F32"},    {"visit_f64", "f64", "F64"}, {"visit_char", "char", "Char"},
    };
    TokenStream methods;
    for (const Kind& kind : kinds) {
        value_tpl.expand_into(methods, {{"method", tokens::Ident(kind.method)},
                                        {"ty", tokens::Ident(kind.ty)},
                                        {"case", tokens::Ident(kind.content_case)}});
    }
    // Unit carries no value, so it cannot share the template that takes `__value`.
    unit_tpl.expand_into(methods);
    return methods;
}

// Builds `visit_u64`, which accepts the position of an entry in place of its name. `this_value` is
// the enum path that the matched case is taken from.
TokenStream visit_index_method(const TokenStream& this_value, const IdentifierList& fields, bool is_variant,
                               const std::optional<TokenStream>& fallthrough) {
    std::vector<TokenStream> indexes;
    std::vector<TokenStream> idents;
    indexes.reserve(fields.size());
    idents.reserve(fields.size());
    for (const IdentifierEntry& entry : fields) {
        // A `name_only` entry takes up no index, so the following ones move up. With entries a, b
        // and c where b is `name_only`, a is matched by 0 and c by 1, and the error text ends in
        // `0 <= i < 2`.
        if (entry.name_only) continue;
        // The index is the size before this push, which keeps `indexes` and `idents` the same
        // length; the template walks them in pairs.
        indexes.push_back({tokens::lit_u64(indexes.size())});
        idents.push_back({entry.ident});
    }
    TokenStream otherwise;
    // With a fallthrough, an index out of range is treated like an unknown name. Otherwise it
    // becomes an error that states the valid range.
    if (fallthrough) {
        otherwise = *fallthrough;
    } else {
        static const Template invalid_tpl(R"(
            _tarvo::__private::Err(_tarvo::de::Error::invalid_value(
                _tarvo::de::Unexpected::Unsigned(__value),
                &#message,
            ))
        )");
        // This has to follow the loop, since the upper bound counts only the entries that received
        // an index. With none, the text says `0 <= i < 0` and every index is refused.
        const std::string message = std::string(is_variant ? "variant" : "field") + " index 0 <= i < " +
                                    std::to_string(indexes.size());
        otherwise = invalid_tpl.expand({{"message", tokens::lit_str(message)}});
    }
    static const Template index_tpl(R"(
        fn visit_u64<__E>(self, __value: u64) -> _tarvo::__private::Result<Self::Value, __E>
        where
            __E: _tarvo::de::Error,
        {
            match __value {
                #(#index => _tarvo::__private::Ok(#this_value::#ident),)*
                _ => #otherwise,
            }
        }
    )");
    return index_tpl.expand({
        {"index", std::move(indexes)},
        {"this_value", this_value},
        {"ident", std::move(idents)},
        {"otherwise", std::move(otherwise)},
    });
}

// `visit_str`, `visit_bytes` and their borrowed forms share one shape.
struct TextVisit {
    const char* method;
    bool bytes;     // `__value` is bytes, matched by byte string patterns
    bool borrowed;  // `__value` lives as long as the input
};

// The borrowed types name `'de`, so they can stand only inside an impl that declares that
// lifetime.
TokenStream text_value_type(const TextVisit& visit) {
    static const Template str_tpl("&str");
    static const Template bytes_tpl("&[u8]");
    static const Template borrowed_str_tpl("&'de str");
    static const Template borrowed_bytes_tpl("&'de [u8]");
    if (visit.borrowed) return (visit.bytes ? borrowed_bytes_tpl : borrowed_str_tpl).expand();
    return (visit.bytes ? bytes_tpl : str_tpl).expand();
}

// The statement that turns an unmatched key into buffered content for the flattened fields.
TokenStream text_content(const TextVisit& visit) {
    // A borrowed key keeps its reference into the input; any other lives only for the call and
    // must be copied. Each statement shadows `__value`, so the fallthrough arm after it receives a
    // `Content` and not the raw key.
    static const Template string_tpl(
        "let __value = _tarvo::__private::de::Content::String(_tarvo::__private::ToString::to_string(__value));");
    static const Template str_tpl("let __value = _tarvo::__private::de::Content::Str(__value);");
    static const Template byte_buf_tpl("let __value = _tarvo::__private::de::Content::ByteBuf(__value.to_vec());");
    static const Template bytes_tpl("let __value = _tarvo::__private::de::Content::Bytes(__value);");
    if (visit.bytes) return (visit.borrowed ? bytes_tpl : byte_buf_tpl).expand();
    return (visit.borrowed ? str_tpl : string_tpl).expand();
}

// Writes one match over the key. The prelude sits inside the `_` arm, so a key that matches costs
// no copy or conversion, and it comes before the fallthrough arm because that arm reads the
// `__value` it may have redefined.
TokenStream visit_text_method(const TextVisit& visit, const TokenStream& this_value, const IdentifierList& fields,
                              TokenStream prelude, const TokenStream& fallthrough_arm) {
    std::vector<TokenStream> patterns;
    std::vector<TokenStream> idents;
    patterns.reserve(fields.size());
    idents.reserve(fields.size());
    // Unlike the index method, this loop keeps `name_only` entries: they can be reached by text
    // but not by number.
    for (const IdentifierEntry& entry : fields) {
        patterns.push_back(alias_patterns(*entry.aliases, visit.bytes));
        idents.push_back({entry.ident});
    }
    static const Template text_tpl(R"(
        fn #method<__E>(self, __value: #value_type) -> _tarvo::__private::Result<Self::Value, __E>
        where
            __E: _tarvo::de::Error,
        {
            match __value {
                #(#patterns => _tarvo::__private::Ok(#this_value::#ident),)*
                _ => {
                    #prelude
                    #fallthrough_arm
                }
            }
        }
    )");
    return text_tpl.expand({
        {"method", tokens::Ident(visit.method)},
        {"value_type", text_value_type(visit)},
        {"patterns", std::move(patterns)},
        {"this_value", this_value},
        {"ident", std::move(idents)},
        {"prelude", std::move(prelude)},
        {"fallthrough_arm", fallthrough_arm},
    });
}

}  // namespace

// Returns only the methods of a visitor; the caller supplies the type, the `Value` and the impl
// around them. `fallthrough` is the expression for an unmatched key, and without it such a key is
// an error. A null `expecting` selects the default wording.
Fragment deserialize_identifier(const TokenStream& this_value, const IdentifierList& fields, bool is_variant,
                                const std::optional<TokenStream>& fallthrough,
                                const std::optional<TokenStream>& fallthrough_borrowed, bool collect_other_fields,
                                const std::string* expecting) {
    TokenStream methods = expecting_method(expecting ? *expecting
                                                     : is_variant ? "variant identifier"
                                                                  : "field identifier");

    // The two branches exclude each other because both write a `visit_u64`. With flattened fields
    // a number is buffered as a possible key of theirs and is not taken as a field index.
    if (collect_other_fields) {
        tokens::extend(methods, collect_other_methods());
    } else {
        tokens::extend(methods, visit_index_method(this_value, fields, is_variant, fallthrough));
    }

    TokenStream fallthrough_arm;
    if (fallthrough) {
        fallthrough_arm = *fallthrough;
    } else {
        // These errors refer to `VARIANTS` or `FIELDS`, so a caller that passes no fallthrough
        // must make sure that the constant is in scope where the code lands.
        static const Template unknown_variant_tpl(
            "_tarvo::__private::Err(_tarvo::de::Error::unknown_variant(__value, VARIANTS))");
        static const Template unknown_field_tpl("_tarvo::__private::Err(_tarvo::de::Error::unknown_field(__value, FIELDS))");
        fallthrough_arm = (is_variant ? unknown_variant_tpl : unknown_field_tpl).expand();
    }
    // Without a borrowed expression of its own, the borrowed case reuses the normal arm; only the
    // prelude can then differ.
    const TokenStream& fallthrough_borrowed_arm = fallthrough_borrowed ? *fallthrough_borrowed : fallthrough_arm;

    // An unmatched byte name reaches the error as text, invalid UTF-8 replaced.
    static const Template bytes_to_str_tpl("let __value = &_tarvo::__private::from_utf8_lossy(__value);");
    // The text form is needed only by the built-in errors. A given fallthrough receives the raw
    // bytes, and with flattened fields `text_content` has already replaced `__value` by buffered
    // content.
    const bool bytes_to_str = !fallthrough && !collect_other_fields;
    auto prelude = [&](const TextVisit& visit) {
        TokenStream out;
        if (visit.bytes && bytes_to_str) bytes_to_str_tpl.expand_into(out);
        if (collect_other_fields) tokens::extend(out, text_content(visit));
        return out;
    };

    const TextVisit str{"visit_str", false, false};
    const TextVisit bytes{"visit_bytes", true, false};
    tokens::extend(methods, visit_text_method(str, this_value, fields, prelude(str), fallthrough_arm));
    tokens::extend(methods, visit_text_method(bytes, this_value, fields, prelude(bytes), fallthrough_arm));
    // The borrowed methods are written only where borrowing changes the result: a newtype that may
    // keep the reference, or content that would otherwise be copied.
    if (fallthrough_borrowed || collect_other_fields) {
        const TextVisit borrowed_str{"visit_borrowed_str", false, true};
        const TextVisit borrowed_bytes{"visit_borrowed_bytes", true, true};
        tokens::extend(methods, visit_text_method(borrowed_str, this_value, fields, prelude(borrowed_str),
                                                  fallthrough_borrowed_arm));
        tokens::extend(methods, visit_text_method(borrowed_bytes, this_value, fields, prelude(borrowed_bytes),
                                                  fallthrough_borrowed_arm));
    }
    return Fragment::block(std::move(methods));
}

// `ignore_variant` declares an extra case and `fallthrough` produces it, so the two must agree: a
// fallthrough that names `__ignore` or `__other` does not compile unless that case is declared.
Fragment deserialize_generated_identifier(const IdentifierList& fields, const attr::Container& cattrs, bool is_variant,
                                          const std::optional<TokenStream>& ignore_variant,
                                          const std::optional<TokenStream>& fallthrough) {
    static const Template field_path("__Field");
    // Only field keys are collected. An enum's variant names are matched as usual even if the
    // container has flattened fields.
    const bool collect_other_fields = !is_variant && cattrs.has_flatten();
    Fragment visitor_impl = deserialize_identifier(field_path.expand(), fields, is_variant, fallthrough, std::nullopt,
                                                   collect_other_fields, nullptr);
    static const Template lifetime_tpl("<'de>");
    // `__other` holds a `Content<'de>`, so the enum needs the lifetime. In the other cases it must
    // be left out, since Rust rejects a lifetime parameter that no case uses.
    TokenStream lifetime = collect_other_fields ? lifetime_tpl.expand() : TokenStream{};

    std::vector<TokenStream> field_idents;
    field_idents.reserve(fields.size());
    for (const IdentifierEntry& entry : fields) field_idents.push_back({entry.ident});

    // The `Deserialize` impl lets the surrounding code read a key simply by asking for a
    // `__Field`. It calls `deserialize_identifier`, telling the format that a name or index is
    // expected.
    static const Template identifier_tpl(R"(
        #[allow(non_camel_case_types)]
        #[doc(hidden)]
        enum __Field #lifetime {
            #(#field_idents,)*
            #ignore_variant
        }

        #[doc(hidden)]
        struct __FieldVisitor;

        impl<'de> _tarvo::de::Visitor<'de> for __FieldVisitor {
            type Value = __Field #lifetime;
            #visitor_impl
        }

        impl<'de> _tarvo::Deserialize<'de> for __Field #lifetime {
            #[inline]
            fn deserialize<__D>(__deserializer: __D) -> _tarvo::__private::Result<Self, __D::Error>
            where
                __D: _tarvo::Deserializer<'de>,
            {
                _tarvo::Deserializer::deserialize_identifier(__deserializer, __FieldVisitor)
            }
        }
    )");
    return Fragment::block(identifier_tpl.expand({
        {"lifetime", std::move(lifetime)},
        {"field_idents", std::move(field_idents)},
        {"ignore_variant", ignore_variant},
        {"visitor_impl", into_stmts(std::move(visitor_impl))},
    }));
}

namespace {

// `visit_u64`, `visit_i64` or `visit_bool`, matching the tags of its kind that it can hold.
TokenStream visit_tag_value_method(const char* method, const char* ty, const std::vector<TagValueEntry>& values,
                                   const TokenStream& otherwise) {
    // Both lists grow together at the end of the loop, so a skipped tag leaves no gap between
    // pattern and case. If no tag fits the type, only the `_` arm remains.
    std::vector<TokenStream> patterns;
    std::vector<TokenStream> idents;
    const std::string_view type(ty);
    for (const TagValueEntry& entry : values) {
        const attr::TagValue& value = *entry.value;
        TokenStream pattern;
        if (type == "bool") {
            if (value.kind != attr::TagValue::Kind::Bool) continue;
            pattern.push_back(tokens::ident(value.boolean ? "true" : "false"));
        } else {
            if (value.kind != attr::TagValue::Kind::Integer) continue;
            // A tag is listed under each integer type that can hold it. Tag 5 becomes `5u64` in
            // one method and `5i64` in the other, -3 appears only as `-3i64`, and
            // 9223372036854775808 only in the `u64` method.
            if (type == "u64" && value.negative) continue;
            // The limit applies to tags without a minus sign only. The smallest `i64` has a
            // magnitude one above `INT64_MAX` and is still valid.
            if (type == "i64" && !value.negative && value.magnitude > uint64_t{INT64_MAX}) continue;
            // A Rust literal carries no sign, so the minus is a token of its own in front of the
            // magnitude.
            if (value.negative) pattern.push_back(tokens::punct('-'));
            pattern.push_back(tokens::Literal{std::to_string(value.magnitude) + std::string(ty), {}});
        }
        patterns.push_back(std::move(pattern));
        idents.push_back({entry.ident});
    }
    static const Template method_tpl(R"(
        fn #method<__E>(self, __value: #ty) -> _tarvo::__private::Result<Self::Value, __E>
        where
            __E: _tarvo::de::Error,
        {
            match __value {
                #(#patterns => _tarvo::__private::Ok(__Field::#ident),)*
                _ => #otherwise,
            }
        }
    )");
    return method_tpl.expand({
        {"method", tokens::Ident(method)},
        {"ty", tokens::Ident(ty)},
        {"patterns", std::move(patterns)},
        {"ident", std::move(idents)},
        {"otherwise", otherwise},
    });
}

}  // namespace

// `names` holds the variants read by text and `values` those read by an integer or a boolean; a
// variant may be in both. Without a fallthrough the generated errors use `VARIANTS`, which must be
// in scope.
Fragment deserialize_tag_value_identifier(const IdentifierList& names, const std::vector<TagValueEntry>& values,
                                          const std::optional<TokenStream>& fallthrough) {
    static const Template field_path("__Field");
    static const Template unknown_value_tpl(
        "_tarvo::__private::Err(_tarvo::__private::attr::unknown_tag(__value, VARIANTS))");
    static const Template unknown_name_tpl(
        "_tarvo::__private::Err(_tarvo::de::Error::unknown_variant(__value, VARIANTS))");
    static const Template bytes_to_str_tpl("let __value = &_tarvo::__private::from_utf8_lossy(__value);");
    // Two errors are needed because `unknown_variant` takes the tag as text, while an unmatched
    // value here is a `u64`, an `i64` or a `bool`.
    const TokenStream unknown_value = fallthrough ? *fallthrough : unknown_value_tpl.expand();
    const TokenStream unknown_name = fallthrough ? *fallthrough : unknown_name_tpl.expand();

    bool has_integer = false;
    bool has_bool = false;
    for (const TagValueEntry& entry : values) {
        (entry.value->kind == attr::TagValue::Kind::Bool ? has_bool : has_integer) = true;
    }
    TokenStream methods = expecting_method("variant identifier");
    // One integer tag brings in both methods, since a format may deliver the same number as signed
    // or unsigned. If the only tag is -3, `visit_u64` has just its `_` arm and still answers an
    // unknown number with the proper error.
    if (has_integer) {
        tokens::extend(methods, visit_tag_value_method("visit_u64", "u64", values, unknown_value));
        tokens::extend(methods, visit_tag_value_method("visit_i64", "i64", values, unknown_value));
    }
    // Methods for a kind that no tag uses are left out, so input of that kind gets the visitor's
    // default handling and not the fallthrough.
    if (has_bool) tokens::extend(methods, visit_tag_value_method("visit_bool", "bool", values, unknown_value));
    const TextVisit str{"visit_str", false, false};
    const TextVisit bytes{"visit_bytes", true, false};
    tokens::extend(methods, visit_text_method(str, field_path.expand(), names, {}, unknown_name));
    // Bytes become text only for the built-in error; a fallthrough gets no conversion.
    tokens::extend(methods, visit_text_method(bytes, field_path.expand(), names,
                                              fallthrough ? TokenStream{} : bytes_to_str_tpl.expand(), unknown_name));

    // A case for every variant that a name or a value reads, once.
    std::vector<TokenStream> field_idents;
    std::set<std::string> listed;
    auto add_case = [&](const tokens::Ident& ident) {
        // A variant readable both by name and by value would otherwise be declared twice, which
        // Rust rejects. `insert` reports whether the name is new, so the first mention fixes its
        // place.
        if (listed.insert(ident.text).second) field_idents.push_back({ident});
    };
    for (const IdentifierEntry& entry : names) add_case(entry.ident);
    for (const TagValueEntry& entry : values) add_case(entry.ident);
    // The kind of the tag is not known in advance, so the impl calls `deserialize_any` and lets
    // the input choose the visitor method. That works only with formats that describe their own
    // values.
    static const Template identifier_tpl(R"(
        #[allow(non_camel_case_types)]
        #[doc(hidden)]
        enum __Field {
            #(#field_idents,)*
        }

        #[doc(hidden)]
        struct __FieldVisitor;

        impl<'de> _tarvo::de::Visitor<'de> for __FieldVisitor {
            type Value = __Field;
            #methods
        }

        impl<'de> _tarvo::Deserialize<'de> for __Field {
            #[inline]
            fn deserialize<__D>(__deserializer: __D) -> _tarvo::__private::Result<Self, __D::Error>
            where
                __D: _tarvo::Deserializer<'de>,
            {
                _tarvo::Deserializer::deserialize_any(__deserializer, __FieldVisitor)
            }
        }
    )");
    return Fragment::block(
        identifier_tpl.expand({{"field_idents", std::move(field_idents)}, {"methods", std::move(methods)}}));
}

// Chooses what happens to a key that names no field: it is buffered, refused or ignored.
Fragment deserialize_field_identifier(const IdentifierList& fields, const attr::Container& cattrs) {
    static const Template other_variant_tpl("__other(_tarvo::__private::de::Content<'de>),");
    static const Template other_fallthrough_tpl("_tarvo::__private::Ok(__Field::__other(__value))");
    static const Template ignore_variant_tpl("__ignore,");
    static const Template ignore_fallthrough_tpl("_tarvo::__private::Ok(__Field::__ignore)");
    // Flattening is tested first, so it wins over `deny_unknown_fields` here: the unmatched key is
    // kept as `__other` because a flattened field may still claim it.
    if (cattrs.has_flatten()) {
        return deserialize_generated_identifier(fields, cattrs, false, other_variant_tpl.expand(),
                                                other_fallthrough_tpl.expand());
    }
    // With neither an extra case nor a fallthrough, an unmatched key ends in the `unknown_field`
    // error, which refers to `FIELDS`.
    if (cattrs.deny_unknown_fields()) {
        return deserialize_generated_identifier(fields, cattrs, false, std::nullopt, std::nullopt);
    }
    // An index past the last field also ends in `__ignore`, because the same fallthrough serves
    // the index method.
    return deserialize_generated_identifier(fields, cattrs, false, ignore_variant_tpl.expand(),
                                            ignore_fallthrough_tpl.expand());
}

// The entries point at the alias sets inside `fields`, so `fields` must outlive the list and stay
// unchanged while it is in use.
IdentifierList field_identifiers(const std::vector<internals::Field>& fields) {
    IdentifierList list;
    for (size_t i = 0; i < fields.size(); ++i) {
        const internals::Field& field = fields[i];
        // A flattened field has no key of its own, and a skipped one must not be matched. If the
        // second of three fields is skipped, the list holds `__field0` and `__field2`, and index 1
        // then selects `__field2`.
        if (field.attrs.skip_deserializing() || field.attrs.flatten()) continue;
        list.push_back({field.attrs.name().deserialize_name(), field_i(i), &field.attrs.aliases()});
    }
    return list;
}

// Writes the body for an enum that the user marked as a field or variant identifier. The cases are
// the user's own variants, so no `__Field` enum is generated.
Fragment deserialize_custom_identifier(const Parameters& params, const std::vector<internals::Variant>& variants,
                                       const attr::Container& cattrs) {
    const bool is_variant = [&] {
        switch (cattrs.identifier()) {
            case attr::IdentifierKind::VariantIdentifier: return true;
            case attr::IdentifierKind::FieldIdentifier: return false;
            case attr::IdentifierKind::NotIdentifier: break;
        }
        // Reached only for `NotIdentifier`; `deserialize_body` sends such enums elsewhere.
        throw std::logic_error("a custom identifier body for a container that is no identifier");
    }();
    const TokenStream this_value = tokens::tokens_of(params.this_value);

    // A catch-all last variant: `other`, or a newtype that takes the unmatched key itself.
    size_t ordinary = variants.size();
    std::optional<TokenStream> fallthrough;
    std::optional<TokenStream> fallthrough_borrowed;
    if (!variants.empty()) {
        const internals::Variant& last = variants.back();
        // Only the last variant is examined as a catch-all. An earlier newtype variant stays in
        // the ordinary list and is matched by its name.
        if (last.attrs.other()) {
            // Taking the catch-all out of the count keeps its own name and index from being
            // matched. With variants A, B and a final `other` C, indexes 0 and 1 give A and B,
            // while 2 falls through to C.
            ordinary -= 1;
            static const Template other_tpl("_tarvo::__private::Ok(#this_value::#last)");
            fallthrough = other_tpl.expand({{"this_value", this_value}, {"last", last.ident}});
        } else if (last.style == Style::Newtype) {
            ordinary -= 1;
            // The unmatched key is fed to the newtype's inner type through a small deserializer,
            // and `map` wraps the result in the variant. An error of the inner type is passed on
            // unchanged.
            static const Template newtype_tpl(R"(
                _tarvo::__private::Result::map(
                    _tarvo::Deserialize::deserialize(_tarvo::__private::de::IdentifierDeserializer::from(#key)),
                    #this_value::#last)
            )");
            static const Template key_tpl("__value");
            static const Template borrowed_key_tpl("_tarvo::__private::de::Borrowed(__value)");
            // The same expression lands in the index, string and byte methods, so `__value` may be
            // a `u64`, a `&str` or a `&[u8]` there.
            fallthrough = newtype_tpl.expand({{"key", key_tpl.expand()}, {"this_value", this_value}, {"last", last.ident}});
            // Setting this makes `deserialize_identifier` write the borrowed methods too. The
            // `Borrowed` wrapper marks a key that lives as long as the input, so the inner type
            // can keep a reference to it.
            fallthrough_borrowed = newtype_tpl.expand(
                {{"key", borrowed_key_tpl.expand()}, {"this_value", this_value}, {"last", last.ident}});
        }
    }

    IdentifierList list;
    std::vector<TokenStream> names;
    for (size_t i = 0; i < ordinary; ++i) {
        const internals::Variant& variant = variants[i];
        list.push_back({variant.attrs.name().deserialize_name(), variant.ident, &variant.attrs.aliases()});
        // Each alias is listed, so an unknown key's error shows all spellings that are accepted.
        for (const std::string& alias : variant.attrs.aliases()) names.push_back({tokens::lit_str(alias)});
    }

    TokenStream names_const;
    // The constant serves only the unknown-name errors, which are not generated when there is a
    // fallthrough. Its name must be the one that `deserialize_identifier` uses for the same
    // `is_variant`.
    if (!fallthrough) {
        static const Template names_tpl(
            "#[doc(hidden)] const #constant: &'static [&'static str] = &[ #(#names),* ];");
        names_const = names_tpl.expand(
            {{"constant", tokens::Ident(is_variant ? "VARIANTS" : "FIELDS")}, {"names", std::move(names)}});
    }
    // Collecting is off because the user's enum has no `__other` case to hold buffered content.
    // `expecting()` may be null, which selects the default wording.
    Fragment visitor_impl = deserialize_identifier(this_value, list, is_variant, fallthrough, fallthrough_borrowed,
                                                   false, cattrs.expecting());

    static const Template custom_tpl(R"(
        #names_const
        #visitor
        let __visitor = #visitor_value;
        _tarvo::Deserializer::deserialize_identifier(__deserializer, __visitor)
    )");
    // One name is used for the visitor's type and for the value built from it, so the two cannot
    // drift apart.
    const tokens::Ident visitor_name("__FieldVisitor");
    return Fragment::block(custom_tpl.expand({
        {"names_const", std::move(names_const)},
        {"visitor", visitor_type(params, visitor_name, into_stmts(std::move(visitor_impl)))},
        {"visitor_value", visitor_value(params, visitor_name)},
    }));
}

}  // namespace tarvo::de
