#pragma once
// --stats: the blocks a printer prints, counted as its scan finds them (see SummaryCounter).
// A worker gathers a document's blocks in the document's BlockTally, which the delivering
// thread adds in input order; a document scanned on the delivering thread is counted into
// the counter at once. Only the blocks that pass --strict are counted: what is printed.

#include <string_view>

#include "ExtractionMode.h"
#include "RowSink.h"
#include "StateLineRule.h"
#include "SummaryCounter.h"

namespace tallistro {

// Where a scan's blocks are counted: a worker's tally, the counter itself, or nowhere.
struct CountTarget {
    BlockTally* tally = nullptr;
    SummaryCounter* counter = nullptr;
    bool strict = false;  // only blocks with a matching ZIP are counted

    bool Counts() const { return tally != nullptr || counter != nullptr; }
    void Add(const BlockRecordView& record, const StateLineFields& fields) const {
        if (strict && !HasMatchingZip(fields)) {
            return;
        }
        if (counter != nullptr) {
            counter->Add(record, fields);
        } else if (tally != nullptr) {
            tally->Add(record, fields);
        }
    }
};

// ScanRows into sink, the blocks also counted into target (when it counts).
void ScanCounting(std::string_view text, BlockWindow window, RowSink& sink, StateLineRule rule,
                  const bool* stop, const CountTarget& target);

}  // namespace tallistro
