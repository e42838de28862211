#include "SummaryCounter.h"

namespace tallistro {

void BlockTally::Add(const BlockRecordView& record, const StateLineFields& fields) {
    AppendUniqueBlockKey(m_keys, record.lines);
    Entry entry;
    const std::size_t begin = m_entries.empty() ? 0 : m_entries.back().keyEnd;
    entry.hash = UniqueKeyHash(std::string_view(m_keys).substr(begin));
    entry.keyEnd = m_keys.size();
    entry.place = static_cast<std::uint8_t>(SummaryPlaceOf(fields.state));
    entry.matching = HasMatchingZip(fields);
    m_entries.push_back(entry);
}

void SummaryCounter::Add(const BlockRecordView& record, const StateLineFields& fields) {
    m_key.clear();
    AppendUniqueBlockKey(m_key, record.lines);
    const bool first = m_seen.Add(m_key, UniqueKeyHash(m_key)).first;
    m_summary.CountBlock(SummaryPlaceOf(fields.state), HasMatchingZip(fields), first);
}

void SummaryCounter::Add(const BlockTally& tally) {
    tally.ForEach([&](std::string_view key, std::uint64_t hash, std::size_t place, bool matching) {
        m_summary.CountBlock(place, matching, m_seen.Add(key, hash).first);
    });
}

void SummaryCounter::ClearBlocks() {
    m_seen = UniqueBlocks();
    m_summary.ClearBlocks();
}

}  // namespace tallistro
