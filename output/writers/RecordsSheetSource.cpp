/*
 * Gives the Records sheet its headers, its count and also cells, and how each column is shown.
 * Field columns are passed to the subclass's FieldText. The two further columns read m_copies, and
 * ColumnCount shows them only when it is not null.
 */
#include "RecordsSheetSource.h"

#include "WorkbookExport.h"

namespace tallistro {

namespace {

// Count and also follow the eleven field columns, at 11 and 12; text is the last field column, at
// 10.
constexpr int kCountColumn = RecordsSheetSource::kFieldColumns;
constexpr int kAlsoColumn = kCountColumn + 1;
constexpr int kTextColumn = RecordsSheetSource::kFieldColumns - 1;

}  // namespace

std::string RecordsSheetSource::HeaderText(int column) const {
    static constexpr const char* kHeaders[] = {"file", "line",  "block", "name", "street",
                                               "city", "state", "zip",   "zip4", "flags",
                                               "text", "count", "also"};
    return kHeaders[column];
}

std::string_view RecordsSheetSource::CellText(std::size_t row, int column) const {
    if (column < kFieldColumns) {
        return FieldText(row, column);
    }
    // m_cell is shared by both extra columns, so the view returned is valid only until the next
    // count or also cell.
    m_cell.clear();
    if (column == kCountColumn) {
        m_cell = std::to_string(m_copies->Count(row));
    } else {
        // At most kAlsoCellPlaces places are listed, and the text is bounded by kCellCharacters.
        m_copies->AppendAlsoCell(m_cell, row, kAlsoCellPlaces, kCellCharacters);
    }
    return m_cell;
}

// File and also are capped at 40, text at 60. Line, block and count are number cells; every other
// column keeps the default of text up to 255.
SheetColumn RecordsSheetSource::SheetColumnOf(int column) const {
    // Narrow enough that city, state and ZIP stay on screen beside a long path.
    constexpr std::size_t kPathWidth = 40;
    SheetColumn shown;
    switch (column) {
        case 0:
        case kAlsoColumn:
            shown.widest = kPathWidth;
            break;
        case 1:
        case 2:
        case kCountColumn:
            shown.number = true;
            break;
        case kTextColumn:
            shown.widest = 60;
            break;
        default:
            break;
    }
    return shown;
}

}  // namespace tallistro
