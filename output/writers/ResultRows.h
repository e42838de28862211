#pragma once
// The result list's storage: batches of rows (one per file, as a run delivers them) kept as
// they arrive, without copying, plus the index of each batch's first row. Finding a row is
// a binary search over the batches.
//
// A batch never changes once appended and is shared, not owned: copying a ResultRows (a
// snapshot) costs a pointer and an index per batch, and the copy keeps its batches alive and
// unchanged whatever happens to the original afterwards (more rows, a clear). That is what
// lets an export write on a worker while the list goes on growing or is cleared.
//
// After duplicate blocks were taken out, the list may carry where their copies were
// (RecordCopies, numbered by the blocks with a known source, in order), shared like a batch.
// Any other change (more rows, kept blocks, a clear) lets them go: they describe these
// blocks only.
//
// Invariant: m_firstRows[k] is the number of rows in batches 0..k-1; no batch is empty.
// Threading: one object is used by one thread at a time (Row updates a hint); distinct
// copies may be read on different threads, since the shared batches are immutable.

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "RecordCopies.h"
#include "RowArena.h"
#include "StateLineRule.h"

namespace tallistro {

using SharedRowBatch = std::shared_ptr<const RowArena>;

class ResultRows {
public:
    void Append(RowArena&& batch) {
        if (!batch.empty()) {
            Append(std::make_shared<const RowArena>(std::move(batch)));
        }
    }
    void Append(SharedRowBatch batch) {
        if (!batch || batch->empty()) {
            return;
        }
        m_copies.reset();
        m_firstRows.push_back(m_count);
        m_count += batch->size();
        m_batches.push_back(std::move(batch));
    }

    // Blocks found by the wider rule read their fields by it (ParseBlockFields), so once a
    // run with that rule has added rows, every record of the list is read so; the plain
    // blocks' fields change only where their own code has no matching ZIP.
    void MarkFoundByWideRule() { m_foundByWideRule = true; }
    StateLineRule FieldRule() const { return StateLineRule{&kStateCodeTable, m_foundByWideRule}; }

    // Where the copies of each block were, or null when the list does not know.
    const SharedRecordCopies& Copies() const { return m_copies; }
    void SetCopies(SharedRecordCopies copies) { m_copies = std::move(copies); }

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }

    std::string_view Row(std::size_t row) const {
        const std::size_t batch = BatchOfRow(row);
        return m_batches[batch]->Row(row - m_firstRows[batch]);
    }

    // The record of the block holding the row (its lines, file, line and number), or a
    // record with no lines when the row belongs to no block.
    BlockRecordView RecordOfRow(std::size_t row) const {
        const std::size_t batch = BatchOfRow(row);
        const BlockSources& sources = m_batches[batch]->sources();
        const std::size_t block = sources.BlockOfRow(row - m_firstRows[batch]);
        if (block == sources.BlockCount()) {
            return {};
        }
        return RecordIn(batch, block);
    }

    // Calls visit(record) for every block with a known source, in row order.
    template <typename Visit>
    void ForEachRecord(Visit&& visit) const {
        for (std::size_t batch = 0; batch < m_batches.size(); ++batch) {
            for (std::size_t block = 0; block < m_batches[batch]->sources().BlockCount(); ++block) {
                visit(RecordIn(batch, block));
            }
        }
    }

    // The rows of the blocks keep(record) accepts; rows that belong to no block stay. The
    // kept batches are new; this list is unchanged. removed counts the blocks left out.
    template <typename Keep>
    ResultRows KeepBlocks(Keep&& keep, std::size_t& removed) const {
        ResultRows kept;
        kept.m_foundByWideRule = m_foundByWideRule;
        removed = 0;
        for (std::size_t batch = 0; batch < m_batches.size(); ++batch) {
            const RowArena& rows = *m_batches[batch];
            const BlockSources& sources = rows.sources();
            if (sources.empty()) {
                kept.Append(m_batches[batch]);
                continue;
            }
            RowArena copy;
            const std::size_t firstBlockRow = sources.Place(0).firstRow;
            for (std::size_t row = 0; row < firstBlockRow; ++row) {
                copy.AppendRow(rows.Row(row));
            }
            for (std::size_t block = 0; block < sources.BlockCount(); ++block) {
                if (!keep(RecordIn(batch, block))) {
                    ++removed;
                    continue;
                }
                const BlockPlace place = sources.Place(block);
                const std::size_t end = block + 1 < sources.BlockCount()
                                            ? sources.Place(block + 1).firstRow
                                            : rows.size();
                BlockPlace moved = place;
                moved.firstRow = static_cast<std::uint32_t>(copy.size());
                moved.stateRow =
                    static_cast<std::uint32_t>(copy.size() + (place.stateRow - place.firstRow));
                copy.sources().AddPlace(moved, sources.DocumentOfBlock(block),
                                        sources.NumberInDocument(block));
                for (std::size_t row = place.firstRow; row < end; ++row) {
                    copy.AppendRow(rows.Row(row));
                }
            }
            copy.ShrinkToFit();
            kept.Append(std::move(copy));
        }
        return kept;
    }

    std::size_t BatchCount() const { return m_batches.size(); }

    // The record of a batch's block (numbered from 0 within the batch).
    BlockRecordView RecordOfBlock(std::size_t batch, std::size_t block) const {
        return RecordIn(batch, block);
    }
    const SharedRowBatch& Batch(std::size_t index) const { return m_batches[index]; }

    // Lets go of the batches; a snapshot taken earlier keeps its own.
    void Clear() {
        std::vector<SharedRowBatch>().swap(m_batches);
        std::vector<std::size_t>().swap(m_firstRows);
        m_count = 0;
        m_lastBatch = 0;
        m_foundByWideRule = false;
        m_copies.reset();
    }

    // Bytes held, counting shared batches as if owned.
    std::size_t CapacityBytes() const {
        std::size_t bytes = m_batches.capacity() * (sizeof(SharedRowBatch) + sizeof(RowArena)) +
                            m_firstRows.capacity() * sizeof(std::size_t);
        for (const SharedRowBatch& batch : m_batches) {
            bytes += batch->CapacityBytes();
        }
        return bytes + (m_copies ? m_copies->CapacityBytes() : 0);
    }

private:
    // The batch holding the row (row < size()). Rows are mostly read in order, so the batch
    // of the previous call is tried before the binary search.
    std::size_t BatchOfRow(std::size_t row) const {
        std::size_t batch = m_lastBatch;
        if (batch >= m_batches.size() || row < m_firstRows[batch] ||
            row - m_firstRows[batch] >= m_batches[batch]->size()) {
            const auto after = std::upper_bound(m_firstRows.begin(), m_firstRows.end(), row);
            batch = static_cast<std::size_t>(after - m_firstRows.begin()) - 1;
            m_lastBatch = batch;
        }
        return batch;
    }

    BlockRecordView RecordIn(std::size_t batch, std::size_t block) const {
        return m_batches[batch]->Record(block);
    }

    std::vector<SharedRowBatch> m_batches;
    std::vector<std::size_t> m_firstRows;
    std::size_t m_count = 0;
    mutable std::size_t m_lastBatch = 0;  // a hint only, owned by the thread using this copy
    bool m_foundByWideRule = false;
    SharedRecordCopies m_copies;
};

// The rows a list held at one moment, for a writer on another thread: a copy of the batch
// pointers, so it costs a pointer per batch and never sees later changes.
using ResultRowsSnapshot = ResultRows;

}  // namespace tallistro
