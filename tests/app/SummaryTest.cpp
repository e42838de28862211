// The Summary dialog: its figures agree with the command's --stats and with a count of the
// jsonl output on a folder of mixed documents, follow the list as it is filtered and
// cleared, select a place's blocks on a click, and are copied and saved; the map is looked
// at as pixels.

#include <gtest/gtest.h>

#include <unistd.h>

#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <set>

#include "CommandRun.h"
#include "EveryKindFolder.h"
#include "MixedFolder.h"
#include "RowsSummary.h"
#include "SummaryFormats.h"
#include "WindowSteps.h"

namespace tallistro {
namespace {

using test::MainWindowHarness;

std::size_t Place(const char* code) {
    return SummaryPlaceOf(code);
}

// Runs the window over the mixed folder's files (the missing one last) and opens the summary.
SummaryDialog& RunAndOpenSummary(MainWindowHarness& h, const std::vector<std::string>& paths) {
    MainWindow& window = h.Start();
    std::vector<std::string> files;
    // paths[0] is the mixed folder and paths[1] the missing file; directory_iterator gives entries
    // in no set order, so they are sorted below to feed the window the same order on every run.
    for (const auto& entry : std::filesystem::directory_iterator(paths[0])) {
        files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    files.push_back(paths[1]);
    for (const std::string& file : files) {
        window.Inputs().Append(QString::fromStdString(file));
    }
    // WaitForRun follows the click, so the summary is shown only after the run has finished and
    // its figures are complete.
    h.Button("PushButton3")->click();
    test::WaitForRun(window);
    window.Summary().Show();
    // The dialog belongs to the window the harness started, so the returned reference is valid
    // only while h lives.
    return *window.Summary().Dialog();
}

TEST(SummaryTest, AgreesWithTheCommandAndWithItsJsonlOutput) {
    MainWindowHarness h;
    test::TempDir dir;
    const std::vector<std::string> paths = test::MakeMixedFolder(dir, TALLISTRO_DOCUMENT_FIXTURES);
    const SummaryDialog& dialog = RunAndOpenSummary(h, paths);

    // The command reads the same folder and missing file, prints its records as jsonl on stdout
    // and its stats as json on stderr.
    std::vector<std::string> args = {"--format", "jsonl", "--stats=json"};
    args.insert(args.end(), paths.begin(), paths.end());
    const test::CommandOutcome command = test::RunCommand(args);
    // Counting the jsonl records gives the block figures, but the file figures are not in the
    // records, so they are set to the folder's known counts before the comparison.
    RunSummary fromJsonl = test::SummaryOfJsonl(command.out);
    fromJsonl.SetFiles({12, 1, 1, 1});
    EXPECT_EQ(dialog.Summary(), fromJsonl);
    EXPECT_TRUE(command.err.ends_with(SummaryJson(dialog.Summary())));
    // These two checks make sure the folder has duplicate blocks and blocks without a matching
    // zip; without them the filter test below would compare equal figures and prove nothing.
    EXPECT_GT(fromJsonl.total().blocks, fromJsonl.total().distinct);
    EXPECT_GT(fromJsonl.total().blocks, fromJsonl.total().matching);
}

// The window reads a folder of every kind as the command does: the letter once per file.
TEST(SummaryTest, AFolderOfEveryKindGivesTheLetterOncePerFile) {
    MainWindowHarness h;
    test::TempDir dir;
    bool withScan = false;
    const std::string folder =
        test::MakeEveryKindFolder(dir, TALLISTRO_DOCUMENT_FIXTURES, withScan);
    MainWindow& window = h.Start();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        window.Inputs().Append(QString::fromStdString(entry.path().string()));
    }
    h.Button("PushButton3")->click();
    test::WaitForRun(window);
    const ResultRows rows = window.Results().Snapshot();
    std::map<std::string, int> letters;
    // Every block of every batch is parsed, and += makes an entry even for a non-matching block,
    // so each file with a block appears with its count of NH 03301 Concord letters, 0 included.
    for (std::size_t batch = 0; batch < rows.BatchCount(); ++batch) {
        for (std::size_t block = 0; block < rows.Batch(batch)->sources().BlockCount(); ++block) {
            const BlockRecordView record = rows.RecordOfBlock(batch, block);
            const StateLineFields fields = ParseBlockFields(record, rows.FieldRule());
            letters[test::FileOfRecord(std::string(record.file))] +=
                fields.state == "NH" && fields.zip == "03301" && fields.city == "Concord" ? 1 : 0;
        }
    }
    EXPECT_EQ(letters, test::OnceEach(folder));
}

TEST(SummaryTest, FollowsTheListAsItIsFilteredAndCleared) {
    MainWindowHarness h;
    test::TempDir dir;
    const std::vector<std::string> paths = test::MakeMixedFolder(dir, TALLISTRO_DOCUMENT_FIXTURES);
    SummaryDialog& dialog = RunAndOpenSummary(h, paths);
    MainWindow& window = *h.window;
    const RunSummary before = dialog.Summary();
    // The summary follows the list asynchronously, so QTRY polls, running events, for up to 5000
    // ms until the figures differ from before.
    const auto refreshed = [&] { QTRY_VERIFY_WITH_TIMEOUT(!(dialog.Summary() == before), 5000); };

    // Removing duplicates leaves one block per distinct block, so the new block count must equal
    // the old distinct count, which itself is unchanged.
    window.ResultCommands().RemoveDuplicateBlocks();
    refreshed();
    EXPECT_EQ(dialog.Summary().total().blocks, before.total().distinct);
    EXPECT_EQ(dialog.Summary().total().distinct, before.total().distinct);
    EXPECT_EQ(dialog.Summary().files(), before.files()) << "the files stay the last run's";

    const RunSummary unique = dialog.Summary();
    // Once blocks without a matching zip are gone, every remaining block matches, so blocks equals
    // matching.
    window.ResultCommands().RemoveBlocksWithoutMatchingZip();
    QTRY_VERIFY_WITH_TIMEOUT(!(dialog.Summary() == unique), 5000);
    EXPECT_EQ(dialog.Summary().total().blocks, dialog.Summary().total().matching);

    h.Button("PushButton9")->click();  // Clear
    // Clearing empties the list to 0 blocks while the file figures, which come from the run, stay.
    QTRY_COMPARE_WITH_TIMEOUT(dialog.Summary().total().blocks, std::uint64_t{0}, 5000);
    EXPECT_EQ(dialog.Summary().files(), before.files());
}

TEST(SummaryTest, AClickOnATileSelectsThatStatesBlocks) {
    MainWindowHarness h;
    test::TempDir dir;
    const std::vector<std::string> paths = test::MakeMixedFolder(dir, TALLISTRO_DOCUMENT_FIXTURES);
    SummaryDialog& dialog = RunAndOpenSummary(h, paths);
    MainWindow& window = *h.window;
    const std::size_t nevada = Place("NV");
    // The click lands on the middle of Nevada's tile; the selection is read straight after it,
    // with no wait.
    QTest::mouseClick(&dialog.Map(), Qt::LeftButton, {}, dialog.Map().TileRect(nevada).center());

    const QModelIndexList selected = window.Widgets().resultList->selectionModel()->selectedRows();
    // A block spans several rows, so the set keys each row by file and state line, and its size is
    // the number of whole blocks selected.
    std::set<std::pair<std::string, std::uint64_t>> blocks;  // by file and state line
    for (const QModelIndex& index : selected) {
        const BlockRecordView record =
            window.Results().RecordOfRow(static_cast<std::size_t>(index.row()));
        ASSERT_FALSE(record.lines.empty()) << "row " << index.row() << " is in a block";
        EXPECT_EQ(ParseBlockFields(record, {}).state, "NV") << record.lines[record.stateIndex];
        blocks.emplace(record.file, record.line);
    }
    EXPECT_EQ(blocks.size(), dialog.Summary().Place(nevada).blocks);
    // Asserted before front(), which must not be called on an empty list.
    ASSERT_FALSE(selected.isEmpty());
    EXPECT_EQ(window.Widgets().resultList->currentIndex().row(), selected.front().row());
}

TEST(SummaryTest, TheMapShadesEachTileByItsCount) {
    MainWindowHarness h;
    test::TempDir dir;
    const std::vector<std::string> paths = test::MakeMixedFolder(dir, TALLISTRO_DOCUMENT_FIXTURES);
    SummaryDialog& dialog = RunAndOpenSummary(h, paths);
    // A fixed size and processEvents let the map lay out before its picture is taken.
    dialog.resize(900, 600);
    QApplication::processEvents();
    const QImage image = dialog.MapImage();
    const SummaryMap& map = dialog.Map();
    // The tile's corner, clear of the code and count drawn in its middle.
    const auto corner = [&](const char* code) {
        return image.pixelColor(map.TileRect(Place(code)).topLeft() + QPoint(2, 2));
    };
    // Strict > keeps the first place on a tie, and most is the place with the highest block count.
    std::uint64_t largest = 0;
    std::size_t most = 0;
    for (std::size_t place = 0; place < kSummaryPlaceCount; ++place) {
        if (dialog.Summary().Place(place).blocks > largest) {
            largest = dialog.Summary().Place(place).blocks;
            most = place;
        }
    }
    // A count above 1 is required before the darkest shade is checked against the largest count.
    ASSERT_GT(largest, std::uint64_t{1});
    EXPECT_EQ(image.pixelColor(map.TileRect(most).topLeft() + QPoint(2, 2)),
              QColor(0x08, 0x30, 0x6B))
        << "the place with the most blocks is darkest";
    // KS and PR have no blocks in the mixed folder, so their tiles keep the neutral grey.
    EXPECT_EQ(corner("KS"), QColor(0xE6, 0xE6, 0xE6)) << "no blocks: neutral";
    EXPECT_EQ(corner("PR"), QColor(0xE6, 0xE6, 0xE6));
    const QColor tx = corner("TX");
    // Texas is shaded by ShadeOf with its own count against the largest; being strictly lighter
    // than the darkest and darker than neutral shows it has blocks, but fewer than the most.
    EXPECT_EQ(tx, SummaryMap::ShadeOf(dialog.Summary().Place(Place("TX")).blocks, largest));
    EXPECT_GT(tx.lightness(), QColor(0x08, 0x30, 0x6B).lightness());
    EXPECT_LT(tx.lightness(), QColor(0xE6, 0xE6, 0xE6).lightness());
    // The code is drawn on the tile: some pixel of its middle differs from the shade.
    const QRect tile = map.TileRect(most);
    bool drawn = false;
    // The row an eighth of the tile's height above its middle is scanned, stopping at the first
    // pixel that is not the darkest shade.
    for (int x = tile.left(); x <= tile.right() && !drawn; ++x) {
        drawn =
            image.pixelColor(x, tile.center().y() - tile.height() / 8) != QColor(0x08, 0x30, 0x6B);
    }
    EXPECT_TRUE(drawn);
    // PlaceAt must map a tile's centre back to the same place index TileRect was given.
    EXPECT_EQ(map.PlaceAt(map.TileRect(Place("ME")).center()), Place("ME"));
    EXPECT_TRUE(map.TileToolTip(Place("NH")).startsWith(QStringLiteral("New Hampshire (NH)\n")));
}

TEST(SummaryTest, CopiesTheTableAndSavesTheMapWithoutHarmingAFileOnFailure) {
    MainWindowHarness h;
    test::TempDir dir;
    const std::vector<std::string> paths = test::MakeMixedFolder(dir, TALLISTRO_DOCUMENT_FIXTURES);
    SummaryDialog& dialog = RunAndOpenSummary(h, paths);
    dialog.findChild<QPushButton*>(QStringLiteral("copySummary"))->click();
    EXPECT_EQ(h.clipboard.text.toStdString(), SummaryText(dialog.Summary(), SummaryColumns::Tabs));
    EXPECT_NE(h.clipboard.text.indexOf(QStringLiteral("\nNV\t")), -1);
    // With the clipboard refusing, CopyTable must tell the user and copy nothing.
    h.clipboard.refuse = true;
    dialog.CopyTable();
    EXPECT_EQ(h.messages.Informed().back(),
              QStringLiteral("The clipboard is busy. Nothing was copied."));

    // The file already holds "old" and the answer accepts overwriting, so the save must replace it
    // with a PNG as large as the map.
    const std::string png = dir.Write("map.png", "old");
    h.dialogs.saveAnswers = {QString::fromStdString(png)};
    h.messages.answers = {true};  // overwrite
    dialog.findChild<QPushButton*>(QStringLiteral("saveSummaryMap"))->click();
    QImage saved;
    ASSERT_TRUE(saved.load(QString::fromStdString(png), "PNG"));
    EXPECT_EQ(saved.size(), dialog.Map().size());

    // A folder that cannot be written: the message names the file, nothing is left behind.
    const std::string locked = dir.MakeFolder("locked");
    const std::string kept = dir.Write("locked/map.png", "old");
    // Read and execute only: the folder can be listed but no file can be created or replaced in
    // it.
    std::filesystem::permissions(
        locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    h.dialogs.saveAnswers = {QString::fromStdString(kept)};
    h.messages.answers = {true};
    // The count before the save lets the check require exactly one new message.
    const qsizetype informed = h.messages.Informed().size();
    dialog.SaveMap();
    // Full permissions are restored before any ASSERT can return, so the temporary folder can
    // still be removed.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    // Permission bits do not stop root, so the save may succeed and the checks are skipped.
    if (::geteuid() != 0) {  // root writes anywhere
        ASSERT_EQ(h.messages.Informed().size(), informed + 1);
        EXPECT_TRUE(h.messages.Informed().back().startsWith(QString::fromStdString(kept)));
        // The old file keeps its bytes and stays the folder's only entry, so no partial or
        // temporary file is left behind.
        EXPECT_EQ(test::ReadAll(kept), "old");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(locked),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

}  // namespace
}  // namespace tallistro
