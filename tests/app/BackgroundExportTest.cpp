// Exports while the window stays live: they write the rows of the moment the button was
// pressed, hold the busy state to the end, stop on Esc and leave nothing when the window closes.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "MainWindowHarness.h"
#include "ResultOutputs.h"
#include "WindowSteps.h"

namespace tallistro {
namespace {

using test::MainWindowHarness;

using test::WaitForExport;

// The row count every export here starts from; a saved text file has one line more, its header,
// while the clipboard copy has exactly this many.
constexpr std::size_t kManyRows = test::kRowsOfALongExport;

void FillManyRows(MainWindow& window) {
    test::AppendManyContacts(window.Results());
}

// Sorted so that comparisons do not depend on directory order; a missing folder gives an empty
// list instead of an exception.
std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    if (std::filesystem::exists(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Counts newline characters, so a final line without a newline is not counted.
std::size_t LineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Starts a text save of the list over an existing file (the question answered Yes).
std::string StartSaveOverOldFile(MainWindowHarness& h) {
    // The dialog answers with an existing file and the overwrite question with Yes, so the save
    // replaces a file holding "old contents", which interrupted runs must leave unchanged.
    const std::string path = h.programFolder.Write("saved.txt", "old contents");
    h.dialogs.saveAnswers = {QString::fromStdString(path)};
    h.messages.answers = {true};
    h.Button("PushButton2")->click();
    // The save must still be running when click returns, or these tests would not exercise a live
    // export.
    EXPECT_TRUE(h.window->Outputs().InProgress());
    return path;
}

TEST(BackgroundExportTest, ClearingTheListDuringASaveClearsTheListButNotTheSave) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    FillManyRows(window);
    const std::string path = StartSaveOverOldFile(h);
    // PushButton9 clears the list at once, but the save keeps the rows of its own click, so
    // neither the clearing nor the row appended next reaches the file.
    h.Button("PushButton9")->click();
    EXPECT_EQ(window.Results().Count(), 0u) << "Clear List works during a save";
    window.Results().AppendRow("added after the click");
    WaitForExport(window);

    const std::string saved = test::ReadAll(path);
    EXPECT_EQ(LineCount(saved), kManyRows + 1)
        << "the header and every row of the moment of the click";
    EXPECT_NE(saved.find("Contact 299999 Concord NH 03301"), std::string::npos);
    EXPECT_EQ(saved.find("added after the click"), std::string::npos);
    EXPECT_EQ(h.messages.Informed(), QStringList{QStringLiteral("Done.")});
    EXPECT_FALSE(window.Busy().IsOn());
}

TEST(BackgroundExportTest, ASecondOutputDuringASaveIsIgnoredAndTheBusyStateLastsToTheEnd) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    FillManyRows(window);
    bool busyDuringDone = false;
    // Records the busy state while the Done message is shown, to prove that busy lasts until that
    // message.
    h.messages.whileShown = [&](const test::FakeMessageBoxes::Shown&) {
        busyDuringDone = window.Busy().IsOn();
    };
    const std::string path = StartSaveOverOldFile(h);
    // PushButton18 (copy) and PushButton12 (workbook) must both be ignored while the save runs,
    // leaving the save's single hold on the busy state.
    h.Button("PushButton18")->click();
    h.Button("PushButton12")->click();
    EXPECT_TRUE(window.Busy().IsOn()) << "the ignored copy does not end the save's busy state";
    EXPECT_EQ(window.Busy().Holds(), 1);
    WaitForExport(window);

    // The clipboard still has its earlier text and no spreadsheet was opened: the ignored commands
    // did nothing, not even later.
    EXPECT_EQ(h.clipboard.text, QStringLiteral("previous contents"));
    EXPECT_TRUE(h.spreadsheet.opened.isEmpty());
    EXPECT_EQ(h.messages.Informed(), QStringList{QStringLiteral("Done.")});
    EXPECT_TRUE(busyDuringDone);
    EXPECT_FALSE(window.Busy().IsOn());
    EXPECT_EQ(LineCount(test::ReadAll(path)), kManyRows + 1);

    h.Button("PushButton18")->click();  // once the save is over, the copy runs
    WaitForExport(window);
    // The clipboard copy has no header: one line per row.
    EXPECT_EQ(LineCount(h.clipboard.text.toStdString()), kManyRows);
}

struct ExportCase {
    const char* name;
    const char* button;
};

// Runs each test once per output kind; only the text save has an old file to protect.
class InterruptedExportTest : public ::testing::TestWithParam<ExportCase> {
protected:
    // Starts the export; returns the file it must leave untouched, if any.
    std::string StartExport() {
        FillManyRows(h.Start());
        if (std::string(GetParam().button) == "PushButton2") {
            return StartSaveOverOldFile(h);
        }
        h.Button(GetParam().button)->click();
        EXPECT_TRUE(h.window->Outputs().InProgress());
        return {};
    }
    void ExpectNothingLeft(const std::string& oldFile) {
        if (!oldFile.empty()) {
            EXPECT_EQ(test::ReadAll(oldFile), "old contents");
        }
        const std::vector<std::string> program = FilesIn(h.programFolder.path());
        // The program folder must hold nothing but the old file, if there is one.
        EXPECT_EQ(program, oldFile.empty() ? std::vector<std::string>{}
                                           : std::vector<std::string>{"saved.txt"})
            << "no temporary file beside the target";
        EXPECT_TRUE(FilesIn(h.cache.path() / "workbooks").empty())
            << "no workbook, finished or not";
        EXPECT_TRUE(h.spreadsheet.opened.isEmpty());
        EXPECT_EQ(h.clipboard.text, QStringLiteral("previous contents"));
    }
    MainWindowHarness h;
};

TEST_P(InterruptedExportTest, ClosingTheWindowAbandonsItSilently) {
    const std::string oldFile = StartExport();
    const std::size_t messagesBefore = h.messages.shown.size();
    h.window->close();
    // Closing stops the export without a message; the wait allows up to a minute for the
    // background work to wind down.
    QTRY_VERIFY_WITH_TIMEOUT(!h.window->Outputs().InProgress(), 60000);
    ExpectNothingLeft(oldFile);
    EXPECT_EQ(h.messages.shown.size(), messagesBefore) << "no message after the window has closed";
}

TEST_P(InterruptedExportTest, EscStopsItWithNothingSaved) {
    const std::string oldFile = StartExport();
    test::PressEsc(*h.window);
    WaitForExport(*h.window);
    ExpectNothingLeft(oldFile);
    // Esc reports the stop under the application title and returns the progress bar to its idle
    // text and zero.
    EXPECT_EQ(h.messages.Informed(), QStringList{QString::fromUtf8(kExportStoppedText)});
    EXPECT_EQ(h.messages.shown.back().title, h.messages.applicationTitle);
    EXPECT_FALSE(h.window->Busy().IsOn());
    EXPECT_EQ(h.Progress()->format(), QStringLiteral("Progress Bar"));
    EXPECT_EQ(h.Progress()->value(), 0);
}

// The name field gives each instance its suffix, for example
// Outputs/InterruptedExportTest.EscStopsItWithNothingSaved/TextSave.
INSTANTIATE_TEST_SUITE_P(Outputs, InterruptedExportTest,
                         ::testing::Values(ExportCase{"TextSave", "PushButton2"},
                                           ExportCase{"Workbook", "PushButton12"},
                                           ExportCase{"Clipboard", "PushButton18"}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tallistro
