#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "BlockSources.h"
#include "KeptRowMemory.h"

namespace tallistro {
namespace {

// Line numbers are kept in 32 bits, with the rare longer one set aside: every number reads
// back exactly, around the 32-bit edge too, also after a copy into kept memory.
TEST(BlockSourcesTest, LineNumbersReadBackExactlyAroundTheThirtyTwoBitEdge) {
    const std::vector<std::uint64_t> lines = {
        1, 0xFFFFFFFEu, 0xFFFFFFFFu, 0x100000000u, 7, 0x100000005, 0xFFFFFFFFFFFFFFFFu, 12,
    };
    BlockSources sources;
    for (std::size_t block = 0; block < lines.size(); ++block) {
        const auto row = static_cast<std::uint32_t>(block * 3);
        sources.AddPlace({row, row + 1, lines[block]}, "list.txt", block + 1);
    }
    const BlockSources kept(sources, KeptRowMemory());
    for (const BlockSources* read : {static_cast<const BlockSources*>(&sources), &kept}) {
        ASSERT_EQ(read->BlockCount(), lines.size());
        ASSERT_EQ(read->documents().size(), 1u);
        for (std::size_t block = 0; block < lines.size(); ++block) {
            SCOPED_TRACE(lines[block]);
            const BlockPlace place = read->Place(block);
            EXPECT_EQ(place.line, lines[block]);
            EXPECT_EQ(place.firstRow, block * 3);
            EXPECT_EQ(place.stateRow, block * 3 + 1);
            EXPECT_EQ(read->BlockOfRow(block * 3 + 2), block);
        }
    }
}

}  // namespace
}  // namespace tallistro
