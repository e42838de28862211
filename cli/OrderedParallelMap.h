#pragma once
// Runs work(i) for i in [0, count) on several threads and hands the results to deliver(i, r)
// on the calling thread strictly in index order. deliver returns false to stop: no further
// work starts, and Run returns once the work already started has ended.
//
// At most `window` results are in flight (computed but not yet delivered), which bounds
// memory while keeping every worker busy. The mutex m_lock guards the slots and the counters.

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
    using Work = std::function<Result(std::size_t)>;
    using Deliver = std::function<bool(std::size_t, Result&)>;

    static void Run(std::size_t count, unsigned threads, std::size_t window, const Work& work,
                    const Deliver& deliver) {
        OrderedParallelMap map(count, window, work);
        std::vector<std::jthread> workers;
        const unsigned workerCount = std::max(1u, threads);
        for (unsigned t = 0; t < workerCount; ++t) {
            workers.emplace_back([&map] { map.WorkerLoop(); });
        }
        for (std::size_t i = 0; i < count; ++i) {
            Result result = map.WaitFor(i);
            if (!deliver(i, result)) {
                map.Stop();
                return;  // the workers finish what they hold and end; their threads join here
            }
        }
    }

private:
    OrderedParallelMap(std::size_t count, std::size_t window, const Work& work)
        : m_count(count), m_window(std::max<std::size_t>(1, window)), m_work(work) {}

    void WorkerLoop() {
        for (;;) {
            std::size_t index;
            {
                std::unique_lock lock(m_lock);
                m_spaceFree.wait(lock, [&] {
                    return m_stopped || m_nextToStart >= m_count ||
                           m_nextToStart < m_delivered + m_window;
                });
                if (m_stopped || m_nextToStart >= m_count) {
                    return;
                }
                index = m_nextToStart++;
            }
            Result result = m_work(index);
            {
                std::lock_guard lock(m_lock);
                if (m_stopped) {
                    return;
                }
                m_slots[index - m_delivered].emplace(std::move(result));
            }
            m_resultReady.notify_all();
        }
    }

    Result WaitFor(std::size_t index) {
        std::unique_lock lock(m_lock);
        m_resultReady.wait(lock, [&] { return m_slots.front().has_value(); });
        Result result = std::move(*m_slots.front());
        m_slots.pop_front();
        m_slots.emplace_back();
        m_delivered = index + 1;
        lock.unlock();
        m_spaceFree.notify_all();
        return result;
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
