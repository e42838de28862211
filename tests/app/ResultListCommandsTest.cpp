// The result list's context menu and tooltips: each command through the window's fakes, on
// rows that came from real files (so every block knows its file and line).

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

#include <QProcess>

#include "CommandRun.h"
#include "FileRows.h"
#include "MainWindowHarness.h"
#include "RecordsCsvExport.h"
#include "RecordsWorkbook.h"
#include "ResultListCommands.h"
#include "RowsListSource.h"
#include "SheetCells.h"

namespace tallistro {
namespace {

using test::MainWindowHarness;

// Two files: an address twice (spelled differently), prose in capitals, a ZIP of another state.
struct Sources {
    // Full paths of the two written files, as returned by Write.
    std::string first;
    std::string second;
};

Sources FillFromFiles(MainWindowHarness& h, MainWindow& window) {
    Sources sources;
    sources.first = h.programFolder.Write(
        "a.txt",
        "Jane Doe\r\nConcord, NH 03301\r\n\r\nPLEASE RSVP IN ADVANCE OR CALL ME\r\n"
        "=cmd\r\nBeverly Hills NH 90210\r\n");
    sources.second = h.programFolder.Write("b.txt", "JANE DOE\r\nConcord NH  03301\r\n");
    std::vector<RowArena> batches;
    batches.push_back(ExtractFileRows(sources.first, {1, 0}).rows);
    batches.push_back(ExtractFileRows(sources.second, {1, 0}).rows);
    // Both batches go in with one call. The list then runs: rows 0–2 are Jane Doe's block, 3–4 the
    // prose, 5–7 the "=cmd" block, and 8–10 b.txt's block, each block closed by an empty row.
    window.Results().AppendRows(std::move(batches));
    return sources;
}

QStringList Rows(MainWindow& window) {
    QStringList rows;
    for (std::size_t i = 0; i < window.Results().Count(); ++i) {
        // Text(i) is read as UTF-8 with its explicit size, so it needs no terminator.
        rows << QString::fromUtf8(window.Results().Text(i).data(),
                                  static_cast<qsizetype>(window.Results().Text(i).size()));
    }
    return rows;
}

TEST(ResultListCommandsTest, TooltipNamesTheFileAndLine) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    const Sources sources = FillFromFiles(h, window);
    const QModelIndex state = window.Results().index(1, 0);
    EXPECT_EQ(window.Results().data(state, Qt::DisplayRole).toString(),
              QStringLiteral("Concord, NH 03301"));
    EXPECT_EQ(window.Results().data(state, Qt::ToolTipRole).toString(),
              QStringLiteral("Concord, NH 03301\n") + QString::fromStdString(sources.first) +
                  QStringLiteral(", line 2"));
    EXPECT_EQ(window.Results().data(window.Results().index(9, 0), Qt::ToolTipRole).toString(),
              QStringLiteral("Concord NH  03301\n") + QString::fromStdString(sources.second) +
                  QStringLiteral(", line 2"));
    EXPECT_EQ(window.Results().data(window.Results().index(7, 0), Qt::ToolTipRole).toString(),
              QString())
        << "a block's closing empty row has no tooltip";
}

TEST(ResultListCommandsTest, MenuOffersTheCommandsForTheRowUnderThePointer) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    FillFromFiles(h, window);
    // Menu for row 0. Delete-on-close is turned off so the menu's lifetime stays with the
    // unique_ptr.
    std::unique_ptr<QMenu> menu(window.ResultCommands().MakeMenu(0, nullptr));
    menu->setAttribute(Qt::WA_DeleteOnClose, false);
    QStringList captions;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            captions << action->text();
            EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
        }
    }
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Save Results As CSV File\u2026"),
                           QStringLiteral("Remove Duplicate Blocks"),
                           QStringLiteral("Remove Blocks Without a Matching ZIP Code"),
                           QStringLiteral("Summary\u2026"), QStringLiteral("Open Source File"),
                           QStringLiteral("Copy Source Path")}));
    // Row -1 means no row under the pointer. The last action, "Copy Source Path", is then
    // disabled.
    std::unique_ptr<QMenu> nowhere(window.ResultCommands().MakeMenu(-1, nullptr));
    nowhere->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_FALSE(nowhere->actions().back()->isEnabled()) << "no row, no source to copy";
}

