#pragma once
// The block-list form of the extraction: one string per state line, holding its lines, each
// followed by CR LF. The program never builds blocks (the run and the command stream rows
// through RowScanner); this form exists so tests, fuzz targets and benchmarks can compare
// the streaming form with the rule told line by line (LineByLineBlocks.h).
//
// Text is UTF-8; a code's bytes are ASCII and never occur inside a multi-byte sequence, so
// byte comparison equals character comparison.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ExtractionMode.h"

namespace tallistro::test {

// The text split on CR LF, all pieces kept; views into the caller's text.
using LineArray = std::vector<std::string_view>;
// One string per state line, in text order; each holds its lines, each followed by CR LF.
using BlockList = std::vector<std::string>;

LineArray SplitLines(std::string_view text);

// The line at index followed by CR LF, or empty when the index lies outside
// [0, upperBound] or the line is empty. Wide indices so no caller's arithmetic overflows.
std::string FetchLine(const LineArray& lines, std::int64_t index, std::int64_t upperBound);

// One block per state line, built from the streaming scanner's rows: up to `above` lines
// before it, the line, up to `below` after. Empty lines inside the window are skipped
// without widening it; counts below 1 mean none.
BlockList ExtractAround(std::string_view text, BlockWindow window);

// The rows a block list becomes in the result list: each block split on CR LF with all
// pieces kept, so every block ends with one empty row.
std::vector<std::string> RowsOfBlocks(const BlockList& blocks);

}  // namespace tallistro::test
