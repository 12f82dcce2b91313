// The one Unicode property the rename rules need.
#pragma once

namespace tarvo::internals::case_ {

// True for code points with the Unicode "Uppercase" property (the same test the compiler's
// `char::is_uppercase` makes), so that `ÄrgerX` splits where a Rust user expects.
bool is_unicode_uppercase(char32_t c);

}  // namespace tarvo::internals::case_
