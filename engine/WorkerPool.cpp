#include "WorkerPool.h"

#include <algorithm>

namespace tallistro {

WorkerPool::WorkerPool(unsigned threads) : m_size(threads) {}

WorkerPool::~WorkerPool() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    for (std::thread& thread : threads) {
        thread.join();
    }
    // With no thread started, tasks still queued run here, so none is lost.
    for (std::function<void()>& task : m_tasks) {
        task();
    }
}

void WorkerPool::Post(std::function<void()> task) {
    {
        std::lock_guard lock(m_lock);
        m_tasks.push_back(std::move(task));
        if (m_threads.size() < m_size) {
            m_threads.emplace_back([this] { Loop(); });
        }
    }
    m_wake.notify_one();
}

void WorkerPool::Loop() {
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
        if (m_tasks.empty()) {
            return;  // stopping, and nothing left to run
        }
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        m_running += 1;
        lock.unlock();
        task();
        task = nullptr;  // what it captured goes before the lock is taken again
        lock.lock();
        m_running -= 1;
        if (m_running == 0 && m_tasks.empty()) {
            m_idle.notify_all();
        }
    }
}

bool WorkerPool::Busy() const {
    std::lock_guard lock(m_lock);
    return m_running > 0 || !m_tasks.empty();
}

void WorkerPool::WaitUntilIdle() {
    std::unique_lock lock(m_lock);
    m_idle.wait(lock, [this] { return m_running == 0 && m_tasks.empty(); });
}

WorkerPool& WorkerPool::Shared() {
    // Never destroyed: its threads may still be idle in Loop when static objects go.
    static WorkerPool* const pool =
        new WorkerPool(std::max(1u, std::thread::hardware_concurrency()) - 1);
    return *pool;
}

}  // namespace tallistro
