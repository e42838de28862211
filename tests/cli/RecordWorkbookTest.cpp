// tallistro-extract --xlsx: the workbook's "Records" sheet, one row per block that the
// command's options keep, in the csv columns, read back from the written file.

#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "SheetCells.h"
#include "TempDir.h"

namespace tallistro {
namespace {

// The bytes of one member of a zip file; empty (and a failure) when it is missing.
std::string ZipMember(const std::string& path, const std::string& member) {
    archive* zip = archive_read_new();
    archive_read_support_format_zip_seekable(zip);
    std::string bytes;
    bool found = false;
    if (archive_read_open_filename(zip, path.c_str(), 65536) == ARCHIVE_OK) {
        archive_entry* entry = nullptr;
        while (!found && archive_read_next_header(zip, &entry) == ARCHIVE_OK) {
            if (member != archive_entry_pathname(entry)) {
                continue;
            }
            found = true;
            char buffer[65536];
            la_ssize_t got = 0;
            while ((got = archive_read_data(zip, buffer, sizeof buffer)) > 0) {
                bytes.append(buffer, static_cast<std::size_t>(got));
            }
            EXPECT_EQ(got, 0) << archive_error_string(zip);
        }
    }
    archive_read_free(zip);
    EXPECT_TRUE(found) << member << " in " << path;
    return bytes;
}

// The cells of a records row numbered row in the sheet, its empty cells left out: below the
// header, line, block and count (columns B, C and L) are numbers.
std::vector<std::string> Row(int row, const std::vector<std::string>& texts) {
    std::vector<std::string> cells;
    for (std::size_t column = 0; column < texts.size(); ++column) {
        if (!texts[column].empty()) {
            const bool number = row > 1 && (column == 1 || column == 2 || column == 11);
            cells.push_back(std::string(1, static_cast<char>('A' + column)) + std::to_string(row) +
                            (number ? "#" : "=") + texts[column]);
        }
    }
    return cells;
}

TEST(RecordWorkbookTest, RecordsSheetHoldsOneRowPerKeptBlock) {
    test::TempDir dir;
    // Two copies of one address (spelled differently), prose in capitals, a ZIP of another
    // state, a formula-like line and XML's special characters, and a military address.
    const std::string a =
        dir.Write("a.txt",
                  "AT&T <HQ>\r\nConcord, NH 03301-1234\r\n\r\nPLEASE RSVP IN ADVANCE OR CALL ME\r\n"
                  "=cmd\r\nBeverly Hills NH 90210\r\n");
    const std::string b = dir.Write("b.txt",
                                    "at&t <hq>\r\nConcord NH  03301-1234\r\nUnit 2050\r\n"
                                    "APO AE 09012\r\n");
    const std::vector<std::string> header = {"file",  "line", "block", "name",  "street", "city",
                                             "state", "zip",  "zip4",  "flags", "text"};
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::vector<std::vector<std::string>> records;  // the rows after the header
    };
    const std::vector<Case> cases = {
        {"EveryBlock",
         {"--mode", "2"},
         {{a, "2", "1", "", "", "Concord", "NH", "03301", "1234", "",
           "AT&T <HQ>\nConcord, NH 03301-1234"},
          {a, "4", "2", "", "", "PLEASE RSVP", "IN", "", "", "no_zip;capitals",
           "PLEASE RSVP IN ADVANCE OR CALL ME"},
          {a, "6", "3", "", "", "Beverly Hills", "NH", "90210", "", "zip_state_mismatch",
           "=cmd\nBeverly Hills NH 90210"},
          {b, "2", "1", "", "", "Concord", "NH", "03301", "1234", "",
           "at&t <hq>\nConcord NH  03301-1234"}}},
        {"UniqueAndStrict",
         {"--mode", "2", "--unique", "--strict"},
         {{a, "2", "1", "", "", "Concord", "NH", "03301", "1234", "",
           "AT&T <HQ>\nConcord, NH 03301-1234", "2", b + ":2"}}},
        {"Military",
         {"--mode", "1", "--military", "--strict"},
         {{a, "2", "1", "", "", "Concord", "NH", "03301", "1234", "", "Concord, NH 03301-1234"},
          {b, "2", "1", "", "", "Concord", "NH", "03301", "1234", "", "Concord NH  03301-1234"},
          {b, "4", "2", "", "", "APO", "AE", "09012", "", "", "APO AE 09012"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string workbook = (dir.path() / (std::string(c.name) + ".xlsx")).string();
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--xlsx", workbook, a, b});
        const test::CommandOutcome outcome = test::RunCommand(args);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, "") << "the rows go to the workbook";
        const std::string book = ZipMember(workbook, "xl/workbook.xml");
        const std::size_t results = book.find(R"(name="Results")");
        const std::size_t records = book.find(R"(name="Records")");
        ASSERT_NE(records, std::string::npos);
        EXPECT_LT(results, records) << "the results sheet comes first, as before";
        // Under --unique the csv's count and also follow.
        std::vector<std::string> columns = header;
        if (c.records[0].size() > header.size()) {
            columns.insert(columns.end(), {"count", "also"});
        }
        std::vector<std::string> expected = Row(1, columns);
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            const std::vector<std::string> row = Row(static_cast<int>(i) + 2, c.records[i]);
            expected.insert(expected.end(), row.begin(), row.end());
        }
        const std::string sheet = ZipMember(workbook, "xl/worksheets/sheet2.xml");
        EXPECT_EQ(test::SheetCells(sheet), expected);
        EXPECT_EQ(sheet.find("<f>"), std::string::npos) << "no cell is a formula";
    }
}

// The wider rule in every output of the command: the same blocks and fields whether they
// are printed as they are found or kept for the workbook, and --strict keeps a wide block
// only when the block holds its ZIP.
TEST(RecordWorkbookTest, WiderFormsInEveryOutput) {
    test::TempDir dir;
    const std::string file = dir.Write(
        "table.txt",
        "Name\tCity\tState\tZip\r\nAcme\tLebanon\tMO\t65536\r\n\"Ann\",\"Indianapolis\",\"IN\","
        "\"46205\"\r\nOrem, UT\r\n84059\r\nConcord NH 03301\r\nPart No. TX 12345\r\n");
    const std::string csvHeader = "file,line,block,name,street,city,state,zip,zip4,flags,text\r\n";
    const test::CommandOutcome plain = test::RunCommand({"--mode", "1", "--format", "csv", file});
    EXPECT_EQ(plain.out,
              csvHeader + "\"" + file +
                  "\",6,1,\"\",\"\",\"Concord\",\"NH\",\"03301\",\"\",\"\",\"Concord NH "
                  "03301\"\r\n\"" +
                  file +
                  "\",7,2,\"\",\"\",\"Part No.\",\"TX\",\"12345\",\"\",\"zip_state_mismatch\","
                  "\"Part No. TX 12345\"\r\n");

    const test::CommandOutcome wide =
        test::RunCommand({"--mode", "1", "--wide", "--strict", "--format", "csv", file});
    EXPECT_EQ(wide.status, 0) << wide.err;
    EXPECT_EQ(
        wide.out,
        csvHeader + "\"" + file +
            "\",2,1,\"\",\"\",\"Lebanon\",\"MO\",\"65536\",\"\",\"wide\",\"Acme\tLebanon\tMO\t"
            "65536\"\r\n\"" +
            file +
            "\",3,2,\"\",\"\",\"Indianapolis\",\"IN\",\"46205\",\"\",\"wide\",\"\"\"Ann\"\","
            "\"\"Indianapolis\"\","
            "\"\"IN\"\",\"\"46205\"\"\"\r\n\"" +
            file +
            "\",6,4,\"\",\"\",\"Concord\",\"NH\",\"03301\",\"\",\"\",\"Concord NH 03301\"\r\n")
        << "Orem's ZIP lies beyond a one-line block, so --strict leaves it out";

    const std::string workbook = (dir.path() / "wide.xlsx").string();
    const test::CommandOutcome kept =
        test::RunCommand({"--mode", "5", "--wide", "--format", "jsonl", "--xlsx", workbook, file});
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_NE(
        kept.out.find(
            R"("line":4,"block":3,"name":"","street":"","city":"Orem","state":"UT","zip":"84059","zip4":null,"flags":["wide"])"),
        std::string::npos)
        << kept.out;
    const std::vector<std::string> cells =
        test::SheetCells(ZipMember(workbook, "xl/worksheets/sheet2.xml"));
    const std::vector<std::string> orem =
        Row(4, {file, "4", "3", "", "", "Orem", "UT", "84059", "", "wide", "Orem, UT\n84059"});
    EXPECT_NE(std::search(cells.begin(), cells.end(), orem.begin(), orem.end()), cells.end())
        << "the workbook's records read the wide block's fields as the printed ones do";
}

// merge --xlsx writes the workbook one run's --xlsx writes: the same rows and records, in
// the order of the merged output (shard order). Under --unique which copy is first follows
// shard order, so there a record's place (file, line, block) is left out of the comparison.
TEST(RecordWorkbookTest, MergedShardsGiveTheWorkbookOfOneRun) {
    test::TempDir dir;
    std::vector<std::string> files;
    for (int k = 0; k < 6; ++k) {
        files.push_back(dir.Write("page" + std::to_string(k) + ".txt",
                                  "Jane Doe\r\nConcord, NH 03301\r\n\r\nBo " + std::to_string(k) +
                                      "\r\nErie PA 16501\r\n"));
    }
    auto sheetRows = [](const std::string& workbook, const char* sheet, bool withPlaces) {
        // The rows' cells without their row numbers, as a set: shard order differs from
        // the order of the inputs.
        std::map<std::string, std::string> rows;
        for (const std::string& cell : test::SheetCells(ZipMember(workbook, sheet))) {
            const std::size_t digits = cell.find_first_of("0123456789");
            const std::size_t equals = cell.find_first_of("=#?", digits);
            if (!withPlaces && std::string_view(sheet).ends_with("sheet3.xml") && cell[0] == 'B') {
                continue;  // a copy's file
            }
            if (!withPlaces && std::string_view(sheet).ends_with("sheet2.xml") &&
                std::string_view("ABCM").find(cell[0]) != std::string::npos && digits == 1) {
                continue;
            }
            rows[cell.substr(digits, equals - digits)] +=
                cell.substr(0, digits) + cell.substr(equals) + "|";
        }
        std::multiset<std::string> texts;
        for (const auto& [row, text] : rows) {
            texts.insert(text);
        }
        return texts;
    };
    for (const bool unique : {false, true}) {
        SCOPED_TRACE(unique ? "--unique" : "every block");
        const std::string single = (dir.path() / "single.xlsx").string();
        std::vector<std::string> args = {"--mode", "2", "--xlsx", single};
        if (unique) {
            args.push_back("--unique");
        }
        args.insert(args.end(), files.begin(), files.end());
        ASSERT_EQ(test::RunCommand(args).status, 0);

        std::vector<std::string> mergeArgs = {"merge", "--xlsx",
                                              (dir.path() / "merged.xlsx").string()};
        if (unique) {
            mergeArgs.push_back("--unique");
        }
        for (int shard = 1; shard <= 2; ++shard) {
            std::vector<std::string> shardArgs = {
                "--mode", "2", "--format", "jsonl", "--shard", std::to_string(shard) + "/2"};
            if (unique) {
                shardArgs.push_back("--unique");
            }
            shardArgs.insert(shardArgs.end(), files.begin(), files.end());
            const test::CommandOutcome outcome = test::RunCommand(shardArgs);
            ASSERT_EQ(outcome.status, 0);
            mergeArgs.push_back(dir.Write("shard" + std::to_string(shard) + ".jsonl", outcome.out));
        }
        const test::CommandOutcome merged = test::RunCommand(mergeArgs);
        ASSERT_EQ(merged.status, 0) << merged.err;
        for (const char* sheet : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}) {
            SCOPED_TRACE(sheet);
            EXPECT_EQ(sheetRows(mergeArgs[2], sheet, !unique), sheetRows(single, sheet, !unique));
        }
        if (unique) {
            // One copy per row, under the record it repeats (which copy is first, and so
            // which are copies, follows shard order).
            const auto copies = sheetRows(mergeArgs[2], "xl/worksheets/sheet3.xml", false);
            EXPECT_EQ(copies, sheetRows(single, "xl/worksheets/sheet3.xml", false));
            EXPECT_EQ(copies.count("A#1|C#2|"), 5u) << "Jane Doe's five other pages";
        }
    }
}

}  // namespace
}  // namespace tallistro
