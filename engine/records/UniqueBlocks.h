#pragma once
// Telling repeated blocks apart from new ones, as a folder of scraped pages needs.
//
// Two blocks are the same when their lines are equal after folding ASCII case, dropping
// '.', ',' and '#', collapsing runs of blanks (space, tab, no-break space) to one space and
// trimming them at both ends. Only the keys of distinct blocks are kept: back to back in one
// buffer, found through an open-addressing table of their hashes, so a key costs its bytes
// and about 40 bytes more.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tallistro {

// The comparison key of a block: its normalised lines joined by LF.
std::string UniqueBlockKey(const std::vector<std::string_view>& lines);
void AppendUniqueBlockKey(std::string& out, const std::vector<std::string_view>& lines);
std::uint64_t UniqueKeyHash(std::string_view key);

class UniqueBlocks {
public:
    struct Seen {
        bool first = false;     // no equal block came before
        std::size_t index = 0;  // the number of the first equal block among distinct ones
    };

    // Records the block; distinct blocks are numbered 0, 1, 2… in the order first seen.
    Seen Add(const std::vector<std::string_view>& lines);
    // The same for a key made by AppendUniqueBlockKey and its UniqueKeyHash (workers make
    // them, so the thread that keeps the order only looks them up).
    Seen Add(std::string_view key, std::uint64_t hash);
    // The number of the distinct block whose key equals key, plus one; 0 when there is none.
    std::uint64_t Find(std::string_view key, std::uint64_t hash) const;

    std::size_t DistinctCount() const { return m_keyEnds.size(); }
    std::size_t CapacityBytes() const {
        return m_keys.capacity() + m_keyEnds.capacity() * sizeof(std::uint64_t) +
               m_slots.capacity() * sizeof(Slot);
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint64_t distinct = 0;  // the key's index + 1; 0 for an empty slot
    };

    std::string_view Key(std::size_t index) const {
        const std::uint64_t begin = index == 0 ? 0 : m_keyEnds[index - 1];
        return std::string_view(m_keys).substr(begin, m_keyEnds[index] - begin);
    }
    void Grow();

    std::string m_keys;
    std::vector<std::uint64_t> m_keyEnds;
    std::vector<Slot> m_slots;  // a power of two in size, at most half full
};

}  // namespace tallistro
