#pragma once
// Work for a QThreadPool whose two hand-overs ThreadSanitizer can follow (see
// ThreadHandOver.h). A lambda given to QThreadPool::start or QtConcurrent::run is stored by
// the library and read on the worker, ordered only by the library's own locks, which the
// sanitizer cannot see; so every capture would read as a race. A PoolTask tells it instead:
// what the starting thread wrote before Start is visible to the work, and everything the
// work did (its captures destroyed included) is visible to a thread that returns from
// WaitForAll.
//
// Results go back to the window's thread through a BackgroundTask: its result is ordered by
// an atomic flag the sanitizer sees, and its queued calls are QueuedCalls, which tell it about
// their own hand-over through Qt's event queue.

#include <QRunnable>
#include <QThreadPool>
#include <functional>

namespace tallistro {

class PoolTask final : public QRunnable {
public:
    static void Start(QThreadPool& pool, std::function<void()> work);
    // QThreadPool::waitForDone, after which the work of every task started on the pool is
    // visible to the caller.
    static void WaitForAll(QThreadPool& pool);

    void run() override;

private:
    PoolTask(QThreadPool& pool, std::function<void()> work);

    QThreadPool& m_pool;
    std::function<void()> m_work;
};

}  // namespace tallistro
