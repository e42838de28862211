// The three output buttons in the window: questions, messages, busy pointer, and the
// failure paths through the scripted dialogs, clipboard and spreadsheet application.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "MainWindowHarness.h"
#include "ResultOutputs.h"
#include "WindowSteps.h"

namespace tallistro {
namespace {

using test::MainWindowHarness;

// Adds three result rows, the last one empty, so each output has to handle a blank row as well as
// rows of different lengths.
void FillResults(MainWindow& window) {
    for (const char* row : {"John Smith", "Concord NH 03301", ""}) {
        window.Results().AppendRow(row);
    }
}

// Clicks an output button and waits for its export to end.
void ClickAndWait(MainWindowHarness& h, const char* button) {
    // The click only starts the export, so the wait is needed before the test reads files,
    // messages, the bar or the busy pointer.
    h.Button(button)->click();
    test::WaitForExport(*h.window);
}

// Drives PushButton2 through a refused overwrite, an accepted one and a cancelled dialog on one
// window, so each step starts from the state the step before it left.
TEST(SaveAsTextTest, SavesAfterTheQuestionAndKeepsTheOldFileOnNo) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    FillResults(window);
    const std::string path = h.programFolder.Write("out", "old contents");
    const QString qpath = QString::fromStdString(path);

    // The fakes use up their answer lists in order. The target already exists, so the save asks
    // first, and the No answer must leave the old contents in place.
    h.dialogs.saveAnswers = {qpath};
    h.messages.answers = {false};
    ClickAndWait(h, "PushButton2");
    EXPECT_EQ(test::ReadAll(path), "old contents");
    EXPECT_EQ(h.messages.shown.back().text,
              QStringLiteral("Are you sure you wish to overwrite ") + qpath + QStringLiteral(" ?"));
    EXPECT_EQ(h.dialogs.lastTitle, QStringLiteral("Save"));
    EXPECT_EQ(h.dialogs.lastFilter, QStringLiteral("Text Files (*.txt);;All Files (*)"));

    // Clearing the record means the checks below see only the messages of this second save.
    h.messages.shown.clear();
    h.dialogs.saveAnswers = {qpath};
    h.messages.answers = {true};
    ClickAndWait(h, "PushButton2");
    // Each cell is padded to the widest row, 16 characters here, and is followed by a tab, with CR
    // LF after every line. The header comes first, so "Results" gets 9 spaces, and the empty row
    // becomes 16 spaces.
    EXPECT_EQ(test::ReadAll(path),
              "Results         \t\r\nJohn Smith      \t\r\nConcord NH 03301\t\r\n"
              "                \t\r\n")
        << "a name without extension is used as typed";
    EXPECT_EQ(h.messages.Informed(), QStringList{QStringLiteral("Done.")});
    // Once the save ends, the busy pointer is off and the bar is back to its idle caption at value
    // 0.
    EXPECT_FALSE(window.Busy().IsOn());
    EXPECT_EQ(h.Progress()->format(), QStringLiteral("Progress Bar"));
    EXPECT_EQ(h.Progress()->value(), 0);

    h.messages.shown.clear();
    // saveAnswers is now empty, so the dialog comes back cancelled and the button must show no
    // message at all.
    ClickAndWait(h, "PushButton2");  // cancelled dialog
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST(SaveAsTextTest, RefusedWriteGivesOneReportAndNoDone) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    FillResults(window);
    // A folder stands where the file would go, so the write fails after Yes. The file inside it
    // lets the test prove the folder was left untouched.
    const std::string occupied = h.programFolder.MakeFolder("occupied");
    h.programFolder.Write("occupied/keep.txt", "old");
    h.dialogs.saveAnswers = {QString::fromStdString(occupied)};
    h.messages.answers = {true};
    ClickAndWait(h, "PushButton2");
    // Exactly one error is allowed. It starts with the target path and a colon, names the save
    // step, and no "Done." follows it.
    ASSERT_EQ(h.messages.Errors().size(), 1);
    EXPECT_TRUE(
        h.messages.Errors()[0].startsWith(QString::fromStdString(occupied) + QStringLiteral(": ")));
    EXPECT_TRUE(
        h.messages.Errors()[0].contains(QStringLiteral("Main.SaveListviewProperlySpaced at line")));
    EXPECT_FALSE(h.messages.Informed().contains(QStringLiteral("Done.")));
    EXPECT_EQ(test::ReadAll(occupied + "/keep.txt"), "old");
    EXPECT_EQ(h.Progress()->format(), QStringLiteral("Progress Bar"));
    EXPECT_FALSE(window.Busy().IsOn());
}

TEST(SpreadsheetTest, MissingApplicationGivesBothMessagesInOrder) {
    MainWindowHarness h;
    h.Start();
    // With the application marked unavailable, PushButton12 shows two information messages in this
    // order and opens no workbook.
    h.spreadsheet.available = false;
    ClickAndWait(h, "PushButton12");
    EXPECT_EQ(
        h.messages.Informed(),
        (QStringList{
            QStringLiteral("Excel is not installed on this computer. You need to have it installed "
                           "to use this software without error."),
            QStringLiteral("Excel is not installed on this computer. You need to have it installed "
                           "to use this feature.")}));
    EXPECT_TRUE(h.spreadsheet.opened.isEmpty());
}

TEST(SpreadsheetTest, OpensAWorkbookOfTheResults) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    // With no rows the button does nothing visible: it opens no workbook and shows no message.
    ClickAndWait(h, "PushButton12");
    EXPECT_TRUE(h.spreadsheet.opened.isEmpty()) << "an empty list opens nothing";
    EXPECT_TRUE(h.messages.shown.empty());

