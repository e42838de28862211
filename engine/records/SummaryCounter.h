#pragma once
// Blocks counted into a RunSummary as they pass, in their order, so "distinct" means what
// --unique and "Remove Duplicate Blocks" mean: the first block of each UniqueBlocks key.
//
// A worker that scans a document ahead of its turn gathers its blocks in a BlockTally (the
// key, its hash, the place and whether the ZIP matches), which the delivering thread adds in
// input order; the keys are made where the scanning is, the thread that keeps the order only
// looks them up. A block seen in its turn is added at once.
//
// Threading: a BlockTally belongs to the thread filling it until it is handed over; a
// SummaryCounter to one thread at a time.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "BlockRecordView.h"
#include "RunSummary.h"
#include "StateLineFields.h"
#include "StateLineRule.h"
#include "UniqueBlocks.h"

namespace tallistro {

class BlockTally {
public:
    void Add(const BlockRecordView& record, const StateLineFields& fields);
    bool empty() const { return m_entries.empty(); }
    void clear() {
        m_keys.clear();
        m_entries.clear();
    }

    // Calls visit(key, hash, place, matching) for each block in order.
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        std::size_t begin = 0;
        for (const Entry& entry : m_entries) {
            visit(std::string_view(m_keys).substr(begin, entry.keyEnd - begin), entry.hash,
                  std::size_t{entry.place}, entry.matching);
            begin = entry.keyEnd;
        }
    }

private:
    struct Entry {
        std::uint64_t hash = 0;
        std::size_t keyEnd = 0;
        std::uint8_t place = 0;  // SummaryPlaceOf the state, kSummaryPlaceCount for none
        bool matching = false;
    };

    std::string m_keys;  // the blocks' keys back to back
    std::vector<Entry> m_entries;
};

class SummaryCounter {
public:
    explicit SummaryCounter(StateLineRule rule = {}) : m_rule(rule) {}

    // A block whose fields are not read yet: they are read by the counter's rule.
    void Add(const BlockRecordView& record) { Add(record, ParseBlockFields(record, m_rule)); }
    void Add(const BlockRecordView& record, const StateLineFields& fields);
    // A worker's blocks, in their order.
    void Add(const BlockTally& tally);

    void CountFile(FileResult result) { m_summary.CountFile(result); }
    // The blocks forgotten, distinct keys too; the files kept.
    void ClearBlocks();
    const RunSummary& summary() const { return m_summary; }
    const StateLineRule& rule() const { return m_rule; }
    void SetRule(StateLineRule rule) { m_rule = rule; }

private:
    StateLineRule m_rule;
    UniqueBlocks m_seen;
    RunSummary m_summary;
    std::string m_key;  // reused from block to block
};

}  // namespace tallistro
