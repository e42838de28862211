#pragma once
// The streaming form of the extraction modes: one pass over a whole text that hands
// each result row to a sink, without splitting the text into lines or building blocks.
//
// The scan looks for code windows over the whole text (they never span a line break),
// then finds the state line around each hit and walks to its neighbours. With the wider rule
// (StateLineRule::wide) or the table rule (StateLineRule::cells) the lines they take join the
// code windows' lines in text order; a line more than one takes is one block. Each block goes
// to the sink as BeginBlock, its non-empty lines in order, EndBlock (for a plain row sink, one
// empty row); the tests hold them to the rule told line by line
// (tests/support/LineByLineBlocks.h).

#include <string_view>
#include <vector>

#include "ExtractionMode.h"
#include "RowSink.h"
#include "StateLineRule.h"

namespace tallistro {

class RowScanner {
public:
    explicit RowScanner(BlockWindow window, StateLineRule rule = {})
        : m_window(window), m_rule(rule) {}

    // Scans the whole text, or, when `stop` is given, until the sink sets it: the flag is read
    // before each block, so a sink that wants no more rows (a full buffer, a failed output)
    // ends the scan without an exception.
    void Scan(std::string_view text, RowSink& sink, const bool* stop = nullptr);

private:
    // The block around the state line [lineStart, lineEnd): lines above, it, lines below.
    void SendBlock(std::string_view text, const char* lineStart, const char* lineEnd,
                   RowSink& sink);

    BlockWindow m_window;
    StateLineRule m_rule;
    std::vector<std::string_view> m_linesAbove;  // reused between blocks: non-empty, nearest first
};

// Convenience for one text.
inline void ScanRows(std::string_view text, BlockWindow window, RowSink& sink,
                     StateLineRule rule = {}, const bool* stop = nullptr) {
    RowScanner(window, rule).Scan(text, sink, stop);
}

}  // namespace tallistro
