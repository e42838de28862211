#include "SheetRows.h"

#include <algorithm>

#include "FileBytes.h"

namespace tallistro {

void SheetRows::Grow(std::uint64_t bytes) const {
    if (m_text.size() + bytes > m_byteLimit) {
        throw LoadError("not read: the sheet expands to more than " +
                        std::to_string(m_byteLimit >> 20) + " MB of text");
    }
}

void SheetRows::Cell(std::uint64_t row, std::uint64_t column, std::string_view value) {
    if (value.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return;
    }
    row = std::min(row, kSheetRows - 1);
    column = std::min(column, kSheetColumns - 1);
    if (row > m_row) {
        Grow(row - m_row);
        m_text.append(row - m_row, '\n');
        m_row = row;
        m_column = 0;
    }
    // The row holds m_column - 1 tabs so far; a cell at column c has c tabs before it.
    const std::uint64_t placed = std::max(column, m_column);
    const std::uint64_t tabs = m_column == 0 ? placed : placed - m_column + 1;
    Grow(tabs + value.size());
    m_text.append(tabs, '\t');
    for (const char c : value) {
        m_text.push_back(c == '\t' || c == '\r' || c == '\n' ? ' ' : c);
    }
    m_column = placed + 1;
}

std::string SheetRows::Take() {
    if (!m_text.empty()) {
        m_text.push_back('\n');  // a line is written when the next row starts; the last ends here
    }
    return std::move(m_text);
}

}  // namespace tallistro
