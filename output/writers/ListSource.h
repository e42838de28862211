#pragma once
// A list as the outputs read it: column headers, rows of cells, a checked state per row.
// Texts are UTF-8. A view returned by CellText is valid only until the list changes; writers
// on a worker are given a list that cannot change (a snapshot), so they read the row count
// once.

#include <cstddef>
#include <string>
#include <string_view>

namespace tallistro {

// How a workbook shows a column: numbers as number cells (so they sort as numbers), and the
// widest a column is made (a path or a list of places would push the rest off screen).
struct SheetColumn {
    bool number = false;
    std::size_t widest = 255;
};

class ListSource {
public:
    virtual ~ListSource() = default;
    virtual int ColumnCount() const = 0;
    virtual std::string HeaderText(int column) const = 0;  // columns from 0
    virtual std::size_t RowCount() const = 0;
    virtual std::string_view CellText(std::size_t row, int column) const = 0;
    virtual bool IsChecked(std::size_t row) const = 0;
    virtual SheetColumn SheetColumnOf(int) const { return {}; }
};

// Characters in UTF-8 text (code points), the unit the outputs align by.
inline std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

}  // namespace tallistro
