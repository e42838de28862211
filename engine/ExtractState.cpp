/*
 * Each line that holds a state code yields one block, built as one string. The text is split on CR
 * LF into views of the caller's text, and each block joins the non-empty lines of its window
 * around the state line, each line followed by CR LF. The fixed modes pass their counts to
 * ExtractAround, and RowsOfBlocks turns the blocks back into result rows.
 */
#include "ExtractState.h"

#include <algorithm>

#include "LineBreaks.h"
#include "StateCodeScan.h"

namespace tallistro {

// Each CR LF ends a piece, so n pairs give n+1 pieces: "a\r\n\r\nb" gives "a", "", "b". An empty
// text gives no pieces at all, not one empty piece.
LineArray SplitLines(std::string_view text) {
    LineArray lines;
    if (text.empty()) {
        return lines;
    }
    const char* const end = text.data() + text.size();
    const char* start = text.data();
    for (;;) {
        // The loop stops when cr equals end, so the last piece runs to the end of the text.
        const char* cr = FindCrLf(start, end);
        lines.emplace_back(start, static_cast<std::size_t>(cr - start));
        if (cr == end) {
            break;
        }
        start = cr + 2;  // a text ending in CR LF yields a final empty piece here
    }
    return lines;
}

bool IsStateLine(std::string_view line) noexcept {
    const char* end = line.data() + line.size();
    return FindStateCode(line.data(), end) != end;
}

std::string FetchLine(const LineArray& lines, std::int64_t index, std::int64_t upperBound) {
    // The range checks come before the cast, so a negative index is never converted into a huge
    // size.
    if (index < 0 || index > upperBound || static_cast<std::uint64_t>(index) >= lines.size()) {
        return {};
    }
    const std::string_view line = lines[static_cast<std::size_t>(index)];
    // A blank line adds nothing, so a window over blank lines comes out shorter instead of
    // reaching further.
    if (line.empty()) {
        return {};
    }
    std::string piece;
    piece.reserve(line.size() + 2);
    piece.append(line).append("\r\n");
    return piece;
}

BlockList ExtractAround(std::string_view text, std::int32_t above, std::int32_t below) {
    BlockList blocks;
    const LineArray lines = SplitLines(text);
    // For an empty text last is -1 and the loop never runs.
    const std::int64_t last = static_cast<std::int64_t>(lines.size()) - 1;
    for (std::int64_t i = 0; i <= last; ++i) {
        if (!IsStateLine(lines[static_cast<std::size_t>(i)])) {
            continue;
        }
        // Offsets outside the array contribute nothing, so the loops stop at its ends;
        // this keeps huge counts cheap and the arithmetic in range.
        const std::int64_t up = std::min<std::int64_t>(above, i);
        const std::int64_t down = std::min<std::int64_t>(below, last - i);
        std::string block;
        for (std::int64_t k = up; k >= 1; --k) {
            block += FetchLine(lines, i - k, last);
        }
        block += FetchLine(lines, i, last);
        for (std::int64_t j = 1; j <= down; ++j) {
            block += FetchLine(lines, i + j, last);
        }
        blocks.push_back(std::move(block));
    }
    return blocks;
}

// X and Y pass through unchanged, and a value below 1 takes nothing on that side.
BlockList ExtractLineAndXAboveYBelow(std::string_view text, std::int32_t x, std::int32_t y) {
    return ExtractAround(text, x, y);
}
BlockList ExtractLineAnd2Above(std::string_view text) { return ExtractAround(text, 2, 0); }
BlockList ExtractLineAnd3Above(std::string_view text) { return ExtractAround(text, 3, 0); }
BlockList ExtractLineAnd1Below(std::string_view text) { return ExtractAround(text, 0, 1); }
BlockList ExtractLineAnd2Below(std::string_view text) { return ExtractAround(text, 0, 2); }
BlockList ExtractLineAnd3Below(std::string_view text) { return ExtractAround(text, 0, 3); }
BlockList ExtractLineAnd3Above1Below(std::string_view text) { return ExtractAround(text, 3, 1); }
BlockList ExtractLineAnd1Above1Below(std::string_view text) { return ExtractAround(text, 1, 1); }

// Every block ends in CR LF, so its last piece is an empty row that closes the block in the result
// list.
std::vector<std::string> RowsOfBlocks(const BlockList& blocks) {
    std::vector<std::string> rows;
    for (const std::string& block : blocks) {
        for (std::string_view piece : SplitLines(block)) {
            rows.emplace_back(piece);
        }
    }
    return rows;
}

}  // namespace tallistro
