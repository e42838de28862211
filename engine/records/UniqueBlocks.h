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

// A key's 127-bit hash, where a count needs to tell keys apart without keeping them: two
// different keys share one with a chance of about 2^-127, so among a billion distinct blocks
// the chance that any two are taken for one is below 10^-20.
struct BlockId {
    std::uint64_t low = 0;
    std::uint64_t high = 0;  // never 0 in an id made by UniqueKeyId
    friend bool operator==(const BlockId&, const BlockId&) = default;
};
BlockId UniqueKeyId(std::string_view key);
// The id of a block's lines; key is where its key is made (reused from block to block).
BlockId UniqueBlockId(const std::vector<std::string_view>& lines, std::string& key);
// The low half of the key's id: what the tables that keep the keys look them up by.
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

// The distinct block ids seen: an open-addressing table of the ids alone, 16 bytes each and at
// most half full, so a count of distinct blocks keeps no key.
class DistinctBlockIds {
public:
    // True when the id was not seen before.
    bool Add(BlockId id);
    // Room for count ids without growing.
    void Reserve(std::size_t count);
    // Asks for the slot where id would go to be brought into the cache: a table of millions
    // of ids is far bigger than the cache, so each Add would otherwise wait for memory.
    void Prefetch(BlockId id) const {
        if (!m_slots.empty()) {
            __builtin_prefetch(&m_slots[id.low & (m_slots.size() - 1)]);
        }
    }
    std::size_t size() const { return m_count; }

private:
    std::vector<BlockId> m_slots;  // a power of two in size; high == 0 marks an empty slot
    std::size_t m_count = 0;
};

}  // namespace tallistro
