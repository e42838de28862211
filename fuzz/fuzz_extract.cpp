// The scanner agrees with the line-by-line rule on any text and window, and the vectorised
// code search with the byte-by-byte one.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BlockLists.h"
#include "LineByLineBlocks.h"
#include "StateCodeScan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // The first two bytes choose the window, including negative counts.
    const tallistro::BlockWindow window{static_cast<std::int8_t>(data[0]) % 9,
                                        static_cast<std::int8_t>(data[1]) % 9};
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    if (tallistro::test::ExtractAround(text, window) !=
        tallistro::test::LineByLineBlocks(text, window)) {
        std::abort();
    }
    const char* end = text.data() + text.size();
    if (tallistro::FindStateCode(text.data(), end) !=
        tallistro::FindStateCodeScalar(text.data(), end)) {
        std::abort();
    }
    return 0;
}
