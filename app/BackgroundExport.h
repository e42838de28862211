#pragma once
// Runs one export at a time on a worker, over data that cannot change under it (the caller
// hands the work a snapshot), and reports back on the window's thread through a
// BackgroundTask: the position and text to the bar at most every kProgressIntervalMs, the
// outcome to a completion step once the worker is done (after the last position).
//
// Stop() ends the work early (the completion step still runs and sees outcome.stopped);
// Abandon(), for a closing window, also drops the completion step, so nothing the export
// would have done afterwards (a message, launching the spreadsheet) happens. Either way a
// file being written is removed at once and never replaces its target (see StopFlag).
//
// Threading: Start, Stop, Abandon and the steps run on the UI thread; the work runs on
// m_pool's single thread and sees only its captures, its StopFlag and its ProgressReport.
// The destructor abandons and waits for the worker.

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <string>

#include "BackgroundTask.h"
#include "ExportProgress.h"
#include "ProgressDisplay.h"
#include "StopFlag.h"
#include "WorkbookExport.h"

namespace tallistro {

struct ExportOutcome {
    bool ok = false;
    bool stopped = false;  // ended by Stop or Abandon; nothing was written
    std::string error;     // names the file and the reason when !ok && !stopped
    WorkbookReport report;
    QString text;  // the clipboard's text
};

// Where an export stands, as its worker last reported it.
struct ExportPosition {
    double percent = 0;
    std::string text;  // empty: the bar keeps its text
};

class BackgroundExport final : public QObject {
    Q_OBJECT
public:
    static constexpr int kProgressIntervalMs = 50;

    using Work = std::function<ExportOutcome(ExportProgress&)>;
    using Done = std::function<void(ExportOutcome&)>;

    explicit BackgroundExport(ProgressDisplay& display, QObject* parent = nullptr);
    ~BackgroundExport() override;

    // From Start until the completion step has taken the outcome, or after Abandon until the
    // worker has returned.
    bool Running() const { return m_task.Running(); }
    // Refused (false) while an export runs.
    bool Start(Work work, Done done);
    void Stop();
    void Abandon();

signals:
    // After the completion step of an export that was not abandoned.
    void Finished();

private:
    void Complete();

    ProgressDisplay& m_display;
    QThreadPool m_pool;
    std::shared_ptr<StopFlag> m_stop;  // the running export's; a new one per export
    BackgroundTask<ExportOutcome, ExportPosition> m_task;
    Done m_done;
};

}  // namespace tallistro
