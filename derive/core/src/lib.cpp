#include "lib.hpp"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "de/frame.hpp"
#include "expand_source.hpp"
#include "ser/frame.hpp"
#include "syntax/items.hpp"
#include "tokens/wire.hpp"

namespace tarvo {

using tokens::TokenStream;

namespace {

TokenStream into_tokens(Expansion expansion) {
    if (auto* error = std::get_if<syntax::Error>(&expansion)) return error->to_compile_error();
    return std::move(std::get<TokenStream>(expansion));
}

}  // namespace

Expansion expand(Derive derive, const TokenStream& tokens) {
    syntax::DeriveInput input;
    try {
        input = syntax::parse_derive_input(tokens);
    } catch (syntax::Error& error) {
        return std::move(error);
    }
#ifdef TARVO_FAULT_INJECTION
    // Test builds only: shows that a fault of ours reaches the compiler as a panic.
    if (input.ident == "TarvoInjectedFault") throw std::logic_error("injected fault: the core threw on purpose");
#endif
    switch (derive) {
        case Derive::Serialize: return ser::expand_derive_serialize(input);
        case Derive::Deserialize: return de::expand_derive_deserialize(input);
    }
    throw std::logic_error("unknown derive");
}

TokenStream derive_serialize(const TokenStream& input) { return into_tokens(expand(Derive::Serialize, input)); }

TokenStream derive_deserialize(const TokenStream& input) {
    return into_tokens(expand(Derive::Deserialize, input));
}

}  // namespace tarvo

namespace {

// Copies `bytes` into a buffer the caller frees with tarvo_buffer_free. False when no memory
// could be had; `out` is then empty. Never throws, so it also serves inside a catch.
bool try_hand_out(std::string_view bytes, TarvoBuffer* out) noexcept {
    out->data = static_cast<uint8_t*>(std::malloc(bytes.size() ? bytes.size() : 1));
    out->len = out->data ? bytes.size() : 0;
    if (out->data) std::memcpy(out->data, bytes.data(), bytes.size());
    return out->data != nullptr;
}

// A result that cannot be handed out is a failure, never an empty success.
void hand_out(std::string_view bytes, TarvoBuffer* out) {
    if (!try_hand_out(bytes, out)) throw std::bad_alloc();
}

// Every exception stops here: a fault of the plug-in becomes a message for the bridge,
// which turns it into a panic at the derive.
template <class F>
uint32_t guarded(TarvoBuffer* out, F&& body) {
    out->data = nullptr;
    out->len = 0;
    try {
        return body();
    } catch (const std::exception& fault) {
        try_hand_out(fault.what(), out);
    } catch (...) {
        try_hand_out("unknown fault in the tarvo core", out);
    }
    return TARVO_FAULT;
}

}  // namespace

extern "C" uint32_t tarvo_derive(uint32_t derive, const uint8_t* input, size_t len, TarvoBuffer* out) {
    return guarded(out, [&] {
        if (derive > 1) throw std::logic_error("unknown derive requested by the bridge");
        auto decoded = tarvo::tokens::decode(input, len);
        tarvo::tokens::TokenStream output;
        const tarvo::tokens::TokenStream* input_tokens = nullptr;
        if (auto* deep = std::get_if<tarvo::tokens::TooDeep>(&decoded)) {
            output = tarvo::syntax::Error(deep->span, "tokens nested too deeply").to_compile_error();
        } else if (auto* bad = std::get_if<tarvo::tokens::DecodeError>(&decoded)) {
            throw std::logic_error("malformed token buffer from the bridge: " + bad->message);
        } else {
            const auto& tokens = std::get<tarvo::tokens::TokenStream>(decoded);
            output = derive == 0 ? tarvo::derive_serialize(tokens) : tarvo::derive_deserialize(tokens);
            input_tokens = &tokens;
        }
        hand_out(input_tokens ? tarvo::tokens::encode_output(output, *input_tokens)
                              : tarvo::tokens::encode_output(output),
                 out);
        return uint32_t{TARVO_OK};
    });
}

extern "C" uint32_t tarvo_expand_source(uint32_t derives, const uint8_t* text, size_t len,
                                        TarvoBuffer* out) {
    return guarded(out, [&] {
        auto result = tarvo::expand_source(
            derives, std::string_view(reinterpret_cast<const char*>(text), len));
        hand_out(result.text, out);
        return result.ok ? uint32_t{TARVO_OK} : uint32_t{TARVO_ERRORS};
    });
}

extern "C" size_t tarvo_stack_bytes() { return tarvo::kStackBytes; }

extern "C" void tarvo_buffer_free(TarvoBuffer* buffer) {
    if (!buffer) return;
    std::free(buffer->data);
    buffer->data = nullptr;
    buffer->len = 0;
}
