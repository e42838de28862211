#pragma once
// Where one block sits: its first row and its state line's row within a batch of rows, and
// the state line's 1-based number in its text (CR LF pairs counted).

#include <cstdint>
#include <string_view>

#include "LineBreaks.h"

namespace tallistro {

struct BlockPlace {
    std::uint32_t firstRow =
        0;  // within the batch; a batch never nears 4 G rows (32 GB of offsets)
    std::uint32_t stateRow = 0;
    std::uint64_t line = 0;
};
// The form blocks are handed over in; the result list keeps them in 12 bytes (BlockSources).
static_assert(sizeof(BlockPlace) == 16);

}  // namespace tallistro
