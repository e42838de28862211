#pragma once
// --stats: the blocks a printer prints, counted as its scan finds them (see SummaryCounter).
// A worker gathers a document's blocks in the document's BlockTally, which the delivering
// thread adds in input order; a document scanned on the delivering thread is counted into
// the counter at once. Only the blocks that pass --strict are counted: what is printed.
//
// Folders repeat blocks (a footer on every page, the same list in many files), so each
// thread remembers what it counted of the blocks it saw last, by their bytes in the scanned
// text: a block seen again is counted without making its key or reading its fields.

#include <string_view>

#include "ExtractionMode.h"
#include "RowSink.h"
#include "StateLineRule.h"
#include "SummaryCounter.h"

namespace tallistro {

// What counting makes of a block found under rule, remembered by the calling thread. fields:
// the block's fields when they are read already, null to read them only when needed. The
// block's lines must be views into one scanned text, in order.
CountedBlock CountScannedBlock(const BlockRecordView& record, const StateLineRule& rule,
                               const StateLineFields* fields);

// Where a scan's blocks are counted: a worker's tally, the counter itself, or nowhere.
struct CountTarget {
    BlockTally* tally = nullptr;
    SummaryCounter* counter = nullptr;
    bool strict = false;  // only blocks with a matching ZIP are counted

    bool Counts() const { return tally != nullptr || counter != nullptr; }
    // A scanned block found under rule (see CountScannedBlock).
    void Add(const BlockRecordView& record, const StateLineRule& rule,
             const StateLineFields* fields) const {
        if (!Counts()) {
            return;
        }
        Add(CountScannedBlock(record, rule, fields));
    }
    // A block counted already.
    void Add(const CountedBlock& block) const {
        if (!Counts() || (strict && !block.matching)) {
            return;
        }
        if (counter != nullptr) {
            counter->Add(block);
        } else {
            tally->Add(block);
        }
    }
};

// ScanRows into sink, the blocks also counted into target (when it counts).
void ScanCounting(std::string_view text, BlockWindow window, RowSink& sink, StateLineRule rule,
                  const bool* stop, const CountTarget& target);

}  // namespace tallistro
