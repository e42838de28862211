#pragma once
// Runs work(i) for i in [0, count) on several threads and hands the results to deliver(i, r)
// on the calling thread strictly in index order. deliver returns false to stop: no further
// work starts, and Run returns once the work already started has ended.
//
// The calling thread is one of the `threads`: while the next result to deliver is not ready
// it takes the next index itself rather than sleep, so a run of many small files costs
// almost no wake-ups, and a run of one file starts no thread at all. Work told `inTurn` runs
// on the calling thread for the very index it delivers next (every earlier one delivered):
// it may hand on what it makes as it goes, before its result is delivered.
//
// At most `window` results are in flight (computed but not yet delivered), which bounds
// memory while keeping every thread busy. The mutex m_lock guards the slots and the counters.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tallistro {

template <typename Result>
class OrderedParallelMap {
public:
    using Work = std::function<Result(std::size_t index, bool inTurn)>;
    using Deliver = std::function<bool(std::size_t, Result&)>;

    static void Run(std::size_t count, unsigned threads, std::size_t window,
                    const std::function<Result(std::size_t)>& work, const Deliver& deliver) {
        Run(count, threads, window, Work([&work](std::size_t i, bool) { return work(i); }),
            deliver);
    }

    static void Run(std::size_t count, unsigned threads, std::size_t window, const Work& work,
                    const Deliver& deliver) {
        OrderedParallelMap map(count, window, work);
        std::vector<std::jthread> workers;
        const std::size_t helperCount = std::min<std::size_t>(std::max(1u, threads), count);
        for (std::size_t t = 1; t < helperCount; ++t) {
            workers.emplace_back([&map] { map.WorkerLoop(); });
        }
        // Declared after the workers, so it runs before they are joined: whether deliver
        // said stop, or work or deliver threw on this thread, the workers finish what they
        // hold and end instead of waiting for room that never comes.
        const StopOnExit stopOnExit{map};
        for (std::size_t i = 0; i < count; ++i) {
            Result result = map.TakeOrWork(i);
            if (!deliver(i, result)) {
                return;
            }
        }
    }

private:
    struct StopOnExit {
        OrderedParallelMap& map;
        ~StopOnExit() { map.Stop(); }
    };

    OrderedParallelMap(std::size_t count, std::size_t window, const Work& work)
        : m_count(count), m_window(std::max<std::size_t>(1, window)), m_work(work) {}

    // Called with m_lock held: the next index that may start, if any.
    std::optional<std::size_t> StartNext() {
        if (m_stopped || m_nextToStart >= m_count || m_nextToStart >= m_delivered + m_window) {
            return std::nullopt;
        }
        return m_nextToStart++;
    }

    // Called with m_lock held. Only the result at the front of the slots can end the calling
    // thread's wait, so only it wakes the calling thread.
    void Store(std::size_t index, Result&& result) {
        m_slots[index - m_delivered].emplace(std::move(result));
        if (index == m_delivered) {
            m_resultReady.notify_one();
        }
    }

    void WorkerLoop() {
        std::unique_lock lock(m_lock);
        for (;;) {
            std::optional<std::size_t> index;
            m_spaceFree.wait(lock, [&] {
                index = StartNext();
                return index || m_stopped || m_nextToStart >= m_count;
            });
            if (!index) {
                return;
            }
            lock.unlock();
            Result result = m_work(*index, false);
            lock.lock();
            if (m_stopped) {
                return;
            }
            Store(*index, std::move(result));
        }
    }

    Result TakeOrWork(std::size_t index) {
        std::unique_lock lock(m_lock);
        for (;;) {
            if (m_slots.front().has_value()) {
                Result result = std::move(*m_slots.front());
                m_slots.pop_front();
                m_slots.emplace_back();
                m_delivered = index + 1;
                lock.unlock();
                m_spaceFree.notify_all();
                return result;
            }
            if (const std::optional<std::size_t> next = StartNext()) {
                lock.unlock();
                Result result = m_work(*next, *next == index);
                lock.lock();
                Store(*next, std::move(result));
                continue;
            }
            m_resultReady.wait(lock);
        }
    }

    void Stop() {
        {
            std::lock_guard lock(m_lock);
            m_stopped = true;
        }
        m_spaceFree.notify_all();
    }

    const std::size_t m_count;
    const std::size_t m_window;
    const Work& m_work;
    std::mutex m_lock;
    std::condition_variable m_spaceFree;
    std::condition_variable m_resultReady;
    std::size_t m_nextToStart = 0;  // guarded by m_lock
    std::size_t m_delivered = 0;    // guarded by m_lock
    bool m_stopped = false;         // guarded by m_lock
    // Slot k holds the result of index m_delivered + k; guarded by m_lock.
    std::deque<std::optional<Result>> m_slots = std::deque<std::optional<Result>>(m_window);
};

}  // namespace tallistro
