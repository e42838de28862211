#pragma once
// The result list's context menu: save the blocks as CSV, remove repeated blocks or blocks
// without a matching ZIP code, show the summary, and open or copy the source of the block
// under the pointer.
//
// Removing builds new batches from a snapshot and swaps them in at once (the old batches stay
// with any export still writing them). UI thread only.

#include <QKeySequence>
#include <QMenu>
#include <QPoint>
#include <QString>
#include <functional>
#include <utility>

#include "Clipboard.h"
#include "DesktopServices.h"
#include "MessageBoxes.h"
#include "ResultListModel.h"
#include "ResultOutputs.h"

namespace tallistro {

inline constexpr char kSaveCsvAction[] = "Save Results As CSV File\u2026";
inline constexpr char kRemoveDuplicatesAction[] = "Remove Duplicate Blocks";
inline constexpr char kRemoveUnmatchedAction[] = "Remove Blocks Without a Matching ZIP Code";
inline constexpr char kSummaryAction[] = "Summary\u2026";
inline constexpr char kOpenSourceAction[] = "Open Source File";
// The window's key for the summary, shown beside it in the menu.
inline QKeySequence SummaryShortcut() {
    return QKeySequence(Qt::CTRL | Qt::Key_I);
}
inline constexpr char kCopySourceAction[] = "Copy Source Path";

class ResultListCommands {
public:
    struct Parts {
        ResultListModel& results;
        ResultOutputs& outputs;
        MessageBoxes& messages;
        Clipboard& clipboard;
        DesktopServices& desktop;
        std::function<void()> showSummary;  // opens the Summary dialog (SummaryCommand)
    };
    explicit ResultListCommands(Parts parts) : m_parts(std::move(parts)) {}

    // The menu for the row under the pointer (-1: none); its actions are named by caption.
    QMenu* MakeMenu(int row, QWidget* parent);

    void SaveAsCsv() { m_parts.outputs.SaveAsCsv(); }
    void RemoveDuplicateBlocks();
    void RemoveBlocksWithoutMatchingZip();
    void OpenSourceFile(int row);
    void CopySourcePath(int row);

private:
    QString SourceOf(int row) const;

    Parts m_parts;
};

}  // namespace tallistro