TEST(ResultListCommandsTest, SaveAsCsvAsksBeforeOverwritingAndWritesOneRowPerBlock) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    const Sources sources = FillFromFiles(h, window);
    const std::string path = h.programFolder.Write("out.csv", "old");
    h.dialogs.saveAnswers = {QString::fromStdString(path)};
    h.messages.answers = {true};
    window.ResultCommands().SaveAsCsv();
    // The save may run in the background, so the test waits up to 60 s for Finished before reading
    // the file.
    if (window.Outputs().InProgress()) {
        QSignalSpy finished(&window.Outputs().Export(), &BackgroundExport::Finished);
        ASSERT_TRUE(finished.wait(60000));
    }
    EXPECT_EQ(h.dialogs.lastFilter, QStringLiteral("CSV Files (*.csv);;All Files (*)"));
    EXPECT_EQ(h.messages.Informed(), QStringList{QStringLiteral("Done.")});
    // One line per block. The block number starts again at 1 for b.txt. The prose block carries
    // "no_zip;capitals", the Beverly Hills block "zip_state_mismatch", and its "=cmd" is written
    // as "'=cmd".
    EXPECT_EQ(test::ReadAll(path),
              "file,line,block,name,street,city,state,zip,zip4,flags,text\r\n\"" + sources.first +
                  "\",2,1,\"\",\"\",\"Concord\",\"NH\",\"03301\",\"\",\"\",\"Jane Doe\nConcord, NH "
                  "03301\"\r\n\"" +
                  sources.first +
                  "\",4,2,\"\",\"\",\"PLEASE RSVP\",\"IN\",\"\",\"\",\"no_zip;capitals\",\"PLEASE "
                  "RSVP IN "
                  "ADVANCE OR CALL ME\"\r\n\"" +
                  sources.first +
                  "\",6,3,\"\",\"\",\"Beverly "
                  "Hills\",\"NH\",\"90210\",\"\",\"zip_state_mismatch\",\"'=cmd\n"
                  "Beverly Hills NH 90210\"\r\n\"" +
                  sources.second +
                  "\",2,1,\"\",\"\",\"Concord\",\"NH\",\"03301\",\"\",\"\",\"JANE DOE\nConcord NH  "
                  "03301\"\r\n");

    h.messages.shown.clear();
    h.dialogs.saveAnswers = {QString::fromStdString(path)};
    h.messages.answers = {false};
    window.ResultCommands().SaveAsCsv();
    // The same path is chosen again, but No is answered, so no export starts.
    EXPECT_FALSE(window.Outputs().InProgress()) << "No to the question writes nothing";
}

TEST(ResultListCommandsTest, RemoveDuplicateBlocksKeepsTheFirstAndSaysHowMany) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    const Sources sources = FillFromFiles(h, window);
    window.ResultCommands().RemoveDuplicateBlocks();
    // b.txt's "JANE DOE"/"Concord NH  03301" counts as a copy of a.txt's first block despite its
    // case and spacing. Only that one block goes, and the first one is kept.
    EXPECT_EQ(h.messages.Informed(), QStringList{QStringLiteral("1 duplicate block(s) removed.")});
    EXPECT_EQ(
        Rows(window),
        (QStringList{QStringLiteral("Jane Doe"), QStringLiteral("Concord, NH 03301"), QString(),
                     QStringLiteral("PLEASE RSVP IN ADVANCE OR CALL ME"), QString(),
                     QStringLiteral("=cmd"), QStringLiteral("Beverly Hills NH 90210"), QString()}));
    EXPECT_TRUE(window.Results()
                    .data(window.Results().index(6, 0), Qt::ToolTipRole)
                    .toString()
                    .endsWith(QStringLiteral(", line 6")))
        << "kept blocks keep their sources";
}

// Runs the external unzip with -p, which writes one member of the archive to standard output. The
// wait is limited to 60 s.
std::string Unzip(const std::string& file, const std::string& member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), QString::fromStdString(file),
                                          QString::fromStdString(member)});
    EXPECT_TRUE(unzip.waitForFinished(60000));
    return unzip.readAllStandardOutput().toStdString();
}

