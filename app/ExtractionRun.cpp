#include "ExtractionRun.h"

#include <QFile>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <exception>

#include "ExternalContract.h"
#include "FileKind.h"
#include "FileRows.h"
#include "PoolTask.h"
#include "QueuedCall.h"
#include "ShownText.h"

namespace tallistro {

namespace {

// The report place of "Start Extracting" and its numbered steps.
namespace Step = contract::StartExtracting;

// How many files beyond the current one are prepared ahead, per worker thread.
constexpr int kFilesAheadPerThread = 16;
constexpr qint64 kAppendIntervalMs = 100;
constexpr qint64 kYieldIntervalMs = 15;
// The notes message lists this many in full, then counts the rest.
constexpr int kNotesShown = 5;

std::optional<std::int32_t> ConvertCount(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<std::int32_t>(value) : std::nullopt;
}

}  // namespace

std::string NativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

ExtractionRun::ExtractionRun(Parts parts, QObject* parent)
    : QObject(parent),
      m_parts(parts),
      m_trap(parts.messages, Step::kPlace),
      m_workers(static_cast<unsigned>(std::max(1, QThread::idealThreadCount()))) {}

ExtractionRun::~ExtractionRun() {
    CancelJobsAfter(0);
    m_ahead.reset();  // the files in hand end on m_workers, which joins them as it goes
    m_reread.reset();
    PoolTask::WaitForAll(m_pool);
}

void ExtractionRun::CancelLoads() {
    CancelJobsAfter(0);
}

void ExtractionRun::CancelJobsAfter(int i) {
    if (m_ahead) {
        m_ahead->CancelAfter(i);
    }
    if (m_reread && m_current > i) {
        m_reread->cancel->store(true, std::memory_order_relaxed);
    }
}

void ExtractionRun::Abandon() {
    m_abandoned = true;
    CancelJobsAfter(0);
    if (m_reread) {
        m_reread->task.Abandon();
    }
    m_next = nullptr;
    m_resume = nullptr;
    m_awaitedFile = 0;
    m_busy.Release();
}

void ExtractionRun::Stop() {
    if (!m_inProgress || m_stopRequested || m_fileCount == 0) {
        return;
    }
    m_stopRequested = true;
    if (m_awaitedFile != 0) {
        // The file in hand is still being read on a worker (a hung converter, a huge page):
        // it is cancelled too, and the run ends now with the files before it. What its
        // reading still returns is dropped (FileArrived finds nothing awaited).
        const int inHand = std::exchange(m_awaitedFile, 0);
        m_resume = nullptr;
        Then([this, inHand] { FinishStopped(inHand - 1); });
        return;
    }
    CancelJobsAfter(m_current);  // the file in hand is here already: its rows are kept
}

bool ExtractionRun::HasWorkInFlight() const {
    return m_workers.Busy() || m_pool.activeThreadCount() > 0;
}

void ExtractionRun::WaitForPreparedFiles() {
    m_workers.WaitUntilIdle();
    PoolTask::WaitForAll(m_pool);
}

void ExtractionRun::Start() {
    if (m_inProgress || m_abandoned) {
        return;
    }
    m_filesAhead = kFilesAheadPerThread * static_cast<int>(m_workers.Threads());
    m_inProgress = true;
    if (m_parts.inputs.Count() <= 0) {
        m_trap.Run(Step::kNoFiles,
                   [&] { m_parts.messages.Inform(QStringLiteral("No files added.")); });
        m_inProgress = false;
        emit Finished();
        return;
    }
    m_fileCount = m_parts.inputs.Count();
    // The paths as they are now: files are read ahead from these, and each is checked
    // against the list when its turn comes.
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(m_fileCount));
    for (int row = 0; row < m_fileCount; ++row) {
        paths.push_back(NativePath(m_parts.inputs.Text(row)));
    }
    // The rule is the run's own: a run's blocks are all found, and read, by one rule.
    m_rule = StateLineRule{&kStateCodeTable, m_parts.choices.FindsWiderForms()};
    m_ocr = m_parts.choices.ReadsScans();
    m_ahead = std::make_unique<RunFilesAhead>(
        m_workers, std::move(paths), static_cast<std::size_t>(m_filesAhead), m_rule, m_ocr);
    m_notes.clear();
    m_noteCount = 0;
    m_files = {};
    m_stopRequested = false;
    emit RunningChanged(true);
    m_sinceAppend.start();
    m_sinceYield.start();
    m_yieldFirst = true;
    StartFile(1);
}

