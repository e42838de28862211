// The workbook, read back from the file: cell layout, text-only cells, more rows than a sheet
// holds, texts longer than a cell holds.

#include <gtest/gtest.h>

#include <QProcess>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "RecordsListSource.h"
#include "RecordsWorkbook.h"
#include "RowScanner.h"
#include "RowsListSource.h"
#include "ScriptedList.h"
#include "SheetCells.h"
#include "TempDir.h"
#include "WorkbookExport.h"

namespace tallistro {
namespace {

using test::ScriptedList;
using test::SheetCells;

// Runs the unzip tool with -p, which writes the named archive member to standard output; if the
// tool does not finish within 60 seconds the expectation fails and whatever output it gave is
// returned.
std::string Unzip(const std::string& file, const std::string& member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), QString::fromStdString(file),
                                          QString::fromStdString(member)});
    EXPECT_TRUE(unzip.waitForFinished(60000));
    return unzip.readAllStandardOutput().toStdString();
}

// Saves the list as results.xlsx in dir with the default arguments and returns the path; a false
// return fails the test and prints the error text.
std::string Write(const ListSource& list, const test::TempDir& dir, WorkbookReport& report) {
    const std::string path = (dir.path() / "results.xlsx").string();
    std::string error;
    EXPECT_TRUE(WriteWorkbook(list, path, nullptr, report, error)) << error;
    return path;
}

