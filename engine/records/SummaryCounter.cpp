#include "SummaryCounter.h"

#include "OrderedWork.h"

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

// Through tallies, so reading the rows (the bulk of the work) spreads over threads and each
// lookup finds its slot fetched ahead.
void SummaryCounter::Add(std::size_t count,
                         const std::function<const RowArena&(std::size_t)>& batchAt,
                         WorkerPool* pool) {
    // Room for every block at once: growing the table step by step, each step moving every id
    // to a new table, costs more than the counting (a slot is 16 bytes, less than a block's
    // place in the kept rows).
    std::size_t blocks = 0;
    for (std::size_t index = 0; index < count; ++index) {
        blocks += batchAt(index).sources().BlockCount();
    }
    m_seen.Reserve(m_seen.size() + blocks);
    const StateLineRule rule = m_rule;
    const auto tallyOf = [&batchAt, rule](std::size_t index, bool /*inTurn*/) {
        const RowArena& batch = batchAt(index);
        BlockTally tally;
        BlockRecordView record;
        for (std::size_t block = 0; block < batch.sources().BlockCount(); ++block) {
            batch.Record(block, record);
            tally.Add(record, ParseBlockFields(record, rule));
        }
        return tally;
    };
    // Enough batches ahead to keep every thread busy; each tally is 24 bytes a block.
    const OrderedLimits limits{pool == nullptr ? 1 : 2 * (pool->Threads() + 1)};
    OrderedWork<BlockTally>::Run(pool, count, limits, tallyOf,
                                 [this](std::size_t, BlockTally& tally) {
                                     Add(tally);
                                     return true;
                                 });
}

void SummaryCounter::ClearBlocks() {
    m_seen = DistinctBlockIds();
    m_summary.ClearBlocks();
}

}  // namespace tallistro
