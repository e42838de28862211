#pragma once
// A one-column list over stored rows, every row checked: what the command line writes.

#include "ListSource.h"
#include "ResultRows.h"

namespace tallistro {

class RowsListSource final : public ListSource {
public:
    RowsListSource(const ResultRows& rows, std::string header)
        : m_rows(rows), m_header(std::move(header)) {}
    int ColumnCount() const override { return 1; }
    std::string HeaderText(int) const override { return m_header; }
    std::size_t RowCount() const override { return m_rows.size(); }
    std::string_view CellText(std::size_t row, int) const override { return m_rows.Row(row); }
    bool IsChecked(std::size_t) const override { return true; }

private:
    const ResultRows& m_rows;
    std::string m_header;
};

}  // namespace tallistro
