#pragma once
// The records a merge keeps, gathered for --xlsx: the "Results" sheet's rows (each record's
// lines, then an empty row) and the "Records" sheet's cells (file, line, block, city, state,
// zip, zip4, flags, text), as the command's own workbook has them. Rows and cells are held
// back to back, as the command holds its kept rows.

#include <string>

#include "ListSource.h"
#include "RowArena.h"
#include "ShardRecord.h"
#include "WorkbookExport.h"

namespace tallistro {

class MergedWorkbook {
public:
    // A kept record, in the order of the merged output.
    void Add(const ShardRecord& record);
    // Writes the workbook, once, at the end (the rows move into it). False, with the
    // reason, when it could not be written.
    bool Write(const std::string& path, WorkbookReport& report, std::string& error);

private:
    class Records final : public ListSource {
    public:
        explicit Records(const RowArena& cells) : m_cells(cells) {}
        int ColumnCount() const override { return kColumns; }
        std::string HeaderText(int column) const override;
        std::size_t RowCount() const override { return m_cells.size() / kColumns; }
        std::string_view CellText(std::size_t row, int column) const override {
            return m_cells.Row(row * kColumns + static_cast<std::size_t>(column));
        }
        bool IsChecked(std::size_t) const override { return true; }

    private:
        const RowArena& m_cells;
    };
    static constexpr int kColumns = 9;

    RowArena m_rows;
    RowArena m_cells;  // kColumns a record
    std::string m_scratch;
};

}  // namespace tallistro