TEST(WorkbookExportTest, LaysOutCellsAsTextOnly) {
    ScriptedList list;
    list.headers = {"Results", "Note"};
    // In the first column a text starting with "=" is kept as it stands, while from the second
    // column on every "=" is removed, so "a=b=c" becomes "abc".
    list.Add({"=HYPERLINK(\"x\")", "a=b=c"});
    list.Add({"skipped", "x"}, false);
    list.Add({"Concord NH 03301", ""});
    list.Add({"", ""});
    test::TempDir dir;
    WorkbookReport report;
    const std::string path = Write(list, dir, report);
    const std::string sheet = Unzip(path, "xl/worksheets/sheet1.xml");
    // In SheetCells output "=" follows the cell reference for a text cell. Row 0 lands in sheet
    // row 2 under the header, the unchecked row leaves row 3 empty, and the row of two empty cells
    // writes no cell at all.
    EXPECT_EQ(SheetCells(sheet),
              (std::vector<std::string>{"A1=Results", "B1=Note", "A2==HYPERLINK(\"x\")", "B2=abc",
                                        "A4=Concord NH 03301"}))
        << "row r lands in sheet row r + 1; an unchecked row stays empty; \"=\" goes from column 2 "
           "on";
    EXPECT_EQ(sheet.find("<f>"), std::string::npos) << "no cell is a formula";
    // "Concord NH 03301", at 16 characters, is the longest text in column 1.
    EXPECT_NE(sheet.find(R"(<col min="1" max="1" width="17)"), std::string::npos)
        << "fitted to the longest text";
    // Four rows fit in one sheet, so only one is written.
    EXPECT_EQ(report.sheets, 1u);
}

TEST(WorkbookExportTest, RecordsSheetHoldsTheCsvColumnsAsText) {
    // A block whose first line looks like a formula and whose ZIP starts with 0, from a
    // document whose rows know their source, as the run and the command keep them.
    RowArena batch;
    batch.BeginDocument("dir/a.txt");
    ScanRows("=SUM(A1)\r\nBoston, MA 02108-1234\r\nx\r\nYES OR NO DE", BlockWindow{1, 0}, batch);
    ResultRows rows;
    rows.Append(std::move(batch));
    const RowsListSource list(rows, "Results");
    // Both sources read the same rows; passing &records to WriteWorkbook adds the Records sheet as
    // sheet2.
    const RecordsListSource records(rows);
    test::TempDir dir;
    const std::string path = (dir.path() / "results.xlsx").string();
    WorkbookReport report;
    std::string error;
    ASSERT_TRUE(WriteWorkbook(list, path, nullptr, report, error, &records)) << error;
    EXPECT_EQ(report.sheets, 1u);
    EXPECT_EQ(report.recordSheets, 1u);
    EXPECT_NE(Unzip(path, "xl/workbook.xml").find(R"(name="Records")"), std::string::npos);
    EXPECT_EQ(SheetCells(Unzip(path, "xl/worksheets/sheet1.xml")),
              (std::vector<std::string>{"A1=Results", "A2==SUM(A1)", "A3=Boston, MA 02108-1234",
                                        "A5=x", "A6=YES OR NO DE"}))
        << "the results sheet is as before";
    const std::string sheet = Unzip(path, "xl/worksheets/sheet2.xml");
    // "#" marks a number cell and "=" a text cell. Cells with no value (name, street, zip4 and
    // flags in row 2) are left out, and K holds the block's lines joined by "\n".
    EXPECT_EQ(SheetCells(sheet), (std::vector<std::string>{"A1=file",
                                                           "B1=line",
                                                           "C1=block",
                                                           "D1=name",
                                                           "E1=street",
                                                           "F1=city",
                                                           "G1=state",
                                                           "H1=zip",
                                                           "I1=zip4",
                                                           "J1=flags",
                                                           "K1=text",
                                                           "A2=dir/a.txt",
                                                           "B2#2",
                                                           "C2#1",
                                                           "F2=Boston",
                                                           "G2=MA",
                                                           "H2=02108",
                                                           "I2=1234",
                                                           "K2==SUM(A1)\nBoston, MA 02108-1234",
                                                           "A3=dir/a.txt",
                                                           "B3#4",
                                                           "C3#2",
                                                           "F3=YES",
                                                           "G3=OR",
                                                           "J3=no_zip;capitals",
                                                           "K3=x\nYES OR NO DE"}))
        << "line and block are numbers, every other cell text as the record has it, the ZIP "
           "with its leading zero";
    EXPECT_EQ(sheet.find("<f>"), std::string::npos) << "no cell is a formula";
}

// A record seen on 600 pages of very long names, whose state line is longer than a cell:
// no cell holds more than a cell takes, and no column of the Records sheet is shifted.
TEST(WorkbookExportTest, RecordsWithManyCopiesKeepEveryCellWithinACell) {
    RowArena batch;
    batch.BeginDocument("dir/a.txt");
    // 40,000 letters plus the 18-character state line make a text longer than a cell takes.
    const std::string longLine = std::string(40000, 'a') + ", Concord NH 03301";
    // A window of {0, 0} keeps only the state line itself in the block.
    ScanRows(longLine, BlockWindow{0, 0}, batch);
    ResultRows rows;
    rows.Append(std::move(batch));
    auto copies = std::make_shared<RecordCopies>();
    // Every path starts with this 9001-character folder, so each place listed in the also cell
    // costs over 9000 characters.
    const std::string folder = std::string(9000, 'd') + "/";
    for (int page = 0; page < 600; ++page) {
        // Record 0 here shows as record 1 on the copies sheet, and 7 is the line written beside
        // each file.
        copies->Add(0, folder + "page" + std::to_string(page) + ".html", 7);
    }
    copies->Group(1);
    rows.SetCopies(copies);
    const RowsListSource list(rows, "Results");
    test::TempDir dir;
    const std::string path = (dir.path() / "results.xlsx").string();
    WorkbookReport report;
    std::string error;
    ASSERT_TRUE(WriteRecordsWorkbook(list, rows, rows.FieldRule(), path, nullptr, report, error))
        << error;
    EXPECT_EQ(report.copySheets, 1u);

    const std::string records = Unzip(path, "xl/worksheets/sheet2.xml");
    const std::vector<std::string> cells = SheetCells(records);
    // Header A to M gives 13 cells; row 2 has A, B, C, F, G, H, K, L, M and the overflow cell N,
    // so cells[19] is K2, cells[20] L2, cells[21] M2 and cells[22] N2.
    ASSERT_EQ(cells.size(), 13u + 10u) << "no name, no street, no zip4, no flags";
    EXPECT_EQ(cells[20], "L2#601") << "count";
    const std::string also = cells[21].substr(3);
    EXPECT_EQ(cells[21].substr(0, 3), "M2=");
    EXPECT_LE(also.size(), kCellCharacters);
    // Each place takes 9014 characters with its newline, so three fit within kCellCharacters and
    // the other 597 are only counted.
    EXPECT_EQ(also, folder + "page0.html:7\n" + folder + "page1.html:7\n" + folder +
                        "page2.html:7\n\u2026 and 597 more")
        << "the first places that fit, then how many more";
    EXPECT_EQ(cells[19], "K2=" + longLine.substr(0, kCellCharacters));
    // N lies past the autofilter range A1:M2 checked below, so the overflow stays out of the
    // filtered columns.
    EXPECT_EQ(cells[22], "N2=" + longLine.substr(kCellCharacters))
        << "the rest of a long text goes after the last column, not over count and also";
    EXPECT_NE(records.find(
                  R"(<pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/>)"),
              std::string::npos);
    EXPECT_NE(records.find(R"(<autoFilter ref="A1:M2"/>)"), std::string::npos);
    EXPECT_NE(records.find(R"(<col min="13" max="13" width="40.)"), std::string::npos)
        << "a column of paths is narrow";

    const std::vector<std::string> copyCells = SheetCells(Unzip(path, "xl/worksheets/sheet3.xml"));
    ASSERT_EQ(copyCells.size(), 3u * 601);
    EXPECT_EQ(std::vector<std::string>(copyCells.begin(), copyCells.begin() + 6),
              (std::vector<std::string>{"A1=record", "B1=file", "C1=line", "A2#1",
                                        "B2=" + folder + "page0.html", "C2#7"}))
        << "every copy in its own row";
    EXPECT_EQ(copyCells.back(), "C601#7");
    // Only the Records sheet gets the frozen header pane.
    EXPECT_EQ(Unzip(path, "xl/worksheets/sheet1.xml").find("<pane"), std::string::npos)
        << "the results sheet is as before";
}

TEST(WorkbookExportTest, LongTextsContinueInTheNextCell) {
    ScriptedList list;
    // The text is cut exactly at kCellCharacters and the four letters left continue in B2.
    list.Add({std::string(kCellCharacters, 'a') + "tail"});
    test::TempDir dir;
    WorkbookReport report;
    const std::vector<std::string> cells =
        SheetCells(Unzip(Write(list, dir, report), "xl/worksheets/sheet1.xml"));
    // Header A1, then A2 and B2.
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[1], "A2=" + std::string(kCellCharacters, 'a'));
    EXPECT_EQ(cells[2], "B2=tail");
    // splitCells counts the texts that had to be split, here one.
    EXPECT_EQ(report.splitCells, 1u);
}

TEST(WorkbookExportTest, RowsBeyondOneSheetContinueOnTheNext) {
    // A sheet holds as many rows as a spreadsheet shows, less the header.
    static_assert(kSheetDataRows == 1048575);
    constexpr std::size_t kRowsPerSheet = 4;  // so the test need not write a million rows
    ScriptedList list;
    // Six rows: with four per sheet, sheet 2 takes the fifth and the sixth, under a repeated
    // header.
    list.rows.assign(kRowsPerSheet + 2, ScriptedList::Row{{"x"}, true});
    list.rows.back().cells = {"last"};
    test::TempDir dir;
    WorkbookReport report;
    const std::string path = (dir.path() / "r.xlsx").string();
    std::string error;
    // The last argument sets the number of data rows per sheet in place of kSheetDataRows.
    ASSERT_TRUE(WriteWorkbook(list, path, nullptr, report, error, nullptr, nullptr, kRowsPerSheet))
        << error;
    EXPECT_EQ(report.sheets, 2u);
    EXPECT_EQ(SheetCells(Unzip(path, "xl/worksheets/sheet2.xml")),
              (std::vector<std::string>{"A1=Results", "A2=x", "A3=last"}));
    // The second sheet's name is the first's with " (2)" added.
    EXPECT_NE(Unzip(path, "xl/workbook.xml").find(R"x(name="Results (2)")x"), std::string::npos);
}

TEST(WorkbookExportTest, FailureNamesTheFile) {
    test::TempDir dir;
    // The folder "missing" does not exist, so the file cannot be created.
    const std::string path = (dir.path() / "missing" / "r.xlsx").string();
    WorkbookReport report;
    std::string error;
    EXPECT_FALSE(WriteWorkbook(ScriptedList(), path, nullptr, report, error));
    // The error is the path followed by the system's text for the failing call.
    EXPECT_EQ(error, path + ": No such file or directory");
}

// A full disk where the library keeps its row data: the working file fails part way while
// the compressed workbook would still fit, the case that once gave a complete-looking file
// whose sheet was cut short.
TEST(WorkbookExportTest, AWorkbookThatCannotBeCompletedIsAnErrorAndLeavesNoFile) {
    ScriptedList list;
    for (int i = 0; i < 30000; ++i) {
        list.Add({"Place " + std::to_string(i) + " with a longer line of text, Concord NH 03301"});
    }
    test::TempDir dir;
    // A workbook already at the path must survive the failed save.
    const std::string path = dir.Write("results.xlsx", "old workbook");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past the size limit fails with "File too large" instead of
    // ending the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 512 * 1024;  // the rows take about 2 MB uncompressed, far less zipped
    // RLIMIT_FSIZE limits the size of every file this process writes; it is restored straight
    // after WriteWorkbook, before any check can stop the test, so later writes are not cut.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    WorkbookReport report;
    std::string error;
    const bool written = WriteWorkbook(list, path, nullptr, report, error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    // The error names the target and the folder of the working file, here the target's own folder.
    EXPECT_EQ(error, path + ": cannot write the workbook's working file in " + dir.path().string() +
                         ": File too large");
    EXPECT_TRUE(test::ReadAll(path) == "old workbook") << "the old workbook is kept";
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    // The only entry left is the old workbook.
    EXPECT_EQ(entries, 1) << "neither a temporary file nor the library's working files are left";
}

}  // namespace
}  // namespace tallistro
