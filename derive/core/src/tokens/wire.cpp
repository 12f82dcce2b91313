#include "tokens/wire.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "tokens/lexer.hpp"
#include "tokens/scan.hpp"
#include "tokens/unicode.hpp"

namespace tarvo::tokens {

namespace {

enum Tag : uint8_t { kIdent = 0, kPunct = 1, kLiteral = 2, kGroupOpen = 3, kGroupClose = 4, kRun = 5, kSlice = 6, kString = 7 };

// A buffer that grows by doubling. Its appends are small enough for the compiler to inline at
// the tokens' optimisation level, where those of std::string are calls: the core's output is
// written a few bytes at a time, the text of runs and the records between them.
class OutputBytes {
public:
    void append(const char* data, size_t size) {
        if (size > capacity_ - size_) grow(size);
        if (size > 0) std::memcpy(data_.get() + size_, data, size);
        size_ += size;
    }
    void add(std::string_view piece) { append(piece.data(), piece.size()); }
    void add(char c) {
        if (size_ == capacity_) grow(1);
        data_[size_++] = c;
    }
    OutputBytes& operator+=(std::string_view piece) {
        add(piece);
        return *this;
    }
    OutputBytes& operator+=(char c) {
        add(c);
        return *this;
    }
    size_t size() const { return size_; }
    void append_to(OutputBytes& out) const { out.append(data_.get(), size_); }
    std::string str() const { return std::string(data_.get(), size_); }
    void clear() { size_ = 0; }

private:
    void grow(size_t more) {
        size_t capacity = std::max(capacity_ * 2, size_ + more + 256);
        std::unique_ptr<char[]> data(new char[capacity]);
        if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
        data_ = std::move(data);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// A record's fixed part, assembled here and appended to the buffer in one step.
class Header {
public:
    Header& u8(uint8_t value) {
        bytes_[size_++] = char(value);
        return *this;
    }
    Header& u32(uint32_t value) {
        bytes_[size_] = char(value & 0xFF);
        bytes_[size_ + 1] = char((value >> 8) & 0xFF);
        bytes_[size_ + 2] = char((value >> 16) & 0xFF);
        bytes_[size_ + 3] = char(value >> 24);
        size_ += 4;
        return *this;
    }
    template <class Out>
    void append_to(Out& out) const {
        out.append(bytes_, size_);
    }

private:
    char bytes_[16];  // the longest fixed part, a group's, has 14
    size_t size_ = 0;
};

// Both directions' buffers: std::string for the input's, OutputBytes for the core's output.
template <class Out>
void put_u8(Out& out, uint8_t value) {
    out += char(value);
}

template <class Out>
void encode_leaf(const TokenTree& tree, Out& out) {
    if (const Ident* i = tree.ident()) {
        Header().u8(kIdent).u32(i->span.handle()).u8(i->raw ? 1 : 0).u32(uint32_t(i->text.size())).append_to(out);
        out += i->text;
    } else if (const Punct* p = tree.punct()) {
        Header().u8(kPunct).u32(p->span.handle()).u8(uint8_t(p->ch)).u8(p->spacing == Spacing::Joint ? 1 : 0).append_to(out);
    } else if (const Literal* l = tree.literal()) {
        Header().u8(kLiteral).u32(l->span.handle()).u32(uint32_t(l->text.size())).append_to(out);
        out += l->text;
    }
}

template <class Out>
void encode_open(const Group& g, Out& out) {
    Header()
        .u8(kGroupOpen)
        .u8(uint8_t(g.delimiter))
        .u32(g.span.handle())
        .u32(g.span_open.handle())
        .u32(g.span_close.handle())
        .append_to(out);
}

bool is_valid_utf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        CodePoint cp = decode_utf8(text, i);
        if (cp.length == 0) return false;
        i += cp.length;
    }
    return true;
}

// Printable ASCII without `"` and `\`: the contents of a string literal that the bridge builds
// with `Literal::string`, which escapes no other byte, so that it reads back as the same text.
bool is_plain_string_body(std::string_view body) {
    for (char c : body) {
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
    }
    return true;
}

// The input's leaves by span handle: the bridge keeps the trees it sent, and a slice of the
// output that repeats them, spans and all, goes back as a reference to them.
std::vector<const TokenTree*> leaves_by_handle(const TokenStream& input) {
    std::vector<const TokenTree*> leaves;
    std::vector<const TokenStream*> pending{&input};
    while (!pending.empty()) {
        const TokenStream* stream = pending.back();
        pending.pop_back();
        for (const TokenTree& tree : *stream) {
            if (const Group* g = tree.group()) {
                pending.push_back(&g->stream);
                continue;
            }
            uint32_t handle = tree.span().handle();
            if (handle == 0 || (handle & Span::kCallSiteFlag) != 0) continue;
            if (leaves.size() <= handle) leaves.resize(size_t(handle) + 1, nullptr);
            leaves[handle] = &tree;
        }
    }
    return leaves;
}

bool same_leaf(const TokenTree& a, const TokenTree& b) {
    if (const Ident* x = a.ident()) {
        const Ident* y = b.ident();
        return y && x->text == y->text && x->raw == y->raw && x->span == y->span;
    }
    if (const Punct* x = a.punct()) {
        const Punct* y = b.punct();
        return y && x->ch == y->ch && x->spacing == y->spacing && x->span == y->span;
    }
    const Literal* x = a.literal();
    const Literal* y = b.literal();
    return x && y && x->text == y->text && x->span == y->span;
}

// Reads fields from the buffer; every read is bounds-checked.
class Reader {
public:
    Reader(const uint8_t* data, size_t len) : data_(data), len_(len) {}

