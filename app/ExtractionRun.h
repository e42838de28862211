#pragma once
// "Start Extracting": walks the input list top to bottom, loads each file, extracts with the
// chosen mode and appends the rows to the result list, keeping the user informed.
//
// Threading: every step that touches the window runs on the UI thread, in the order and with
// the statement numbers of the run; loading and scanning a file (the slow part) runs on the
// run's WorkerPool, the files in input order as one OrderedWork (RunFilesAhead), read ahead
// with the choices of the moment. The UI thread never waits for a worker: a file ready at its
// turn is taken at once; otherwise the run returns to the event loop and goes on from a
// queued call once that file is read. It also gives the loop its turn at least every
// kYieldIntervalMs, so the window stays responsive. When a file's turn comes and its path,
// mode or contents have changed since it was read (one stat, see FileIdentity), it is read
// again then, as a BackgroundTask on m_pool, so a change during a run still applies from the
// next file on. Every member is touched on the UI thread only.
// Rows reach the result list in input order, in batches at most every 100 ms, and all of
// them before the run ends. Notes on files read only in part or without text (a scanned
// PDF, an archive cut short) are gathered and shown once, in one message before "Done.".
//
// Stopping: every load has its own LoadControl flag; setting it stops the load at its next
// step and kills a converting child process at once. Stop() ends the run after the file in
// hand: its rows are added, the loads of the files after it are cancelled, no further file
// is read, and "Stopped after file N of M." takes the place of "Done.".
// Abandon() (the window closing) and CancelLoads() cancel every load.

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BackgroundTask.h"
#include "BusyPointer.h"
#include "ErrorReport.h"
#include "ExtractionChoices.h"
#include "ExtractionMode.h"
#include "FileIdentity.h"
#include "FileOutcome.h"
#include "InputListModel.h"
#include "LoadControl.h"
#include "MessageBoxes.h"
#include "PoolTask.h"
#include "ProgressDisplay.h"
#include "ResultListModel.h"
#include "RowArena.h"
#include "RunFilesAhead.h"
#include "WorkerPool.h"

namespace tallistro {

class ExtractionRun final : public QObject {
    Q_OBJECT
public:
    struct Parts {
        InputListModel& inputs;
        ResultListModel& results;
        ExtractionChoices& choices;
        ProgressDisplay& progress;
        BusyPointer& busy;
        MessageBoxes& messages;
    };

    explicit ExtractionRun(Parts parts, QObject* parent = nullptr);
    ~ExtractionRun() override;

    // Starts a run unless one is in progress.
    void Start();
    // Ends the run: after the file in hand when its result is here already, or at once,
    // before it, when a worker is still reading it (the reading is cancelled, a converter
    // killed, and whatever it returns dropped). Nothing when no run is in progress.
    void Stop();
    // The window closes: files being read are cancelled and the run takes no further step
    // (no message follows).
    void Abandon();

    bool InProgress() const { return m_inProgress; }
    // Tells every load of this run to stop (their child processes are killed).
    void CancelLoads();
    // True while a worker still loads a file (a closing window need not wait for it).
    bool HasWorkInFlight() const;

    // How the files of the last run (or the one in progress) went, for the summary.
    const FileCounts& LastRunFiles() const { return m_files; }

    // Blocks until every file being prepared has been read. For tests.
    void WaitForPreparedFiles();

signals:
    // True when a run begins; false when it ends, before its closing message.
    void RunningChanged(bool running);
    // After the final message has been closed and the run is over.
    void Finished();

private:
    // The file in turn read again, when what was read ahead no longer holds at its turn.
    struct Reread {
        std::shared_ptr<std::atomic<bool>> cancel;  // the worker's LoadControl flag
        BackgroundTask<PreparedFile> task;          // the file read and scanned on m_pool
    };

    // Runs step next: at once while the event loop had a turn within kYieldIntervalMs,
    // otherwise after giving the loop its turn. Steps chain through here instead of calling
    // each other, so a run of thousands of ready files neither recurses nor repaints the
    // window once per file.
    void Then(std::function<void()> next);
    void Pump();

    void StartFile(int i);
    void ContinueFile(int i, const QString& path);
    // Hands file i's result to `use` once it is read: taken from the look-ahead, or read
    // again when it no longer holds (see Holds); meanwhile the run returns to the event loop.
    void TakeFile(int i, const std::string& path, std::optional<BlockWindow> window, bool slow,
                  std::function<void()> use);
    // Whether a file read ahead still holds at its turn: the same path and window, and the
    // file unchanged since (one stat).
    static bool Holds(const PreparedFile& prepared, const std::string& path,
                      std::optional<BlockWindow> window);
    void ReadAgain(int i, const std::string& path, std::optional<BlockWindow> window, bool slow,
                   std::function<void()> use);
    // File i, in turn and not ready: resume runs once it is, and a slow file still not ready
    // once the loop has had its turn says so on the bar.
    void AwaitFile(int i, bool slow, std::function<void()> resume);
    // File i has been read, on a worker: the run resumes if it waits for that file.
    void FileArrived(int i);
    void FileReady(int i, bool html, const QString& dispatchFailure);
    void GatherNotes(std::vector<LoadNote>& notes);
    void ShowNotes();
    void Finish();
    void FinishStopped(int lastFile);
    void CancelJobsAfter(int i);
    // Hands the rows gathered so far to the result list: in one insertion at most every
    // kAppendIntervalMs, because each insertion makes the views do work.
    void AppendPendingRows(bool force);

    // The window the mode dispatch chooses now, or the failure to report at its line.
    std::optional<BlockWindow> ChooseWindow(QString& failure) const;
    QString ProgressText(const char* lead, int i) const;

    Parts m_parts;
    ErrorTrap m_trap;
    QThreadPool m_pool;                      // files read again in their turn
    WorkerPool m_workers;                    // files read ahead, and their archives' entries
    StateLineRule m_rule;                    // the run's, chosen at its start
    bool m_ocr = false;                      // the run's: scans read by OCR
    std::unique_ptr<RunFilesAhead> m_ahead;  // the run's files; before m_workers goes, it goes
    int m_filesAhead = 0;       // files prepared beyond the current one, taken when the run starts
    bool m_inProgress = false;  // RunInProgress
    BusyPointer::Hold m_busy;   // from the first file's kTakeBusyPointer step to the end
    int m_fileCount = 0;        // n, taken when the run starts
    int m_current = 0;          // the file in hand
    bool m_stopRequested = false;
    bool m_abandoned = false;
    std::optional<Reread> m_reread;            // of the file in turn, when it is read again
    std::optional<PreparedFile> m_fileInHand;  // the file in turn's result, once it is read
    std::vector<RowArena> m_pendingRows;       // rows of finished files not yet in the result list
    FileCounts m_files;                        // of this run's files taken so far
    QStringList m_notes;                       // gathered for the message before "Done."
    int m_noteCount = 0;
    QElapsedTimer m_sinceAppend;
    QElapsedTimer m_sinceYield;
    std::function<void()> m_next;  // the step Pump runs next
    bool m_pumping = false;
    bool m_yieldFirst = false;  // the click returns before the first file is processed
    int m_awaitedFile = 0;      // the file in turn that its worker has not yet finished (0: none)
    std::function<void()> m_resume;  // what follows when the awaited file is read
};

// The path as the file system wants it (the locale's encoding).
std::string NativePath(const QString& path);

}  // namespace tallistro
