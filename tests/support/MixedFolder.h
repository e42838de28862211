#pragma once
// A folder of mixed documents for the summary's tests: the document fixtures (text, HTML,
// Word, ODT, PDF, a scanned PDF, zip and tar archives) and beside them a text with repeated
// blocks, a ZIP that does not match its state and a line without a ZIP, a binary file, and
// the path of a file that does not exist. Also the summary counted from the records of a
// jsonl output, the slow twin of the counter: read back, not counted as they pass.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "RunSummary.h"
#include "ShardRecord.h"
#include "TempDir.h"
#include "UniqueBlocks.h"

namespace tallistro::test {

inline constexpr char kMixedText[] =
    "Reno NV 89501\n\nx\nReno NV 89501\n\nAustin TX 90210\n\nYES OR NO\n\n"
    "RENO  NV 89501.\n\nPortland OR 97201\n";

// The paths to give a run, in order: the folder, then the missing file.
inline std::vector<std::string> MakeMixedFolder(const TempDir& dir, const std::string& fixtures) {
    const std::filesystem::path folder = dir.path() / "mixed";
    std::filesystem::create_directories(folder);
    // A fixed set, so that fixtures added for other tests leave these figures as they are.
    for (const char* name :
         {"labels.pdf", "labels.txt", "letters.zip", "members-and-header.txt", "members.docx",
          "members.odt", "members.txt", "note.txt", "notes.tar.gz", "page.html", "scanned.pdf"}) {
        std::filesystem::copy_file(std::filesystem::path(fixtures) / name, folder / name);
    }
    dir.Write("mixed/repeats.txt", kMixedText);
    dir.Write("mixed/picture.dat", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\x01\x02", 18));
    return {folder.string(), (dir.path() / "missing.txt").string()};
}

// The block figures of a jsonl output (with or without --unique's counts); the files are
// not in it and stay zero.
inline RunSummary SummaryOfJsonl(const std::string& jsonl) {
    RunSummary summary;
    UniqueBlocks seen;
    std::istringstream lines(jsonl);
    std::string line;
    ShardRecord record;
    while (std::getline(lines, line)) {
        if (!ParseShardRecord(line, record)) {
            ADD_FAILURE() << "not a record: " << line;
            continue;
        }
        const std::vector<std::string_view> views(record.lines.begin(), record.lines.end());
        const bool first = seen.Add(views).first;
        const bool matching = HasMatchingZip(FieldsOfShardRecord(record));
        for (std::uint64_t copy = 0; copy < record.count; ++copy) {
            summary.CountBlock(SummaryPlaceOf(record.state), matching, first && copy == 0);
        }
    }
    return summary;
}

}  // namespace tallistro::test