    bool at_end() const { return pos_ == len_; }
    size_t position() const { return pos_; }

    std::optional<uint8_t> u8() {
        if (len_ - pos_ < 1) return std::nullopt;
        return data_[pos_++];
    }
    std::optional<uint32_t> u32() {
        if (len_ - pos_ < 4) return std::nullopt;
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= uint32_t(data_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return value;
    }
    std::optional<std::string> text() {
        auto length = u32();
        if (!length || len_ - pos_ < *length) return std::nullopt;
        std::string value(reinterpret_cast<const char*>(data_ + pos_), *length);
        pos_ += *length;
        return value;
    }
    std::optional<Span> span() {
        auto handle = u32();
        if (!handle) return std::nullopt;
        return Span::from_handle(*handle);
    }

private:
    const uint8_t* data_;
    size_t len_;
    size_t pos_ = 0;
};

// Builds the trees with an explicit stack of open groups.
class Decoder {
public:
    Decoder(const uint8_t* data, size_t len, const TokenStream* input)
        : reader_(data, len), input_leaves_(input ? leaves_by_handle(*input) : std::vector<const TokenTree*>{}) {}

    Decoded run() {
        while (!reader_.at_end()) {
            size_t record = reader_.position();
            auto tag = reader_.u8();
            std::optional<Decoded> stop = record_of(*tag, record);
            if (stop) return std::move(*stop);
        }
        if (!open_.empty()) return fail("unclosed group at end of buffer", reader_.position());
        return std::move(current_);
    }

private:
    struct OpenGroup {
        Group group;  // its stream is filled in when it closes
        TokenStream outer;
    };

    // Decodes one record; a value ends decoding early.
    std::optional<Decoded> record_of(uint8_t tag, size_t record) {
        switch (tag) {
            case kIdent: return ident(record);
            case kPunct: return punct(record);
            case kLiteral: return literal(record);
            case kGroupOpen: return group_open(record);
            case kGroupClose: return group_close(record);
            case kRun: return run_text(record);
            case kSlice: return slice(record);
            case kString: return string_literal(record);
            default: return fail("unknown tag " + std::to_string(tag), record);
        }
    }

