#pragma once
// Blocks counted into a RunSummary as they pass, in their order, so "distinct" means what
// --unique and "Remove Duplicate Blocks" mean: the first block of each UniqueBlocks key.
//
// Blocks are told apart by the id of their key (UniqueKeyId), so the counter keeps 16 bytes
// per distinct block and no key. A worker that scans a document ahead of its turn gathers its
// blocks in a BlockTally (the id, the place and whether the ZIP matches), which the
// delivering thread adds in input order; the keys are made where the scanning is, the thread
// that keeps the order only looks the ids up. A block seen in its turn is added at once.
//
// Threading: a BlockTally belongs to the thread filling it until it is handed over; a
// SummaryCounter to one thread at a time.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "BlockRecordView.h"
#include "RowArena.h"
#include "RunSummary.h"
#include "StateLineFields.h"
#include "StateLineRule.h"
#include "UniqueBlocks.h"
#include "WorkerPool.h"

namespace tallistro {

// What counting keeps of a block: its key's id, its place and whether its ZIP matches.
struct CountedBlock {
    BlockId id;
    std::uint8_t place = 0;  // SummaryPlaceOf the state, kSummaryPlaceCount for none
    bool matching = false;
};
// key: where the block's key is made (reused from block to block).
CountedBlock CountedBlockOf(const BlockRecordView& record, const StateLineFields& fields,
                            std::string& key);
// Of a block whose key's id is made already.
CountedBlock CountedBlockOf(BlockId id, const StateLineFields& fields);

class BlockTally {
public:
    void Add(const BlockRecordView& record, const StateLineFields& fields) {
        m_entries.push_back(CountedBlockOf(record, fields, m_key));
    }
    void Add(const CountedBlock& block) { m_entries.push_back(block); }
    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    void clear() { m_entries.clear(); }

    // Calls visit(const CountedBlock&) for each block in order, having called ahead(id) for
    // the block kAhead places further on.
    static constexpr std::size_t kAhead = 8;
    template <typename Ahead, typename Visit>
    void ForEach(Ahead&& ahead, Visit&& visit) const {
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (i + kAhead < m_entries.size()) {
                ahead(m_entries[i + kAhead].id);
            }
            visit(m_entries[i]);
        }
    }

private:
    std::string m_key;  // reused from block to block
    std::vector<CountedBlock> m_entries;
};

class SummaryCounter {
public:
    explicit SummaryCounter(StateLineRule rule = {}) : m_rule(rule) {}

    void Add(const CountedBlock& block) {
        m_summary.CountBlock(block.place, block.matching, m_seen.Add(block.id));
    }
    // A worker's blocks, in their order.
    void Add(const BlockTally& tally);
    // Every block of `count` batches of kept rows (batchAt(i) the i-th), their fields read by
    // the counter's rule, in their order. Each batch's ids and fields are made on a thread of
    // pool while this thread adds those made before (and makes some itself while it waits);
    // the batches must not change meanwhile. A null pool makes them all on this thread.
    void Add(std::size_t count, const std::function<const RowArena&(std::size_t)>& batchAt,
             WorkerPool* pool);

    void CountFile(FileResult result) { m_summary.CountFile(result); }
    // The blocks forgotten, distinct keys too; the files kept.
    void ClearBlocks();
    const RunSummary& summary() const { return m_summary; }
    const StateLineRule& rule() const { return m_rule; }
    void SetRule(StateLineRule rule) { m_rule = rule; }

private:
    StateLineRule m_rule;
    DistinctBlockIds m_seen;
    RunSummary m_summary;
};

}  // namespace tallistro
