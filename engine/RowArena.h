#pragma once
// Compact storage for many result rows: one text buffer holding every row back to back and
// the end offset of each row. About 8 bytes per row beyond the text itself, one allocation
// pattern for millions of rows, and rows stay addressable by index.
//
// Invariant: m_ends is non-decreasing and m_ends.back() == m_text.size().
//
// A batch started with BeginDocument also keeps where each block came from (BlockSources),
// told by the scanner at each BeginBlock: 12 bytes a block, paid only by the result list's
// batches. Record rebuilds a block's record from it on demand.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "BlockRecordView.h"
#include "BlockSources.h"
#include "RowAllocator.h"
#include "RowSink.h"

namespace tallistro {

class RowArena final : public RowSink {
public:
    RowArena() = default;

    // A copy of `other` at its exact size, with its rows' text, ends and block places in
    // `memory` (see KeptRowMemory.h). Moves keep them there.
    RowArena(const RowArena& other, std::pmr::memory_resource* memory)
        : m_text(other.m_text, TextAllocator(memory)),
          m_ends(other.m_ends, EndsAllocator(memory)),
          m_sources(other.m_sources, memory),
          m_recording(other.m_recording) {}

    void AppendRow(std::string_view row) override {
        m_text.append(row);
        m_ends.push_back(m_text.size());
    }

    // Records the blocks that follow as coming from the named document.
    void BeginDocument(std::string_view name) {
        m_recording = true;
        m_sources.BeginDocument(name);
    }

    void BeginBlock(std::string_view text, std::size_t stateLineStart,
                    std::size_t rowsAbove) override {
        if (m_recording) {
            m_sources.Mark(text, stateLineStart, m_ends.size(), m_ends.size() + rowsAbove);
        }
    }
    void EndBlock() override { AppendRow(std::string_view()); }

    // The record of a block with a kept place (numbered from 0 in this batch): its lines run
    // from its first row to the empty row that ends it. Views into this arena.
    BlockRecordView Record(std::size_t block) const {
        BlockRecordView record;
        Record(block, record);
        return record;
    }
    // The same into record, whose lines' storage is reused: no allocation per block where
    // many are read one after another.
    void Record(std::size_t block, BlockRecordView& record) const {
        const BlockPlace place = m_sources.Place(block);
        record.file = m_sources.DocumentOfBlock(block);
        record.line = place.line;
        record.block = m_sources.NumberInDocument(block);
        record.stateIndex = place.stateRow - place.firstRow;
        record.lines.clear();
        for (std::size_t row = place.firstRow; row < size() && !Row(row).empty(); ++row) {
            record.lines.push_back(Row(row));
        }
    }

    const BlockSources& sources() const { return m_sources; }
    BlockSources& sources() { return m_sources; }

    std::size_t size() const { return m_ends.size(); }
    // Bytes of the rows' text.
    std::size_t TextBytes() const { return m_text.size(); }
    bool empty() const { return m_ends.empty(); }

    std::string_view Row(std::size_t index) const {
        const std::uint64_t begin = index == 0 ? 0 : m_ends[index - 1];
        return std::string_view(m_text).substr(begin, m_ends[index] - begin);
    }

    // Gives back the spare capacity that growing left, so a finished batch holds only its rows.
    void ShrinkToFit() {
        m_text.shrink_to_fit();
        m_ends.shrink_to_fit();
        m_sources.ShrinkToFit();
    }

    // Empties the arena but keeps its memory, for a buffer filled again and again.
    void ClearKeepingCapacity() {
        m_text.clear();
        m_ends.clear();
        m_sources.ClearKeepingCapacity();
        m_recording = false;
    }

    void Clear() {
        m_text = Text();  // the memory goes back where it came from
        m_ends = Ends();
        m_sources = BlockSources();
        m_recording = false;
    }

    // Bytes held, for memory accounting.
    std::size_t CapacityBytes() const {
        return m_text.capacity() + m_ends.capacity() * sizeof(std::uint64_t) +
               m_sources.CapacityBytes();
    }

private:
    using TextAllocator = RowAllocator<char>;
    using EndsAllocator = RowAllocator<std::uint64_t>;
    using Text = std::basic_string<char, std::char_traits<char>, TextAllocator>;
    using Ends = std::vector<std::uint64_t, EndsAllocator>;

    Text m_text;
    Ends m_ends;
    BlockSources m_sources;
    bool m_recording = false;
};

}  // namespace tallistro
