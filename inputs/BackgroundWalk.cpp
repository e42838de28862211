#include "BackgroundWalk.h"

#include <exception>

#include "PoolTask.h"
#include "ThreadHandOver.h"

namespace tallistro {

void FoundRows::Add(QString row) {
    std::lock_guard lock(m_lock);
    m_rows.push_back(std::move(row));
}

std::vector<QString> FoundRows::Take() {
    std::lock_guard lock(m_lock);
    return std::exchange(m_rows, {});
}

BackgroundWalk::BackgroundWalk(QObject* parent) : QObject(parent) {
    m_pool.setMaxThreadCount(1);
    m_batches.setInterval(kBatchIntervalMs);
    connect(&m_batches, &QTimer::timeout, this, &BackgroundWalk::PassOnAll);
}

BackgroundWalk::~BackgroundWalk() {
    // The queued calls of WalkDone go with this object, so no completion step runs.
    PoolTask::WaitForAll(m_pool);
}

void BackgroundWalk::PassOn(Walk& walk) {
    std::vector<QString> rows = walk.found->Take();
    if (rows.empty()) {
        return;
    }
    walk.passedOn += rows.size();
    if (walk.rows) {
        walk.rows(rows);
    }
}

void BackgroundWalk::PassOnAll() {
    // Walks run one after another, so only the oldest can have rows waiting; the others are
    // asked too in case it finished between two ticks of the timer.
    for (Walk& walk : m_walks) {
        PassOn(walk);
    }
}

void BackgroundWalk::Start(Work work, Rows rows, Done done) {
    auto found = std::make_shared<FoundRows>();
    auto result = std::make_shared<Result>();
    m_walks.push_back({found, std::move(rows), std::move(done), result});
    if (!m_batches.isActive()) {
        m_batches.start();
    }
    PoolTask::Start(m_pool, [this, work = std::move(work), found, result] {
        try {
            work(*found, *result);
        } catch (const std::exception& failure) {
            result->error = QString::fromUtf8(failure.what());
        }
        PublishForOtherThread(result.get());
        // By name: a lambda would be built here and read on the UI thread (see PoolTask.h).
        QMetaObject::invokeMethod(this, "WalkDone", Qt::QueuedConnection);
    });
}

void BackgroundWalk::WalkDone() {
    // Walks run one after another on one thread and their calls arrive in that order, so the
    // walk that is done is the oldest.
    Walk walk = std::move(m_walks.front());
    m_walks.pop_front();
    if (m_walks.empty()) {
        m_batches.stop();
    }
    ReceiveFromOtherThread(walk.result.get());
    Result result = std::move(*walk.result);
    PassOn(walk);
    result.rows = walk.passedOn;
    if (walk.done) {
        walk.done(result);
    }
    emit Finished();
}

}  // namespace tallistro
