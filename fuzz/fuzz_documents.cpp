// Any bytes read as the command reads a file of a given kind (the first byte chooses the
// name: an archive of each format libarchive knows, a Word or OpenDocument file, a page, a
// text): documents or a refusal with a reason, never a crash, and never more text than the
// archive budget allows. The budget is small here so an input that would expand far beyond
// it is stopped, as it must be, instead of taking the fuzzer's memory; the PDF child is left
// out (it is a process of its own, limited by the operating system). The archives the
// program reads in a child process are read here in this one, by the same walk.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FileRows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr const char* kNames[] = {"a.zip",    "a.tar",  "a.tar.gz", "a.tgz",  "a.7z",
                                             "a.tar.xz", "a.docx", "a.odt",    "a.html", "a.txt"};
    if (size < 1) {
        return 0;
    }
    const std::string name = kNames[data[0] % std::size(kNames)];
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    tallistro::LoadControl control;
    control.workers = nullptr;  // entries inflated on this thread: the fuzzer sees one stack
    control.archive.readerInProcess =
        true;  // libarchive's readers here, where the fuzzer sees them
    control.archive.floorBytes = std::uint64_t{64} << 20;
    control.archive.maxEntries = 1000;
    std::uint64_t textBytes = 0;
    const tallistro::FileOutcome outcome = tallistro::ReadInputBytes(
        name, std::move(bytes),
        [&](const std::string&, std::string text) { textBytes += text.size(); }, control);
    // Text grows from what was read, within the budget and the decoders' own growth (at most
    // three bytes of UTF-8 for a byte read, and the CR LF of a line).
    if (outcome.error.empty() && textBytes > 4 * (control.archive.floorBytes + size)) {
        std::abort();
    }
    return 0;
}
