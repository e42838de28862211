#pragma once
// The extraction rule told line by line: split on CR LF, test each line, fetch the window.
// The engine never builds a line array; this oracle does, so tests and fuzz targets can hold
// the two against each other.

#include <algorithm>
#include <string>
#include <string_view>

#include "BlockLists.h"
#include "StateCodeScan.h"

namespace tallistro::test {

inline BlockList LineByLineBlocks(std::string_view text, BlockWindow window) {
    BlockList blocks;
    const LineArray lines = SplitLines(text);
    const std::int64_t last = static_cast<std::int64_t>(lines.size()) - 1;
    for (std::int64_t i = 0; i <= last; ++i) {
        if (!IsStateLine(lines[static_cast<std::size_t>(i)])) {
            continue;
        }
        std::string block;
        for (std::int64_t k = std::min<std::int64_t>(window.above, i); k >= 1; --k) {
            block += FetchLine(lines, i - k, last);
        }
        block += FetchLine(lines, i, last);
        for (std::int64_t j = 1; j <= std::min<std::int64_t>(window.below, last - i); ++j) {
            block += FetchLine(lines, i + j, last);
        }
        blocks.push_back(block);
    }
    return blocks;
}

}  // namespace tallistro::test
