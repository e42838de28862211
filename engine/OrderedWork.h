#pragma once
// Work on items [0, count) spread over a WorkerPool, its results taken strictly in index
// order: the one ordered look-ahead of the program (the command's files, an archive's
// entries, the window's run).
//
// At most `limits.items` items, and `limits.bytes` of their weights, are in flight (started
// and not yet taken); one item is always allowed, however heavy, so a big item waits alone.
// That bounds memory while keeping the pool busy.
//
// The taker is one of the workers: while the next result is not ready it starts the next
// item itself rather than sleep, so a run of many small items costs almost no wake-ups and a
// run of one item posts nothing to the pool. Work told `inTurn` runs on the taking thread
// for the very index it takes next (every earlier one taken): it may hand on what it makes
// as it goes. Because a waiting taker only ever runs its own items, OrderedWork nested in
// the work of another (an archive read among files) cannot deadlock on a shared pool: every
// wait is for an item that some thread is running.
//
// Ownership: the pool's tasks hold the shared State, never `this`; a task that starts after
// the OrderedWork is gone finds it stopped and ends. The destructor stops the work and waits
// for the items being worked on, whose work may reference the caller's frame. A result the
// work threw is thrown again by Take for its index.
//
// Threading: State::lock guards every member of State after `work` and `weight`.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "WorkerPool.h"

namespace tallistro {

struct OrderedLimits {
    std::size_t items = 1;
    std::uint64_t bytes = std::numeric_limits<std::uint64_t>::max();
};

template <typename Result>
class OrderedWork {
public:
    using Work = std::function<Result(std::size_t index, bool inTurn)>;
    using Weight = std::function<std::uint64_t(std::size_t index)>;
    using Deliver = std::function<bool(std::size_t index, Result& result)>;

    // pool: null runs every item on the taking thread.
    OrderedWork(WorkerPool* pool, std::size_t count, OrderedLimits limits, Work work,
                Weight weight = {})
        : m_state(
              std::make_shared<State>(pool, count, limits, std::move(work), std::move(weight))) {}

    ~OrderedWork() {
        std::unique_lock lock(m_state->lock);
        m_state->stopped = true;
        m_state->onReady = nullptr;
        if (m_state->waitForWorkOnStop) {
            m_state->changed.wait(lock, [this] { return m_state->working == 0; });
        }
    }

    // For work that owns everything it uses (it captures shared or copied data only): the
    // destructor then stops the work without waiting for the items in hand, which end on
    // their threads and whose results are dropped. A taker that must not block (the
    // window's thread) ends its work this way.
    void DoNotWaitOnStop() {
        std::lock_guard lock(m_state->lock);
        m_state->waitForWorkOnStop = false;
    }

    // True while an item is being worked on.
    bool Working() const {
        std::lock_guard lock(m_state->lock);
        return m_state->working > 0;
    }

    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;

    // The result of the next index in order.
    Result Take() { return m_state->Take(); }

    // For a taker that must not block (the window's thread): the next result in order if it
    // is ready, without working on anything; otherwise nothing, and every item that may
    // start is handed to the pool. `ready` is called once the awaited result is ready, on
    // the thread that finished it and with no lock held; it is called for each wait, so a
    // taker that was told nothing need not look again.
    std::optional<Result> TryTake(const std::function<void()>& ready) {
        return m_state->TryTake(ready);
    }

    // Takes every result in order and hands it to deliver, which returns false to stop: no
    // further item starts, and Run returns once the items being worked on have ended.
    static void Run(WorkerPool* pool, std::size_t count, OrderedLimits limits, Work work,
                    const Deliver& deliver, Weight weight = {}) {
        OrderedWork ordered(pool, count, limits, std::move(work), std::move(weight));
        for (std::size_t i = 0; i < count; ++i) {
            Result result = ordered.Take();
            if (!deliver(i, result)) {
                return;
            }
        }
    }

private:
    struct Slot {
        std::optional<Result> result;
        std::exception_ptr failure;
        bool done = false;
    };

    struct State : std::enable_shared_from_this<State> {
        State(WorkerPool* workerPool, std::size_t itemCount, OrderedLimits windowLimits,
              Work itemWork, Weight itemWeight)
            : pool(workerPool),
              count(itemCount),
              limits(windowLimits),
              work(std::move(itemWork)),
              weight(std::move(itemWeight)) {}

