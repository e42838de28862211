#include "FileRows.h"

#include "DocumentText.h"
#include "RowScanner.h"

namespace tallistro {

RowArena ExtractFileRows(const std::string& path, BlockWindow window) {
    const std::string text = LoadDocumentText(path);
    RowArena rows;
    ScanRows(text, window, rows);
    rows.ShrinkToFit();  // done here, on the worker, so the result list can keep the batch as it is
    return rows;
}

}  // namespace tallistro
