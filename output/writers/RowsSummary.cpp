/*
 * Works over stored rows by block records, reading fields by the list's own rule. SummaryOfRows
 * feeds every batch to a SummaryCounter and attaches the file counts. RowsOfPlace finds the
 * list-wide row ranges of the blocks whose state maps to a given summary place.
 */
#include "RowsSummary.h"

#include "StateLineFields.h"
#include "SummaryCounter.h"

namespace tallistro {

RunSummary SummaryOfRows(const ResultRows& rows, const FileCounts& files) {
    SummaryCounter counter(rows.FieldRule());
    counter.Add(
        rows.BatchCount(), [&](std::size_t index) -> const RowArena& { return *rows.Batch(index); },
        nullptr);
    RunSummary summary = counter.summary();
    summary.SetFiles(files);
    return summary;
}

std::vector<std::pair<std::size_t, std::size_t>> RowsOfPlace(const ResultRows& rows,
                                                             std::size_t place) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    const StateLineRule rule = rows.FieldRule();
    // The list-wide index of the current batch's first row; it grows by each batch's size.
    std::size_t batchFirstRow = 0;
    for (std::size_t batch = 0; batch < rows.BatchCount(); ++batch) {
        const RowArena& arena = *rows.Batch(batch);
        const BlockSources& sources = arena.sources();
        for (std::size_t block = 0; block < sources.BlockCount(); ++block) {
            const BlockRecordView record = rows.RecordOfBlock(batch, block);
            // Uses the same field rule as the summary, so the ranges match that place's count
            // there.
            if (SummaryPlaceOf(ParseBlockFields(record, rule).state) != place) {
                continue;
            }
            const std::size_t first = batchFirstRow + sources.Place(block).firstRow;
            // A block runs to the next block's first row or to the batch's end; rows before a
            // batch's first block belong to no range. Ranges are half-open.
            const std::size_t end = batchFirstRow + (block + 1 < sources.BlockCount()
                                                         ? sources.Place(block + 1).firstRow
                                                         : arena.size());
            // Adjacent blocks merge, also across batches: [3,7) and [7,12) become [3,12).
            if (!ranges.empty() && ranges.back().second == first) {
                ranges.back().second = end;
            } else {
                ranges.emplace_back(first, end);
            }
        }
        batchFirstRow += arena.size();
    }
    return ranges;
}

}  // namespace tallistro
