#include "BackgroundWalk.h"

#include <QtConcurrent/QtConcurrentRun>
#include <exception>

namespace tallistro {

BackgroundWalk::BackgroundWalk(QObject* parent) : QObject(parent) {
    m_pool.setMaxThreadCount(1);
}

BackgroundWalk::~BackgroundWalk() {
    // The watchers are children of this object and go with it, so no completion step runs.
    m_pool.waitForDone();
}

void BackgroundWalk::Start(Work work, Done done) {
    ++m_pending;
    auto* watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, done = std::move(done)] {
        --m_pending;
        Result result = watcher->future().takeResult();
        watcher->deleteLater();
        if (done) {
            done(result);
        }
        emit Finished();
    });
    watcher->setFuture(QtConcurrent::run(&m_pool, [work = std::move(work)] {
        try {
            return work();
        } catch (const std::exception& failure) {
            Result result;
            result.error = QString::fromUtf8(failure.what());
            return result;
        }
    }));
}

}  // namespace tallistro
