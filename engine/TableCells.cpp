/*
 * Applies the table rule. TrimCell strips blanks, FindCodeCell walks a line's tab-separated cells
 * for one that trims to a code, and CodeCellLineFinder uses it line by line and caches the hit.
 */
#include "TableCells.h"

#include "LineBreaks.h"

namespace tallistro {

namespace {

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

}  // namespace

std::string_view TrimCell(std::string_view cell) {
    // Each pass removes one blank from either end; an all-blank cell ends empty.
    for (;;) {
        if (cell.starts_with(' ')) {
            cell.remove_prefix(1);
        } else if (cell.starts_with(kNoBreakSpace)) {
            cell.remove_prefix(kNoBreakSpace.size());
        } else if (cell.ends_with(' ')) {
            cell.remove_suffix(1);
        } else if (cell.ends_with(kNoBreakSpace)) {
            cell.remove_suffix(kNoBreakSpace.size());
        } else {
            return cell;
        }
    }
}

CodeCell FindCodeCell(std::string_view line, std::size_t from, const StateCodeTable& codes) {
    std::size_t start = from;
    // The <= test checks the empty cell after a trailing tab too. For "Concord\tNH\t03301" the
    // result is {8, 10, "NH"}.
    while (start <= line.size()) {
        const std::size_t tab = line.find('\t', start);
        const std::size_t end = tab == std::string_view::npos ? line.size() : tab;
        const std::string_view cell = TrimCell(line.substr(start, end - start));
        if (cell.size() == 2 && IsStateCodePair(static_cast<unsigned char>(cell[0]),
                                                static_cast<unsigned char>(cell[1]), codes)) {
            return {start, end, cell};
        }
        start = end + 1;
    }
    return {line.size(), line.size(), {}};
}

std::size_t CodeCellLineFinder::NextLine(std::size_t from) {
    // Because from never decreases, a cached line at or after it is still the next one;
    // text.size() is cached once none is left.
    if (m_searched && m_found >= from) {
        return m_found;
    }
    const char* const begin = m_text.data();
    const char* const end = begin + m_text.size();
    std::size_t lineStart = from;
    while (lineStart < m_text.size()) {
        const char* lineEnd = FindCrLf(begin + lineStart, end);
        const std::string_view line(begin + lineStart,
                                    static_cast<std::size_t>(lineEnd - (begin + lineStart)));
        if (FindCodeCell(line, 0, *m_codes).start != line.size()) {
            break;
        }
        // A last line without CR LF ends the search.
        lineStart = lineEnd == end ? m_text.size() : static_cast<std::size_t>(lineEnd - begin) + 2;
    }
    m_found = lineStart;
    m_searched = true;
    return m_found;
}

}  // namespace tallistro
