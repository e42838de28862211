/*
 * Builds a document's --unique blocks in two passes over one keys string and one rows vector: Add
 * appends each passing block's key bytes and rows and records only their end offsets in an Entry,
 * and Complete walks the entries in the same order, taking the previous entry's ends as each
 * block's begins, formatting those without a delivered copy and compacting the kept keys toward
 * the front.
 */
#include "PreparedBlocks.h"

#include <cstring>
#include <optional>

#include "UniqueBlocks.h"

namespace tallistro {

bool PreparedBlocks::Add(const RecordSettings& settings, const BlockRecordView& record,
                         const CountTarget& count) {
    // The fields are parsed here only to filter and count; a block that turns out to be a copy
    // of a delivered one is never formatted, so Complete parses the others.
    std::optional<StateLineFields> fields;
    // The fields are parsed only when strict or counting needs them; each dereference of fields
    // below sits behind one of these same two conditions.
    if (settings.strict || count.Counts()) {
        fields = ParseBlockFields(record, settings.rule);
    }
    if (settings.strict && !HasMatchingZip(*fields)) {
        return false;
    }
    // Marks where this block's key starts, so the id is made from its bytes alone.
    const std::size_t keyBegin = m_keys.size();
    AppendUniqueBlockKey(m_keys, record.lines);
    const BlockId id = UniqueKeyId(std::string_view(m_keys).substr(keyBegin));
    if (count.Counts()) {
        count.Add(CountedBlockOf(id, *fields));
    }
    Entry entry;
    // Only the low half of the id is kept, as the hash FindDelivered hands to find.
    entry.hash = id.low;
    entry.keyEnd = m_keys.size();
    m_scannedRows.insert(m_scannedRows.end(), record.lines.begin(), record.lines.end());
    entry.rowEnd = m_scannedRows.size();
    entry.line = record.line;
    entry.number = record.block;
    entry.stateIndex = record.stateIndex;
    m_entries.push_back(entry);
    return true;
}

void PreparedBlocks::Complete(const RecordSettings& settings) {
    BlockRecordView record;
    record.file = m_name;
    std::size_t keyBegin = 0;
    std::size_t keyEnd = 0;  // of the keys kept so far, moved down in place
    std::size_t rowBegin = 0;
    for (Entry& entry : m_entries) {
        const std::size_t oldKeyEnd = entry.keyEnd;
        const std::size_t oldRowEnd = entry.rowEnd;
        // A delivered block appends neither key nor text, so keyEnd and formattedEnd repeat the
        // previous entry's and ForEach gives it an empty key and empty formatted text.
        if (entry.delivered == 0) {
            const std::size_t keySize = oldKeyEnd - keyBegin;
            // Moving down may overlap. Example: keys "ab", "cd", "ef" with "cd" delivered: after
            // "ab" keyEnd is 2, "cd" is skipped, then bytes 4 to 6 move to 2 to 4 and keyEnd
            // becomes 4.
            if (keyEnd != keyBegin) {
                std::memmove(m_keys.data() + keyEnd, m_keys.data() + keyBegin, keySize);
            }
            keyEnd += keySize;
            record.line = entry.line;
            record.block = entry.number;
            record.stateIndex = entry.stateIndex;
            record.lines.assign(m_scannedRows.begin() + static_cast<std::ptrdiff_t>(rowBegin),
                                m_scannedRows.begin() + static_cast<std::ptrdiff_t>(oldRowEnd));
            const StateLineFields fields = settings.format == RecordFormat::Text
                                               ? ParseBlockFields(record, settings.rule)
                                               : ParseRecordFields(record, settings.rule);
            AppendBlock(settings, record, fields, false, m_formatted);
        }
        entry.keyEnd = keyEnd;
        entry.formattedEnd = m_formatted.size();
        // The old ends were saved first because entry.keyEnd now holds the compacted end, not
        // where the next key begins in the uncompacted bytes.
        keyBegin = oldKeyEnd;
        rowBegin = oldRowEnd;
    }
    m_keys.resize(keyEnd);
    // Swapping with an empty vector frees its capacity too, which clear would keep.
    std::vector<std::string_view>().swap(m_scannedRows);
}

}  // namespace tallistro
