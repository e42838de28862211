#pragma once
// The table rule: in a table's rows (a spreadsheet's sheet, a CSV or TSV file, read as one
// line per row with its cells joined by tabs), a cell that holds only a code, blanks around
// it aside ("Concord", "NH", "03301"), makes its row a state line, as a code between two
// spaces does in any text. Address lists keep the state in a column of its own, which the
// space rule cannot see.
//
// Blanks here are spaces and no-break spaces (U+00A0); a tab always ends a cell.

#include <cstddef>
#include <string_view>

#include "StateCodes.h"

namespace tallistro {

// The cell of `line` at [start, end) that holds only a code, the first at or after `from`
// (a byte offset into the line); start == end == line.size() when none does. `code` views
// the two capitals.
struct CodeCell {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string_view code;
};
CodeCell FindCodeCell(std::string_view line, std::size_t from, const StateCodeTable& codes);

// The cell's text without the blanks around it.
std::string_view TrimCell(std::string_view cell);

// The lines the table rule takes, in text order: each call gives the start of the next such
// line at or after `from` (a line start), or text.size(). Lines end in CR LF. Calls must come
// with non-decreasing `from`; a line found is handed out again until `from` passes it, so
// the text is searched once.
class CodeCellLineFinder {
public:
    CodeCellLineFinder(std::string_view text, const StateCodeTable& codes)
        : m_text(text), m_codes(&codes) {}

    std::size_t NextLine(std::size_t from);

private:
    std::string_view m_text;
    const StateCodeTable* m_codes;
    std::size_t m_found = 0;  // the line last found (valid when m_searched)
    bool m_searched = false;
};

}  // namespace tallistro
