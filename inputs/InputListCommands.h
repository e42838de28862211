#pragma once
// The plain ways to change the input list: add through the open dialog, remove the selected
// row, clear. Removal and clearing do nothing while the busy pointer is on; adding still works.

#include <optional>

#include "BusyPointer.h"
#include "FileDialogs.h"
#include "InputListModel.h"

namespace tallistro {

inline constexpr char kAddFilesTitle[] = "Add File(s) - Use Ctrl & Shift to select multiple files";
inline constexpr char kAddFilesFilter[] =
    "Text/HTML Files (*.txt *.htm *.html);;All Files (*);;"
    "Documents (*.pdf *.docx *.odt *.doc *.rtf *.pptx *.odp *.epub);;"
    "Mail (*.eml *.mbox *.mbx);;Spreadsheets (*.xlsx *.xlsm *.ods *.csv *.tsv);;"
    "Images (*.png *.jpg *.jpeg *.tif *.tiff);;"
    "Archives (*.zip *.tar *.tgz *.tar.gz *.tar.xz *.tar.bz2 *.tar.zst *.7z *.rar *.cab *.iso "
    "*.cpio *.lzh *.lha *.xar)";

// Appends the chosen files in the dialog's order; nothing when cancelled.
void AddFilesThroughDialog(FileDialogs& dialogs, InputListModel& list);

void RemoveSelectedRow(InputListModel& list, std::optional<int> selectedRow,
                       const BusyPointer& busy);

void ClearInputList(InputListModel& list, const BusyPointer& busy);

}  // namespace tallistro