void ExtractionRun::Then(std::function<void()> next) {
    if (m_abandoned) {
        return;
    }
    m_next = std::move(next);
    if (m_pumping) {
        return;  // the running Pump picks it up
    }
    if (m_yieldFirst || m_sinceYield.elapsed() >= kYieldIntervalMs) {
        m_yieldFirst = false;
        m_sinceYield.restart();
        QTimer::singleShot(0, this, &ExtractionRun::Pump);
    } else {
        Pump();
    }
}

void ExtractionRun::Pump() {
    m_pumping = true;
    while (m_next) {
        if (m_sinceYield.elapsed() >= kYieldIntervalMs) {
            m_sinceYield.restart();
            QTimer::singleShot(0, this, &ExtractionRun::Pump);  // the loop's turn first
            break;
        }
        std::exchange(m_next, nullptr)();
    }
    m_pumping = false;
}

QString ExtractionRun::ProgressText(const char* lead, int i) const {
    // Built in place: this runs for every file.
    QString text = QLatin1String(lead);  // the leads are ASCII
    text.reserve(text.size() + 24);
    text += QString::number(i);
    text += QLatin1String(" of ");
    text += QString::number(m_parts.inputs.Count());
    return text;
}

void ExtractionRun::StartFile(int i) {
    if (m_stopRequested) {
        FinishStopped(i - 1);
        return;
    }
    m_current = i;
    QString path;
    const bool haveRow = m_trap.Run(Step::kReadInputRow, [&] {
        if (i > m_parts.inputs.Count()) {
            throw StepFailure(QStringLiteral("The input list has no row %1 any more.").arg(i));
        }
        path = m_parts.inputs.Text(i - 1);
    });
    m_trap.Run(Step::kProgressValue, [&] {
        m_parts.progress.SetValue(static_cast<double>(i) / m_parts.inputs.Count() * 100.0);
    });
    m_trap.Run(Step::kProgressText, [&] {
        m_parts.progress.SetText(ProgressText("Please wait.. Processing file ", i));
    });
    // The event loop's turn (see Then), then go on with this file.
    Then([this, i, path, haveRow] {
        if (haveRow) {
            ContinueFile(i, path);
        } else if (i < m_fileCount) {
            StartFile(i + 1);
        } else {
            Finish();
        }
    });
}

std::optional<BlockWindow> ExtractionRun::ChooseWindow(QString& failure) const {
    // The mode whose caption equals the list's text, read now; a count that is not a number
    // is reported at Step::kCountNotANumber.
    const std::optional<ExtractionMode> mode =
        FindModeByCaption(m_parts.choices.ModeText().toStdString());
    if (!mode) {
        return std::nullopt;  // no mode selected: nothing is extracted from this file
    }
    if (!mode->userCounts) {
        return mode->window;
    }
    const QString aboveText = m_parts.choices.LinesAboveText();
    const QString belowText = m_parts.choices.LinesBelowText();
    const std::optional<std::int32_t> above = ConvertCount(aboveText);
    const std::optional<std::int32_t> below = ConvertCount(belowText);
    if (!above || !below) {
        failure = QStringLiteral(
                      "The number of lines %1 (\"%2\") is not a number; choose one in the %3 list.")
                      .arg(!above ? QStringLiteral("above") : QStringLiteral("below"),
                           !above ? aboveText : belowText,
                           !above ? QStringLiteral("X") : QStringLiteral("Y"));
        return std::nullopt;
    }
    return BlockWindow{*above, *below};
}

