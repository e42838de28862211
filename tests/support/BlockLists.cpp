#include "BlockLists.h"

#include "LineBreaks.h"
#include "RowScanner.h"

namespace tallistro::test {

LineArray SplitLines(std::string_view text) {
    LineArray lines;
    if (text.empty()) {
        return lines;
    }
    const char* const end = text.data() + text.size();
    const char* start = text.data();
    for (;;) {
        const char* cr = FindCrLf(start, end);
        lines.emplace_back(start, static_cast<std::size_t>(cr - start));
        if (cr == end) {
            break;
        }
        start = cr + 2;  // a text ending in CR LF yields a final empty piece here
    }
    return lines;
}

std::string FetchLine(const LineArray& lines, std::int64_t index, std::int64_t upperBound) {
    if (index < 0 || index > upperBound || static_cast<std::uint64_t>(index) >= lines.size()) {
        return {};
    }
    const std::string_view line = lines[static_cast<std::size_t>(index)];
    if (line.empty()) {
        return {};
    }
    std::string piece;
    piece.reserve(line.size() + 2);
    piece.append(line).append("\r\n");
    return piece;
}

namespace {

// Rebuilds blocks from the scanner's rows: a block never holds an empty line, so the empty
// row that ends each block is an unambiguous separator.
class BlockCollector final : public RowSink {
public:
    explicit BlockCollector(BlockList& blocks) : m_blocks(blocks) {}
    void AppendRow(std::string_view row) override {
        if (row.empty()) {
            m_blocks.push_back(std::move(m_block));
            m_block.clear();
            return;
        }
        m_block.append(row).append("\r\n");
    }

private:
    BlockList& m_blocks;
    std::string m_block;
};

}  // namespace

BlockList ExtractAround(std::string_view text, BlockWindow window) {
    BlockList blocks;
    BlockCollector collector(blocks);
    ScanRows(text, window, collector);
    return blocks;
}

std::vector<std::string> RowsOfBlocks(const BlockList& blocks) {
    std::vector<std::string> rows;
    for (const std::string& block : blocks) {
        for (std::string_view piece : SplitLines(block)) {
            rows.emplace_back(piece);
        }
    }
    return rows;
}

}  // namespace tallistro::test
