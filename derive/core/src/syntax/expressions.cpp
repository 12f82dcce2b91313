// Expressions. The common forms of attribute values, discriminants and array lengths are
// parsed into nodes; anything else becomes a verbatim expression of its tokens, ending at
// the next `,` or `;` of its level.
#include "syntax/expressions.hpp"

#include <array>

#include "syntax/parse_internal.hpp"
#include "syntax/print_internal.hpp"
#include "syntax/types.hpp"

namespace tarvo::syntax {

using namespace detail;

// Parses expressions by precedence climbing and prints them back. `parse_expr` calls
// `parse_binary`, which works down through casts, prefix operators, primaries and postfix steps.
// An empty optional from these means that the form has no node, and `parse_expr` then rewinds and
// keeps the tokens verbatim, so the inner parsers may give up after consuming tokens. An `Error`
// thrown on the way is not caught there and reaches the caller. Printing visits the tree with
// `ExprPrinter`, which takes care that expressions from macro fragments keep their grouping.
TARVO_SYNTAX_TAGGED_NODE_DEFAULTS(Expr);
TARVO_SYNTAX_FROM_KIND_DEFINITION(Expr)

const Expr& ungroup(const Expr& expr) {
    // A pointer, since a reference cannot be moved on to the next level. The result refers into
    // `expr` and must not outlive it.
    const Expr* e = &expr;
    while (const auto* g = e->as<ExprGroup>()) e = &*g->expr;
    return *e;
}

// ---------------------------------------------------------------------------------------
// Parsing

namespace {

// The one definition of where an expression stops: it decides both whether a parsed tree is
// accepted and how far a verbatim one reaches. Commas inside a group do not count, as a group is a
// single token tree.
bool at_expr_end(const ParseStream& input) {
    return input.is_empty() || input.peek_punct(',') || input.peek_punct(';');
}

// A higher number binds tighter; just the order of the numbers matters.
struct BinaryOp {
    std::string_view text;
    int precedence;
};

// The binary operator at the cursor, if any. Compound assignments (`+=`, `<<=`) and other
// operators are not binary operators here, so the expression becomes verbatim.
std::optional<BinaryOp> peek_binary_op(const ParseStream& input) {
    static constexpr std::array<BinaryOp, 8> two_char = {{
        {"&&", 2}, {"||", 1}, {"==", 3}, {"!=", 3}, {"<=", 3}, {">=", 3}, {"<<", 7}, {">>", 7},
    }};
    static constexpr std::array<BinaryOp, 10> one_char = {{
        {"+", 8}, {"-", 8}, {"*", 9}, {"/", 9}, {"%", 9}, {"^", 5}, {"&", 6}, {"|", 4}, {"<", 3}, {">", 3},
    }};
    // The longer operators go first, or `<<` would be taken for `<` and `&&` for `&`.
    for (const BinaryOp& op : two_char) {
        if (!input.peek_punct(op.text)) continue;
        // `<<=` also begins with `<<`, so a match needs this second look. `<=` and `>=` need none,
        // being operators in their own right.
        bool compound = (op.text == "<<" || op.text == ">>") && input.peek_punct(std::string(op.text) + "=");
        if (compound) return std::nullopt;
        return op;
    }
    for (const BinaryOp& op : one_char) {
        if (!input.peek_punct(op.text)) continue;
        if (input.peek_punct(std::string(op.text) + "=")) return std::nullopt;  // `+=`
        if (op.text == "-" && input.peek_punct("->")) return std::nullopt;
        return op;
    }
    return std::nullopt;
}

std::optional<Expr> parse_binary(ParseStream& input, int min_precedence);

// A whole group's content as one expression, or nothing when it is not one.
std::optional<Expr> parse_group_content(ParseStream& inner) {
    if (inner.is_empty()) return std::nullopt;
    Expr e = parse_expr(inner);
    // `parse_expr` stops at a `,` or `;`, so leftovers mean a list or statements. For `(1, 2)` it
    // reads `1`, the comma remains, and the tuple is reported as not being one expression.
    if (!inner.is_empty()) return std::nullopt;
    return e;
}

std::optional<Expr> parse_path_or_macro(ParseStream& input) {
    ExprPath p = parse_expr_path(input);
    // A path with a `<T as Trait>` part cannot name a macro, and the `!` of `a != b` belongs to
    // the comparison.
    if (!p.qself && input.peek_punct('!') && !input.peek_punct("!=")) {
        return Expr(ExprMacro{parse_macro_rest(input, std::move(p.path))});
    }
    if (input.peek_group(Delimiter::Brace)) return std::nullopt;  // a struct literal
    return Expr(std::move(p));
}

std::optional<Expr> parse_primary(ParseStream& input) {
    if (input.peek_literal()) return Expr(ExprLit{input.parse_literal()});
    if (input.peek_group(Delimiter::None)) {
        const tokens::Group& group = input.parse_group(Delimiter::None);
        ParseStream inner = input.enter(group);
        std::optional<Expr> e = parse_group_content(inner);
        // Unlike a parenthesised group below, an invisible group without a single expression makes
        // the whole surrounding expression verbatim.
        if (!e) return std::nullopt;
        return Expr(ExprGroup{Delim::of(group), Box<Expr>(std::move(*e))});
    }
    if (input.peek_group(Delimiter::Parenthesis)) {
        const tokens::Group& group = input.parse_group(Delimiter::Parenthesis);
        ParseStream inner = input.enter(group);
        std::optional<Expr> e = parse_group_content(inner);
        // An empty group, a tuple or content that is itself verbatim keeps the entire group as one
        // verbatim node. It is still a result, so parsing goes on around it: `(a, b).0` becomes a
        // field access on a verbatim base.
        if (!e || e->as<ExprVerbatim>()) return Expr(ExprVerbatim{TokenStream{tokens::TokenTree(group)}});
        return Expr(ExprParen{Delim::of(group), Box<Expr>(std::move(*e))});
    }
    if (input.peek_group(Delimiter::Brace) || input.peek_group(Delimiter::Bracket)) {
        return Expr(ExprVerbatim{TokenStream{input.next()}});  // a block or an array
    }
    // These arrive as identifiers, not as literal tokens, so the literal test above does not see
    // them.
    if (input.peek_ident("true") || input.peek_ident("false")) {
        return Expr(ExprVerbatim{TokenStream{input.next()}});
    }
    if (input.peek_punct('<') || input.peek_punct("::") || peek_path_segment_ident(input)) {
        return parse_path_or_macro(input);
    }
    // Reached for forms without a node, such as the reference `&x`.
    return std::nullopt;
}

// Calls, indexing and field access after a primary expression.
std::optional<Expr> parse_postfix(ParseStream& input, Expr base) {
    NestingGuard chain(input, 0);  // each step nests the tree one level deeper
    while (true) {
        // The dots of `a..b` are not a field access. `a` is returned alone, `parse_expr` finds
        // that it is not at an end, and the range becomes verbatim.
        bool postfix = input.peek_group(Delimiter::Parenthesis) || input.peek_group(Delimiter::Bracket) ||
                       (input.peek_punct('.') && !input.peek_punct(".."));
        if (!postfix) return base;
        chain.deepen();
        if (input.peek_group(Delimiter::Parenthesis)) {
            const tokens::Group& group = input.parse_group(Delimiter::Parenthesis);
            ExprCall call{Box<Expr>(std::move(base)), Delim::of(group), {}};
            ParseStream inner = input.enter(group);
            while (!inner.is_empty()) {
                call.args.push_value(parse_expr(inner));
                if (inner.is_empty()) break;
                // An argument ends at a `,`, a `;` or the end of the group, so what stands here
                // instead of a comma is a `;`.
                if (!inner.peek_punct(',')) return std::nullopt;
                call.args.push_punct(inner.parse_punct<','>());
            }
            base = Expr(std::move(call));
        } else if (input.peek_group(Delimiter::Bracket)) {
            const tokens::Group& group = input.parse_group(Delimiter::Bracket);
            ParseStream inner = input.enter(group);
            std::optional<Expr> index = parse_group_content(inner);
            if (!index) return std::nullopt;
            base = Expr(ExprIndex{Box<Expr>(std::move(base)), Delim::of(group), Box<Expr>(std::move(*index))});
        } else {
            // The cursor is still on the dot: offset 1 is the member and offset 2 what follows it.
            bool member = input.peek_plain_ident(1) || input.peek_literal(1);
            if (!member) return std::nullopt;
            // Catches `a.f(x)` and `a.f::<T>(x)`. `(a.f)(x)`, which calls a field, does get a
            // tree, because its dot is inside the parentheses.
            bool method = input.peek_group(Delimiter::Parenthesis, 2) || input.peek_punct("::", 2);
            if (method) return std::nullopt;  // method calls stay verbatim
            Dot dot = input.parse_punct<'.'>();
            ExprField field{Box<Expr>(std::move(base)), dot, {}};
            if (input.peek_literal()) {
                field.member.set(input.parse_literal());
            } else {
                field.member.set(input.parse_ident());
            }
            base = Expr(std::move(field));
        }
    }
}

std::optional<Expr> parse_unary(ParseStream& input) {
    // Prefix operators, group contents, call arguments and right operands all recurse through this
    // function, so one guard here covers them.
    NestingGuard guard(input);
    bool unary = (input.peek_punct('-') && !input.peek_punct("-=") && !input.peek_punct("->")) ||
                 (input.peek_punct('!') && !input.peek_punct("!=")) ||
                 (input.peek_punct('*') && !input.peek_punct("*="));
    if (unary) {
        tokens::Punct op = *input.next().punct();
        // The operand takes its postfix steps first, so `-a.b` negates `a.b`. Casts are applied by
        // the caller, so `-x as u8` casts `-x`.
        std::optional<Expr> operand = parse_unary(input);
        if (!operand) return std::nullopt;
        return Expr(ExprUnary{op, Box<Expr>(std::move(*operand))});
    }
    std::optional<Expr> primary = parse_primary(input);
    if (!primary) return std::nullopt;
    return parse_postfix(input, std::move(*primary));
}

// A unary expression and the casts that apply to it.
std::optional<Expr> parse_cast(ParseStream& input) {
    std::optional<Expr> e = parse_unary(input);
    NestingGuard chain(input, 0);
    // Each cast wraps the one before: `x as u8 as u32` casts the result of `x as u8`.
    while (e && input.peek_ident("as")) {
        chain.deepen();
        Span as = input.parse_keyword("as");
        Type ty = parse_type(input, false);
        e = Expr(ExprCast{Box<Expr>(std::move(*e)), as, Box<Type>(std::move(ty))});
    }
    return e;
}

std::optional<Expr> parse_binary(ParseStream& input, int min_precedence) {
    std::optional<Expr> left = parse_cast(input);
    NestingGuard chain(input, 0);
    while (left) {
        std::optional<BinaryOp> op = peek_binary_op(input);
        // An operator that binds too loosely is left unconsumed for a caller further up.
        if (!op || op->precedence < min_precedence) break;
        chain.deepen();  // `a + b + c` nests to the left, one level per operator
        std::vector<tokens::Punct> op_tokens;
        // One token per character, so `<<` keeps both its spans and its spacing.
        for (size_t i = 0; i < op->text.size(); ++i) op_tokens.push_back(*input.next().punct());
        // The `+ 1` makes equal operators group to the left. In `a - b - c` the right side is
        // parsed with minimum 9, stops at the second `-` (8) and returns `b`, so the loop builds
        // `(a - b) - c`. In `a + b * c` the `*` (9) meets the minimum, so the right side is `b *
        // c`.
        std::optional<Expr> right = parse_binary(input, op->precedence + 1);
        if (!right) return std::nullopt;
        left = Expr(ExprBinary{Box<Expr>(std::move(*left)), std::move(op_tokens), Box<Expr>(std::move(*right))});
    }
    return left;
}

// The tokens from `start` to the next `,` or `;` of this level.
Expr verbatim_from(ParseStream& input, size_t start) {
    // Whatever was parsed since `start` is dropped and its tokens are read again as they stand.
    // `parse_expr` has checked that `start` is not at an end, so the result holds at least one
    // token.
    input.reset(start);
    while (!at_expr_end(input)) input.next();
    return Expr(ExprVerbatim{input.tokens_since(start)});
}

}  // namespace

Expr parse_expr(ParseStream& input) {
    if (at_expr_end(input)) throw input.error_expected("an expression");
    size_t start = input.position();
    std::optional<Expr> e = parse_binary(input, 0);
    // A tree counts when it reaches the end of the expression; one that stops short covers a mere
    // prefix. Either way the cursor is left at a `,`, a `;` or the end of the stream.
    if (e && at_expr_end(input)) return std::move(*e);
    return verbatim_from(input, start);
}

Expr parse_expr(const TokenStream& tokens) {
    return parse_whole(tokens, [](ParseStream& in) { return parse_expr(in); });
}

ExprPath parse_expr_path(ParseStream& input) {
    ExprPath p;
    if (input.peek_punct('<')) {
        parse_qualified_path(input, p.qself, p.path, PathStyle::Expr);
    } else {
        parse_path_segments(input, p.path, PathStyle::Expr);
    }
    return p;
}

ExprPath parse_expr_path(const TokenStream& tokens) {
    return parse_whole(tokens, [](ParseStream& in) { return parse_expr_path(in); });
}

namespace detail {

// Decides from the first token alone and consumes nothing. A plain identifier gives false, though
// `parse_const_argument` accepts one, because `N` in an argument list may equally be a type.
bool peek_const_argument(const ParseStream& input) {
    // Through the invisible groups of a `$l:literal`, `$b:block` or `$e:expr`.
    const tokens::TokenTree* t = input.peek();
    while (t && t->group() && t->group()->delimiter == Delimiter::None) {
        const TokenStream& inner = t->group()->stream;
        // An empty invisible group ends the search with null, which is answered with false below.
        t = inner.empty() ? nullptr : &inner.front();
    }
    if (!t) return false;
    const tokens::Group* group = t->group();
    return t->literal() || (group && group->delimiter == Delimiter::Brace) || t->is_punct('-') ||
           t->is_ident("true") || t->is_ident("false");
}

Expr parse_const_argument(ParseStream& input) {
    if (input.peek_literal()) return Expr(ExprLit{input.parse_literal()});
    // A `$l:literal`, `$b:block` or `$e:expr`.
    if (const tokens::Group* group = input.peek_invisible_group()) {
        input.next();
        ParseStream inner = input.enter(*group);
        Expr e = parse_expr(inner);
        // `parse_expr` may stop at a `,` or `;` inside the group, and without this check the
        // tokens after it would be lost.
        inner.expect_end();
        return Expr(ExprGroup{Delim::of(*group), Box<Expr>(std::move(e))});
    }
    if (input.peek_punct('-') && (input.peek_literal(1) || input.peek_invisible_group(1))) {
        tokens::Punct minus = *input.next().punct();
        // The recursion goes one level deep, since the token after the `-` is a literal or an
        // invisible group and the first two branches take those.
        return Expr(ExprUnary{minus, Box<Expr>(parse_const_argument(input))});
    }
    if (input.peek_group(Delimiter::Brace) || input.peek_ident("true") || input.peek_ident("false")) {
        return Expr(ExprVerbatim{TokenStream{input.next()}});
    }
    if (input.peek_plain_ident()) {
        ExprPath p;
        // Takes exactly one identifier; a `::` or `<` after it stays in the stream.
        p.path.push_ident(*input.next().ident());
        return Expr(std::move(p));
    }
    throw input.error_expected("a literal, a block or an identifier as const argument");
}

}  // namespace detail

// ---------------------------------------------------------------------------------------
// Printing

void to_tokens(const ExprLit& node, TokenStream& out) { out.push_back(node.lit); }

void to_tokens(const ExprPath& node, TokenStream& out) { print_qualified_path(node.qself, node.path, out); }

namespace {

// An expression from a macro fragment keeps its grouping in parentheses: `$e * 2` with `$e`
// being `1 + 2` prints as `(1 + 2) * 2`, still inside the fragment's group.
bool is_operator_expr(const Expr& e) { return e.as<ExprBinary>() || e.as<ExprCast>() || e.as<ExprUnary>(); }

// An operand: a fragment looser than a postfix expression goes in parentheses.
void print_operand(const Expr& e, TokenStream& out) {
    const auto* group = e.as<ExprGroup>();
    // Operands outside a fragment group are printed as they are. Code that builds a product with
    // `1 + 2` as an operand has to wrap the sum in an `ExprParen` or `ExprGroup`, or the `*` will
    // bind to the `2`.
    if (!group) {
        to_tokens(e, out);
        return;
    }
    const Expr& inner = ungroup(*group->expr);
    const auto* verbatim = inner.as<ExprVerbatim>();
    // A single verbatim token, such as a block or a tuple, already holds together. Several, such
    // as `a..b`, may bind loosely and get the parentheses.
    if (!is_operator_expr(inner) && !(verbatim && verbatim->tokens.size() > 1)) {
        to_tokens(e, out);
        return;
    }
    TokenStream tokens;
    to_tokens(*group->expr, tokens);
    print_invisible_parenthesized(group->group, std::move(tokens), out);
}

// Whether an invisible group among verbatim tokens holds an operator expression. A type, a
// lifetime or a pattern there may not take parentheses, so nothing else does.
bool holds_operator_expr(const tokens::Group& group) {
    // A trial parse of the group's tokens; what is printed does not depend on its tree. An empty
    // group makes `parse_expr` throw, which counts as no.
    try {
        return is_operator_expr(ungroup(parse_expr(group.stream)));
    } catch (const Error&) {
        return false;
    }
}

// The content of a group that holds only a block (a `$b:block`) gets braces that resolve at
// the call site, still located where the user wrote them: the compiler would otherwise warn
// about braces around a length or a const argument that the fragment kind asked for.
void resolve_lone_block_at_call_site(TokenStream& content) {
    // Works on tokens that are already printed, so the tree keeps its spans. Just the three spans
    // of the braces change, while the tokens between them resolve as before.
    tokens::Group* block = content.size() == 1 ? content.front().group() : nullptr;
    if (!block || block->delimiter != Delimiter::Brace) return;
    block->span = Span::call_site_located_at(block->span);
    block->span_open = Span::call_site_located_at(block->span_open);
    block->span_close = Span::call_site_located_at(block->span_close);
}

// Verbatim tokens (a block, a method call) with the same care for every invisible group in
// them.
void print_verbatim(const TokenStream& tokens, TokenStream& out) {
    for (const tokens::TokenTree& tree : tokens) {
        const tokens::Group* group = tree.group();
        if (!group) {
            out.push_back(tree);
            continue;
        }
        TokenStream inner;
        print_verbatim(group->stream, inner);
        // The test looks at the original group, not at `inner`, to which the recursion may have
        // added parentheses.
        if (group->delimiter == Delimiter::None && holds_operator_expr(*group)) {
            print_invisible_parenthesized(Delim::of(*group), std::move(inner), out);
            continue;
        }
        if (group->delimiter == Delimiter::None) resolve_lone_block_at_call_site(inner);
        print_group(group->delimiter, Delim::of(*group), std::move(inner), out);
    }
}

// One overload per kind of node. Positions where a neighbouring operator could capture part of a
// fragment go through `print_operand`; arguments and indexes print directly, because their
// delimiters already bound them.
struct ExprPrinter {
    TokenStream& out;