void ExtractionRun::ContinueFile(int i, const QString& path) {
    m_trap.Run(Step::kTakeBusyPointer, [&] {
        if (!m_busy.IsHeld()) {
            m_busy = m_parts.busy.Take();
        }
    });
    bool html = false;
    bool slow = false;  // pages, PDFs, word-processor files and archives take longer
    m_trap.Run(Step::kKindOfFile, [&] {
        const DocumentKind kind = KindOfDocument(path.toStdString());
        html = kind == DocumentKind::Html;
        slow = IsSlowKind(kind);
    });

    QString dispatchFailure;
    const std::optional<BlockWindow> window = ChooseWindow(dispatchFailure);
    if (!m_stopRequested) {
        m_ahead->SetWindow(window);  // the files started from now on are read with it
    }
    TakeFile(i, NativePath(path), window, slow,
             [this, i, html, dispatchFailure] { FileReady(i, html, dispatchFailure); });
}

void ExtractionRun::TakeFile(int i, const std::string& path, std::optional<BlockWindow> window,
                             bool slow, std::function<void()> use) {
    std::optional<PreparedFile> prepared = m_ahead->TryTake([this, i] {
        // On the worker that finished file i.
        PostQueuedCall(*this, [this, i] { FileArrived(i); });
    });
    if (!prepared) {
        AwaitFile(i, slow, [this, i, path, window, slow, use = std::move(use)]() mutable {
            TakeFile(i, path, window, slow, std::move(use));
        });
        return;
    }
    if (!Holds(*prepared, path, window)) {
        ReadAgain(i, path, window, slow, std::move(use));
        return;
    }
    m_fileInHand = std::move(prepared);
    Then(std::move(use));
}

bool ExtractionRun::Holds(const PreparedFile& prepared, const std::string& path,
                          std::optional<BlockWindow> window) {
    // Changed (or gone) since it was read ahead: read it now, as if nothing had been prepared.
    return !prepared.outcome.cancelled && prepared.path == path && prepared.window == window &&
           StatFileIdentity(prepared.path) == prepared.identity;
}

void ExtractionRun::ReadAgain(int i, const std::string& path, std::optional<BlockWindow> window,
                              bool slow, std::function<void()> use) {
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_reread.emplace(Reread{cancel, {}});
    WorkerPool* const workers = &m_workers;
    m_reread->task.Start(m_pool, *this,
                         [path, window, rule = m_rule, ocr = m_ocr, cancel, workers] {
                             return PrepareFile(path, window, rule, ocr, *cancel, *workers);
                         });
    auto taken = [this, use = std::move(use)]() mutable {
        m_fileInHand = m_reread->task.Take();
        m_reread.reset();
        Then(std::move(use));
    };
    if (m_reread->task.Ready()) {
        taken();
        return;
    }
    m_reread->task.WhenDone([this, i] { FileArrived(i); });
    AwaitFile(i, slow, std::move(taken));
}

void ExtractionRun::AwaitFile(int i, bool slow, std::function<void()> resume) {
    // A slow file gets the time left of the loop's turn before the bar asks for patience.
    const qint64 graceMs = std::max<qint64>(0, kYieldIntervalMs - m_sinceYield.elapsed());
    m_sinceYield.restart();  // waiting for the worker returns to the event loop
    m_awaitedFile = i;
    m_resume = std::move(resume);
    if (slow) {
        QTimer::singleShot(std::chrono::milliseconds(graceMs), this, [this, i] {
            if (m_awaitedFile == i) {
                m_trap.Run(Step::kPatienceText, [&] {
                    m_parts.progress.SetText(
                        ProgressText("Please wait patiently.. Processing file ", i));
                });
            }
        });
    }
}

void ExtractionRun::FileArrived(int i) {
    if (m_awaitedFile == i && m_resume) {
        m_awaitedFile = 0;
        Then(std::exchange(m_resume, nullptr));
    }
}