        WorkerPool* const pool;
        const std::size_t count;
        const OrderedLimits limits;
        const Work work;
        const Weight weight;

        mutable std::mutex lock;
        std::condition_variable changed;  // a result stored, room freed, work ended
        std::deque<Slot> results;         // slot k: index taken + k, started or not
        std::size_t taken = 0;
        std::size_t nextToStart = 0;
        std::size_t inFlight = 0;  // started and not yet taken
        std::uint64_t inFlightBytes = 0;
        std::size_t working = 0;  // items being worked on now, on any thread
        unsigned runners = 0;     // pool tasks posted and not yet ended
        bool stopped = false;
        bool waitForWorkOnStop = true;
        bool takerWorks = true;         // false once TryTake is used: the pool does it all
        std::function<void()> onReady;  // TryTake's, until the awaited result is stored

        std::uint64_t WeightOf(std::size_t index) const { return weight ? weight(index) : 0; }

        // With lock held: the index that may start now, counted in flight.
        std::optional<std::size_t> StartNext() {
            if (stopped || nextToStart >= count) {
                return std::nullopt;
            }
            const std::uint64_t bytes = WeightOf(nextToStart);
            if (inFlight > 0 && (inFlight >= limits.items || bytes > limits.bytes - inFlightBytes ||
                                 inFlightBytes > limits.bytes)) {
                return std::nullopt;
            }
            inFlight += 1;
            inFlightBytes += bytes;
            working += 1;
            results.resize(std::max(results.size(), nextToStart - taken + 1));
            return nextToStart++;
        }

        // With lock held, released while the work runs.
        void WorkOn(std::size_t index, bool inTurn, std::unique_lock<std::mutex>& held) {
            held.unlock();
            Slot slot;
            try {
                slot.result.emplace(work(index, inTurn));
            } catch (...) {
                slot.failure = std::current_exception();
            }
            slot.done = true;
            held.lock();
            results[index - taken] = std::move(slot);
            if (index == taken && onReady) {
                // Still counted as working, so the OrderedWork outlives the call.
                const std::function<void()> ready = std::exchange(onReady, nullptr);
                held.unlock();
                ready();
                held.lock();
            }
            working -= 1;
            changed.notify_all();
        }

        // With lock held: posts pool tasks for the items that may start beyond the one the
        // taker works on, up to one task a pool thread.
        void PostRunners() {
            if (pool == nullptr || stopped) {
                return;
            }
            const std::size_t waiting = count - nextToStart;
            const std::size_t room = inFlight < limits.items ? limits.items - inFlight : 0;
            // The taker works on the index it waits for itself, so nothing is posted for it.
            std::size_t wanted = std::min(waiting, room);
            if (takerWorks && nextToStart == taken && wanted > 0) {
                wanted -= 1;
            }
            while (runners < pool->Threads() && runners < wanted) {
                runners += 1;
                pool->Post([state = this->shared_from_this()] { state->RunAhead(); });
            }
        }

        void RunAhead() {
            std::unique_lock held(lock);
            while (const std::optional<std::size_t> index = StartNext()) {
                WorkOn(*index, false, held);
            }
            runners -= 1;
        }

        Result Take() {
            std::unique_lock held(lock);
            PostRunners();
            for (;;) {
                if (!results.empty() && results.front().done) {
                    return Pop(held);
                }
                if (const std::optional<std::size_t> index = StartNext()) {
                    WorkOn(*index, *index == taken, held);
                    continue;
                }
                changed.wait(held);
            }
        }

        std::optional<Result> TryTake(const std::function<void()>& ready) {
            std::unique_lock held(lock);
            takerWorks = false;
            if (!results.empty() && results.front().done) {
                onReady = nullptr;
                return Pop(held);
            }
            onReady = ready;
            PostRunners();
            return std::nullopt;
        }

        Result Pop(std::unique_lock<std::mutex>& held) {
            Slot slot = std::move(results.front());
            results.pop_front();
            inFlight -= 1;
            inFlightBytes -= WeightOf(taken);
            taken += 1;
            PostRunners();
            held.unlock();
            changed.notify_all();  // room freed for a runner waiting to start more
            if (slot.failure) {
                std::rethrow_exception(slot.failure);
            }
            return std::move(*slot.result);
        }
    };

    std::shared_ptr<State> m_state;
};

}  // namespace tallistro
