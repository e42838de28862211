#pragma once
// Rows of a scan gathered into block records, each handed on as soon as its block is
// complete: only the block in hand is held, so records stream as rows do.
//
// The block's rows are held as views, not copied: a sink is fed by RowScanner, whose rows
// point into the scanned text, which outlives the scan. Whoever feeds one otherwise must
// keep each row valid until its block has ended.
//
// A block is what the scanner sends between BeginBlock and EndBlock; its state line is the
// row after the rowsAbove rows BeginBlock counts. Line numbers are 1-based, count CR LF
// pairs, and restart with each scanned text; block numbers restart with each BeginDocument.

#include <cstdint>
#include <string>
#include <string_view>

#include "BlockRecordView.h"
#include "LineBreaks.h"
#include "RowSink.h"

namespace tallistro {

class BlockRecordSink : public RowSink {
public:
    // Starts a document: its name goes into the records, and blocks count from 1 again.
    void BeginDocument(std::string_view name) {
        m_name.assign(name);
        m_record.block = 0;
        m_lineNumbers.Restart();
    }

    void BeginBlock(std::string_view text, std::size_t stateLineStart,
                    std::size_t rowsAbove) final {
        m_record.lines.clear();
        m_record.line = m_lineNumbers.NumberOf(text, stateLineStart);
        m_record.stateIndex = rowsAbove;
    }

    void AppendRow(std::string_view row) final { m_record.lines.push_back(row); }

    void EndBlock() final {
        m_record.file = m_name;
        ++m_record.block;
        Block(m_record);
    }

protected:
    // One complete block; the record's views are valid only during the call.
    virtual void Block(const BlockRecordView& record) = 0;

private:
    std::string m_name;
    // The block in hand, its lines gathered as they come; reused, so a block costs no
    // allocation once warm.
    BlockRecordView m_record;
    StateLineNumbers m_lineNumbers;
};

}  // namespace tallistro
