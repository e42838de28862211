/*
 * Collects the blocks that pass the record settings. For each block, its unique key, its formatted
 * record and, when rows are kept, its lines are appended to shared buffers, and an Entry stores
 * the end of each span, the key's hash and the block's position.
 */
#include "PreparedBlocks.h"

#include "UniqueBlocks.h"

namespace tallistro {

bool PreparedBlocks::Add(const RecordSettings& settings, const BlockRecordView& record) {
    StateLineFields fields;
    if (!PassingFields(settings, record, fields)) {
        return false;
    }
    const std::size_t keyBegin = m_keys.size();
    AppendUniqueBlockKey(m_keys, record.lines);
    AppendBlock(settings, record, fields, false, m_formatted);
    Entry entry;
    // The hash covers only the key just appended, from keyBegin on.
    entry.hash = UniqueKeyHash(std::string_view(m_keys).substr(keyBegin));
    entry.keyEnd = m_keys.size();
    entry.formattedEnd = m_formatted.size();
    if (m_keepRows) {
        for (std::string_view line : record.lines) {
            m_rows.AppendRow(line);
        }
    }
    entry.rowEnd = m_rows.size();
    entry.line = record.line;
    entry.number = record.block;
    entry.stateIndex = record.stateIndex;
    m_entries.push_back(entry);
    return true;
}

void PreparedBlocks::ShrinkToFit() {
    m_keys.shrink_to_fit();
    m_formatted.shrink_to_fit();
    m_rows.ShrinkToFit();
    m_entries.shrink_to_fit();
}

}  // namespace tallistro
