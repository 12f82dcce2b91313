// Any text: lexed as the compiler would, then through both derives. Nothing may crash, hang or
// throw anything but a reported fault of the plug-in (none is expected from valid machinery).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "big_stack.hpp"
#include "expand_source.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // On the stack the bridge gives the core: deep inputs must get an error, not overflow.
    tarvo::harness::run_on_stack(tarvo::harness::kStackBytes, [&] {
        std::string_view text(reinterpret_cast<const char*>(data), size);
        tarvo::expand_source(3, text);
    });
    return 0;
}
