#pragma once
// Folder walks (the folder button, drops) on a worker, so the window stays live while a big
// tree is listed. Walks run one after another on one thread, in the order they were asked
// for. Each walk hands the rows it finds to a FoundRows as it goes; the UI thread takes them
// from there in batches, at most every kBatchIntervalMs, and passes them on in walk order, so
// the first rows of a big tree show while the rest is still being listed. The last batch is
// passed on before the walk's completion step.
//
// Threading: Start, the batches and the completion steps run on the UI thread; the work runs
// on m_pool's single thread and reads only what it was given (paths, a pattern, the stateless
// file system) besides its FoundRows, whose rows are guarded by its m_lock, and its Result,
// which it fills and then announces by a queued call of WalkDone. The destructor waits for a
// walk in progress and passes on no further batch and runs no completion step.

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tallistro {

// The rows a walk has found and the UI thread has not yet taken.
class FoundRows {
public:
    void Add(QString row);
    std::vector<QString> Take();

private:
    std::mutex m_lock;
    std::vector<QString> m_rows;  // guarded by m_lock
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
        std::shared_ptr<FoundRows> found;
        Rows rows;
        Done done;
        // Written by the worker only, read here once WalkDone runs for this walk.
        std::shared_ptr<Result> result;
        std::size_t passedOn = 0;
    };
    void PassOn(Walk& walk);
    void PassOnAll();
    // Queued from the worker once it has filled the oldest walk's result.
    Q_INVOKABLE void WalkDone();

    QThreadPool m_pool;
    QTimer m_batches;
    std::deque<Walk> m_walks;  // started and not yet completed, oldest first
};

}  // namespace tallistro