    std::optional<Decoded> ident(size_t record) {
        auto span = reader_.span();
        auto raw = reader_.u8();
        auto text = raw ? reader_.text() : std::nullopt;
        if (!span || !text) return fail("truncated identifier", record);
        if (*raw > 1) return fail("identifier raw flag is not 0 or 1", record);
        if (text->empty() || !is_valid_utf8(*text)) return fail("identifier text is empty or not UTF-8", record);
        current_.push_back(Ident(std::move(*text), *span, *raw == 1));
        return std::nullopt;
    }

    std::optional<Decoded> punct(size_t record) {
        auto span = reader_.span();
        auto ch = reader_.u8();
        auto spacing = ch ? reader_.u8() : std::nullopt;
        if (!span || !spacing) return fail("truncated punct", record);
        if (!scan::is_punct_char(char(*ch)) && *ch != '\'') return fail("not a punctuation character", record);
        if (*spacing > 1) return fail("punct spacing is not 0 or 1", record);
        current_.push_back(Punct{char(*ch), *spacing == 1 ? Spacing::Joint : Spacing::Alone, *span});
        return std::nullopt;
    }

    std::optional<Decoded> literal(size_t record) {
        auto span = reader_.span();
        auto text = span ? reader_.text() : std::nullopt;
        if (!text) return fail("truncated literal", record);
        if (text->empty() || !is_valid_utf8(*text)) return fail("literal text is empty or not UTF-8", record);
        current_.push_back(Literal{std::move(*text), *span});
        return std::nullopt;
    }

    std::optional<Decoded> run_text(size_t record) {
        auto text = reader_.text();
        if (!text) return fail("truncated run", record);
        SpanLexResult lexed = lex_with_span(*text, Span::call_site());
        if (auto* error = std::get_if<LexError>(&lexed)) return fail("run does not lex: " + error->message, record);
        extend(current_, std::move(std::get<TokenStream>(lexed)));
        return std::nullopt;
    }

    std::optional<Decoded> string_literal(size_t record) {
        auto span = reader_.span();
        auto text = span ? reader_.text() : std::nullopt;
        if (!text) return fail("truncated string", record);
        if (!is_plain_string_body(*text)) {
            return fail("string contents with a quote, a backslash or a byte that is not printable ASCII", record);
        }
        current_.push_back(Literal{"\"" + *text + "\"", *span});
        return std::nullopt;
    }

    std::optional<Decoded> slice(size_t record) {
        auto first = reader_.u32();
        auto count = first ? reader_.u32() : std::nullopt;
        if (!count) return fail("truncated slice", record);
        for (uint64_t handle = *first; handle < uint64_t(*first) + *count; ++handle) {
            if (handle >= input_leaves_.size() || !input_leaves_[handle]) {
                return fail("slice names no input token", record);
            }
            current_.push_back(*input_leaves_[handle]);
        }
        return std::nullopt;
    }

    std::optional<Decoded> group_open(size_t record) {
        auto delimiter = reader_.u8();
        auto span = reader_.span();
        auto open = reader_.span();
        auto close = reader_.span();
        if (!delimiter || !span || !open || !close) return fail("truncated group", record);
        if (*delimiter > 3) return fail("unknown delimiter " + std::to_string(*delimiter), record);
        if (open_.size() >= kMaxNesting) return Decoded{TooDeep{*span}};
        Group group{Delimiter(*delimiter), {}, *span, *open, *close};
        open_.push_back(OpenGroup{std::move(group), std::move(current_)});
        current_ = TokenStream{};
        return std::nullopt;
    }

    std::optional<Decoded> group_close(size_t record) {
        if (open_.empty()) return fail("group close without an open group", record);
        OpenGroup top = std::move(open_.back());
        open_.pop_back();
        top.group.stream = std::move(current_);
        current_ = std::move(top.outer);
        current_.push_back(std::move(top.group));
        return std::nullopt;
    }

    static Decoded fail(const std::string& message, size_t offset) {
        return DecodeError{message + " at byte " + std::to_string(offset)};
    }

