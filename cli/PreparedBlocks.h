#pragma once
// What a worker prepares of one document's blocks for --unique, so the delivering thread
// only looks keys up: per passing block its comparison key and hash, its formatted text
// (csv and jsonl: the record without its end), its place and, when rows are kept, its rows.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "RecordOutput.h"
#include "RowArena.h"

namespace tallistro {

// One prepared block; views into its PreparedBlocks (or a delivering sink's buffers).
struct PreparedBlock {
    std::string_view file;
    std::string_view key;
    std::uint64_t hash = 0;
    std::string_view formatted;
    std::uint64_t line = 0;
    std::uint64_t number = 0;  // 1-based within the document
    std::size_t stateIndex = 0;
    const std::vector<std::string_view>* lines = nullptr;  // only when rows are kept
};

class PreparedBlocks {
public:
    PreparedBlocks(std::string name, bool keepRows)
        : m_name(std::move(name)), m_keepRows(keepRows) {}

    const std::string& name() const { return m_name; }
    // Bytes gathered so far, against the worker's limit (kept rows have none).
    std::size_t Bytes() const { return m_keys.size() + m_formatted.size(); }

    // Adds a passing block; false (nothing added) when --strict leaves it out.
    bool Add(const RecordSettings& settings, const BlockRecordView& record);

    void ShrinkToFit();

    // Calls visit(const PreparedBlock&) for each block in order.
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        std::vector<std::string_view> lines;
        std::size_t keyBegin = 0;
        std::size_t formattedBegin = 0;
        std::size_t rowBegin = 0;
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
            if (m_keepRows) {
                lines.clear();
                for (std::size_t row = rowBegin; row < entry.rowEnd; ++row) {
                    lines.push_back(m_rows.Row(row));
                }
                block.lines = &lines;
            }
            visit(block);
            keyBegin = entry.keyEnd;
            formattedBegin = entry.formattedEnd;
            rowBegin = entry.rowEnd;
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
    };

    std::string m_name;
    bool m_keepRows;
    std::string m_keys;
    std::string m_formatted;
    RowArena m_rows;  // the blocks' rows back to back, when rows are kept
    std::vector<Entry> m_entries;
};

// Prepares each passing block of a scan into blocks; throws GatheredLimitReached once they
// hold more than limit bytes.
class PreparingSink final : public BlockRecordSink {
public:
    PreparingSink(const RecordSettings& settings, PreparedBlocks& blocks, std::size_t limit)
        : m_settings(settings), m_blocks(blocks), m_limit(limit) {
        BeginDocument(blocks.name());
    }

protected:
    void Block(const BlockRecordView& record) override {
        if (m_blocks.Add(m_settings, record) && m_blocks.Bytes() > m_limit) {
            throw GatheredLimitReached{};
        }
    }

private:
    const RecordSettings& m_settings;
    PreparedBlocks& m_blocks;
    std::size_t m_limit;
};

}  // namespace tallistro
