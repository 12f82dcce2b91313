#include "tokens/wire.hpp"

#include <optional>
#include <vector>

#include "tokens/scan.hpp"
#include "tokens/unicode.hpp"

namespace tarvo::tokens {

namespace {

enum Tag : uint8_t { kIdent = 0, kPunct = 1, kLiteral = 2, kGroupOpen = 3, kGroupClose = 4 };

void put_u8(std::string& out, uint8_t value) { out += char(value); }

void put_u32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += char((value >> shift) & 0xFF);
}

void put_text(std::string& out, const std::string& text) {
    put_u32(out, uint32_t(text.size()));
    out += text;
}

void encode_leaf(const TokenTree& tree, std::string& out) {
    if (const Ident* i = tree.ident()) {
        put_u8(out, kIdent);
        put_u32(out, i->span.handle());
        put_u8(out, i->raw ? 1 : 0);
        put_text(out, i->text);
    } else if (const Punct* p = tree.punct()) {
        put_u8(out, kPunct);
        put_u32(out, p->span.handle());
        put_u8(out, uint8_t(p->ch));
        put_u8(out, p->spacing == Spacing::Joint ? 1 : 0);
    } else if (const Literal* l = tree.literal()) {
        put_u8(out, kLiteral);
        put_u32(out, l->span.handle());
        put_text(out, l->text);
    }
}

void encode_open(const Group& g, std::string& out) {
    put_u8(out, kGroupOpen);
    put_u8(out, uint8_t(g.delimiter));
    put_u32(out, g.span.handle());
    put_u32(out, g.span_open.handle());
    put_u32(out, g.span_close.handle());
}

bool is_valid_utf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        CodePoint cp = decode_utf8(text, i);
        if (cp.length == 0) return false;
        i += cp.length;
    }
    return true;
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
    Decoder(const uint8_t* data, size_t len) : reader_(data, len) {}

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

Decoded decode(const uint8_t* data, size_t len) {
    if (data == nullptr && len > 0) return DecodeError{"null buffer"};
    return Decoder(data, len).run();
}

}  // namespace tarvo::tokens
