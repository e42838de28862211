#pragma once
// The blocks of stored rows as the workbook's "Records" sheet (see RecordsSheetSource), one
// row per block with a known source, with count and also when the rows carry the places of
// removed copies.
//
// Writers read a row's cells one after another, so the row in hand is kept ready; a view
// returned by CellText is valid until a cell of another row is asked for.

#include <algorithm>
#include <string>
#include <vector>

#include "RecordsSheetSource.h"
#include "ResultRows.h"
#include "StateLineFields.h"

namespace tallistro {

class RecordsListSource final : public RecordsSheetSource {
public:
    // rule: the rule the blocks were found with, which the fields are read by.
    explicit RecordsListSource(const ResultRows& rows, StateLineRule rule = {})
        : RecordsSheetSource(rows.Copies().get()), m_rows(rows), m_rule(rule) {
        std::size_t blocks = 0;
        for (std::size_t batch = 0; batch < rows.BatchCount(); ++batch) {
            m_firstBlocks.push_back(blocks);
            blocks += rows.Batch(batch)->sources().BlockCount();
        }
        m_blockCount = blocks;
    }

    std::size_t RowCount() const override { return m_blockCount; }

protected:
    std::string_view FieldText(std::size_t row, int column) const override {
        if (row != m_row) {
            Load(row);
        }
        return m_cells[static_cast<std::size_t>(column)];
    }

private:
    void Load(std::size_t row) const {
        // The last batch holding a block numbered at most row (empty batches share numbers).
        const auto after = std::upper_bound(m_firstBlocks.begin(), m_firstBlocks.end(), row);
        const auto batch = static_cast<std::size_t>(after - m_firstBlocks.begin()) - 1;
        const BlockRecordView record = m_rows.RecordOfBlock(batch, row - m_firstBlocks[batch]);
        const StateLineFields fields = ParseRecordFields(record, m_rule);
        m_cells[0].assign(record.file);
        m_cells[1] = std::to_string(record.line);
        m_cells[2] = std::to_string(record.block);
        m_cells[3].assign(fields.name);
        m_cells[4].assign(fields.street);
        m_cells[5].assign(fields.city);
        m_cells[6].assign(fields.state);
        m_cells[7].assign(fields.zip);
        m_cells[8].assign(fields.zip4);
        m_cells[9] = FlagNames(fields.flags, ";");
        std::string& text = m_cells[kFieldColumns - 1];
        text.clear();
        for (std::size_t i = 0; i < record.lines.size(); ++i) {
            if (i != 0) {
                text.push_back('\n');
            }
            text.append(record.lines[i]);
        }
        m_row = row;
    }

    const ResultRows& m_rows;
    StateLineRule m_rule;
    std::vector<std::size_t> m_firstBlocks;  // the number of each batch's first block
    std::size_t m_blockCount = 0;
    mutable std::size_t m_row = static_cast<std::size_t>(-1);  // the row in m_cells
    mutable std::string m_cells[kFieldColumns];
};

}  // namespace tallistro
