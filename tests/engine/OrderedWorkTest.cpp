#include "OrderedWork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include <chrono>
#include <condition_variable>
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

TEST(OrderedWorkTest, DeliversEveryResultInOrderAndStopsWhenAsked) {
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
        std::size_t inTurnCount = 0;     // touched on the calling thread only
        WorkerPool pool(c.threads - 1);  // the caller is the other thread
        OrderedWork<std::size_t>::Run(
            &pool, c.count, {c.window},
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

TEST(OrderedWorkTest, WorkThatThrowsOnTheCallingThreadEndsTheRunInsteadOfHanging) {
    // The caller always finds an index to take in its first wait (the helper holds at most
    // one), so the throw is certain; the helper, meanwhile blocked on a full window, must be
    // released rather than joined for ever.
    const std::thread::id caller = std::this_thread::get_id();
    WorkerPool pool(1);
    EXPECT_THROW(OrderedWork<int>::Run(
                     &pool, 1000, {2},
                     [&](std::size_t i, bool) -> int {
                         if (std::this_thread::get_id() == caller) {
                             throw std::runtime_error("work failed");
                         }
                         return static_cast<int>(i);
                     },
                     [](std::size_t, int&) { return true; }),
                 std::runtime_error);
}

TEST(OrderedWorkTest, WorkThatThrowsOnAWorkerIsThrownWhenItsIndexIsTaken) {
    WorkerPool pool(2);
    OrderedWork<int> ordered(&pool, 3, {3}, [](std::size_t i, bool) -> int {
        if (i == 1) {
            throw std::runtime_error("work failed");
        }
        return static_cast<int>(i);
    });
    EXPECT_EQ(ordered.Take(), 0);
    EXPECT_THROW(ordered.Take(), std::runtime_error);
    EXPECT_EQ(ordered.Take(), 2);
}

TEST(OrderedWorkTest, ItemsInFlightNeverWeighMoreThanTheLimitUnlessOneIsAlone) {
    // Weights in kilobytes; the limit is 10: the 25 must wait until it is alone.
    const std::vector<std::uint64_t> weights = {3, 4, 2, 25, 1, 1, 9, 6, 5, 3, 8, 2, 7, 1, 4};
    WorkerPool pool(3);
    std::mutex lock;
    // Started and not yet delivered, guarded by lock. Its lowest index may already have been
    // taken (Take frees its room before deliver runs), so the rest is what is surely in flight.
    std::set<std::size_t> inFlight;
    bool overLimit = false;
    OrderedWork<std::size_t>::Run(
        &pool, weights.size(), {8, 10},
        [&](std::size_t i, bool) {
            {
                std::lock_guard guard(lock);
                inFlight.insert(i);
                std::uint64_t sure = 0;
                for (auto k = std::next(inFlight.begin()); k != inFlight.end(); ++k) {
                    sure += weights[*k];
                }
                overLimit = overLimit || (sure > 10 && inFlight.size() > 2);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            return i;
        },
        [&](std::size_t i, std::size_t& result) {
            EXPECT_EQ(result, i);
            std::lock_guard guard(lock);
            inFlight.erase(i);
            return true;
        },
        [&](std::size_t i) { return weights[i]; });
    EXPECT_FALSE(overLimit);
}

TEST(OrderedWorkTest, WorkNestedOnTheSamePoolEndsWithEveryResultInOrder) {
    // Files whose work is itself ordered work on the same pool, as an archive's entries are
    // among the command's files: every pool thread may be inside an outer item at once.
    WorkerPool pool(2);
    std::vector<std::size_t> sums;
    OrderedWork<std::size_t>::Run(
        &pool, 40, {6},
        [&](std::size_t file, bool) {
            std::size_t sum = 0;
            OrderedWork<std::size_t>::Run(
                &pool, 30, {4}, [&](std::size_t entry, bool) { return file * 100 + entry; },
                [&](std::size_t entry, std::size_t& value) {
                    EXPECT_EQ(value, file * 100 + entry);
                    sum += value;
                    return true;
                });
            return sum;
        },
        [&](std::size_t, std::size_t& sum) {
            sums.push_back(sum);
            return true;
        });
    ASSERT_EQ(sums.size(), 40u);
    for (std::size_t file = 0; file < sums.size(); ++file) {
        EXPECT_EQ(sums[file], file * 3000 + 435);
    }
}

TEST(OrderedWorkTest, ATakerThatMustNotBlockIsToldWhenTheNextResultIsReady) {
    // As the window's thread takes them: never working itself, woken by the ready call.
    WorkerPool pool(2);
    const std::thread::id taker = std::this_thread::get_id();
    std::atomic<bool> workedOnTheTaker{false};
    OrderedWork<std::size_t> ordered(&pool, 60, {5}, [&](std::size_t i, bool) {
        workedOnTheTaker = workedOnTheTaker || std::this_thread::get_id() == taker;
        return UnevenWork(i);
    });
    std::mutex lock;
    std::condition_variable woken;
    bool told = false;  // guarded by lock
    std::size_t waits = 0;
    for (std::size_t i = 0; i < 60; ++i) {
        for (;;) {
            std::optional<std::size_t> result = ordered.TryTake([&] {
                std::lock_guard guard(lock);
                told = true;
                woken.notify_one();
            });
            if (result) {
                EXPECT_EQ(*result, i * 7 + 1);
                break;
            }
            ++waits;
            std::unique_lock held(lock);
            ASSERT_TRUE(woken.wait_for(held, std::chrono::seconds(30), [&] { return told; }))
                << "never told of result " << i;
            told = false;
        }
    }
    EXPECT_FALSE(workedOnTheTaker);
    EXPECT_GT(waits, 0u);
}

}  // namespace
}  // namespace tallistro
