#pragma once
// The three outputs of the result list as the buttons run them: save as aligned text, open as
// a spreadsheet, copy to the clipboard.
//
// Each writes the rows the list held when its button was pressed (a snapshot, see
// ResultRows) on a worker (see BackgroundExport), holding the busy pointer until its closing
// message has been shown. One output at a time: a second output command during an export is
// ignored, as a second "Start Extracting" is during a run; the list itself stays free to
// grow or be cleared. Stop (Esc) ends an export with nothing written; Abandon (the window
// closing) ends it silently, so no message follows and no spreadsheet is launched.

#include <QString>

#include "BackgroundExport.h"
#include "BusyPointer.h"
#include "Clipboard.h"
#include "ExternalContract.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "ProgressDisplay.h"
#include "ResultListModel.h"
#include "SpreadsheetLauncher.h"
#include "WorkbookFolder.h"

namespace tallistro {

inline constexpr char kSaveTextTitle[] = "Save";
inline constexpr char kSaveTextFilter[] = "Text Files (*.txt);;All Files (*)";
inline constexpr char kSaveCsvFilter[] = "CSV Files (*.csv);;All Files (*)";
inline constexpr char kExportStoppedText[] = "Stopped. Nothing was saved.";
inline constexpr int kClipboardAttempts = 1000;
inline constexpr char kOpeningWorkbookText[] = "Opening the workbook in LibreOffice Calc..";

class ResultOutputs {
public:
    struct Parts {
        ResultListModel& results;
        ProgressDisplay& progress;
        BusyPointer& busy;
        MessageBoxes& messages;
        FileDialogs& dialogs;
        Clipboard& clipboard;
        SpreadsheetLauncher& spreadsheet;
        const WorkbookFolder& workbooks;
    };
    explicit ResultOutputs(Parts parts) : m_parts(parts), m_export(parts.progress) {}

    void SaveAsText();         // PushButton2_Click
    void SaveAsCsv();          // the result list's "Save Results As CSV File…"
    void OpenAsSpreadsheet();  // PushButton12_Click
    void CopyToClipboard();    // PushButton18_Click

    bool InProgress() const { return m_export.Running(); }
    void Stop() { m_export.Stop(); }
    // The abandoned export's completion step never runs, so its hold on the busy pointer
    // ends here, with the window.
    void Abandon() {
        m_export.Abandon();
        m_busy.Release();
    }
    // Finished() is emitted once an export's closing message has been shown.
    BackgroundExport& Export() { return m_export; }

private:
    // True when a spreadsheet program can open the workbook; otherwise tells the user so.
    bool ConfirmSpreadsheetProgram();
    // The save dialog, then the overwrite question for an existing file; empty when either is
    // declined. Failures of the dialog are reported at the place's save-dialog step.
    QString AskForSaveTarget(const contract::ReportPlace& place, const char* filter);
    // Starts work over a snapshot of the list; done runs on the UI thread with the busy
    // pointer still held, and the bar is idle again afterwards.
    bool StartExport(std::function<ExportOutcome(const ListSource&, ExportProgress&)> work,
                     std::function<void(ExportOutcome&)> done);
    // OpenAsSpreadsheet's completion step: the outcome reported, or the workbook at path opened.
    void WorkbookWritten(const ExportOutcome& outcome, const QString& path);
    // Starts the spreadsheet program on the workbook; a failure to start throws StepFailure.
    void LaunchSpreadsheet(const QString& path);

    Parts m_parts;
    BackgroundExport m_export;
    BusyPointer::Hold m_busy;  // held while m_export runs
    // Counts the commands that took the progress bar's text (an export, a spreadsheet
    // launch), so one that ends puts the idle text back only while the bar is still its own.
    unsigned m_barOwner = 0;
};

// Each tries up to kClipboardAttempts times; true when the last attempt succeeded.
bool ClearClipboard(Clipboard& clipboard);
bool SetClipboardText(Clipboard& clipboard, const QString& text);

}  // namespace tallistro
