#pragma once
// The property the document fuzz targets share: bytes read as the command reads a file of
// the given name give documents or a refusal with a reason, never a crash, and never more
// text than the archive budget allows. The budget is small here so an input that would
// expand far beyond it is stopped, as it must be, instead of taking the fuzzer's memory.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FileRows.h"

namespace tallistro::fuzz {

inline void ReadLikeTheCommand(const std::string& name, std::string bytes) {
    LoadControl control;
    control.workers = nullptr;  // entries inflated on this thread: the fuzzer sees one stack
    control.archive.readerInProcess = true;  // libarchive's readers here, where it sees them
    control.archive.floorBytes = std::uint64_t{64} << 20;
    control.archive.maxEntries = 1000;
    const std::uint64_t size = bytes.size();
    std::uint64_t textBytes = 0;
    const FileOutcome outcome = ReadInputBytes(
        name, std::move(bytes),
        [&](const std::string&, std::string text) { textBytes += text.size(); }, control);
    // Text grows from what was read, within the budget and the decoders' own growth (at most
    // three bytes of UTF-8 for a byte read, and the CR LF of a line).
    if (outcome.error.empty() && textBytes > 4 * (control.archive.floorBytes + size)) {
        std::abort();
    }
}

}  // namespace tallistro::fuzz