    FillResults(window);
    ClickAndWait(h, "PushButton12");
    ASSERT_EQ(h.spreadsheet.opened.size(), 1);
    const QString workbook = h.spreadsheet.opened.front();
    // The workbook is written under the cache's workbooks folder, and that folder must give no
    // read permission to group or others.
    EXPECT_TRUE(
        workbook.startsWith(QString::fromStdString((h.cache.path() / "workbooks").string())));
    EXPECT_TRUE(QFileInfo(workbook).isFile());
    EXPECT_EQ(
        QFileInfo(QFileInfo(workbook).path()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
        0)
        << "the folder is private";
    EXPECT_FALSE(window.Busy().IsOn());
}

// While the spreadsheet program starts, the bar says so; when its watch ends, the bar is idle
// again and a failure is reported; a launch that fails at once is reported at once.
TEST(SpreadsheetTest, TheBarSaysTheWorkbookIsOpeningUntilTheWatchEnds) {
    const QString opening = QStringLiteral("Opening the workbook in LibreOffice Calc..");
    const QString idle = QStringLiteral("Progress Bar");
    const QString failure = QStringLiteral(
        "/usr/bin/soffice ended with exit status 1 while "
        "opening the workbook.");
    // barWhileWatched is the caption expected after the click but before the watch ends. reports
    // lists, in order, a text that each error must contain.
    struct Case {
        const char* name;
        QString launchError;   // the launch itself fails
        QString watchFailure;  // the program fails within the watch
        QString barWhileWatched;
        QStringList reports;
    };
    for (const Case& c : {
             Case{"keeps running", {}, {}, opening, {}},
             Case{"fails within the watch", {}, failure, opening, {failure}},
             Case{"cannot start",
                  QStringLiteral("soffice: could not be started"),
                  {},
                  idle,
                  {QStringLiteral("soffice: could not be started")}},
         }) {
        SCOPED_TRACE(c.name);
        MainWindowHarness h;
        MainWindow& window = h.Start();
        FillResults(window);
        // An empty launchError lets the launch succeed. A non-empty one makes it fail at once, so
        // the bar is already idle after the click and the error is already shown.
        h.spreadsheet.launchError = c.launchError;
        ClickAndWait(h, "PushButton12");
        EXPECT_EQ(h.Progress()->format(), c.barWhileWatched);
        EXPECT_FALSE(window.Busy().IsOn()) << "the window does not wait for the program";
        // Ending the watch with an empty text adds no report. In the case that could not start,
        // ending the watch must not add a second report.
        h.spreadsheet.EndWatch(c.watchFailure);
        EXPECT_EQ(h.Progress()->format(), idle);
        const QStringList reports = h.messages.Errors();
        ASSERT_EQ(reports.size(), c.reports.size());
        // Reports are matched by containment, so the window may add its own text around the
        // program's message.
        for (qsizetype i = 0; i < reports.size(); ++i) {
            EXPECT_TRUE(reports[i].contains(c.reports[i])) << reports[i].toStdString();
        }
    }
}

TEST(ClipboardTest, CopiesTheRowsAndSaysSo) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    // The clipboard holds text before the first click, and an empty list must leave that text as
    // it was.
    ClickAndWait(h, "PushButton18");
    EXPECT_EQ(h.clipboard.text, QStringLiteral("previous contents"))
        << "an empty list leaves the clipboard";
    FillResults(window);
    ClickAndWait(h, "PushButton18");
    // Only the rows are copied, without the header or padding, each ended by CR LF, so the empty
    // row becomes a bare CR LF.
    EXPECT_EQ(h.clipboard.text, QStringLiteral("John Smith\r\nConcord NH 03301\r\n\r\n"));
    const QString success = QStringLiteral(
        "Results have been copied to the clipboard.\r\rClick a text area where "
        "you normally type and press Ctrl+V to paste the clipboard.");
    // The success message appears twice, because the click on the empty list shows it too, even
    // though nothing was copied.
    EXPECT_EQ(h.messages.Informed(), (QStringList{success, success}));
    EXPECT_EQ(h.Progress()->format(), QStringLiteral("Progress Bar"));
    EXPECT_FALSE(window.Busy().IsOn());
}

TEST(ClipboardTest, BusyClipboardIsRetriedThenReported) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    FillResults(window);
    // refuse makes every clear and every set fail, so each is tried kClipboardAttempts times
    // before the failure is reported.
    h.clipboard.refuse = true;
    QString progressDuringMessage;
    bool busyDuringMessage = false;
    // The hook runs while a message is on screen. Both values must still show the copy in
    // progress, which proves the failure is reported before the window returns to idle.
    h.messages.whileShown = [&](const test::FakeMessageBoxes::Shown&) {
        progressDuringMessage = h.Progress()->format();
        busyDuringMessage = window.Busy().IsOn();
    };
    ClickAndWait(h, "PushButton18");
    EXPECT_EQ(h.clipboard.clearAttempts, kClipboardAttempts);
    EXPECT_EQ(h.clipboard.setAttempts, kClipboardAttempts);
    ASSERT_EQ(h.messages.Informed().size(), 1);
    EXPECT_TRUE(
        h.messages.Informed()[0].startsWith(QStringLiteral("The results could not be copied")));
    EXPECT_EQ(progressDuringMessage, QStringLiteral("Copying text to clipboard.. please wait.."));
    EXPECT_TRUE(busyDuringMessage);
}

}  // namespace
}  // namespace tallistro
