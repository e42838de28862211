#pragma once
// Runs one export at a time on a worker, over data that cannot change under it (the caller
// hands the work a snapshot), and reports back on the window's thread: progress to the bar
// by a queued signal, the outcome to a completion step once the worker is done.
//
// Stop() ends the work early (the completion step still runs and sees outcome.stopped);
// Abandon(), for a closing window, also drops the completion step, so nothing the export
// would have done afterwards (a message, launching the spreadsheet) happens. Either way a
// file being written is removed at once and never replaces its target (see StopFlag).
//
// Threading: Start, Stop, Abandon and the completion step run on the UI thread; the work runs
// on m_pool's single thread and talks back only through ProgressChanged (emitted there,
// delivered queued) and m_outcome, which it fills and then announces by a queued call of
// WorkerDone. The destructor abandons and waits for the worker.

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <string>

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

class BackgroundExport final : public QObject {
    Q_OBJECT
public:
    using Work = std::function<ExportOutcome(ExportProgress&)>;
    using Done = std::function<void(ExportOutcome&)>;

    explicit BackgroundExport(ProgressDisplay& display, QObject* parent = nullptr);
    ~BackgroundExport() override;

    bool Running() const { return m_running; }
    // Refused (false) while an export runs.
    bool Start(Work work, Done done);
    void Stop();
    void Abandon();

signals:
    // After the completion step of an export that was not abandoned.
    void Finished();
    // From the worker, at most every kProgressIntervalMs.
    void ProgressChanged(double percent, const QString& text);

private:
    // Queued from the worker once it has filled m_outcome.
    Q_INVOKABLE void WorkerDone();

    ProgressDisplay& m_display;
    QThreadPool m_pool;
    std::shared_ptr<StopFlag> m_stop;  // the running export's; a new one per export
    // The running export's; written by the worker only, read here once WorkerDone runs.
    std::shared_ptr<ExportOutcome> m_outcome;
    Done m_done;
    bool m_running = false;
    bool m_abandoned = false;
};

}  // namespace tallistro