    Reader reader_;
    std::vector<const TokenTree*> input_leaves_;
    std::vector<OpenGroup> open_;
    TokenStream current_;
};

}  // namespace

std::string encode(const TokenStream& stream) {
    struct Frame {
        const TokenStream* stream;
        size_t next;
    };
    std::string out;
    std::vector<Frame> frames{Frame{&stream, 0}};
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.next == frame.stream->size()) {
            frames.pop_back();
            if (!frames.empty()) put_u8(out, kGroupClose);
            continue;
        }
        const TokenTree& tree = (*frame.stream)[frame.next++];
        if (const Group* g = tree.group()) {
            encode_open(*g, out);
            frames.push_back(Frame{&g->stream, 0});
        } else {
            encode_leaf(tree, out);
        }
    }
    return out;
}

namespace {

// Whether a literal's text is exactly one literal token, so that it reads back as itself.
bool is_single_literal(const std::string& text) {
    const scan::Source src(text);
    auto ends_at = [&](size_t end) { return end == text.size(); };
    try {
        char c = src.at(0);
        char next = src.at(1);
        if (scan::is_digit(c)) return ends_at(scan::scan_number(src, 0));
        if (c == '"') return ends_at(scan::scan_quoted_string(src, 0));
        if (c == '\'') return ends_at(scan::scan_char(src, 0));
        if (c == 'r' && (next == '"' || next == '#')) return ends_at(scan::scan_raw_string(src, 1));
        if (c == 'b' && next == '\'') return ends_at(scan::scan_char(src, 1));
        if ((c == 'b' || c == 'c') && next == '"') return ends_at(scan::scan_quoted_string(src, 1));
        if ((c == 'b' || c == 'c') && next == 'r') return ends_at(scan::scan_raw_string(src, 2));
    } catch (const scan::ScanFailure&) {
    }
    return false;  // a negative number, or text that is not a literal: sent as a record
}

// Whether a punct keeps its spacing when written as text before `next`, all of which gets
// `span`: an alone punct is followed by a space; a joint one is written against the next
// punct, which the compiler then reads as joint too (`'` against the name of its lifetime).
// `//` and `/*` would start a comment.
bool punct_keeps_spacing(const Punct& punct, const TokenTree* next, Span span) {
    if (punct.ch == '\'') {
        const Ident* name = next ? next->ident() : nullptr;
        return punct.spacing == Spacing::Joint && name && !name->raw && name->span == span;
    }
    if (punct.spacing == Spacing::Alone) return true;
    const Punct* next_punct = next ? next->punct() : nullptr;
    if (!next_punct || next_punct->span != span || next_punct->ch == '\'') return false;
    return !(punct.ch == '/' && (next_punct->ch == '/' || next_punct->ch == '*'));
}

// Whether the leaf at `i`, with `span`, reads back from source text as itself. A joint punct
// needs the puncts it joins to read back too; such chains are as short as the operators of the
// core's templates, since no two tokens of the input share a span.
bool reads_back_as_text(const TokenStream& stream, size_t i, Span span) {
    for (;; ++i) {
        const TokenTree& tree = stream[i];
        if (const Ident* ident = tree.ident()) return ident->span == span && !ident->raw;
        if (const Literal* literal = tree.literal()) return literal->span == span && is_single_literal(literal->text);
        const Punct& punct = *tree.punct();
        if (punct.span != span) return false;
        if (!punct_keeps_spacing(punct, i + 1 < stream.size() ? &stream[i + 1] : nullptr, span)) return false;
        if (punct.ch == '\'' || punct.spacing == Spacing::Alone) return true;
    }
}

bool is_plain_leaf(const TokenStream& stream, size_t i) { return reads_back_as_text(stream, i, Span::call_site()); }

bool is_plain_group(const Group& group) {
    return group.delimiter != Delimiter::None && group.span.is_call_site() && group.span_open.is_call_site() &&
           group.span_close.is_call_site();
}

// How deeply a run may nest groups: text is lexed recursively, by the compiler too, while the
// records of deeper trees are built iteratively. Generated code nests far less than this at
// the call site; only the input's tokens nest deeper, and they never have the call-site span.
constexpr uint32_t kMaxRunNesting = 64;

// For each group, in depth-first order: whether all of it is plain, and how many groups and
// leaves it holds.
struct GroupInfo {
    bool plain;
    uint32_t inner_groups;
    uint32_t inner_leaves;
    uint32_t height;  // 1 for a group without groups inside
};

// Plainness of the output, worked out in one walk: each group's, and each leaf's in
// depth-first order, which the encoder reads back instead of working it out again.
struct Plainness {
    std::vector<GroupInfo> groups;
    std::vector<uint8_t> leaves;
};

Plainness plainness(const TokenStream& stream) {
    struct Frame {
        const TokenStream* stream;
        size_t next;
        size_t info;  // index of this group's entry; unused for the top level
        size_t leaves_before;  // leaves counted when the group opened
        bool plain;
        uint32_t inner_height;
    };
    Plainness result;
    std::vector<GroupInfo>& infos = result.groups;
    std::vector<Frame> frames{Frame{&stream, 0, 0, 0, true, 0}};
    while (true) {
        Frame& frame = frames.back();
        if (frame.next == frame.stream->size()) {
            if (frames.size() == 1) return result;
            Frame done = frame;
            frames.pop_back();
            GroupInfo& info = infos[done.info];
            info.height = done.inner_height + 1;
            info.plain = info.plain && done.plain && info.height <= kMaxRunNesting;
            info.inner_groups = uint32_t(infos.size() - done.info - 1);
            info.inner_leaves = uint32_t(result.leaves.size() - done.leaves_before);
            frames.back().plain = frames.back().plain && info.plain;
            frames.back().inner_height = std::max(frames.back().inner_height, info.height);
            continue;
        }
        size_t i = frame.next++;
        const TokenTree& tree = (*frame.stream)[i];
        if (const Group* g = tree.group()) {
            infos.push_back(GroupInfo{is_plain_group(*g), 0, 0, 0});
            frames.push_back(Frame{&g->stream, 0, infos.size() - 1, result.leaves.size(), true, 0});
        } else {
            bool plain = is_plain_leaf(*frame.stream, i);
            result.leaves.push_back(plain ? 1 : 0);
            frame.plain = frame.plain && plain;
        }
    }
}

void write_leaf_text(const TokenTree& tree, const TokenTree* next, OutputBytes& text) {
    if (const Ident* ident = tree.ident()) {
        text.add(ident->text);
    } else if (const Literal* literal = tree.literal()) {
        text.add(literal->text);
    } else {
        const Punct& punct = *tree.punct();
        text.add(punct.ch);
        // Written against what follows: joint to the next punct, `'` to its lifetime's name.
        if (punct.ch == '\'' || (punct.spacing == Spacing::Joint && next && next->punct())) return;
    }
    text.add(' ');
}

constexpr char kOpenText[] = {'(', '{', '['};
constexpr char kCloseText[] = {')', '}', ']'};

// A plain group as text; groups inside recurse, at most kMaxRunNesting deep.
void write_group_text(const Group& group, OutputBytes& text) {
    text.add(kOpenText[int(group.delimiter)]);
    const TokenStream& stream = group.stream;
    for (size_t i = 0; i < stream.size(); ++i) {
        if (const Group* inner = stream[i].group()) {
            write_group_text(*inner, text);
        } else {
            write_leaf_text(stream[i], i + 1 < stream.size() ? &stream[i + 1] : nullptr, text);
        }
    }
    text.add(kCloseText[int(group.delimiter)]);
    text.add(' ');
}

}  // namespace

