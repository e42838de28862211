#pragma once
// Result rows of one text together with where each block came from: its first row, its
// state line's row and that line's number in the text. A block's record (file, line, block
// number, lines, fields) is rebuilt from these on demand, so keeping records costs 16 bytes
// a block beside the rows.
//
// Invariants: places are in row order; rows [firstRow, next empty row) are the block's
// lines and stateRow lies among them; line numbers are 1-based and count CR LF pairs.

#include <cstdint>
#include <string_view>
#include <vector>

#include "BlockPlace.h"
#include "LineBreaks.h"
#include "RowArena.h"
#include "RowSink.h"

namespace tallistro {

// One block as the record writers see it; views into the rows and the file name.
struct BlockRecordView {
    std::string_view file;
    std::uint64_t line = 0;
    std::uint64_t block = 0;  // 1-based within the file
    std::vector<std::string_view> lines;
    std::size_t stateIndex = 0;  // lines[stateIndex] is the state line
};

class PlacedRows final : public RowSink {
public:
    void AppendRow(std::string_view row) override {
        if (row.empty()) {
            m_blockFirstRow = m_rows.size() + 1;
        }
        m_rows.AppendRow(row);
    }

    void MarkStateLine(std::string_view text, std::size_t lineStart) override {
        const std::uint64_t lineNumber = m_lineNumbers.NumberOf(text, lineStart);
        m_places.push_back({static_cast<std::uint32_t>(m_blockFirstRow),
                            static_cast<std::uint32_t>(m_rows.size()), lineNumber});
    }

    const RowArena& rows() const { return m_rows; }
    RowArena& rows() { return m_rows; }
    const std::vector<BlockPlace>& places() const { return m_places; }
    std::vector<BlockPlace>& places() { return m_places; }

    void ShrinkToFit() {
        m_rows.ShrinkToFit();
        m_places.shrink_to_fit();
    }

    // The block's record; block is 0-based here and 1-based in the record.
    BlockRecordView Record(std::size_t block, std::string_view file) const {
        return RecordOf(m_rows, m_places[block], block, file);
    }

    static BlockRecordView RecordOf(const RowArena& rows, const BlockPlace& place,
                                    std::size_t block, std::string_view file) {
        BlockRecordView record;
        record.file = file;
        record.line = place.line;
        record.block = block + 1;
        record.stateIndex = place.stateRow - place.firstRow;
        for (std::size_t row = place.firstRow; row < rows.size(); ++row) {
            const std::string_view text = rows.Row(row);
            if (text.empty()) {
                break;
            }
            record.lines.push_back(text);
        }
        return record;
    }

private:
    RowArena m_rows;
    std::vector<BlockPlace> m_places;
    std::size_t m_blockFirstRow = 0;
    StateLineNumbers m_lineNumbers;
};

}  // namespace tallistro
