#pragma once
// Rows of a scan gathered into block records, each handed on as soon as its block is
// complete: only the block in hand is held, so records stream as rows do.
//
// A block is the rows from one empty row to the next; its state line is the row that
// follows MarkStateLine. Line numbers are 1-based, count CR LF pairs, and restart with each
// scanned text; block numbers restart with each BeginDocument. Rows that come without a
// state line (none do from the scanner) make no record.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "LineBreaks.h"
#include "PlacedRows.h"
#include "RowSink.h"

namespace tallistro {

class BlockRecordSink : public RowSink {
public:
    // Starts a document: its name goes into the records, and blocks count from 1 again.
    void BeginDocument(std::string_view name) {
        m_name.assign(name);
        m_blockNumber = 0;
        m_lineNumbers.Restart();
    }

    void AppendRow(std::string_view row) final {
        if (!row.empty()) {
            m_blockText.append(row);
            m_lineEnds.push_back(m_blockText.size());
            return;
        }
        if (m_marked) {
            EndBlock();
        }
        m_blockText.clear();
        m_lineEnds.clear();
        m_marked = false;
    }

    void MarkStateLine(std::string_view text, std::size_t lineStart) final {
        m_stateLineNumber = m_lineNumbers.NumberOf(text, lineStart);
        m_stateIndex = m_lineEnds.size();
        m_marked = true;
    }

protected:
    // One complete block; the record's views are valid only during the call.
    virtual void Block(const BlockRecordView& record) = 0;

private:
    void EndBlock() {
        if (m_stateIndex >= m_lineEnds.size()) {
            return;
        }
        m_record.file = m_name;
        m_record.line = m_stateLineNumber;
        m_record.block = ++m_blockNumber;
        m_record.stateIndex = m_stateIndex;
        m_record.lines.clear();
        std::size_t begin = 0;
        for (const std::size_t end : m_lineEnds) {
            m_record.lines.emplace_back(m_blockText.data() + begin, end - begin);
            begin = end;
        }
        Block(m_record);
    }

    std::string m_name;
    std::uint64_t m_blockNumber = 0;
    // The block in hand: its rows back to back, reused from block to block.
    std::string m_blockText;
    std::vector<std::size_t> m_lineEnds;
    std::size_t m_stateIndex = 0;
    bool m_marked = false;
    BlockRecordView m_record;  // reused, so a block costs no allocation once warm
    StateLineNumbers m_lineNumbers;
    std::uint64_t m_stateLineNumber = 1;  // of the block being gathered
};

}  // namespace tallistro
