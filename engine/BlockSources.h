#pragma once
// Where the blocks of one batch of rows came from: for each block its first row, its state
// line's row and that line's number, and for each document (a file, or an archive's entry)
// the name and its first block. 12 bytes a block; names once per document.
//
// Invariants: places are in row order and name the rows of the batch that holds them;
// documents are in block order and the first one starts at block 0 when there are any.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "BlockPlace.h"
#include "LineBreaks.h"
#include "RowAllocator.h"

namespace tallistro {

class BlockSources {
public:
    struct Document {
        std::size_t firstBlock = 0;
        std::string name;
        std::uint64_t firstNumber = 1;  // the number of its first block within the document
    };

    BlockSources() = default;

    // A copy of `other` with its places in `memory` (see KeptRowMemory.h).
    BlockSources(const BlockSources& other, std::pmr::memory_resource* memory)
        : m_places(other.m_places, PlaceAllocator(memory)),
          m_longLines(other.m_longLines),
          m_documents(other.m_documents),
          m_lineNumbers(other.m_lineNumbers) {}

    bool empty() const { return m_places.empty(); }
    std::size_t BlockCount() const { return m_places.size(); }
    BlockPlace Place(std::size_t block) const {
        const StoredPlace& place = m_places[block];
        return {place.firstRow, place.stateRow,
                place.line != kLongLine ? place.line : LongLineOf(block)};
    }
    const std::vector<Document>& documents() const { return m_documents; }

    // Starts a document; its line numbers count from its own first line.
    void BeginDocument(std::string_view name) {
        m_documents.push_back({m_places.size(), std::string(name), 1});
        m_lineNumbers.Restart();
    }

    void Mark(std::string_view text, std::size_t lineStart, std::size_t firstRow,
              std::size_t stateRow) {
        Store({static_cast<std::uint32_t>(firstRow), static_cast<std::uint32_t>(stateRow),
               m_lineNumbers.NumberOf(text, lineStart)});
    }

    // Adds a block copied from another batch, keeping its document and its number there.
    void AddPlace(const BlockPlace& place, std::string_view document, std::uint64_t number) {
        const bool continues = !m_documents.empty() && m_documents.back().name == document &&
                               number == m_documents.back().firstNumber +
                                             (m_places.size() - m_documents.back().firstBlock);
        if (!continues) {  // a new document, or a gap where blocks were left out
            m_documents.push_back({m_places.size(), std::string(document), number});
        }
        Store(place);
    }

    // The block holding the row, or BlockCount() when none does (rows before the first
    // block, and a block's closing empty row belongs to that block).
    std::size_t BlockOfRow(std::size_t row) const {
        const auto after =
            std::upper_bound(m_places.begin(), m_places.end(), row,
                             [](std::size_t r, const StoredPlace& p) { return r < p.firstRow; });
        return after == m_places.begin() ? m_places.size()
                                         : static_cast<std::size_t>(after - m_places.begin()) - 1;
    }

    std::string_view DocumentOfBlock(std::size_t block) const {
        const auto after =
            std::upper_bound(m_documents.begin(), m_documents.end(), block,
                             [](std::size_t b, const Document& d) { return b < d.firstBlock; });
        return after == m_documents.begin() ? std::string_view()
                                            : std::string_view((after - 1)->name);
    }
    // The 1-based number of the block within its document.
    std::uint64_t NumberInDocument(std::size_t block) const {
        const auto after =
            std::upper_bound(m_documents.begin(), m_documents.end(), block,
                             [](std::size_t b, const Document& d) { return b < d.firstBlock; });
        return after == m_documents.begin()
                   ? block + 1
                   : block - (after - 1)->firstBlock + (after - 1)->firstNumber;
    }

    void ShrinkToFit() {
        m_places.shrink_to_fit();
        m_longLines.shrink_to_fit();
        m_documents.shrink_to_fit();
    }

    // No blocks and no documents, with the memory kept for the next batch.
    void ClearKeepingCapacity() {
        m_places.clear();
        m_longLines.clear();
        m_documents.clear();
        m_lineNumbers.Restart();
    }

    std::size_t CapacityBytes() const {
        std::size_t bytes = m_places.capacity() * sizeof(StoredPlace) +
                            m_longLines.capacity() * sizeof(LongLine) +
                            m_documents.capacity() * sizeof(Document);
        for (const Document& document : m_documents) {
            bytes += document.name.capacity();
        }
        return bytes;
    }

private:
    // A place as kept: the line number in 32 bits, or kLongLine for one past them (a text of
    // more than 4 G lines), whose number is then in m_longLines.
    struct StoredPlace {
        std::uint32_t firstRow;
        std::uint32_t stateRow;
        std::uint32_t line;
    };
    static constexpr std::uint32_t kLongLine = 0xFFFFFFFF;
    struct LongLine {
        std::size_t block;
        std::uint64_t line;
    };
    using PlaceAllocator = RowAllocator<StoredPlace>;

    void Store(const BlockPlace& place) {
        if (place.line < kLongLine) {
            m_places.push_back(
                {place.firstRow, place.stateRow, static_cast<std::uint32_t>(place.line)});
        } else {
            m_longLines.push_back({m_places.size(), place.line});
            m_places.push_back({place.firstRow, place.stateRow, kLongLine});
        }
    }

    std::uint64_t LongLineOf(std::size_t block) const {
        // Blocks are stored in order, so m_longLines is sorted by block.
        return std::lower_bound(m_longLines.begin(), m_longLines.end(), block,
                                [](const LongLine& l, std::size_t b) { return l.block < b; })
            ->line;
    }

    std::vector<StoredPlace, PlaceAllocator> m_places;
    std::vector<LongLine> m_longLines;
    std::vector<Document> m_documents;
    StateLineNumbers m_lineNumbers;
};

}  // namespace tallistro
