#pragma once
// One sheet of a spreadsheet as a table's rows: each row a line, its cells in column order
// joined by tabs, so that line N is the sheet's row N and a cell's column is its place on
// the line. Rows and cells the sheet leaves out are empty; cells after a row's last value are
// not written, nor rows after the last row with one.
//
// The text is bounded: a few bytes of XML may claim a cell far down or far right, or repeat
// a row a million times, so what the sheet expands to is counted as it is built and refused
// past a limit.

#include <cstdint>
#include <string>
#include <string_view>

namespace tallistro {

// A sheet's size as the spreadsheet programs bound it; references beyond are clamped.
inline constexpr std::uint64_t kSheetRows = 1048576;
inline constexpr std::uint64_t kSheetColumns = 16384;

class SheetRows {
public:
    // byteLimit: the most text the sheet may give.
    explicit SheetRows(std::uint64_t byteLimit) : m_byteLimit(byteLimit) {}

    // Puts a cell's shown value at (row, column), both 0-based. Rows come in order and so do
    // the cells of a row; one that comes out of order is put after the last one placed. Tabs
    // and line breaks inside the value become spaces. Throws LoadError (without a name) when
    // the text passes the limit.
    void Cell(std::uint64_t row, std::uint64_t column, std::string_view value);

    // The rows, lines ending in LF.
    std::string Take();

private:
    void Grow(std::uint64_t bytes) const;

    std::uint64_t m_byteLimit;
    std::string m_text;
    std::uint64_t m_row = 0;     // the row the text's last line is
    std::uint64_t m_column = 0;  // the column after the last cell placed on that row
};

}  // namespace tallistro
