/*
 * A list source backed by public fields: headers fix the column count, and rows hold each row's
 * cells and checked flag, which are read through the ListSource overrides.
 */
#pragma once
// A small list for output tests: any number of columns, rows with a checked state.

#include <string>
#include <vector>

#include "ListSource.h"

namespace tallistro::test {

class ScriptedList final : public ListSource {
public:
    struct Row {
        std::vector<std::string> cells;
        bool checked = true;
    };
    std::vector<std::string> headers{"Results"};
    std::vector<Row> rows;

    void Add(std::vector<std::string> cells, bool checked = true) {
        rows.push_back({std::move(cells), checked});
    }

    int ColumnCount() const override { return static_cast<int>(headers.size()); }
    std::string HeaderText(int column) const override {
        return headers[static_cast<std::size_t>(column)];
    }
    std::size_t RowCount() const override { return rows.size(); }
    std::string_view CellText(std::size_t row, int column) const override {
        const auto& cells = rows[row].cells;
        // A row may have fewer cells than there are headers, and a missing cell reads as an empty
        // view. The view points into the row's stored string, so it is valid only while rows is
        // unchanged.
        return static_cast<std::size_t>(column) < cells.size()
                   ? std::string_view(cells[static_cast<std::size_t>(column)])
                   : std::string_view();
    }
    bool IsChecked(std::size_t row) const override { return rows[row].checked; }
};

}  // namespace tallistro::test
