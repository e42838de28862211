#pragma once
// What a worker prepares of one document's blocks for --unique, so the delivering thread
// only looks keys up: per passing block its comparison key and hash, its place and, for a
// block that may be a first copy, its formatted text (csv and jsonl: the record without its
// end).
//
// A document is prepared in two steps. While it is scanned, each block's key and rows are
// kept (Add), the rows as views into the scanned text, which must outlive Complete. Once it
// is scanned, the keys are looked up among the blocks already delivered
// (FindDelivered, one lock for the whole document): a block with a delivered copy can never
// be a first copy, so it needs neither text nor key; the others are formatted (Complete).
// In a folder of scraped pages most blocks are such copies.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "BlockCounting.h"
#include "BlockRecordSink.h"
#include "RecordOutput.h"

namespace tallistro {

// One prepared block; views into its PreparedBlocks (or a delivering sink's buffers).
struct PreparedBlock {
    std::string_view file;
    std::string_view key;  // empty when delivered is set
    std::uint64_t hash = 0;
    std::string_view formatted;  // empty when delivered is set
    std::uint64_t line = 0;
    std::uint64_t number = 0;  // 1-based within the document
    std::size_t stateIndex = 0;
    // The number of the distinct block a delivered copy of this one has, plus one; 0 when no
    // copy was delivered before the document was prepared.
    std::uint64_t delivered = 0;
};

class PreparedBlocks {
public:
    explicit PreparedBlocks(std::string name) : m_name(std::move(name)) {}

    const std::string& name() const { return m_name; }
    // Bytes gathered so far, against the worker's limit.
    std::size_t Bytes() const {
        return m_keys.size() + m_formatted.size() + m_scannedRows.size() * sizeof(std::string_view);
    }

    // Keeps a passing block's key, place and rows; false (nothing kept) when --strict leaves
    // it out.
    // Counts it into count too, with the key's id made here.
    bool Add(const RecordSettings& settings, const BlockRecordView& record,
             const CountTarget& count);

    // Calls find(key, hash), which returns a delivered copy's distinct number plus one or 0,
    // for each block.
    template <typename Find>
    void FindDelivered(Find&& find) {
        std::size_t keyBegin = 0;
        for (Entry& entry : m_entries) {
            entry.delivered = find(
                std::string_view(m_keys).substr(keyBegin, entry.keyEnd - keyBegin), entry.hash);
            keyBegin = entry.keyEnd;
        }
    }

    // Formats each block without a delivered copy and lets go of what delivery does not
    // need: the other blocks' keys, and every row.
    void Complete(const RecordSettings& settings);

    // Calls visit(const PreparedBlock&) for each block in order.
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        std::size_t keyBegin = 0;
        std::size_t formattedBegin = 0;
        for (const Entry& entry : m_entries) {
            PreparedBlock block;
            block.file = m_name;
            block.key = std::string_view(m_keys).substr(keyBegin, entry.keyEnd - keyBegin);
            block.hash = entry.hash;
            block.formatted = std::string_view(m_formatted)
                                  .substr(formattedBegin, entry.formattedEnd - formattedBegin);
            block.line = entry.line;
            block.number = entry.number;
            block.stateIndex = entry.stateIndex;
            block.delivered = entry.delivered;
            visit(block);
            keyBegin = entry.keyEnd;
            formattedBegin = entry.formattedEnd;
        }
    }

private:
    struct Entry {
        std::uint64_t hash = 0;
        std::size_t keyEnd = 0;
        std::size_t formattedEnd = 0;
        std::size_t rowEnd = 0;
        std::uint64_t line = 0;
        std::uint64_t number = 0;
        std::size_t stateIndex = 0;
        std::uint64_t delivered = 0;
    };

    std::string m_name;
    std::string m_keys;
    std::string m_formatted;
    std::vector<std::string_view> m_scannedRows;  // every block's rows, until Complete
    std::vector<Entry> m_entries;
};

// Keeps each passing block of a scan in blocks, until they hold more than limit bytes: the
// blocks are then incomplete (Overflowed), and the scan may end (StopFlag).
class PreparingSink final : public BlockRecordSink {
public:
    PreparingSink(const RecordSettings& settings, PreparedBlocks& blocks, std::size_t limit,
                  const CountTarget& count)
        : m_settings(settings), m_blocks(blocks), m_limit(limit), m_count(count) {
        BeginDocument(blocks.name());
    }

    bool Overflowed() const { return m_overflowed; }
    const bool* StopFlag() const { return &m_overflowed; }

protected:
    void Block(const BlockRecordView& record) override {
        if (!m_overflowed && m_blocks.Add(m_settings, record, m_count)) {
            m_overflowed = m_blocks.Bytes() > m_limit;
        }
    }

private:
    const RecordSettings& m_settings;
    PreparedBlocks& m_blocks;
    std::size_t m_limit;
    const CountTarget& m_count;
    bool m_overflowed = false;
};

}  // namespace tallistro
