#include "RowScanner.h"

#include <algorithm>
#include <optional>

#include "LineBreaks.h"
#include "StateCodeScan.h"
#include "TableCells.h"
#include "WideAddresses.h"

namespace tallistro {

void RowScanner::Scan(std::string_view text, RowSink& sink, const bool* stop) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* cursor = begin;  // always the start of a line
    // The next code window and the next lines of the wider and the table rules, each kept
    // until the cursor passes it, so each search runs over the text once.
    const char* codeWindow = nullptr;
    const char* codeWindowLine = nullptr;  // the start of the code window's line
    const char* wideLine = nullptr;
    std::optional<WideLineFinder> wide;
    if (m_rule.wide) {
        wide.emplace(text, *m_rule.codes);
    }
    std::optional<CodeCellLineFinder> cells;
    if (m_rule.cells) {
        cells.emplace(text, *m_rule.codes);
    }
    for (;;) {
        if (stop != nullptr && *stop) {
            return;
        }
        if (codeWindow == nullptr || codeWindow < cursor) {
            codeWindow = FindStateCode(cursor, end, *m_rule.codes);
            codeWindowLine = codeWindow == end ? end : FindLineStart(cursor, codeWindow);
        }
        const char* lineStart = codeWindowLine;
        if (wide) {
            if (wideLine == nullptr || wideLine < cursor) {
                wideLine = begin + wide->NextLine(static_cast<std::size_t>(cursor - begin));
            }
            lineStart = std::min(lineStart, wideLine);
        }
        if (cells) {
            lineStart = std::min(lineStart,
                                 begin + cells->NextLine(static_cast<std::size_t>(cursor - begin)));
        }
        if (lineStart == end) {
            return;
        }
        // A code window holds no CR, so on its own line the search for the end starts past it.
        const char* lineEnd =
            FindCrLf(lineStart == codeWindowLine ? codeWindow + 3 : lineStart, end);
        SendBlock(text, lineStart, lineEnd, sink);
        if (lineEnd == end) {
            return;
        }
        cursor = lineEnd + 2;
    }
}

void RowScanner::SendBlock(std::string_view text, const char* lineStart, const char* lineEnd,
                           RowSink& sink) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    // Lines above: walk back at most `above` lines; the text's start cuts the window.
    // Empty lines count towards the window but make no row.
    m_linesAbove.clear();
    const char* start = lineStart;
    for (std::int64_t k = 0; k < m_window.above && start != begin; ++k) {
        const char* previousEnd = start - 2;
        const char* previousStart = FindLineStart(begin, previousEnd);
        if (previousStart != previousEnd) {
            m_linesAbove.emplace_back(previousStart,
                                      static_cast<std::size_t>(previousEnd - previousStart));
        }
        start = previousStart;
    }
    sink.BeginBlock(text, static_cast<std::size_t>(lineStart - begin), m_linesAbove.size());
    for (auto line = m_linesAbove.rbegin(); line != m_linesAbove.rend(); ++line) {
        sink.AppendRow(*line);
    }
    sink.AppendRow(std::string_view(lineStart, static_cast<std::size_t>(lineEnd - lineStart)));

    // Lines below: the text's end cuts the window. A text ending in CR LF has a final
    // empty line, which is skipped like any empty line.
    const char* next = lineEnd;
    for (std::int64_t j = 0; j < m_window.below && next != end; ++j) {
        const char* nextStart = next + 2;
        next = FindCrLf(nextStart, end);
        if (next != nextStart) {
            sink.AppendRow(std::string_view(nextStart, static_cast<std::size_t>(next - nextStart)));
        }
    }
    sink.EndBlock();
}

}  // namespace tallistro