// After "Remove Duplicate Blocks" the list knows where the removed copies were: its CSV and
// its workbook carry count, also and the Copies sheet exactly as the command's --unique
// gives them for the same files; a later change of the list forgets them.
TEST(ResultListCommandsTest, AfterRemovingDuplicatesTheOutputsAreTheCommandsUniqueOnes) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    // One address in every file and twice in one, in different spellings; a footer with a
    // formula-like first line in two; a block of its own; one without a ZIP.
    const std::vector<std::string> files = {
        h.programFolder.Write("a.txt",
                              "Jane Doe\r\nConcord, NH 03301\r\n\r\n=Footer\r\n"
                              "Erie PA 16501\r\n"),
        h.programFolder.Write("b.txt",
                              "JANE DOE\r\nConcord NH  03301\r\nBo\r\nAustin TX 78701\r\n"
                              "jane doe.\r\nConcord NH 03301\r\n"),
        h.programFolder.Write("c.txt",
                              "=footer\r\nErie, PA 16501\r\nJane  Doe\r\n"
                              "Concord, NH 03301\r\nPLEASE RSVP IN ADVANCE OR CALL ME\r\n")};
    std::vector<RowArena> batches;
    for (const std::string& file : files) {
        batches.push_back(ExtractFileRows(file, {1, 0}).rows);
    }
    window.Results().AppendRows(std::move(batches));
    window.ResultCommands().RemoveDuplicateBlocks();
    // Jane Doe's block appears four times in all and once each for the two "=footer" blocks. Four
    // copies are removed in total.
    EXPECT_EQ(h.messages.Informed(), QStringList{QStringLiteral("4 duplicate block(s) removed.")});

    // The command line runs on the same three files, with --unique and CSV output. Its standard
    // output must equal the window's CSV byte for byte.
    std::vector<std::string> args = {"--mode", "2", "--unique", "--format", "csv"};
    args.insert(args.end(), files.begin(), files.end());
    const test::CommandOutcome command = test::RunCommand(args);
    ASSERT_EQ(command.status, 0) << command.err;
    const std::string csv = RecordsCsvText(window.Results().Snapshot());
    EXPECT_EQ(csv, command.out);
    EXPECT_NE(
        csv.find(",\"Concord\",\"NH\",\"03301\",\"\",\"\",\"Jane Doe\nConcord, NH 03301\",4,\"" +
                 files[1] + ":2\n" + files[1] + ":6\n" + files[2] + ":4\"\r\n"),
        std::string::npos)
        << csv;

    // The workbooks: the window's from its list, the command's from --xlsx.
    const std::string ours = (h.programFolder.path() / "window.xlsx").string();
    const ResultRows rows = window.Results().Snapshot();
    const RowsListSource list(rows, "Results");
    WorkbookReport report;
    std::string error;
    ASSERT_TRUE(WriteRecordsWorkbook(list, rows, rows.FieldRule(), ours, nullptr, report, error))
        << error;
    const std::string theirs = (h.programFolder.path() / "command.xlsx").string();
    // --xlsx with a path is put in front of the same arguments, so the command's workbook comes
    // from the same run.
    args.insert(args.begin(), {"--xlsx", theirs});
    ASSERT_EQ(test::RunCommand(args).status, 0);
    // Sheets 2 and 3 are compared cell by cell. They must also be non-empty, so two empty sheets
    // cannot pass as equal.
    for (const char* sheet : {"xl/worksheets/sheet2.xml", "xl/worksheets/sheet3.xml"}) {
        SCOPED_TRACE(sheet);
        const std::vector<std::string> cells = test::SheetCells(Unzip(ours, sheet));
        EXPECT_EQ(cells, test::SheetCells(Unzip(theirs, sheet)));
        EXPECT_FALSE(cells.empty());
    }
    // The window's workbook names one of its sheets "Copies".
    EXPECT_NE(Unzip(ours, "xl/workbook.xml").find(R"(name="Copies")"), std::string::npos);

    window.ResultCommands().RemoveDuplicateBlocks();
    // A second removal finds no duplicates, so the list and its recorded copies stay as they were.
    EXPECT_TRUE(window.Results().Snapshot().Copies()) << "removing none changes nothing";
    window.ResultCommands().RemoveBlocksWithoutMatchingZip();
    // This removal does change the list, so the recorded places are dropped and the CSV has no
    // count and also columns.
    EXPECT_EQ(RecordsCsvText(window.Results().Snapshot()).find(",count,also"), std::string::npos)
        << "the places describe the blocks as they were; another removal forgets them";
}

TEST(ResultListCommandsTest, RemoveBlocksWithoutAMatchingZipSaysHowMany) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    FillFromFiles(h, window);
    window.ResultCommands().RemoveBlocksWithoutMatchingZip();
    // Two blocks are removed: the prose block with no ZIP and the Beverly Hills block whose ZIP
    // belongs to another state.
    EXPECT_EQ(h.messages.Informed(),
              QStringList{QStringLiteral("2 block(s) without a matching ZIP code removed.")});
    EXPECT_EQ(
        Rows(window),
        (QStringList{QStringLiteral("Jane Doe"), QStringLiteral("Concord, NH 03301"), QString(),
                     QStringLiteral("JANE DOE"), QStringLiteral("Concord NH  03301"), QString()}));
}

TEST(ResultListCommandsTest, OpenAndCopyTheSourceOfTheBlockUnderThePointer) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    const Sources sources = FillFromFiles(h, window);
    // Row 9 belongs to b.txt, so that file is the one handed to the fake desktop.
    window.ResultCommands().OpenSourceFile(9);
    EXPECT_EQ(h.desktop.openedFiles, QStringList{QString::fromStdString(sources.second)});
    // Row 2 is the empty row closing a.txt's first block, so the path copied is a.txt's.
    window.ResultCommands().CopySourcePath(2);  // a block's closing empty row belongs to it
    EXPECT_EQ(h.clipboard.text, QString::fromStdString(sources.first));
}

}  // namespace
}  // namespace tallistro
