#pragma once
// The figures of a run, as the window's Summary and the command's --stats show them: how
// the files went (read, read with notes, failed, skipped) and, for the blocks, how many,
// how many distinct, how many with a matching ZIP, in all and per state or territory.
//
// Counted as the blocks pass, never by reading anything again: one code for the window and
// the command (SummaryCounter feeds it; SummaryText and SummaryJson print it).
//
// Invariants: the totals are the sums of the places' figures; a block is counted in the
// place its fields give (ParseBlockFields under the run's rule), distinct by the first copy
// of it (UniqueBlocks's rule), so distinct <= blocks and matching <= blocks everywhere.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "StateCodes.h"

namespace tallistro {

// What one input file came to.
enum class FileResult : std::uint8_t {
    Read,           // read whole
    ReadWithNotes,  // read, with notes (in part, an entry unreadable, no text)
    Failed,         // not read: the error was said
    Skipped,        // a binary file, passed over unread
};

struct FileCounts {
    std::uint64_t read = 0;  // every file read, those with notes included
    std::uint64_t withNotes = 0;
    std::uint64_t failed = 0;
    std::uint64_t skipped = 0;
    friend bool operator==(const FileCounts&, const FileCounts&) = default;
};

void CountFile(FileCounts& files, FileResult result);

struct BlockFigures {
    std::uint64_t blocks = 0;
    std::uint64_t distinct = 0;
    std::uint64_t matching = 0;  // blocks whose ZIP matches their code (HasMatchingZip)
    friend bool operator==(const BlockFigures&, const BlockFigures&) = default;
};

// The places a block can be counted in: the 58 codes then the military ones, in the order
// of StateCodes.h. A block of no code (none of the rule's lines) has no place.
inline constexpr std::size_t kSummaryPlaceCount = StateCodes.size() + MilitaryCodes.size();

// "CA" for the place of CA.
constexpr std::string_view SummaryPlaceCode(std::size_t place) {
    return place < StateCodes.size() ? StateCodes[place].substr(1, 2)
                                     : MilitaryCodes[place - StateCodes.size()].substr(1, 2);
}

namespace detail {
inline constexpr std::uint8_t kNoPlace = 0xFF;
using PlaceTable = std::array<std::array<std::uint8_t, 26>, 26>;
constexpr PlaceTable MakePlaceTable() {
    PlaceTable table{};
    for (auto& row : table) {
        row.fill(kNoPlace);
    }
    for (std::size_t place = 0; place < kSummaryPlaceCount; ++place) {
        const std::string_view code = SummaryPlaceCode(place);
        table[static_cast<std::size_t>(code[0] - 'A')][static_cast<std::size_t>(code[1] - 'A')] =
            static_cast<std::uint8_t>(place);
    }
    return table;
}
inline constexpr PlaceTable kPlaceTable = MakePlaceTable();
}  // namespace detail

// The place of a two-capital code, or kSummaryPlaceCount for anything else.
constexpr std::size_t SummaryPlaceOf(std::string_view code) {
    if (code.size() != 2 || code[0] < 'A' || code[0] > 'Z' || code[1] < 'A' || code[1] > 'Z') {
        return kSummaryPlaceCount;
    }
    const std::uint8_t place = detail::kPlaceTable[static_cast<std::size_t>(code[0] - 'A')]
                                                  [static_cast<std::size_t>(code[1] - 'A')];
    return place == detail::kNoPlace ? kSummaryPlaceCount : place;
}

class RunSummary {
public:
    void CountFile(FileResult result) { tallistro::CountFile(m_files, result); }
    // One block in `place` (SummaryPlaceOf its state; kSummaryPlaceCount counts only in the
    // totals); first: no equal block came before.
    void CountBlock(std::size_t place, bool matching, bool first) {
        BlockFigures& figures = place < kSummaryPlaceCount ? m_places[place] : m_placeless;
        Count(figures, matching, first);
        Count(m_total, matching, first);
    }

    // The blocks forgotten, the files kept (the window's list was cleared or filtered).
    void ClearBlocks() {
        m_total = {};
        m_placeless = {};
        m_places = {};
    }

    const FileCounts& files() const { return m_files; }
    void SetFiles(const FileCounts& files) { m_files = files; }
    const BlockFigures& total() const { return m_total; }
    const BlockFigures& Place(std::size_t place) const { return m_places[place]; }

    friend bool operator==(const RunSummary&, const RunSummary&) = default;

private:
    static void Count(BlockFigures& figures, bool matching, bool first) {
        ++figures.blocks;
        figures.distinct += first ? 1 : 0;
        figures.matching += matching ? 1 : 0;
    }

    FileCounts m_files;
    BlockFigures m_total;
    BlockFigures m_placeless;  // blocks of no known code: only in the totals
    std::array<BlockFigures, kSummaryPlaceCount> m_places{};
};

}  // namespace tallistro
