#pragma once
// Telling repeated blocks apart from new ones, as a folder of scraped pages needs.
//
// Two blocks are the same when their lines are equal after folding ASCII case, dropping
// '.', ',' and '#', collapsing runs of blanks (space, tab, no-break space) to one space and
// trimming them at both ends. Only the keys of distinct blocks are kept.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tallistro {

// The comparison key of a block: its normalised lines joined by LF.
std::string UniqueBlockKey(const std::vector<std::string_view>& lines);

class UniqueBlocks {
public:
    struct Seen {
        bool first = false;     // no equal block came before
        std::size_t index = 0;  // the number of the first equal block among distinct ones
    };

    // Records the block; distinct blocks are numbered 0, 1, 2… in the order first seen.
    Seen Add(const std::vector<std::string_view>& lines);

    std::size_t DistinctCount() const { return m_indexOfKey.size(); }

private:
    std::unordered_map<std::string, std::size_t> m_indexOfKey;
};

}  // namespace tallistro
