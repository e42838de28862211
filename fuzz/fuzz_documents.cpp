// Any bytes read as the command reads a file of a given kind (the first byte chooses the
// name: an archive of each format libarchive knows, a Word or OpenDocument file, a page, a
// text, an RTF document, a presentation, an e-book, a spreadsheet, a CSV file), with the
// property of ReadLikeTheCommand.h. The PDF and .doc converters are left out (each is a
// process of its own, limited by the operating system); the archives the program reads in a
// child process are read here in this one, by the same walk.
#include <cstdint>
#include <iterator>
#include <string>

#include "ReadLikeTheCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // New names go at the end, so the seeds' first bytes keep choosing what they chose.
    static constexpr const char* kNames[] = {
        "a.zip", "a.tar", "a.tar.gz", "a.tgz", "a.7z",   "a.tar.xz", "a.docx", "a.odt", "a.html",
        "a.txt", "a.rtf", "a.pptx",   "a.odp", "a.epub", "a.xlsx",   "a.ods",  "a.csv"};
    if (size < 1) {
        return 0;
    }
    tallistro::fuzz::ReadLikeTheCommand(
        kNames[data[0] % std::size(kNames)],
        std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    return 0;
}
