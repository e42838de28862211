// tallistro-extract's record options: --format csv|jsonl, --unique, --strict, --military,
// --files-from with -0, and - for standard input.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "ExtractCommand.h"
#include "TempDir.h"

namespace tallistro {
namespace {

using Outcome = test::CommandOutcome;
using test::RunCommand;

// Runs the command with the file at path as its standard input.
Outcome RunWithInput(const std::vector<std::string>& args, const std::string& path) {
    // Keeps a duplicate of the process's descriptor 0 so standard input can be restored after the
    // run; dup2 then makes descriptor 0 read the file.
    const int saved = ::dup(STDIN_FILENO);
    const int input = ::open(path.c_str(), O_RDONLY);
    ::dup2(input, STDIN_FILENO);
    ::close(input);
    // The command reads descriptor 0 wherever "-" stands for standard input, as a PATH or as the
    // `--files-from` list.
    Outcome outcome = RunCommand(args);
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    return outcome;
}

// Two files of scraped pages: the same address twice (spelled differently), prose in
// capitals, a ZIP of another state and a formula-like line.
struct Corpus {
    // Members are initialised in declaration order, so `dir` must stay declared before the two
    // fields that write into it. Each field holds the path `Write` returns.
    test::TempDir dir;
    std::string first =
        dir.Write("a.txt",
                  "Jane Doe\r\n12 Main St.\r\nConcord, NH 03301\r\n\r\n"
                  "PLEASE RSVP IN ADVANCE OR CALL ME\r\n=cmd\r\nBeverly Hills NH 90210\r\n");
    // The same address as in a.txt, differing in case, spacing and punctuation, so `--unique`
    // counts it as a copy.
    std::string second = dir.Write("b.txt", "JANE DOE\r\n12  Main St\r\nConcord NH  03301\r\n");
};

TEST(RecordOptionsTest, CsvOfDistinctMatchingAddressesWithFileAndLine) {
    Corpus corpus;
    const Outcome outcome = RunCommand(
        {"--format", "csv", "--unique", "--strict", "--mode", "3", corpus.first, corpus.second});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out,
              "file,line,block,name,street,city,state,zip,zip4,flags,text,count,also\r\n\"" +
                  corpus.first +
                  "\",3,1,\"Jane Doe\",\"12 Main "
                  "St.\",\"Concord\",\"NH\",\"03301\",\"\",\"\",\"Jane Doe\n12 Main "
                  "St.\nConcord, NH 03301\",2,\"" +
                  corpus.second + ":3\"\r\n");
}

TEST(RecordOptionsTest, EachFormatWithoutFilters) {
    Corpus corpus;
    const std::string& a = corpus.first;
    const std::string& b = corpus.second;
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string out;
    };
    // Only the unique case gains extra fields. Several flags join with ";". JSONL writes a missing
    // zip4 as null and no flags as []. The formula guard prefixes "'" to "=cmd", and `--above 1
    // --below 0` makes two-line blocks.
    const std::vector<Case> cases = {
        {"CsvEveryBlock",
         {"--format=csv", "--mode", "1"},
         "file,line,block,name,street,city,state,zip,zip4,flags,text\r\n\"" + a +
             "\",3,1,\"\",\"\",\"Concord\",\"NH\",\"03301\",\"\",\"\",\"Concord, NH 03301\"\r\n\"" +
             a +
             "\",5,2,\"\",\"\",\"PLEASE RSVP\",\"IN\",\"\",\"\",\"no_zip;capitals\",\"PLEASE RSVP "
             "IN "
             "ADVANCE OR CALL ME\"\r\n\"" +
             a +
             "\",7,3,\"\",\"\",\"Beverly "
             "Hills\",\"NH\",\"90210\",\"\",\"zip_state_mismatch\",\"Beverly "
             "Hills NH 90210\"\r\n\"" +
             b +
             "\",3,1,\"\",\"\",\"Concord\",\"NH\",\"03301\",\"\",\"\",\"Concord NH  03301\"\r\n"},
        {"JsonlStrict",
         {"--format", "jsonl", "--strict", "--mode", "1"},
         "{\"file\":\"" + a +
             "\",\"line\":3,\"block\":1,\"name\":\"\",\"street\":\"\",\"city\":\"Concord\","
             "\"state\":\"NH\",\"zip\":\"03301\","
             "\"zip4\":null,"
             "\"flags\":[],\"lines\":[\"Concord, NH 03301\"]}\n"
             "{\"file\":\"" +
             b +
             "\",\"line\":3,\"block\":1,\"name\":\"\",\"street\":\"\",\"city\":\"Concord\","
             "\"state\":\"NH\",\"zip\":\"03301\","
             "\"zip4\":null,"
             "\"flags\":[],\"lines\":[\"Concord NH  03301\"]}\n"},
        {"TextUniqueKeepsTheFirstCopy",
         {"--unique", "--mode", "3"},
         "Jane Doe\n12 Main St.\nConcord, NH 03301\n\nConcord, NH 03301\nPLEASE RSVP IN ADVANCE OR "
         "CALL ME\n\n"
         "PLEASE RSVP IN ADVANCE OR CALL ME\n=cmd\nBeverly Hills NH 90210\n\n"},
        {"TextStrict", {"--strict", "--mode", "1"}, "Concord, NH 03301\n\nConcord NH  03301\n\n"},
        {"CsvFormulaGuard",
         {"--format", "csv", "--mode", "0", "--above", "1", "--below", "0"},
         "file,line,block,name,street,city,state,zip,zip4,flags,text\r\n\"" + a +
             "\",3,1,\"\",\"12 Main St.\",\"Concord\",\"NH\",\"03301\",\"\",\"\",\"12 Main "
             "St.\nConcord, NH "
             "03301\"\r\n\"" +
             a +
             "\",5,2,\"\",\"\",\"PLEASE RSVP\",\"IN\",\"\",\"\",\"no_zip;capitals\",\"PLEASE RSVP "
             "IN "
             "ADVANCE OR CALL ME\"\r\n\"" +
             a +
             "\",7,3,\"\",\"\",\"Beverly "
             "Hills\",\"NH\",\"90210\",\"\",\"zip_state_mismatch\",\"'=cmd\nBeverly "
             "Hills NH 90210\"\r\n\"" +
             b +
             "\",3,1,\"\",\"12  Main St\",\"Concord\",\"NH\",\"03301\",\"\",\"\",\"12  Main "
             "St\nConcord NH  "
             "03301\"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.options;
        // The paths are appended after the options, in order a then b, which fixes the record
        // order.
        args.push_back(a);
        args.push_back(b);
        const Outcome outcome = RunCommand(args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out, c.out);
    }
}

// With `--output` nothing reaches standard output; the file gets exactly the jsonl records.
TEST(RecordOptionsTest, OutputFileGetsTheChosenFormat) {
    Corpus corpus;
    const std::string target = (corpus.dir.path() / "out.jsonl").string();
    const Outcome outcome = RunCommand(
        {"--format", "jsonl", "--strict", "--mode", "1", "--output", target, corpus.second});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(test::ReadAll(target), "{\"file\":\"" + corpus.second +
                                         "\",\"line\":3,\"block\":1,\"name\":\"\",\"street\":\"\","
                                         "\"city\":\"Concord\",\"state\":"
                                         "\"NH\",\"zip\":\"03301\",\"zip4\":null,"
                                         "\"flags\":[],\"lines\":[\"Concord NH  03301\"]}\n");
}

// The APO line matches only with `--military`, and then its "-2050" is split into zip4.
TEST(RecordOptionsTest, MilitaryCodesOnlyWhenAsked) {
    test::TempDir dir;
    const std::string file = dir.Write("apo.txt", "Unit 2050\r\nAPO AE 09012-2050\r\n");
    EXPECT_EQ(RunCommand({"--mode", "1", file}).out, "");
    EXPECT_EQ(
        RunCommand({"--mode", "1", "--military", "--format", "csv", file}).out,
        "file,line,block,name,street,city,state,zip,zip4,flags,text\r\n\"" + file +
            "\",2,1,\"\",\"\",\"APO\",\"AE\",\"09012\",\"2050\",\"\",\"APO AE 09012-2050\"\r\n");
}

// The output is the same whether the paths come from a list file or from standard input. In the
// list, LF, CRLF with blank lines, or NUL with `-0` all separate the paths.
TEST(RecordOptionsTest, PathsFromAListOrStandardInput) {
    Corpus corpus;
    const std::string expected =
        "Concord, NH 03301\n\nPLEASE RSVP IN ADVANCE OR CALL ME\n\nBeverly Hills NH 90210\n\n"
        "Concord NH  03301\n\n";
    struct Case {
        const char* name;
        std::string list;
        std::vector<std::string> options;
    };
    const std::vector<Case> cases = {
        {"Lines", corpus.first + "\n" + corpus.second + "\n", {}},
        {"CrLfLinesAndBlankLines", corpus.first + "\r\n\r\n" + corpus.second, {}},
        {"NulSeparated",
         corpus.first + std::string(1, '\0') + corpus.second + std::string(1, '\0'),
         {"-0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string list = corpus.dir.Write("list", c.list);
        std::vector<std::string> args = {"--mode", "1", "--files-from", list};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome fromFile = RunCommand(args);
        EXPECT_EQ(fromFile.status, 0);
        EXPECT_EQ(fromFile.out, expected);
        // Index 3 is the list argument that follows "--files-from"; replacing it with "-" reads
        // the same list from standard input.
        args[3] = "-";
        const Outcome fromInput = RunWithInput(args, list);
        EXPECT_EQ(fromInput.status, 0);
        EXPECT_EQ(fromInput.out, expected);
    }
    // "-" as a PATH reads the text itself from standard input. Its file column starts with "-", so
    // it is guarded as "'-".
    const Outcome text = RunWithInput({"--mode", "1", "--format", "csv", "-"}, corpus.second);
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out,
              "file,line,block,name,street,city,state,zip,zip4,flags,text\r\n\"'-\",3,1,\"\",\"\","
              "\"Concord\",\"NH\","
              "\"03301\",\"\",\"\",\"Concord NH  03301\"\r\n");

    const Outcome missing =
        RunCommand({"--files-from", (corpus.dir.path() / "no-such-list").string()});
    // A list that cannot be read is a run failure with status 1, not the usage status 2, and the
    // message names the file.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no-such-list"), std::string::npos) << missing.err;
}

TEST(RecordOptionsTest, RecordsThatOutgrowAWorkerStreamInOrder) {
    // A file whose records take far more room than its text, between two copies of a small
    // one: its records are made on delivery, straight to the output, and --unique still
    // counts the small block's second copy on its first.
    test::TempDir dir;
    std::string text;
    std::vector<std::string> lines;
    for (int i = 0; i < 700; ++i) {
        lines.push_back("Place" + std::to_string(i) + " NH 03301");
        text += lines.back() + "\r\n";
    }
    const std::string wide = dir.Write("wide.txt", text);
    const std::string small = dir.Write("small.txt", "Reno NV 89501");
    // Every line is its own block, so line and block both equal `number`. `end` adds the
    // `--unique` fields after the lines array.
    const auto record = [](const std::string& file, std::size_t number, const std::string& city,
                           const std::string& state, const std::string& zip,
                           const std::vector<std::string>& blockLines, const std::string& end) {
        std::string json = "{\"file\":\"" + file + "\",\"line\":" + std::to_string(number) +
                           ",\"block\":" + std::to_string(number) +
                           ",\"name\":\"\",\"street\":\"\",\"city\":\"" + city + "\",\"state\":\"" +
                           state + "\",\"zip\":\"" + zip +
                           "\",\"zip4\":null,\"flags\":[],\"lines\":[";
        for (std::size_t k = 0; k < blockLines.size(); ++k) {
            json += (k == 0 ? "\"" : ",\"") + blockLines[k] + "\"";
        }
        return json + "]" + end + "}\n";
    };
    std::string wideRecords;
    std::string wideUnique;
    std::vector<std::string> above;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        above.push_back(lines[i]);
        const std::string city = "Place" + std::to_string(i);
        wideRecords += record(wide, i + 1, city, "NH", "03301", above, "");
        wideUnique += record(wide, i + 1, city, "NH", "03301", above, ",\"count\":1,\"also\":[]");
    }
    // The threshold is four times the text plus 1 MiB (1 << 20 bytes), which proves the data
    // really takes the large-record path.
    ASSERT_GT(wideRecords.size(), 4 * text.size() + (std::size_t{1} << 20))
        << "the records must exceed what a worker gathers";
    const std::string reno = record(small, 1, "Reno", "NV", "89501", {"Reno NV 89501"}, "");
    const std::string renoTwice = record(small, 1, "Reno", "NV", "89501", {"Reno NV 89501"},
                                         ",\"count\":2,\"also\":[\"" + small + ":1\"]");
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"Jsonl", {}, reno + wideRecords + reno},
        {"JsonlUnique", {"--unique"}, renoTwice + wideUnique},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--format", "jsonl", "--above", "100000", "--below", "0"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {small, wide, small});
        const Outcome outcome = RunCommand(args);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        // EXPECT_TRUE on == avoids EXPECT_EQ printing megabytes of both strings on failure.
        EXPECT_TRUE(outcome.out == c.out) << "records in order, none lost";
    }
}

// Every case must exit with usage status 2, including malformed `--shard` values and bad `merge`
// invocations. Only the status is checked here.
TEST(RecordOptionsTest, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {{"--format", "xml", "x"},
                                                         {"-0", "x"},
                                                         {"--files-from", "-", "-"},
                                                         {"--files-from"},
                                                         {"--shard", "0/4", "x"},
                                                         {"--shard", "5/4", "x"},
                                                         {"--shard", "a/b", "x"},
                                                         {"--shard", "1/0", "x"},
                                                         {"--shard=1", "x"},
                                                         {"--shard", "1/4x", "x"},
                                                         {"merge"},
                                                         {"merge", "--format", "text", "a.jsonl"},
                                                         {"merge", "--no-such", "a.jsonl"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(RunCommand(args).status, 2);
    }
}

}  // namespace
}  // namespace tallistro
