#include "BackgroundWalk.h"

#include <exception>

#include "PoolTask.h"

namespace tallistro {

namespace {

BackgroundWalk::Result RunWalk(const BackgroundWalk::Work& work,
                               ProgressReport<std::vector<QString>>& report) {
    FoundRows found(report);
    BackgroundWalk::Result result;
    try {
        work(found, result);
    } catch (const std::exception& failure) {
        result.error = QString::fromUtf8(failure.what());
    }
    return result;
}

}  // namespace

void FoundRows::Add(QString row) {
    m_report.Update([&row](std::vector<QString>& rows) { rows.push_back(std::move(row)); });
}

BackgroundWalk::BackgroundWalk(QObject* parent) : QObject(parent) {
    m_pool.setMaxThreadCount(1);
}

BackgroundWalk::~BackgroundWalk() {
    m_walks.clear();  // their tasks are abandoned: no batch and no completion step follows
    PoolTask::WaitForAll(m_pool);  // the worker posts to this object
}

void BackgroundWalk::Start(Work work, Rows rows, Done done) {
    Walk& walk = m_walks.emplace_back();
    walk.rows = std::move(rows);
    walk.done = std::move(done);
    walk.task.OnProgress([this, &walk](std::vector<QString>& found) { PassOn(walk, found); },
                         kBatchIntervalMs);
    walk.task.Start(
        m_pool, *this,
        [work = std::move(work)](ProgressReport<std::vector<QString>>& report) {
            return RunWalk(work, report);
        },
        [this, &walk] {
            Q_ASSERT(&walk == &m_walks.front());
            WalkDone();
        });
}

void BackgroundWalk::PassOn(Walk& walk, std::vector<QString>& rows) {
    walk.passedOn += rows.size();
    if (walk.rows) {
        walk.rows(rows);
    }
}

void BackgroundWalk::WalkDone() {
    // Walks run one after another on one thread and their completions arrive in that order,
    // so the walk that is done is the oldest; its last batch has been passed on.
    Walk& walk = m_walks.front();
    Result result = walk.task.Take();
    result.rows = walk.passedOn;
    const Done done = std::move(walk.done);
    m_walks.pop_front();
    if (done) {
        done(result);
    }
    emit Finished();
}

}  // namespace tallistro
