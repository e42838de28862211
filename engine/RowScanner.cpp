#include "RowScanner.h"

#include "LineBreaks.h"
#include "StateCodeScan.h"

namespace tallistro {

void RowScanner::Scan(std::string_view text, RowSink& sink, const bool* stop) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* cursor = begin;  // always the start of a line
    for (;;) {
        if (stop != nullptr && *stop) {
            return;
        }
        const char* hit = FindStateCode(cursor, end, *m_codes);
        if (hit == end) {
            return;
        }
        const char* lineStart = FindLineStart(cursor, hit);
        const char* lineEnd = FindCrLf(hit + 3, end);  // the code window holds no CR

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
                sink.AppendRow(
                    std::string_view(nextStart, static_cast<std::size_t>(next - nextStart)));
            }
        }

        sink.EndBlock();
        if (lineEnd == end) {
            return;
        }
        cursor = lineEnd + 2;
    }
}

}  // namespace tallistro
