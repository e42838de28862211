#include "OrderedParallelMap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tallistro {
namespace {

struct MapCase {
    const char* name;
    std::size_t count;
    unsigned threads;
    std::size_t window;
    std::size_t stopAfter;  // deliveries before deliver says stop; count means never
};

// Work of uneven length, so later indexes often finish before earlier ones.
std::size_t UnevenWork(std::size_t i) {
    if (i % 3 == 0) {
        std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return i * 7 + 1;
}

TEST(OrderedParallelMapTest, DeliversEveryResultInOrderAndStopsWhenAsked) {
    const MapCase cases[] = {
        {"Empty", 0, 2, 8, 0},
        {"OneItemRunsOnTheCaller", 1, 4, 8, 1},
        {"OneThread", 50, 1, 4, 50},
        {"TwoThreadsWideWindow", 500, 2, 8, 500},
        {"ManyThreadsWindowOfOne", 200, 6, 1, 200},
        {"MoreThreadsThanItems", 3, 8, 8, 3},
        {"StopAtFirst", 100, 3, 4, 1},
        {"StopHalfWay", 400, 2, 8, 200},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::mutex startedLock;
        std::set<std::size_t> started;
        std::set<std::thread::id> workingThreads;
        std::vector<std::size_t> delivered;
        const std::thread::id caller = std::this_thread::get_id();
        std::size_t inTurnCount = 0;  // touched on the calling thread only
        OrderedParallelMap<std::size_t>::Run(
            c.count, c.threads, c.window,
            [&](std::size_t i, bool inTurn) {
                {
                    std::lock_guard lock(startedLock);
                    EXPECT_TRUE(started.insert(i).second) << "index " << i << " worked twice";
                    workingThreads.insert(std::this_thread::get_id());
                }
                if (inTurn) {
                    // In its turn: on the delivering thread, every earlier index delivered.
                    EXPECT_EQ(std::this_thread::get_id(), caller);
                    EXPECT_EQ(delivered.size(), i);
                    ++inTurnCount;
                }
                return UnevenWork(i);
            },
            [&](std::size_t i, std::size_t& result) {
                EXPECT_EQ(i, delivered.size());
                EXPECT_EQ(result, i * 7 + 1);
                delivered.push_back(i);
                return delivered.size() < c.stopAfter;
            });
        EXPECT_EQ(delivered.size(), std::min(c.count, c.stopAfter));
        // Nothing starts beyond the window once deliver has said stop.
        EXPECT_LE(started.size(), delivered.size() + c.window + c.threads);
        EXPECT_LE(workingThreads.size(), std::max<std::size_t>(1, c.threads));
        if (c.count == 1 || c.threads == 1) {
            EXPECT_EQ(workingThreads, (std::set{std::this_thread::get_id()}));
            // Alone, the calling thread works every index in its turn.
            EXPECT_EQ(inTurnCount, std::min(c.count, c.stopAfter));
        }
    }
}

TEST(OrderedParallelMapTest, WorkThatThrowsOnTheCallingThreadEndsTheRunInsteadOfHanging) {
    // The caller always finds an index to take in its first wait (the helper holds at most
    // one), so the throw is certain; the helper, meanwhile blocked on a full window, must be
    // released rather than joined for ever.
    const std::thread::id caller = std::this_thread::get_id();
    EXPECT_THROW(OrderedParallelMap<int>::Run(
                     1000, 2, 2,
                     [&](std::size_t i) -> int {
                         if (std::this_thread::get_id() == caller) {
                             throw std::runtime_error("work failed");
                         }
                         return static_cast<int>(i);
                     },
                     [](std::size_t, int&) { return true; }),
                 std::runtime_error);
}

}  // namespace
}  // namespace tallistro
