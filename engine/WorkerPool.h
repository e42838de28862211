#pragma once
// The threads that work spread over cores runs on: a fixed number of threads taking tasks
// from one queue in the order they were posted. It is the one thread budget of a program:
// the files of the command and the entries of an archive inside one of them post to the
// same pool, so nested work never multiplies the threads.
//
// A pool never waits for its tasks' results; whoever needs one (OrderedWork) runs work on
// its own thread while it waits, so a pool of no threads still gets everything done, on the
// callers. Threads start when the first task is posted, so a program that never spreads
// work starts none.
//
// m_lock guards the queue, the started threads and m_stopping.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tallistro {

class WorkerPool {
public:
    explicit WorkerPool(unsigned threads);
    // Runs the tasks still queued, then joins the threads.
    ~WorkerPool();

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned Threads() const { return m_size; }
    void Post(std::function<void()> task);

    // True while a task is queued or running.
    bool Busy() const;
    // Blocks until no task is queued or running. For tests.
    void WaitUntilIdle();

    // The pool of the whole program: one thread fewer than the cores, since a caller waiting
    // for work in order runs work itself. It lives until the program ends.
    static WorkerPool& Shared();

private:
    void Loop();

    const unsigned m_size;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_tasks;  // guarded by m_lock
    unsigned m_running = 0;                     // guarded by m_lock
    std::vector<std::thread> m_threads;         // guarded by m_lock
    bool m_stopping = false;                    // guarded by m_lock
};

}  // namespace tallistro
