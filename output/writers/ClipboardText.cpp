/*
 * Builds the clipboard text of a list from its checked rows, using widths measured without
 * headers. Each cell is padded to its column's width and followed by a tab. Each line's last tab
 * and trailing spaces are then stripped before the CR LF. Every 4096 rows it checks the stop and
 * reports the position; a stop returns an empty string.
 */
#include "ClipboardText.h"

#include "ColumnWidths.h"

#include <vector>

namespace tallistro {

std::string ClipboardText(const ListSource& list, ExportProgress* progress) {
    auto stopped = [progress] { return StopRequested(progress); };
    const std::vector<std::size_t> widths = MeasureColumnWidths(list, false, stopped);
    std::string text;
    const int columns = static_cast<int>(widths.size());
    const std::size_t rows = list.RowCount();
    for (std::size_t r = 0; r < rows; ++r) {
        // The check at row 0 also catches a stop that cut the width measurement short, before any
        // text is built.
        if ((r & 0xFFF) == 0) {
            if (stopped()) {
                return {};
            }
            if (progress) {
                progress->SetPosition(static_cast<double>(r) / static_cast<double>(rows) * 100.0);
            }
        }
        if (!list.IsChecked(r)) {
            continue;
        }
        for (int k = 0; k < columns && k < list.ColumnCount(); ++k) {
            const std::string_view cell = list.CellText(r, k);
            text.append(cell);
            const std::size_t length = CharacterCount(cell);
            if (length < widths[static_cast<std::size_t>(k)]) {
                text.append(widths[static_cast<std::size_t>(k)] - length, ' ');
            }
            text.push_back('\t');
        }
        // With no columns no tab was appended, so nothing is removed.
        if (columns > 0) {
            text.pop_back();  // the last cell's tab
        }
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();  // may reach into earlier rows only through spaces, never past a CR LF
        }
        text.append("\r\n");
    }
    return text;
}

}  // namespace tallistro
