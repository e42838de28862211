// --shard K/N and merge: every input in exactly one shard whatever lists it, and a merge
// that either reads every line of every shard or writes nothing and names the line.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "TempDir.h"

namespace tallistro {
namespace {

using test::RunCommand;

// Text after the last newline is dropped, so a record cut short is not returned, and empty text
// gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// 24 one-block files are split into 3 shards, once named by folder and once by a list file.
TEST(ShardMergeTest, EveryInputFallsInExactlyOneShardHoweverItIsListed) {
    test::TempDir dir;
    std::string list;
    for (int k = 0; k < 24; ++k) {
        const std::string name = "sub/file" + std::to_string(k) + ".txt";
        // The list file holds one written path per line.
        list += dir.Write(name, "Concord NH 03301\r\n") + "\n";
    }
    const std::string listFile = dir.Write("list.txt", list);
    const std::string folder = (dir.path() / "sub").string();
    for (const std::vector<std::string>& inputs :
         {std::vector<std::string>{folder}, std::vector<std::string>{"--files-from", listFile}}) {
        SCOPED_TRACE(inputs.front());
        std::multiset<std::string> seen;
        for (int shard = 1; shard <= 3; ++shard) {
            std::vector<std::string> args = {"--format", "jsonl", "--shard",
                                             std::to_string(shard) + "/3"};
            args.insert(args.end(), inputs.begin(), inputs.end());
            const test::CommandOutcome outcome = RunCommand(args);
            EXPECT_EQ(outcome.status, 0) << outcome.err;
            // Each file gives one record line, and the lines differ by the file's path.
            const std::vector<std::string> records = Lines(outcome.out);
            EXPECT_LT(records.size(), 24u) << "a shard holds only its share";
            seen.insert(records.begin(), records.end());
        }
        // 24 lines in all, with 24 different ones, means each file appeared in exactly one shard.
        EXPECT_EQ(seen.size(), 24u);
        EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 24u)
            << "no file in two shards";
    }
}

// s1's first record and s2's record share a key despite case, comma and blanks. Merged, the count
// is 2 + 1 = 3, and c.txt:7 joins also after b.txt:2. A record without count counts as 1.
TEST(ShardMergeTest, MergeSumsTheShardsCountsAndPlaces) {
    test::TempDir dir;
    const std::string first = dir.Write(
        "s1.jsonl",
        R"({"file":"a.txt","line":2,"block":1,"name":"","street":"","city":"Concord","state":"NH","zip":"03301","zip4":null,"flags":[],"lines":["Jane","Concord, NH 03301"],"count":2,"also":["b.txt:2"]})"
        "\n"
        R"({"file":"a.txt","line":5,"block":2,"name":"","street":"","city":"Boston","state":"MA","zip":"90210","zip4":null,"flags":["zip_state_mismatch"],"lines":["Boston MA 90210"],"count":1,"also":[]})"
        "\n");
    const std::string second = dir.Write(
        "s2.jsonl",
        R"({"file":"c.txt","line":7,"block":1,"name":"","street":"","city":"CONCORD","state":"NH","zip":"03301","zip4":null,"flags":[],"lines":["JANE","CONCORD NH  03301"]})"
        "\n");
    const test::CommandOutcome merged = RunCommand({"merge", "--unique", first, second});
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(
        merged.out,
        R"({"file":"a.txt","line":2,"block":1,"name":"","street":"","city":"Concord","state":"NH","zip":"03301","zip4":null,"flags":[],"lines":["Jane","Concord, NH 03301"],"count":3,"also":["b.txt:2","c.txt:7"]})"
        "\n"
        R"({"file":"a.txt","line":5,"block":2,"name":"","street":"","city":"Boston","state":"MA","zip":"90210","zip4":null,"flags":["zip_state_mismatch"],"lines":["Boston MA 90210"],"count":1,"also":[]})"
        "\n");
    // Under --strict the Boston record, flagged zip_state_mismatch, is dropped. Without --unique,
    // count and also are not written and the CONCORD record stays on its own row.
    const test::CommandOutcome strictCsv =
        RunCommand({"merge", "--strict", "--format", "csv", first, second});
    EXPECT_EQ(strictCsv.status, 0) << strictCsv.err;
    EXPECT_EQ(strictCsv.out,
              "file,line,block,name,street,city,state,zip,zip4,flags,text\r\n"
              "\"a.txt\",2,1,\"\",\"\",\"Concord\",\"NH\",\"03301\",\"\",\"\",\"Jane\nConcord, NH "
              "03301\"\r\n"
              "\"c.txt\",7,1,\"\",\"\",\"CONCORD\",\"NH\",\"03301\",\"\",\"\",\"JANE\nCONCORD NH  "
              "03301\"\r\n")
        << "without --unique a record is written as a plain record";
}

TEST(ShardMergeTest, ABadShardIsNamedWithItsLineAndNothingIsWritten) {
    test::TempDir dir;
    const std::string good = dir.Write(
        "good.jsonl",
        R"({"file":"a.txt","line":2,"block":1,"name":"","street":"","city":"Concord","state":"NH","zip":"03301","zip4":null,"flags":[],"lines":["Concord NH 03301"]})"
        "\n");
    // This is the good record without its line end, used to build the bad cases.
    const std::string goodLine = Lines(test::ReadAll(good)).front();
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // after "tallistro-extract: PATH"
    };
    const std::vector<Case> cases = {
        {"NotJson", "hello\n", ":1: not a record of tallistro-extract --format jsonl"},
        {"SecondLineBad", goodLine + "\n{\"file\":\"x\"}\n",
         ":2: not a record of tallistro-extract --format jsonl"},
        {"UnknownFlag", std::string(goodLine).replace(goodLine.find("[]"), 2, "[\"odd\"]") + "\n",
         ":1: not a record of tallistro-extract --format jsonl"},
        {"CountWithoutItsPlaces",
         goodLine.substr(0, goodLine.size() - 1) + ",\"count\":2,\"also\":[]}\n",
         ":1: not a record of tallistro-extract --format jsonl"},
        {"TrailingText", goodLine + " \n", ":1: not a record of tallistro-extract --format jsonl"},
        {"CutShort", goodLine + "\n" + goodLine.substr(0, 20),
         ":2: the last record is cut short (no line end)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bad = dir.Write(std::string(c.name) + ".jsonl", c.text);
        // Each bad shard is tried under both --strict and --unique and must fail the same way.
        for (const char* unique : {"--strict", "--unique"}) {
            const test::CommandOutcome outcome = RunCommand({"merge", unique, good, bad});
            EXPECT_EQ(outcome.status, 1);
            EXPECT_EQ(outcome.out, "") << "nothing is written";
            // The message is the bad shard's path followed by the line-numbered reason.
            EXPECT_EQ(outcome.err, "tallistro-extract: " + bad + c.error + "\n");
        }
    }
    // A missing shard also fails with nothing written, and the error names the file.
    const test::CommandOutcome missing =
        RunCommand({"merge", good, (dir.path() / "missing.jsonl").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("missing.jsonl"), std::string::npos);
}

}  // namespace
}  // namespace tallistro
