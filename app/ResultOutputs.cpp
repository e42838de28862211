/*
 * Writes the result list to a text file, a CSV file, a new spreadsheet workbook or the clipboard.
 * Each output first checks InProgress. It then hands StartExport two functions: a work function
 * that runs off the window's thread against a snapshot of the rows, and a done function that
 * reports the outcome. StartExport holds the busy pointer for the export's span and resets the bar
 * afterwards. m_barOwner counts who last claimed the bar's text, so a finished export does not
 * blank the text a workbook launch has just put up.
 */
#include "ResultOutputs.h"

#include <QFile>

#include "AlignedTextExport.h"
#include "ClipboardText.h"
#include "ErrorReport.h"
#include "PathExists.h"
#include "RecordsCsvExport.h"
#include "RecordsWorkbook.h"
#include "RowsListSource.h"
#include "ShownText.h"

namespace tallistro {

namespace {

// Tries up to kClipboardAttempts times with no pause in between and stops at the first success.
// False means every attempt failed.
template <typename Attempt>
bool Retry(Attempt&& attempt) {
    for (int tries = 0; tries < kClipboardAttempts; ++tries) {
        if (attempt()) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool ClearClipboard(Clipboard& clipboard) {
    return Retry([&] { return clipboard.Clear(); });
}

bool SetClipboardText(Clipboard& clipboard, const QString& text) {
    return Retry([&] { return clipboard.SetText(text); });
}

// The snapshot and the column-0 header are taken now, when the user asks. The shared_ptr keeps the
// rows alive while the work reads them, whatever the list does meanwhile. If m_export refuses to
// start, neither the bar owner nor the busy pointer changes, and the function returns false.
bool ResultOutputs::StartExport(
    std::function<ExportOutcome(const ListSource&, ExportProgress&)> work,
    std::function<void(ExportOutcome&)> done) {
    auto rows = std::make_shared<ResultRowsSnapshot>(m_parts.results.Snapshot());
    std::string header = m_parts.results.HeaderText(0);
    const bool started = m_export.Start(
        [rows, header = std::move(header), work = std::move(work)](ExportProgress& progress) {
            const RowsListSource list(*rows, header);
            return work(list, progress);
        },
        [this, done = std::move(done)](ExportOutcome& outcome) {
            // Example: this export made m_barOwner 3. If done launches the workbook,
            // LaunchSpreadsheet raises it to 4, so the idle text is not written over the launch's
            // opening text.
            const unsigned owner = m_barOwner;
            done(outcome);
            m_busy.Release();
            m_parts.progress.SetValue(0);
            if (m_barOwner == owner) {  // done did not hand the bar to a launch
                m_parts.progress.SetText(QString::fromUtf8(kIdleProgressText));
            }
        });
    if (started) {
        // Claiming the bar here also stops an earlier launch's watch handler from resetting text
        // that now belongs to this export.
        ++m_barOwner;
        m_busy = m_parts.busy.Take();
    }
    return started;
}

// The dialog runs under an ErrorTrap, so a failure inside it is reported at the save-dialog step
// and leaves path empty. An empty result means a cancel, a failure or a declined overwrite, and
// the callers treat all three the same way.
QString ResultOutputs::AskForSaveTarget(const contract::ReportPlace& place, const char* filter) {
    ErrorTrap trap(m_parts.messages, place);
    QString path;
    trap.Run(contract::kSaveDialogStep, [&] {
        path =
            m_parts.dialogs.SaveFile(QString::fromUtf8(kSaveTextTitle), QString::fromUtf8(filter));
    });
    if (path.isEmpty()) {
        return {};
    }
    if (PathExists(path) &&
        !m_parts.messages.Ask(QStringLiteral("Are you sure you wish to overwrite ") +
                              ShownText(path) + QStringLiteral(" ?"))) {
        return {};
    }
    return path;
}

void ResultOutputs::SaveAsText() {
    if (InProgress()) {
        return;
    }
    const QString path = AskForSaveTarget(contract::kSaveTextPlace, kSaveTextFilter);
    if (path.isEmpty() || InProgress()) {
        return;  // cancelled, or another output began while the dialog was open
    }
    // encodeName turns the path into the file system's local 8-bit encoding for the
    // std::string-based writer.
    const std::string target = QFile::encodeName(path).toStdString();
    StartExport(
        [target](const ListSource& list, ExportProgress& progress) {
            ExportOutcome outcome;
            outcome.ok = SaveAlignedText(list, target, &progress, outcome.error);
            return outcome;
        },
        [this](ExportOutcome& outcome) {
            if (outcome.stopped) {
                m_parts.messages.Inform(QString::fromUtf8(kExportStoppedText));
            } else if (!outcome.ok) {
                // One report naming the file and the reason; the old file, if any, is untouched.
                ErrorTrap(m_parts.messages, contract::kWriteTextPlace)
                    .Report(contract::kWriteStep, QString::fromStdString(outcome.error));
            } else {
                m_parts.messages.Inform(QStringLiteral("Done."));
            }
        });
}

void ResultOutputs::SaveAsCsv() {
    if (InProgress()) {
        return;
    }
    const QString path = AskForSaveTarget(contract::kSaveCsvPlace, kSaveCsvFilter);
    if (path.isEmpty() || InProgress()) {
        return;
    }
    const std::string target = QFile::encodeName(path).toStdString();
    // The blocks' records come from the batches themselves, so the work keeps its own snapshot.
    auto rows = std::make_shared<ResultRowsSnapshot>(m_parts.results.Snapshot());
    StartExport(
        [target, rows](const ListSource&, ExportProgress&) {
            ExportOutcome outcome;
            outcome.ok = SaveRecordsCsv(*rows, target, outcome.error);
            return outcome;
        },
        [this](ExportOutcome& outcome) {
            if (outcome.stopped) {
                m_parts.messages.Inform(QString::fromUtf8(kExportStoppedText));
            } else if (!outcome.ok) {
                ErrorTrap(m_parts.messages, contract::kWriteCsvPlace)
                    .Report(contract::kWriteStep, QString::fromStdString(outcome.error));
            } else {
                m_parts.messages.Inform(QStringLiteral("Done."));
            }
        });
}

bool ResultOutputs::ConfirmSpreadsheetProgram() {
    if (m_parts.spreadsheet.IsAvailable()) {
        return true;
    }
    m_parts.messages.Inform(
        QStringLiteral("Excel is not installed on this computer. You need to have it installed to "
                       "use this software without error."));
    return false;
}

// The program check comes before the row check, so a missing spreadsheet program is reported even
// when the list is empty. An empty list with the program present simply returns.
void ResultOutputs::OpenAsSpreadsheet() {
    if (InProgress()) {
        return;
    }
    namespace Step = contract::OpenSpreadsheet;
    ErrorTrap trap(m_parts.messages, Step::kPlace);
    if (!ConfirmSpreadsheetProgram()) {
        m_parts.messages.Inform(
            QStringLiteral("Excel is not installed on this computer. You need to have it installed "
                           "to use this feature."));
        return;
    }
    if (m_parts.results.RowCount() == 0) {
        return;
    }
    QString path;
    // An empty path from NewWorkbookPath becomes a StepFailure, which the trap reports at the
    // write step with the folder's error. Run then returns false and no export starts.
    const bool named = trap.Run(Step::kWriteWorkbook, [&] {
        QString folderError;
        path = m_parts.workbooks.NewWorkbookPath(folderError);
        if (path.isEmpty()) {
            throw StepFailure(folderError);
        }
    });
    if (!named) {
        return;
    }
    const std::string target = QFile::encodeName(path).toStdString();
    // The "Records" sheet reads the blocks' sources from the batches: the same rows as the
    // list's own snapshot, taken at the same moment.
    auto rows = std::make_shared<ResultRowsSnapshot>(m_parts.results.Snapshot());
    // path is captured by value into the done function, so the launch opens the very file this
    // work wrote.
    StartExport(
        [target, rows](const ListSource& list, ExportProgress& progress) {
            ExportOutcome outcome;
            outcome.ok = WriteRecordsWorkbook(list, *rows, rows->FieldRule(), target, &progress,
                                              outcome.report, outcome.error);
            return outcome;
        },
        [this, path](ExportOutcome& outcome) { WorkbookWritten(outcome, path); });
}

// Runs as the workbook export's done function. A launch failure thrown as StepFailure is caught by
// the trap at the launch step, and the sheet and split-cell notes follow either way. Example:
// 2,500,000 rows need 3 sheets, since two sheets hold only 2,097,150.
void ResultOutputs::WorkbookWritten(const ExportOutcome& outcome, const QString& path) {
    namespace Step = contract::OpenSpreadsheet;
    ErrorTrap after(m_parts.messages, Step::kPlace);
    if (outcome.stopped) {
        m_parts.messages.Inform(QString::fromUtf8(kExportStoppedText));
        return;
    }
    if (!outcome.ok) {
        after.Report(Step::kWriteWorkbook, QString::fromStdString(outcome.error));
        return;
    }
    after.Run(Step::kLaunch, [&] { LaunchSpreadsheet(path); });
    if (outcome.report.sheets > 1) {
        m_parts.messages.Inform(
            QStringLiteral("The results continue on %1 sheets, \"Results\" to "
                           "\"Results (%1)\": a sheet holds 1,048,575 rows below its header.")
                .arg(outcome.report.sheets));
    }
    if (outcome.report.splitCells > 0) {
        m_parts.messages.Inform(
            QStringLiteral("%1 result(s) held more text than a spreadsheet "
                           "cell takes (32,767 characters); "
                           "the rest of their text continues in the next column.")
                .arg(outcome.report.splitCells));
    }
}

// The watch handler is installed before the launch, so it is in place whenever the watch ends. It
// restores the idle text only while this launch still owns the bar, and it shows any failure. An
// immediate failure resets the bar unconditionally and throws to WorkbookWritten's trap.
void ResultOutputs::LaunchSpreadsheet(const QString& path) {
    // The bar says so while the program starts, until its watch ends (unless a later command
    // has taken the bar by then).
    const unsigned launch = ++m_barOwner;
    m_parts.progress.SetText(QString::fromUtf8(kOpeningWorkbookText));
    m_parts.spreadsheet.SetLaunchWatchHandler([this, launch](const QString& failure) {
        if (m_barOwner == launch) {
            m_parts.progress.SetText(QString::fromUtf8(kIdleProgressText));
        }
        if (!failure.isEmpty()) {
            m_parts.messages.ReportError(ShownText(failure));
        }
    });
    QString error;
    if (!m_parts.spreadsheet.OpenAsNewWorkbook(path, error)) {
        m_parts.progress.SetText(QString::fromUtf8(kIdleProgressText));
        throw StepFailure(error);  // reported at the launch step
    }
}

void ResultOutputs::CopyToClipboard() {
    if (InProgress()) {
        return;
    }
    const QString copied = QStringLiteral(
        "Results have been copied to the clipboard.\r\r"
        "Click a text area where you normally type and press Ctrl+V to paste the clipboard.");
    if (m_parts.results.RowCount() == 0) {
        m_parts.messages.Inform(copied);  // nothing to copy: the clipboard keeps what it holds
        return;
    }
    // This text stays up while the worker builds the clipboard text, and StartExport's done
    // function puts the idle text back.
    m_parts.progress.SetText(QStringLiteral("Copying text to clipboard.. please wait.."));
    StartExport(
        [](const ListSource& list, ExportProgress& progress) {
            ExportOutcome outcome;
            const std::string text = ClipboardText(list, &progress);
            // A requested stop leaves outcome.text empty, so partly built text is discarded.
            outcome.ok = !progress.Stop()->Requested();
            if (outcome.ok) {
                outcome.text = QString::fromStdString(
                    text);  // the conversion too stays off the window's thread
            }
            return outcome;
        },
        [this, copied](ExportOutcome& outcome) {
            if (outcome.stopped) {
                m_parts.messages.Inform(QString::fromUtf8(kExportStoppedText));
                return;
            }
            bool set = false;
            namespace Step = contract::CopyToClipboard;
            ErrorTrap(m_parts.messages, Step::kPlace).Run(Step::kCopy, [&] {
                // The clipboard is cleared first. SetClipboardText sits left of the &&, so the
                // text is tried even when clearing failed, and set is true only when both
                // succeeded.
                const bool cleared = ClearClipboard(m_parts.clipboard);
                set = SetClipboardText(m_parts.clipboard, outcome.text) && cleared;
            });
            // set also stays false when the trap caught a failure, so the busy message follows
            // that report.
            if (!set) {
                m_parts.messages.Inform(
                    QStringLiteral("The results could not be copied: another program keeps the "
                                   "clipboard busy.\r\rPlease try "
                                   "again."));
            } else {
                m_parts.messages.Inform(copied);
            }
        });
}

}  // namespace tallistro