namespace {

// How many trees from `i` on repeat the input's leaves at consecutive handles; 0 if the tree
// at `i` does not.
size_t input_slice_length(const TokenStream& stream, size_t i, const std::vector<const TokenTree*>& input) {
    uint32_t first = stream[i].span().handle();
    size_t n = 0;
    while (i + n < stream.size()) {
        uint64_t handle = uint64_t(first) + n;
        if (handle >= input.size() || !input[handle] || !same_leaf(stream[i + n], *input[handle])) break;
        ++n;
    }
    return n;
}

// Runs of fewer leaves (and no group) go as records: the bridge's parse of a run costs more
// than building a few tokens one by one.
constexpr size_t kMinRunLeaves = 8;

// A leaf of the output as a record. A string literal whose text `Literal::string` writes back
// the same goes as its contents, which the bridge turns into a literal without a parse.
void encode_output_leaf(const TokenTree& tree, OutputBytes& out) {
    const Literal* literal = tree.literal();
    if (literal && literal->text.size() >= 2 && literal->text.front() == '"' && literal->text.back() == '"') {
        std::string_view body(literal->text.data() + 1, literal->text.size() - 2);
        if (is_plain_string_body(body)) {
            Header().u8(kString).u32(literal->span.handle()).u32(uint32_t(body.size())).append_to(out);
            out += body;
            return;
        }
    }
    encode_leaf(tree, out);
}

}  // namespace

