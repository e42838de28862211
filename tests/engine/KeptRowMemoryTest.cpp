#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "KeptRowMemory.h"
#include "RowArena.h"

namespace tallistro {
namespace {

// Allocations of every size class stay apart and keep their bytes, while others are made and
// freed around them, on several threads, and are freed on a thread other than their own.
TEST(KeptRowMemoryTest, AllocationsKeepTheirBytesAcrossChunksAndThreads) {
    struct Block {
        char* data;
        std::size_t size;
        char fill;
    };
    struct Case {
        const char* name;
        std::vector<std::size_t> sizes;
    };
    const std::vector<Case> cases = {
        {"small ones filling several chunks", std::vector<std::size_t>(3000, 1500)},
        {"odd sizes", {1, 3, 7, 64, 65, 4095, 4097, 100000}},
        {"around the largest kept in a chunk", {(512u << 10) - 1, 512u << 10, (512u << 10) + 1}},
        {"larger than a chunk", {(2u << 20) + 1, 5u << 20}},
        {"none", {0, 0}},
    };
    std::pmr::memory_resource* memory = KeptRowMemory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Block> blocks[2];
        std::thread makers[2];
        for (int t = 0; t < 2; ++t) {
            makers[t] = std::thread([&, t] {
                for (std::size_t i = 0; i < c.sizes.size(); ++i) {
                    const std::size_t size = c.sizes[i];
                    auto* data = static_cast<char*>(memory->allocate(size, 8));
                    const char fill =
                        static_cast<char>('a' + (i + static_cast<std::size_t>(t)) % 26);
                    std::memset(data, fill, size);
                    blocks[t].push_back({data, size, fill});
                    if (i % 3 == 2) {  // some freed at once, on their own thread
                        memory->deallocate(data, size, 8);
                        blocks[t].pop_back();
                    }
                }
            });
        }
        for (std::thread& maker : makers) {
            maker.join();
        }
        for (const std::vector<Block>& made : blocks) {
            for (const Block& block : made) {
                ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block.data) % 8, 0u);
                for (std::size_t i = 0; i < block.size; ++i) {
                    ASSERT_EQ(block.data[i], block.fill) << "overwritten at byte " << i;
                }
                memory->deallocate(block.data, block.size, 8);
            }
        }
    }
}

// A batch copied into kept memory reads the same, keeps it through moves, and a batch cleared
// or assigned over gives it back.
TEST(KeptRowMemoryTest, BatchCopiedIntoKeptMemoryReadsTheSameAndMovesWithIt) {
    RowArena growing;
    growing.BeginDocument("list.txt");
    for (int i = 0; i < 1000; ++i) {
        growing.AppendRow("Dover DE 1990" + std::to_string(i));
        growing.AppendRow("");
    }
    RowArena kept(growing, KeptRowMemory());
    std::vector<RowArena> batches;
    batches.push_back(std::move(kept));
    RowArena assigned;
    assigned = std::move(batches.back());
    ASSERT_EQ(assigned.size(), growing.size());
    for (std::size_t i = 0; i < growing.size(); ++i) {
        ASSERT_EQ(assigned.Row(i), growing.Row(i));
    }
    EXPECT_EQ(assigned.sources().documents().size(), 1u);
    RowArena copy = assigned;  // an ordinary copy, on the global heap
    assigned.Clear();
    EXPECT_TRUE(assigned.empty());
    assigned.AppendRow("after clearing");
    EXPECT_EQ(assigned.Row(0), "after clearing");
    EXPECT_EQ(copy.Row(0), growing.Row(0));
}

}  // namespace
}  // namespace tallistro
