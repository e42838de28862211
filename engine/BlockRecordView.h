#pragma once
// One block as the record writers see it: views into its rows and its document's name.
// RowArena::Record makes one from a kept batch, BlockRecordSink from a scan as it runs.
//
// Invariants: lines are the block's non-empty lines in text order and lines[stateIndex] is
// its state line; line is that line's 1-based number in its document (CR LF pairs
// counted), block the block's 1-based number in it.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tallistro {

struct BlockRecordView {
    std::string_view file;
    std::uint64_t line = 0;
    std::uint64_t block = 0;
    std::vector<std::string_view> lines;
    std::size_t stateIndex = 0;
};

}  // namespace tallistro