    void operator()(const ExprVerbatim& e) const { print_verbatim(e.tokens, out); }
    void operator()(const ExprLit& e) const { to_tokens(e, out); }
    void operator()(const ExprPath& e) const { to_tokens(e, out); }
    // Reached when the group is not an operand or needs no parentheses as one, so nothing beyond
    // the invisible group is added.
    void operator()(const ExprGroup& e) const {
        TokenStream inner = tokens_of(*e.expr);
        resolve_lone_block_at_call_site(inner);
        print_group(Delimiter::None, e.group, std::move(inner), out);
    }
    void operator()(const ExprParen& e) const {
        print_group(Delimiter::Parenthesis, e.paren, tokens_of(*e.expr), out);
    }
    void operator()(const ExprUnary& e) const {
        out.push_back(e.op);
        print_operand(*e.expr, out);
    }
    void operator()(const ExprBinary& e) const {
        print_operand(*e.left, out);
        for (const auto& p : e.op) out.push_back(p);
        print_operand(*e.right, out);
    }
    void operator()(const ExprCall& e) const {
        print_operand(*e.func, out);
        print_group(Delimiter::Parenthesis, e.paren, tokens_of(e.args), out);
    }
    void operator()(const ExprCast& e) const {
        print_operand(*e.expr, out);
        print_keyword("as", e.as_token, out);
        to_tokens(*e.ty, out);
    }
    void operator()(const ExprField& e) const {
        print_operand(*e.base, out);
        to_tokens(e.dot_token, out);
        // The member is a name or a literal, as in `a.b` and `a.0`, and both are single tokens.
        e.member.visit([this](const auto& m) { out.push_back(m); });
    }
    void operator()(const ExprIndex& e) const {
        print_operand(*e.expr, out);
        print_group(Delimiter::Bracket, e.bracket, tokens_of(*e.index), out);
    }
    void operator()(const ExprMacro& e) const { to_tokens(e.mac, out); }

    template <class T>
    static TokenStream tokens_of(const T& value) {
        TokenStream s;
        to_tokens(value, s);
        return s;
    }
};

}  // namespace

void to_tokens(const Expr& node, TokenStream& out) { node.node.visit(ExprPrinter{out}); }

}  // namespace tarvo::syntax
