#pragma once
// State lines and the block-list form of the extraction modes.
//
// Text is UTF-8; a code's bytes are ASCII and never occur inside a multi-byte sequence,
// so byte comparison equals character comparison. The block-list form builds one string
// per block for callers that want blocks; bulk work uses the streaming form in
// RowScanner.h, which yields the same rows without building blocks. Both run on the one
// scanner; SplitLines and FetchLine describe the rule line by line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ExtractionMode.h"

namespace tallistro {

// The text split on CR LF, all pieces kept; views into the caller's text.
using LineArray = std::vector<std::string_view>;
// One string per state line, in text order; each holds its lines, each followed by CR LF.
using BlockList = std::vector<std::string>;

LineArray SplitLines(std::string_view text);

// True when one of the 58 codes, with its two spaces, occurs anywhere in the line.
bool IsStateLine(std::string_view line) noexcept;

// The line at index followed by CR LF, or empty when the index lies outside
// [0, upperBound] or the line is empty. Wide indices so no caller's arithmetic overflows.
std::string FetchLine(const LineArray& lines, std::int64_t index, std::int64_t upperBound);

// One block per state line: up to `above` lines before it, the line, up to `below` after.
// Empty lines inside the window are skipped without widening it; counts below 1 mean none.
BlockList ExtractAround(std::string_view text, std::int32_t above, std::int32_t below);
inline BlockList ExtractAround(std::string_view text, BlockWindow window) {
    return ExtractAround(text, window.above, window.below);
}

BlockList ExtractLineAndXAboveYBelow(std::string_view text, std::int32_t x, std::int32_t y);
BlockList ExtractLineAnd2Above(std::string_view text);
BlockList ExtractLineAnd3Above(std::string_view text);
BlockList ExtractLineAnd1Below(std::string_view text);
BlockList ExtractLineAnd2Below(std::string_view text);
BlockList ExtractLineAnd3Below(std::string_view text);
BlockList ExtractLineAnd3Above1Below(std::string_view text);
BlockList ExtractLineAnd1Above1Below(std::string_view text);

// The rows a block list becomes in the result list: each block split on CR LF with all
// pieces kept, so every block ends with one empty row.
std::vector<std::string> RowsOfBlocks(const BlockList& blocks);

}  // namespace tallistro
