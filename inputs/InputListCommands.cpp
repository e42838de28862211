/*
 * Carries out the input list's plain commands: adding files through the open dialog, removing the
 * selected row and clearing, the last two only while the busy pointer is off.
 */
#include "InputListCommands.h"

#include "FolderTree.h"

namespace tallistro {

void AddFilesThroughDialog(FileDialogs& dialogs, InputListModel& list) {
    const QStringList chosen =
        dialogs.OpenFiles(QString::fromUtf8(kAddFilesTitle), QString::fromUtf8(kAddFilesFilter));
    // A single choice is appended untouched; several are each passed through CollapseSeparators,
    // so "a//b" becomes "a/b". A cancelled dialog leaves rows empty, and Append then does nothing.
    if (chosen.size() == 1) {
        list.Append(chosen.front());  // one file: its path unchanged
        return;
    }
    std::vector<QString> rows;
    rows.reserve(static_cast<std::size_t>(chosen.size()));
    for (const QString& path : chosen) {
        rows.push_back(QString::fromStdString(CollapseSeparators(path.toStdString())));
    }
    list.Append(rows);
}

void RemoveSelectedRow(InputListModel& list, std::optional<int> selectedRow,
                       const BusyPointer& busy) {
    // The busy check comes first; a selected row out of range is ignored by Remove.
    if (busy.IsOn() || list.Count() == 0 || !selectedRow) {
        return;
    }
    list.Remove(*selectedRow);
}

void ClearInputList(InputListModel& list, const BusyPointer& busy) {
    if (!busy.IsOn()) {
        list.Clear();
    }
}

}  // namespace tallistro
