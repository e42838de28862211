#include "ResultOutputs.h"

#include <QFile>

#include "AlignedTextExport.h"
#include "ClipboardText.h"
#include "ErrorReport.h"
#include "FileExistsByDate.h"
#include "ProgressBarExport.h"
#include "WorkbookExport.h"

namespace tallistro {

namespace {

const QString kForm = QStringLiteral("Form1");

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

void ResultOutputs::SaveAsText() {
    ErrorTrap trap(m_parts.messages, kForm, QStringLiteral("PushButton2_Click"));
    QString path;
    trap.Run(100, [&] {
        path = m_parts.dialogs.SaveFile(QString::fromUtf8(kSaveTextTitle), QString::fromUtf8(kSaveTextFilter));
    });
    if (path.isEmpty()) {
        return;
    }
    if (FileExistsByDate(path) &&
        !m_parts.messages.Ask(QStringLiteral("Are you sure you wish to overwrite ") + path + QStringLiteral(" ?"))) {
        return;
    }
    BusyPointer::Hold busy = m_parts.busy.Take();
    ProgressBarExport progress(&m_parts.progress);
    std::string error;
    const bool saved =
        SaveListviewProperlySpaced(m_parts.results, QFile::encodeName(path).toStdString(), &progress, error);
    busy.Release();
    if (!saved) {
        // One report naming the file and the reason; the old file, if any, is untouched.
        ErrorTrap(m_parts.messages, QStringLiteral("Main"), QStringLiteral("SaveListviewProperlySpaced"))
            .Report(108, QString::fromStdString(error));
        return;
    }
    m_parts.messages.Inform(QStringLiteral("Done."));
}

bool ResultOutputs::SaveResultsAsExcelFileIsExcelInstalled() {
    if (m_parts.spreadsheet.IsAvailable()) {
        return true;
    }
    m_parts.messages.Inform(QStringLiteral(
        "Excel is not installed on this computer. You need to have it installed to use this software without error."));
    return false;
}

void ResultOutputs::OpenAsSpreadsheet() {
    ErrorTrap trap(m_parts.messages, kForm, QStringLiteral("PushButton12_Click"));
    if (!SaveResultsAsExcelFileIsExcelInstalled()) {
        m_parts.messages.Inform(QStringLiteral(
            "Excel is not installed on this computer. You need to have it installed to use this feature."));
        return;
    }
    if (m_parts.results.RowCount() == 0) {
        return;
    }
    BusyPointer::Hold busy = m_parts.busy.Take();
    QString path;
    WorkbookReport report;
    bool written = trap.Run(104, [&] {
        QString folderError;
        path = m_parts.workbooks.NewWorkbookPath(folderError);
        if (path.isEmpty()) {
            throw StepFailure(folderError);
        }
        ProgressBarExport progress(nullptr);
        std::string error;
        if (!WriteWorkbook(m_parts.results, QFile::encodeName(path).toStdString(), &progress, report, error)) {
            throw StepFailure(QString::fromStdString(error));
        }
    });
    if (written) {
        trap.Run(106, [&] {
            QString error;
            if (!m_parts.spreadsheet.OpenAsNewWorkbook(path, error)) {
                throw StepFailure(error);
            }
        });
    }
    busy.Release();
    if (written && report.splitCells > 0) {
        m_parts.messages.Inform(
            QStringLiteral("%1 result(s) held more text than a spreadsheet cell takes (32,767 characters); "
                           "the rest of their text continues in the next column.")
                .arg(report.splitCells));
    }
}

ClipboardOutcome ResultOutputs::CopyListviewToClipboard(const ListSource& list) {
    if (list.RowCount() == 0) {
        return ClipboardOutcome::NothingToCopy;
    }
    ProgressBarExport progress(nullptr);
    const std::string text = ClipboardText(list, &progress);
    const bool cleared = ClearClipboard(m_parts.clipboard);
    const bool set = SetClipboardText(m_parts.clipboard, QString::fromStdString(text));
    return cleared && set ? ClipboardOutcome::Copied : ClipboardOutcome::Refused;
}

void ResultOutputs::CopyToClipboard() {
    ErrorTrap trap(m_parts.messages, kForm, QStringLiteral("PushButton18_Click"));
    m_parts.progress.SetText(QStringLiteral("Copying text to clipboard.. please wait.."));
    BusyPointer::Hold busy = m_parts.busy.Take();
    ClipboardOutcome outcome = ClipboardOutcome::Copied;
    trap.Run(104, [&] { outcome = CopyListviewToClipboard(m_parts.results); });
    if (outcome == ClipboardOutcome::Refused) {
        m_parts.messages.Inform(QStringLiteral(
            "The results could not be copied: another program keeps the clipboard busy.\r\rPlease try again."));
    } else {
        m_parts.messages.Inform(QStringLiteral("Results have been copied to the clipboard.\r\r"
                                               "Click a text area where you normally type and press Ctrl+V to "
                                               "paste the clipboard."));
    }
    busy.Release();
    m_parts.progress.SetText(QString::fromUtf8(kIdleProgressText));
}

}  // namespace tallistro
