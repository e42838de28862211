#pragma once
// Folder walks (the folder button, drops) on a worker, so the window stays live while a big
// tree is listed. Walks run one after another on one thread, in the order they were asked
// for, each a BackgroundTask whose progress is the rows found and not yet passed on: the UI
// thread takes them in batches, at most every kBatchIntervalMs, and passes them on in walk
// order, so the first rows of a big tree show while the rest is still being listed. The last
// batch is passed on before the walk's completion step; completions come in start order,
// since the walks run one after another on one thread.
//
// Threading: Start, the batches and the completion steps run on the UI thread; the work runs
// on m_pool's single thread and reads only what it was given (paths, a pattern, the stateless
// file system) besides its FoundRows, which adds to the task's report under its lock, and its
// Result, which the task hands over whole. The destructor waits for a walk in progress and
// passes on no further batch and runs no completion step.

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "BackgroundTask.h"

namespace tallistro {

// The worker's side of a walk: each row found goes to the window's side as part of the next
// batch. Used on the worker only.
class FoundRows {
public:
    explicit FoundRows(ProgressReport<std::vector<QString>>& report) : m_report(report) {}
    void Add(QString row);

private:
    ProgressReport<std::vector<QString>>& m_report;
};

class BackgroundWalk final : public QObject {
    Q_OBJECT
public:
    static constexpr int kBatchIntervalMs = 100;

    struct Result {
        std::size_t rows = 0;                 // how many rows were found (all passed on)
        std::vector<std::string> unshowable;  // names a row cannot show
        QString error;                        // a failure of the walk itself
    };
    // Runs on the worker; adds each row to the FoundRows as it is found.
    using Work = std::function<void(FoundRows&, Result&)>;
    // On the UI thread: the next rows found, in walk order.
    using Rows = std::function<void(std::vector<QString>&)>;
    // On the UI thread, after the last batch.
    using Done = std::function<void(Result&)>;

    explicit BackgroundWalk(QObject* parent = nullptr);
    ~BackgroundWalk() override;

    bool Running() const { return !m_walks.empty(); }
    void Start(Work work, Rows rows, Done done);

signals:
    // After a walk's completion step.
    void Finished();

private:
    struct Walk {
        BackgroundTask<Result, std::vector<QString>> task;
        Rows rows;
        Done done;
        std::size_t passedOn = 0;
    };
    void PassOn(Walk& walk, std::vector<QString>& rows);
    void WalkDone();

    QThreadPool m_pool;
    // Started and not yet completed, oldest first; a walk keeps its place (its steps point
    // at it) until its completion step removes it.
    std::deque<Walk> m_walks;
};

}  // namespace tallistro
