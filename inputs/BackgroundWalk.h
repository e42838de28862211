#pragma once
// Folder walks (the folder button, drops) on a worker, so the window stays live while a big
// tree is listed. Walks run one after another on one thread, in the order they were asked
// for, and each one's rows reach the list on the UI thread in one insertion, in walk order.
//
// Threading: Start and the completion steps run on the UI thread; the work runs on m_pool's
// single thread and reads only what it was given (paths, a pattern, the stateless file
// system). The destructor waits for a walk in progress and runs no completion step.

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <string>
#include <vector>

namespace tallistro {

class BackgroundWalk final : public QObject {
    Q_OBJECT
public:
    struct Result {
        std::vector<QString> rows;            // in row order
        std::vector<std::string> unshowable;  // names a row cannot show
        QString error;                        // a failure of the walk itself
    };
    using Work = std::function<Result()>;
    using Done = std::function<void(Result&)>;

    explicit BackgroundWalk(QObject* parent = nullptr);
    ~BackgroundWalk() override;

    bool Running() const { return m_pending > 0; }
    void Start(Work work, Done done);

signals:
    // After a walk's completion step.
    void Finished();

private:
    QThreadPool m_pool;
    int m_pending = 0;
};

}  // namespace tallistro
