#include "SummaryCounter.h"

namespace tallistro {

CountedBlock CountedBlockOf(const BlockRecordView& record, const StateLineFields& fields,
                            std::string& key) {
    return CountedBlockOf(UniqueBlockId(record.lines, key), fields);
}

CountedBlock CountedBlockOf(BlockId id, const StateLineFields& fields) {
    CountedBlock block;
    block.id = id;
    block.place = static_cast<std::uint8_t>(SummaryPlaceOf(fields.state));
    block.matching = HasMatchingZip(fields);
    return block;
}

void SummaryCounter::Add(const BlockTally& tally) {
    // Grown first, so the slots prefetched are those the ids go to.
    m_seen.Reserve(m_seen.size() + tally.size());
    tally.ForEach([&](BlockId id) { m_seen.Prefetch(id); },
                  [&](const CountedBlock& block) { Add(block); });
}

// Through a tally, so the ids are all made before any is looked up, and each lookup finds
// its slot fetched ahead.
void SummaryCounter::Add(const RowArena& batch) {
    m_batch.clear();
    for (std::size_t block = 0; block < batch.sources().BlockCount(); ++block) {
        batch.Record(block, m_record);
        m_batch.Add(m_record, ParseBlockFields(m_record, m_rule));
    }
    Add(m_batch);
}

void SummaryCounter::ClearBlocks() {
    m_seen = DistinctBlockIds();
    m_summary.ClearBlocks();
}

}  // namespace tallistro
