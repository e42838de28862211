// A folder holding one file of every kind the command reads, each with the same letter:
// the letter's address comes out once per file, under the file's own name.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "CommandRun.h"
#include "EveryKindFolder.h"
#include "ShardRecord.h"

namespace tallistro {
namespace {

TEST(EveryKindTest, EachFileOfAFolderOfEveryKindGivesTheLetterOnce) {
    test::TempDir dir;
    bool withScan = false;
    const std::string folder =
        test::MakeEveryKindFolder(dir, TALLISTRO_DOCUMENT_FIXTURES, withScan);
    const test::CommandOutcome outcome =
        test::RunCommand({"--format", "jsonl", "--mode", "0", folder});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // Each file by its own name (an entry, a sheet or a message under it), the letter's
    // address once.
    std::map<std::string, int> letters;
    ShardRecord record;
    std::size_t start = 0;
    for (std::size_t end; (end = outcome.out.find('\n', start)) != std::string::npos;
         start = end + 1) {
        ASSERT_TRUE(ParseShardRecord(outcome.out.substr(start, end - start), record));
        letters[test::FileOfRecord(record.file)] +=
            record.state == "NH" && record.zip == "03301" && record.city == "Concord" ? 1 : 0;
    }
    const std::map<std::string, int> expected = test::OnceEach(folder);
    EXPECT_EQ(letters, expected);
    EXPECT_EQ(expected.size(), withScan ? 19u : 18u) << "every kind is in the folder";
}

}  // namespace
}  // namespace tallistro
