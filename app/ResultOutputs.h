#pragma once
// The three outputs of the result list as the buttons run them: save as aligned text, open as
// a spreadsheet, copy to the clipboard. Each turns the busy pointer on while it works.

#include "BusyPointer.h"
#include "Clipboard.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "ProgressDisplay.h"
#include "ResultListModel.h"
#include "SpreadsheetLauncher.h"
#include "WorkbookFolder.h"

namespace tallistro {

inline constexpr char kSaveTextTitle[] = "Save";
inline constexpr char kSaveTextFilter[] = "Text Files (*.txt);;All Files (*)";
inline constexpr int kClipboardAttempts = 1000;

enum class ClipboardOutcome { NothingToCopy, Copied, Refused };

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
    explicit ResultOutputs(Parts parts) : m_parts(parts) {}

    void SaveAsText();       // PushButton2_Click
    void OpenAsSpreadsheet();  // PushButton12_Click
    void CopyToClipboard();  // PushButton18_Click

    bool SaveResultsAsExcelFileIsExcelInstalled();
    ClipboardOutcome CopyListviewToClipboard(const ListSource& list);

private:
    Parts m_parts;
};

// Each tries up to kClipboardAttempts times; true when the last attempt succeeded.
bool ClearClipboard(Clipboard& clipboard);
bool SetClipboardText(Clipboard& clipboard, const QString& text);

}  // namespace tallistro
