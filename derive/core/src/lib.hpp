// The two derive entry points and the C ABI the Rust bridge and the expand tool call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>

#include "internals/ast.hpp"
#include "syntax/error.hpp"
#include "tokens/token.hpp"

namespace tarvo {

using internals::Derive;

// The generated code, or every error the item has (nothing is generated then).
using Expansion = std::variant<tokens::TokenStream, syntax::Error>;

Expansion expand(Derive derive, const tokens::TokenStream& input);

// The stack an invocation is given: the bridge runs the core on a thread of this size. The
// walks over types, expressions and token trees recurse a few frames per level; at the
// deepest input the limits let through (16,384 levels of `Option<...>`, the heaviest path)
// they take about 40 MiB built as build.rs builds the core (-O1) and 77 MiB at -O0, as
// `StackUse` in tests/deep_input_test.cpp measures. Only the pages used are committed.
inline constexpr size_t kStackBytes = size_t{256} << 20;

// As the compiler wants them: errors already turned into `compile_error!` invocations.
tokens::TokenStream derive_serialize(const tokens::TokenStream& input);
tokens::TokenStream derive_deserialize(const tokens::TokenStream& input);

}  // namespace tarvo

extern "C" {

struct TarvoBuffer {
    uint8_t* data;
    size_t len;
};

enum : uint32_t {
    TARVO_OK = 0,      // `out` holds the result
    TARVO_FAULT = 1,   // `out` holds the message of a fault of the plug-in
    TARVO_ERRORS = 2,  // tarvo_expand_source only: `out` holds the item's errors
};

// Wire-format tokens in, wire-format tokens out. `derive` is a `tarvo::Derive`.
__attribute__((visibility("default"))) uint32_t tarvo_derive(uint32_t derive, const uint8_t* input,
                                                             size_t len, TarvoBuffer* out);

// Source text of one item in, generated code (printed) out, for the expand tool. `derives`
// is a bit set: 1 Serialize, 2 Deserialize; 0 takes the item's own `#[derive(...)]`. On
// TARVO_ERRORS each line of `out` is `LINE<TAB>COLUMN<TAB>MESSAGE` (line and column 1-based).
__attribute__((visibility("default"))) uint32_t tarvo_expand_source(uint32_t derives,
                                                                    const uint8_t* text,
                                                                    size_t len, TarvoBuffer* out);

__attribute__((visibility("default"))) void tarvo_buffer_free(TarvoBuffer* buffer);

// tarvo::kStackBytes: the stack the caller runs tarvo_derive and tarvo_expand_source on.
__attribute__((visibility("default"))) size_t tarvo_stack_bytes();
}
