// tallistro-extract --stats: the figures on stderr at the end, the same whatever is printed,
// and the same as a count taken from the jsonl output.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BlockCounting.h"
#include "CommandRun.h"
#include "MixedFolder.h"
#include "SummaryFormats.h"
#include "TempDir.h"

namespace tallistro {
namespace {

using test::RunCommand;

// The --stats=json line that ends stderr (the notes come before it).
std::string StatsLine(const std::string& err) {
    // Searching from two characters before the end skips the newline that ends the stats line, so
    // the last "\n{" found is the one that starts it. For "note\n{...}\n" the start is 4 and the
    // text from 5 is returned. With no earlier note there is no match, and the whole of err is
    // returned.
    const std::size_t start = err.rfind("\n{", err.size() - 2);
    return err.substr(start == std::string::npos ? 0 : start + 1);
}

// The options come first and the paths after them, as the command's argument list.
std::vector<std::string> Args(std::vector<std::string> options,
                              const std::vector<std::string>& paths) {
    options.insert(options.end(), paths.begin(), paths.end());
    return options;
}

// For each filter, the stats from the jsonl run are checked against figures counted from that
// run's own records. Then text, csv and xlsx runs with the same filter must report those same
// figures.
TEST(RunStatsTest, SaysWhatTheJsonlOutputHoldsWithEveryFormatAndFilter) {
    test::TempDir dir;
    const std::vector<std::string> paths = test::MakeMixedFolder(dir, TALLISTRO_DOCUMENT_FIXTURES);
    const std::vector<std::vector<std::string>> filters = {
        {}, {"--unique"}, {"--strict"}, {"--unique", "--strict"}, {"--mode", "8", "--wide"}};
    for (const std::vector<std::string>& filter : filters) {
        // The printed filter labels each failure message.
        const std::string name = testing::PrintToString(filter);
        std::vector<std::string> options = filter;
        options.insert(options.end(), {"--format", "jsonl", "--stats=json"});
        const test::CommandOutcome jsonl = RunCommand(Args(options, paths));
        EXPECT_EQ(jsonl.status, 1) << name << ": the missing file fails";
        // The records can show blocks, distinct blocks and states, but not the file figures, so
        // those are set next.
        RunSummary expected = test::SummaryOfJsonl(jsonl.out);
        expected.SetFiles({12, 1, 1, 1});  // the scanned PDF noted, the picture skipped
        EXPECT_EQ(StatsLine(jsonl.err), SummaryJson(expected)) << name;
        // The fixtures must hold a repeated block under every filter; otherwise a mix-up of blocks
        // and distinct would go unseen.
        EXPECT_GT(expected.total().blocks, expected.total().distinct) << name;
        for (const char* format : {"text", "csv"}) {
            // The options are rebuilt from the filter because the jsonl options were appended to
            // the same vector.
            options = filter;
            options.insert(options.end(), {"--format", format, "--stats=json"});
            EXPECT_EQ(StatsLine(RunCommand(Args(options, paths)).err), SummaryJson(expected))
                << name << " " << format;
        }
        // Nothing printed: the rows kept for the workbook are counted instead.
        options = filter;
        options.insert(options.end(),
                       {"--xlsx", (dir.path() / "out.xlsx").string(), "--stats=json"});
        EXPECT_EQ(StatsLine(RunCommand(Args(options, paths)).err), SummaryJson(expected))
            << name << " --xlsx";
    }
}

TEST(RunStatsTest, PrintsTheFiguresAsTextAtTheEnd) {
    test::TempDir dir;
    const std::string repeats = dir.Write("repeats.txt", test::kMixedText);
    // The length 6 is needed because the bytes hold a NUL, and a plain char pointer would stop
    // there.
    const std::string binary = dir.Write("picture.dat", std::string("GIF\0\x01\x02", 6));
    const std::string missing = (dir.path() / "missing.txt").string();
    const test::CommandOutcome outcome =
        RunCommand({"--mode", "1", "--stats", repeats, binary, missing});
    // The missing file makes the run fail even though the other two are read.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out,
              "Reno NV 89501\n\nReno NV 89501\n\nAustin TX 90210\n\nYES OR NO\n\n"
              "RENO  NV 89501.\n\nPortland OR 97201\n\n");
    // The notes for the binary and missing files come before the figures. The totals are the sums
    // of the state rows: 3+2+1 = 6 blocks, 1+2+1 = 4 distinct, 3+1+0 = 4 matching. NV's three Reno
    // blocks count as one distinct block despite case, doubled blanks and the trailing period.
    EXPECT_EQ(outcome.err, "tallistro-extract: " + binary +
                               ": binary file, not read\n"
                               "tallistro-extract: " +
                               missing +
                               ": No such file or directory\n"
                               "1 file read\n"
                               "0 files read with notes\n"
                               "1 file failed\n"
                               "1 file skipped (binary)\n"
                               "6 blocks\n"
                               "4 distinct blocks\n"
                               "4 blocks with a matching ZIP\n"
                               "\n"
                               "state    blocks  distinct  matching\n"
                               "NV            3         1         3\n"
                               "OR            2         2         1\n"
                               "TX            1         1         0\n");
}

TEST(RunStatsTest, CountsDocumentsWrittenOnDeliveryAndReadInTurn) {
    // A document whose rows outgrow what a worker gathers is scanned again on delivery; its
    // blocks are counted there, once.
    test::TempDir dir;
    std::string text;
    // There are 700 one-line blocks with distinct city names, all under NH 03301, so each is
    // distinct and matching.
    for (int i = 0; i < 700; ++i) {
        text += "Place" + std::to_string(i) + " NH 03301\r\n";
    }
    const std::string wide = dir.Write("wide.txt", text);
    const std::string small = dir.Write("small.txt", "Reno NV 89501");
    // The same figures are expected whether or not --unique is given.
    for (const char* unique : {"--mode=0", "--unique"}) {
        const test::CommandOutcome outcome = RunCommand(
            {"--above", "100000", "--below", "0", "--stats=json", unique, small, wide, small});
        // small.txt is read twice, giving 3 files read and 702 = 700 + 2 blocks. Its two copies
        // are one distinct block, giving 701.
        EXPECT_EQ(outcome.err,
                  "{\"files\":{\"read\":3,\"with_notes\":0,\"failed\":0,\"skipped\":0},"
                  "\"blocks\":702,\"distinct\":701,\"matching\":702,\"states\":{"
                  "\"NV\":{\"blocks\":2,\"distinct\":1,\"matching\":2},"
                  "\"NH\":{\"blocks\":700,\"distinct\":700,\"matching\":700}}}\n")
            << unique;
    }
}

// A thread remembers the blocks it counted by their bytes; what it remembers must never
// stand for a block that counts otherwise.
TEST(RunStatsTest, ABlockCountedAgainByItsBytesCountsAsItself) {
    // concord covers bytes 0 to 15, "Concord NH 03301", and boston is the 15 bytes after the
    // newline at 16.
    const std::string text = "Concord NH 03301\nBoston MA 02101\n";
    const std::string_view concord = std::string_view(text).substr(0, 16);
    const std::string_view boston = std::string_view(text).substr(17, 15);
    // Each call counts a lone record whose state is taken from the line at stateIndex.
    const auto count = [](std::vector<std::string_view> lines, std::size_t stateIndex) {
        BlockRecordView record;
        record.lines = std::move(lines);
        record.stateIndex = stateIndex;
        return CountScannedBlock(record, {}, nullptr);
    };
    // The same bytes with the state line at another index: another state.
    const CountedBlock first = count({concord, boston}, 0);
    // This is the same bytes as first, with only the state line's index changed.
    const CountedBlock second = count({concord, boston}, 1);
    EXPECT_EQ(first.place, SummaryPlaceOf("NH"));
    EXPECT_EQ(second.place, SummaryPlaceOf("MA"));
    // The id follows the bytes alone, so both get one id while their places differ.
    EXPECT_EQ(first.id, second.id);
    EXPECT_TRUE(first.matching && second.matching);
    // Counting first's record again after second must still give NH, not the MA just counted under
    // the same id.
    EXPECT_EQ(count({concord, boston}, 0).place, SummaryPlaceOf("NH"));

    // Other bytes with the same key (line ends, case, blanks), and lines from separate texts.
    const std::string other = "concord  NH 03301\r\n\r\nBOSTON, MA 02101";
    // otherConcord is the 17 bytes "concord  NH 03301", and otherBoston starts after the
    // "\r\n\r\n" at 21.
    const std::string_view otherConcord = std::string_view(other).substr(0, 17);
    const std::string_view otherBoston = std::string_view(other).substr(21);
    // Case, doubled blanks, a comma and the line ends leave the id unchanged.
    EXPECT_EQ(count({otherConcord, otherBoston}, 0).id, first.id);
    const std::string apart = std::string(concord);
    // Lines from two separate strings, in the other order, still give the place of the line at the
    // index.
    EXPECT_EQ(count({boston, apart}, 1).place, SummaryPlaceOf("NH"));
    EXPECT_FALSE(count({boston, apart}, 1).id == first.id);
}

// Without --stats stderr stays empty, and an unknown --stats form is refused with status 2.
TEST(RunStatsTest, WithoutTheOptionNothingMoreIsSaid) {
    test::TempDir dir;
    const std::string file = dir.Write("a.txt", "Reno NV 89501");
    EXPECT_EQ(RunCommand({file}).err, "");
    EXPECT_EQ(RunCommand({"--stats=yaml", file}).status, 2);
}

}  // namespace
}  // namespace tallistro
