#include "BackgroundWalk.h"

#include <QtConcurrent/QtConcurrentRun>
#include <exception>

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
    // The watchers are children of this object and go with it, so no completion step runs.
    m_pool.waitForDone();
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
    m_walks.push_back({found, std::move(rows)});
    if (!m_batches.isActive()) {
        m_batches.start();
    }
    auto* watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, done = std::move(done)] {
        Result result = watcher->future().takeResult();
        watcher->deleteLater();
        // Walks complete in the order they started, so this one is the oldest.
        Walk walk = std::move(m_walks.front());
        m_walks.pop_front();
        if (m_walks.empty()) {
            m_batches.stop();
        }
        PassOn(walk);
        result.rows = walk.passedOn;
        if (done) {
            done(result);
        }
        emit Finished();
    });
    watcher->setFuture(QtConcurrent::run(&m_pool, [work = std::move(work), found] {
        Result result;
        try {
            work(*found, result);
        } catch (const std::exception& failure) {
            result.error = QString::fromUtf8(failure.what());
        }
        return result;
    }));
}

}  // namespace tallistro
