#pragma once
// Rows of a scan gathered into block records, each handed on as soon as its block is
// complete: only the block in hand is held, so records stream as rows do.
//
// The block's rows are held as views, not copied: a sink is fed by RowScanner, whose rows
// point into the scanned text, which outlives the scan. Whoever feeds one otherwise must
// keep each row valid until its block has ended.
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
            m_record.lines.push_back(row);
            return;
        }
        if (m_marked) {
            EndBlock();
        }
        m_record.lines.clear();
        m_marked = false;
    }

    void MarkStateLine(std::string_view text, std::size_t lineStart) final {
        m_stateLineNumber = m_lineNumbers.NumberOf(text, lineStart);
        m_stateIndex = m_record.lines.size();
        m_marked = true;
    }

protected:
    // One complete block; the record's views are valid only during the call.
    virtual void Block(const BlockRecordView& record) = 0;

private:
    void EndBlock() {
        if (m_stateIndex >= m_record.lines.size()) {
            return;
        }
        m_record.file = m_name;
        m_record.line = m_stateLineNumber;
        m_record.block = ++m_blockNumber;
        m_record.stateIndex = m_stateIndex;
        Block(m_record);
    }

    std::string m_name;
    std::uint64_t m_blockNumber = 0;
    std::size_t m_stateIndex = 0;
    bool m_marked = false;
    // The block in hand, its lines gathered as they come; reused, so a block costs no
    // allocation once warm.
    BlockRecordView m_record;
    StateLineNumbers m_lineNumbers;
    std::uint64_t m_stateLineNumber = 1;  // of the block being gathered
};

}  // namespace tallistro