std::string encode_output(const TokenStream& stream) { return encode_output(stream, TokenStream{}); }

std::string encode_output(const TokenStream& stream, const TokenStream& input) {
    const Plainness plain = plainness(stream);
    const std::vector<GroupInfo>& infos = plain.groups;
    const std::vector<const TokenTree*> input_leaves = leaves_by_handle(input);
    struct Frame {
        const TokenStream* stream;
        size_t next;
    };
    OutputBytes out;
    // The run being written: stream[run_begin, end) of the current level, and its text.
    OutputBytes run;
    size_t run_begin = 0;
    bool run_has_group = false;
    auto flush_run = [&](const TokenStream& level, size_t end) {
        if (run_begin < end) {
            if (run_has_group || end - run_begin >= kMinRunLeaves) {
                Header().u8(kRun).u32(uint32_t(run.size())).append_to(out);
                run.append_to(out);
            } else {
                for (size_t k = run_begin; k < end; ++k) encode_output_leaf(level[k], out);
            }
        }
        run.clear();
        run_has_group = false;
    };
    size_t group_number = 0;
    size_t leaf_number = 0;  // depth-first, as in `plain.leaves`
    std::vector<Frame> frames{Frame{&stream, 0}};
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.next == frame.stream->size()) {
            flush_run(*frame.stream, frame.stream->size());
            frames.pop_back();
            if (!frames.empty()) put_u8(out, kGroupClose);
            run_begin = frames.empty() ? 0 : frames.back().next;
            continue;
        }
        size_t i = frame.next++;
        const TokenTree& tree = (*frame.stream)[i];
        const TokenStream& level = *frame.stream;
        const TokenTree* next = i + 1 < frame.stream->size() ? &(*frame.stream)[i + 1] : nullptr;
        if (const Group* g = tree.group()) {
            const GroupInfo& info = infos[group_number++];
            if (info.plain) {
                write_group_text(*g, run);
                run_has_group = true;
                group_number += info.inner_groups;
                leaf_number += info.inner_leaves;
            } else {
                flush_run(level, i);
                encode_open(*g, out);
                frames.push_back(Frame{&g->stream, 0});
                run_begin = 0;
            }
        } else if (plain.leaves[leaf_number++] != 0) {
            write_leaf_text(tree, next, run);
        } else if (size_t n = input_slice_length(*frame.stream, i, input_leaves)) {
            flush_run(level, i);
            Header().u8(kSlice).u32(tree.span().handle()).u32(uint32_t(n)).append_to(out);
            frame.next = i + n;
            leaf_number += n - 1;  // a slice holds leaves only
            run_begin = frame.next;
        } else {
            flush_run(level, i);
            encode_output_leaf(tree, out);
            run_begin = i + 1;
        }
    }
    return out.str();
}

Decoded decode(const uint8_t* data, size_t len, const TokenStream* input) {
    if (data == nullptr && len > 0) return DecodeError{"null buffer"};
    return Decoder(data, len, input).run();
}

}  // namespace tarvo::tokens