void ExtractionRun::FileReady(int i, bool html, const QString& dispatchFailure) {
    if (m_abandoned || !m_fileInHand) {
        return;
    }
    PreparedFile prepared = std::move(*m_fileInHand);
    m_fileInHand.reset();
    FileOutcome& outcome = prepared.outcome;

    // A file whose mode could not be chosen gives no rows: it failed as far as the list goes.
    CountFile(m_files, dispatchFailure.isEmpty() ? ResultOf(outcome) : FileResult::Failed);
    GatherNotes(outcome.notes);
    if (!outcome.error.empty()) {
        m_trap.Report(html ? Step::kPageUnreadable : Step::kFileUnreadable,
                      QString::fromStdString(outcome.error));
    }
    if (!dispatchFailure.isEmpty()) {
        m_trap.Report(Step::kCountNotANumber, dispatchFailure);
    } else if (outcome.error.empty()) {
        // Every block's lines, then one empty row.
        m_pendingRows.push_back(std::move(outcome.rows));
        AppendPendingRows(false);
    }
    if (m_stopRequested && i < m_fileCount) {
        Then([this, i] { FinishStopped(i); });
    } else if (i < m_fileCount) {
        Then([this, i] { StartFile(i + 1); });
    } else {
        Then([this] { Finish(); });
    }
}

void ExtractionRun::GatherNotes(std::vector<LoadNote>& notes) {
    for (LoadNote& note : notes) {
        const QString message = ShownText(note.message);
        if (note.once && m_notes.contains(message)) {
            continue;
        }
        ++m_noteCount;
        if (m_notes.size() < kNotesShown || note.once) {
            m_notes.push_back(message);
        }
    }
}

void ExtractionRun::ShowNotes() {
    if (m_noteCount == 0) {
        return;
    }
    QString text = m_noteCount == 1
                       ? QStringLiteral("1 note on the files read:")
                       : QStringLiteral("%1 notes on the files read:").arg(m_noteCount);
    for (const QString& note : m_notes) {
        text += QStringLiteral("\n") + note;
    }
    if (m_noteCount > m_notes.size()) {
        text += QStringLiteral("\n... and %1 more.").arg(m_noteCount - m_notes.size());
    }
    m_trap.Run(Step::kNotes, [&] { m_parts.messages.Inform(text); });
}

void ExtractionRun::AppendPendingRows(bool force) {
    if (m_pendingRows.empty() || (!force && m_sinceAppend.elapsed() < kAppendIntervalMs)) {
        return;
    }
    m_trap.Run(Step::kAppendRows, [&] {
        if (m_rule.wide) {
            m_parts.results.MarkFoundByWideRule();
        }
        m_parts.results.AppendRows(std::move(m_pendingRows));
    });
    m_pendingRows.clear();
    m_sinceAppend.restart();
}

void ExtractionRun::Finish() {
    AppendPendingRows(true);
    m_ahead.reset();
    m_trap.Run(Step::kReleaseBusyPointer, [&] { m_busy.Release(); });
    m_trap.Run(Step::kResetProgressValue, [&] { m_parts.progress.SetValue(0); });
    m_trap.Run(Step::kIdleProgressText,
               [&] { m_parts.progress.SetText(QString::fromUtf8(kIdleProgressText)); });
    emit RunningChanged(false);
    ShowNotes();
    m_trap.Run(Step::kDone, [&] { m_parts.messages.Inform(QStringLiteral("Done.")); });
    m_inProgress = false;
    emit Finished();
}

void ExtractionRun::FinishStopped(int lastFile) {
    AppendPendingRows(true);
    CancelJobsAfter(lastFile);
    m_ahead.reset();
    m_busy.Release();
    m_parts.progress.SetValue(0);
    m_parts.progress.SetText(QString::fromUtf8(kIdleProgressText));
    emit RunningChanged(false);
    m_parts.messages.Inform(
        QStringLiteral("Stopped after file %1 of %2.").arg(lastFile).arg(m_fileCount));
    m_stopRequested = false;
    m_inProgress = false;
    emit Finished();
}

}  // namespace tallistro
