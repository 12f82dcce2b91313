// Expansion of an item given as source text, for the expand tool: the core's own lexer
// stands in for the compiler, and errors come back with their line and column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvo {

struct SourceExpansion {
    bool ok = false;
    // The printed code when `ok`; otherwise one `LINE<TAB>COLUMN<TAB>MESSAGE` line per error.
    std::string text;
};

// `derives` is a bit set (1 Serialize, 2 Deserialize); 0 runs those the item's own
// `#[derive(...)]` attributes name. Those attributes are removed first, as the compiler does.
SourceExpansion expand_source(uint32_t derives, std::string_view text);

}  // namespace tarvo
