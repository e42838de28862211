#pragma once
// The command's record work over address blocks, for the record benchmark: the state line's
// fields, the --unique key, csv and jsonl records, and the whole pass from a text to records
// (scan, fields, key, format). RecordWork.cpp is built once as the program has it, in
// namespace tallistro, and once for each record tuning with that tuning switched off, in a
// namespace of its own (bench/CMakeLists.txt), so one run measures each tuning's gain. Only
// standard types cross between the builds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tallistro_bench {

// Blocks already scanned: every block's lines back to back.
struct ScannedBlocks {
    std::vector<std::string_view> lines;
    std::vector<std::size_t> ends;  // of each block's lines
    std::vector<std::size_t> stateIndex;
    std::vector<std::uint64_t> lineNumbers;
};

enum class PassFormat { Csv, Jsonl, UniqueJsonl };

// Each returns a sum of what it made, so no work can be left out.
struct RecordWork {
    std::size_t (*fields)(const ScannedBlocks& blocks);
    std::size_t (*uniqueKeys)(const ScannedBlocks& blocks);
    std::size_t (*csv)(const ScannedBlocks& blocks);
    std::size_t (*jsonl)(const ScannedBlocks& blocks);
    // The text scanned with the window of mode 8 (three lines above, one below).
    std::size_t (*wholePass)(std::string_view text, PassFormat format);
};

}  // namespace tallistro_bench

namespace tallistro::bench {
const tallistro_bench::RecordWork& Work();
}  // namespace tallistro::bench
