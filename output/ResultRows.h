#pragma once
// The result list's storage: batches of rows (one per file, as a run delivers them) kept as
// they arrive, without copying, plus the index of each batch's first row. Finding a row is
// a binary search over the batches.
//
// Invariant: m_firstRows[k] is the number of rows in batches 0..k-1; no batch is empty.

#include <algorithm>
#include <string_view>
#include <vector>

#include "RowArena.h"

namespace tallistro {

class ResultRows {
public:
    void Append(RowArena&& batch) {
        if (batch.empty()) {
            return;
        }
        m_firstRows.push_back(m_count);
        m_count += batch.size();
        m_batches.push_back(std::move(batch));
    }

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }

    // Writers and views read rows in order, so the batch of the previous call is tried first.
    std::string_view Row(std::size_t row) const {
        std::size_t batch = m_lastBatch;
        if (batch >= m_batches.size() || row < m_firstRows[batch] ||
            row - m_firstRows[batch] >= m_batches[batch].size()) {
            const auto after = std::upper_bound(m_firstRows.begin(), m_firstRows.end(), row);
            batch = static_cast<std::size_t>(after - m_firstRows.begin()) - 1;
            m_lastBatch = batch;
        }
        return m_batches[batch].Row(row - m_firstRows[batch]);
    }

    void Clear() {
        std::vector<RowArena>().swap(m_batches);
        std::vector<std::size_t>().swap(m_firstRows);
        m_count = 0;
        m_lastBatch = 0;
    }

    std::size_t CapacityBytes() const {
        std::size_t bytes = m_batches.capacity() * sizeof(RowArena) + m_firstRows.capacity() * sizeof(std::size_t);
        for (const RowArena& batch : m_batches) {
            bytes += batch.CapacityBytes();
        }
        return bytes;
    }

private:
    std::vector<RowArena> m_batches;
    std::vector<std::size_t> m_firstRows;
    std::size_t m_count = 0;
    mutable std::size_t m_lastBatch = 0;  // a hint only; the UI thread owns the list
};

}  // namespace tallistro
