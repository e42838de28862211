#include "PoolTask.h"

#include "ThreadHandOver.h"

namespace tallistro {

PoolTask::PoolTask(QThreadPool& pool, std::function<void()> work)
    : m_pool(pool), m_work(std::move(work)) {}

void PoolTask::Start(QThreadPool& pool, std::function<void()> work) {
    auto* task = new PoolTask(pool, std::move(work));  // the pool deletes it after run()
    PublishForOtherThread(task);
    pool.start(task);
}

void PoolTask::WaitForAll(QThreadPool& pool) {
    pool.waitForDone();
    ReceiveFromOtherThread(&pool);
}

void PoolTask::run() {
    ReceiveFromOtherThread(this);
    m_work();
    m_work = nullptr;  // the captures go before the hand-over back, not after it
    PublishForOtherThread(&m_pool);
}

}  // namespace tallistro
