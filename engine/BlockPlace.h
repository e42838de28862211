#pragma once
// Where one block sits: its first row and its state line's row within a batch of rows, and
// the state line's 1-based number in its text (CR LF pairs counted).

#include <cstdint>
#include <string_view>

namespace tallistro {

struct BlockPlace {
    std::uint32_t firstRow =
        0;  // within the batch; a batch never nears 4 G rows (32 GB of offsets)
    std::uint32_t stateRow = 0;
    std::uint64_t line = 0;
};
static_assert(sizeof(BlockPlace) == 16, "the records' memory goal is 16 bytes a block");

// CR LF pairs in text[from, to); from is a line start, so no pair straddles it.
inline std::uint64_t CountLineBreaks(std::string_view text, std::size_t from, std::size_t to) {
    std::uint64_t count = 0;
    const char* t = text.data();
    for (std::size_t i = from == 0 ? 1 : from; i < to; ++i) {
        count += static_cast<std::uint64_t>(t[i] == '\n' && t[i - 1] == '\r');
    }
    return count;
}

}  // namespace tallistro
