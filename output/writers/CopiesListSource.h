#pragma once
// The workbook's "Copies" sheet: one row per removed copy of a record, record by record in
// input order: the record's number (its row among the records, from 1), the copy's file and
// line. What the Records sheet's also cell leaves out is here, each place in its own cells.

#include <string>

#include "ListSource.h"
#include "RecordCopies.h"

namespace tallistro {

class CopiesListSource final : public ListSource {
public:
    explicit CopiesListSource(const RecordCopies& copies) : m_copies(copies) {}

    int ColumnCount() const override { return 3; }
    std::string HeaderText(int column) const override {
        static constexpr const char* kHeaders[] = {"record", "file", "line"};
        return kHeaders[column];
    }
    std::size_t RowCount() const override { return m_copies.TotalCopies(); }
    std::string_view CellText(std::size_t row, int column) const override {
        // Rows are read in order, so the record of the previous row is tried first.
        if (m_record >= m_copies.RecordCount() || row < m_copies.FirstCopy(m_record) ||
            row - m_copies.FirstCopy(m_record) >= m_copies.CopyCount(m_record)) {
            m_record = m_copies.RecordOfCopy(row);
        }
        const std::size_t k = row - m_copies.FirstCopy(m_record);
        switch (column) {
            case 0:
                m_cell = std::to_string(m_record + 1);
                return m_cell;
            case 1:
                return m_copies.CopyFile(m_record, k);
            default:
                m_cell = std::to_string(m_copies.CopyLine(m_record, k));
                return m_cell;
        }
    }
    bool IsChecked(std::size_t) const override { return true; }
    SheetColumn SheetColumnOf(int column) const override {
        SheetColumn shown;
        shown.number = column != 1;
        return shown;
    }

private:
    const RecordCopies& m_copies;
    mutable std::size_t m_record = 0;  // the record of the row last read
    mutable std::string m_cell;
};

}  // namespace tallistro
