// After every command of the window, on every way it can end (done, failed, cancelled at a
// dialog or question, stopped by its button or Esc, the window closed), the hourglass is gone:
// no override pointer is left on the application's stack and the busy count is back at zero,
// so removing and clearing input rows work again.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <functional>

#include "MainWindowHarness.h"
#include "ResultOutputs.h"
#include "SampleFiles.h"
#include "WindowSteps.h"

namespace tallistro {
namespace {

using test::MainWindowHarness;

// The contents of every written input file: a name line and a city, state and ZIP line, with CRLF
// line ends.
constexpr char kContact[] = "John Smith\r\nConcord NH 03301\r\n";

// Writes the file under the harness's program folder and returns its path as a QString. Content
// defaults to the contact above.
QString Write(MainWindowHarness& h, const char* name, const char* content = kContact) {
    return QString::fromStdString(h.programFolder.Write(name, content));
}

// A path under the program folder, whether there or not.
QString InProgramFolder(MainWindowHarness& h, const char* relative) {
    return QString::fromStdString((h.programFolder.path() / relative).string());
}

// A path in a folder that is not there.
QString Missing(MainWindowHarness& h, const char* name) {
    return InProgramFolder(h, "missing") + QLatin1Char('/') + QString::fromUtf8(name);
}

// Each name becomes a real file with the contact text, and that file's path is appended as an
// input row.
void AddInputs(MainWindowHarness& h, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        h.window->Inputs().Append(Write(h, name));
    }
}

// Two text rows and an empty row, so the list holds one block ended by its empty row.
void FillResults(MainWindowHarness& h) {
    for (const char* row : {"John Smith", "Concord NH 03301", ""}) {
        h.window->Results().AppendRow(row);
    }
}

// Result rows that know their file and line, as a run leaves them, twice the same block.
void FillResultsByARun(MainWindowHarness& h) {
    AddInputs(h, {"first.txt", "second.txt"});
    h.window->Run().Start();
    test::WaitForRun(*h.window);
    // The run's own "Done." box is cleared here, so the command under test is judged only by the
    // boxes it shows itself.
    h.messages.shown.clear();
}

void Click(MainWindowHarness& h, const char* button) {
    h.Button(button)->click();
}

// Starts a text save of many rows to a new file.
void StartLongTextSave(MainWindowHarness& h) {
    // The many rows keep the save going long enough that the next step (Esc, close, another
    // command) meets it while still in progress.
    test::AppendManyContacts(h.window->Results());
    h.dialogs.saveAnswers = {InProgramFolder(h, "saved.txt")};
    Click(h, "PushButton2");
    // A failed ASSERT in a void helper only returns from the helper. The loop in the test notices
    // it through HasFatalFailure.
    ASSERT_TRUE(h.window->Outputs().InProgress());
}

void StartLongExport(MainWindowHarness& h, const char* button) {
    test::AppendManyContacts(h.window->Results());
    // No save answer is needed here: the test clicks the workbook or copy button, and it must
    // still be running afterwards.
    Click(h, button);
    ASSERT_TRUE(h.window->Outputs().InProgress());
}

struct Command {
    const char* name;
    // Each lambda first queues the fake dialogs, boxes and flags, then gives the command, so the
    // answers are already in place when the command asks.
    std::function<void(MainWindowHarness&)> act;  // scripts the fakes, then gives the command
    const char* shows;             // part of a box this way shows; nullptr: no box at all
    bool closesTheWindow = false;  // then the run and an export take no further step
};

// A function-local static: the table is built once, on the first call, and shared by every later
// call.
const std::vector<Command>& Commands() {
    static const std::vector<Command> commands{
        // The run.
        {"run to the end",
         [](MainWindowHarness& h) {
             AddInputs(h, {"a.txt"});
             // PushButton3 starts the run. Clicked again while the run is going, it stops it, as
             // in the "stopped by its button" case.
             Click(h, "PushButton3");
         },
         "Done."},
        {"run of an empty list", [](MainWindowHarness& h) { Click(h, "PushButton3"); },
         "No files added."},
        {"run over a file that is gone",
         [](MainWindowHarness& h) {
             // The path points into a folder that was never made, so the run's box carries the
             // system's "No such file or directory" text.
             h.window->Inputs().Append(Missing(h, "gone.txt"));
             Click(h, "PushButton3");
         },
         "No such file or directory"},
        {"run stopped by its button",
         [](MainWindowHarness& h) {
             AddInputs(h, {"a.txt", "b.txt", "c.txt"});
             Click(h, "PushButton3");
             Click(h, "PushButton3");
         },
         "Stopped after file 1 of 3."},
        {"run stopped by Esc",
         [](MainWindowHarness& h) {
             AddInputs(h, {"a.txt", "b.txt", "c.txt"});
             Click(h, "PushButton3");
             test::PressEsc(*h.window);
         },
         "Stopped after file 1 of 3."},
        {"run ended by closing the window",
         [](MainWindowHarness& h) {
             AddInputs(h, {"a.txt", "b.txt", "c.txt"});
             Click(h, "PushButton3");
             // The window closes with the run mid-way. No box is expected, and the loop waits only
             // for folder walks afterwards.
             h.window->close();
         },
         nullptr, true},

        // Save as aligned text.
        {"text save",
         [](MainWindowHarness& h) {
             FillResults(h);
             h.dialogs.saveAnswers = {Write(h, "old.txt", "old")};
             // The save target already exists, and the queued true answers yes to the overwrite
             // question.
             h.messages.answers = {true};
             Click(h, "PushButton2");
         },
         "Done."},
        {"text save into a folder that is not there",
         [](MainWindowHarness& h) {
             FillResults(h);
             h.dialogs.saveAnswers = {Missing(h, "out.txt")};
             Click(h, "PushButton2");
         },
         "missing/out.txt"},
        {"text save cancelled at the dialog",
         [](MainWindowHarness& h) {
             FillResults(h);
             // No save answer is queued, so the save dialog ends as a cancel and no box follows.
             Click(h, "PushButton2");
         },
         nullptr},
        {"text save declined at the overwrite question",
         [](MainWindowHarness& h) {
             FillResults(h);
             h.dialogs.saveAnswers = {Write(h, "old.txt", "old")};
             // Answering No stops the save; the only box shown is the overwrite question itself.
             h.messages.answers = {false};
             Click(h, "PushButton2");
         },
         "Are you sure you wish to overwrite"},
        {"text save stopped by Esc",
         [](MainWindowHarness& h) {
             StartLongTextSave(h);
             test::PressEsc(*h.window);
         },
         kExportStoppedText},
        {"text save abandoned by closing the window",
         [](MainWindowHarness& h) {
             StartLongTextSave(h);
             h.window->close();
         },
         nullptr, true},

        // Open as a spreadsheet.
        {"workbook opened",
         [](MainWindowHarness& h) {
             FillResults(h);
             Click(h, "PushButton12");
         },
         nullptr},
        {"workbook of an empty list", [](MainWindowHarness& h) { Click(h, "PushButton12"); },
         nullptr},
        {"workbook without a spreadsheet program",
         [](MainWindowHarness& h) {
             FillResults(h);
             h.spreadsheet.available = false;
             Click(h, "PushButton12");
         },
         "to use this feature."},
        {"workbook whose folder cannot be made",
         [](MainWindowHarness& h) {
             FillResults(h);
             // A plain file named "workbooks" sits in the cache where the folder would be made, so
             // making that folder fails.
             h.cache.Write("workbooks", "a file where the folder belongs");
             Click(h, "PushButton12");
         },
         "the folder cannot be created"},
        {"workbook whose program cannot start",
         [](MainWindowHarness& h) {
             FillResults(h);
             // The launch error text comes back in the box as it was given.
             h.spreadsheet.launchError = QStringLiteral("soffice: could not be started");
             Click(h, "PushButton12");
         },
         "soffice: could not be started"},
        {"workbook whose program fails after starting",
         [](MainWindowHarness& h) {
             FillResults(h);
             Click(h, "PushButton12");
             test::WaitForExport(*h.window);
             // The program starts and is then reported as ending with a failure status, after the
             // export has finished. The box must carry that status text.
             h.spreadsheet.EndWatch(QStringLiteral("soffice ended with exit status 1"));
         },
         "soffice ended with exit status 1"},
        {"workbook stopped by Esc",
         [](MainWindowHarness& h) {
             StartLongExport(h, "PushButton12");
             test::PressEsc(*h.window);
         },
         kExportStoppedText},
        {"workbook abandoned by closing the window",
         [](MainWindowHarness& h) {
             StartLongExport(h, "PushButton12");
             h.window->close();
         },
         nullptr, true},

        // Copy to the clipboard.
        {"copy",
         [](MainWindowHarness& h) {
             FillResults(h);
             Click(h, "PushButton18");
         },
         "Results have been copied"},
        {"copy of an empty list", [](MainWindowHarness& h) { Click(h, "PushButton18"); },
         "Results have been copied"},
        {"copy to a busy clipboard",
         [](MainWindowHarness& h) {
             FillResults(h);
             h.clipboard.refuse = true;
             Click(h, "PushButton18");
         },
         "could not be copied"},
        {"copy stopped by Esc",
         [](MainWindowHarness& h) {
             StartLongExport(h, "PushButton18");
             test::PressEsc(*h.window);
         },
         kExportStoppedText},
        {"copy abandoned by closing the window",
         [](MainWindowHarness& h) {
             StartLongExport(h, "PushButton18");
             h.window->close();
         },
         nullptr, true},

        // Two at once: the second output is ignored while the first runs.
        {"copy asked for during a text save",
         [](MainWindowHarness& h) {
             // The copy click comes while the long save is still running. It is ignored, so only
             // the save's "Done." is expected.
             StartLongTextSave(h);
             Click(h, "PushButton18");
         },
         "Done."},
        {"text save during a run",
         [](MainWindowHarness& h) {
             FillResults(h);
             AddInputs(h, {"a.txt", "b.txt"});
             Click(h, "PushButton3");
             h.dialogs.saveAnswers = {Write(h, "old.txt", "old")};
             h.messages.answers = {true};
             // The save is asked for while the run started above is going, and the expected box is
             // "Done.".
             Click(h, "PushButton2");
         },
         "Done."},

        {"a folder added during a run",
         [](MainWindowHarness& h) {
             AddInputs(h, {"a.txt", "b.txt"});
             Write(h, "tree/c.txt");
             Click(h, "PushButton3");
             // "*" answers the extension prompt and the folder answer picks "tree". Both are
             // queued before the click because the prompt comes first.
             h.inputBoxes.answers = {QStringLiteral("*")};
             h.dialogs.folderAnswers = {InProgramFolder(h, "tree")};
             Click(h, "PushButton1");
         },
         "Done."},
        {"a drop during a text save",
         [](MainWindowHarness& h) {
             StartLongTextSave(h);
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(Write(h, "one.txt"))});
             // A file drop is accepted while a save is running.
             EXPECT_TRUE(test::DropOnInputList(h, data));
         },
         "Done."},

        // The result list's context menu.
        {"csv save",
         [](MainWindowHarness& h) {
             FillResultsByARun(h);
             h.dialogs.saveAnswers = {InProgramFolder(h, "out.csv")};
             // Context-menu commands are called straight on ResultCommands, on rows that carry
             // their file and line from the run.
             h.window->ResultCommands().SaveAsCsv();
         },
         "Done."},
        {"csv save cancelled at the dialog",
         [](MainWindowHarness& h) {
             FillResultsByARun(h);
             h.window->ResultCommands().SaveAsCsv();
         },
         nullptr},
        {"csv save into a folder that is not there",
         [](MainWindowHarness& h) {
             FillResultsByARun(h);
             h.dialogs.saveAnswers = {Missing(h, "out.csv")};
             h.window->ResultCommands().SaveAsCsv();
         },
         "missing/out.csv"},
        {"remove duplicate blocks",
         [](MainWindowHarness& h) {
             FillResultsByARun(h);
             h.window->ResultCommands().RemoveDuplicateBlocks();
         },
         "duplicate block(s) removed."},
        {"remove blocks without a matching ZIP code",
         [](MainWindowHarness& h) {
             FillResultsByARun(h);
             h.window->ResultCommands().RemoveBlocksWithoutMatchingZip();
         },
         "block(s) without a matching ZIP code removed."},
        {"copy the source path",
         [](MainWindowHarness& h) {
             FillResultsByARun(h);
             // Row 0 belongs to the first block. A good copy shows no box, while a refused
             // clipboard (below) shows "The clipboard is busy.".
             h.window->ResultCommands().CopySourcePath(0);
         },
         nullptr},
        {"copy the source path to a busy clipboard",
         [](MainWindowHarness& h) {
             FillResultsByARun(h);
             h.clipboard.refuse = true;
             h.window->ResultCommands().CopySourcePath(0);
         },
         "The clipboard is busy."},
        {"open the source file",
         [](MainWindowHarness& h) {
             FillResultsByARun(h);
             h.window->ResultCommands().OpenSourceFile(0);
         },
         nullptr},
        {"clear the result list",
         [](MainWindowHarness& h) {
             FillResults(h);
             Click(h, "PushButton9");
         },
         nullptr},

        // The input list.
        {"add files",
         [](MainWindowHarness& h) {
             h.dialogs.openAnswers = {{QStringLiteral("/d/a.txt"), QStringLiteral("/d/b.txt")}};
             Click(h, "PushButton6");
         },
         nullptr},
        {"add files cancelled at the dialog", [](MainWindowHarness& h) { Click(h, "PushButton6"); },
         nullptr},
        {"add a folder",
         [](MainWindowHarness& h) {
             Write(h, "tree/a.txt");
             // The walk covers a nested folder too, and no box is expected for a folder that has
             // matches.
             Write(h, "tree/sub/b.txt");
             h.inputBoxes.answers = {QStringLiteral("*")};
             h.dialogs.folderAnswers = {InProgramFolder(h, "tree")};
             Click(h, "PushButton1");
         },
         nullptr},
        {"add a folder cancelled at the extension prompt",
         [](MainWindowHarness& h) { Click(h, "PushButton1"); }, nullptr},
        {"add a folder cancelled at the folder dialog",
         [](MainWindowHarness& h) {
             // The prompt is answered, but no folder answer is queued, so the cancel happens at
             // the folder dialog.
             h.inputBoxes.answers = {QStringLiteral("txt")};
             Click(h, "PushButton1");
         },
         nullptr},
        {"add a folder without matching files",
         [](MainWindowHarness& h) {
             Write(h, "tree/a.txt");
             // The folder holds only a .txt file, so the "pdf" pattern finds nothing and the box
             // names "*.pdf".
             h.inputBoxes.answers = {QStringLiteral("pdf")};
             h.dialogs.folderAnswers = {InProgramFolder(h, "tree")};
             Click(h, "PushButton1");
         },
         "No files matching *.pdf"},
        {"add a folder that is gone",
         [](MainWindowHarness& h) {
             h.inputBoxes.answers = {QStringLiteral("*")};
             h.dialogs.folderAnswers = {Missing(h, "folder")};
             Click(h, "PushButton1");
         },
         "missing/folder"},
        {"add a folder, closing the window meanwhile",
         [](MainWindowHarness& h) {
             Write(h, "tree/a.txt");
             h.inputBoxes.answers = {QStringLiteral("*")};
             h.dialogs.folderAnswers = {InProgramFolder(h, "tree")};
             Click(h, "PushButton1");
             // The window closes while the folder walk may still be going. closesTheWindow makes
             // the test wait for the walk to end.
             h.window->close();
         },
         nullptr, true},
        {"drop of a file and a folder",
         [](MainWindowHarness& h) {
             Write(h, "tree/a.txt");
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(Write(h, "one.txt")),
                           QUrl::fromLocalFile(QString::fromStdString(
                               (h.programFolder.path() / "tree").string()))});
             EXPECT_TRUE(test::DropOnInputList(h, data));
         },
         nullptr},
        {"drop of text",
         [](MainWindowHarness& h) {
             QMimeData data;
             data.setText(QStringLiteral("Concord NH 03301"));
             // A drop that carries only text is refused.
             EXPECT_FALSE(test::DropOnInputList(h, data));
         },
         nullptr},
        {"load the sample files",
         [](MainWindowHarness& h) {
             // Yes is answered to the sample-files question, and that question's text is what the
             // test looks for.
             h.messages.answers = {true};
             Click(h, "PushButton8");
         },
         "Would you like this software to open the folder"},
        {"remove a row with Delete",
         [](MainWindowHarness& h) {
             AddInputs(h, {"a.txt", "b.txt"});
             h.window->show();
             // The list is looked up by object name. The window is shown so the Delete key reaches
             // the view with row 0 current.
             auto* list = h.Find<QAbstractItemView>("ListView1");
             list->setCurrentIndex(h.window->Inputs().index(0));
             QTest::keyClick(list, Qt::Key_Delete);
         },
         nullptr},
        {"clear the input list",
         [](MainWindowHarness& h) {
             AddInputs(h, {"a.txt"});
             Click(h, "PushButton7");
         },
         nullptr},
        {"help", [](MainWindowHarness& h) { Click(h, "PushButton4"); },
         "This software is designed"},
        {"Esc with nothing running", [](MainWindowHarness& h) { test::PressEsc(*h.window); },
         nullptr},
    };
    return commands;
}

// Matches a substring of any box shown, so a command that shows more than one box passes if any of
// them carries the part.
bool AnyBoxShows(const test::FakeMessageBoxes& messages, const QString& part) {
    for (const test::FakeMessageBoxes::Shown& box : messages.shown) {
        if (box.text.contains(part)) {
            return true;
        }
    }
    return false;
}

TEST(PointerAfterCommandsTest, NoHourglassIsLeftOnAnyWayACommandEnds) {
    for (const Command& command : Commands()) {
        SCOPED_TRACE(command.name);
        // Checked before each command, so a pointer left by the previous command fails here, under
        // its successor's trace.
        ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr) << "left over from before";
        // A fresh harness and window for each command, destroyed at the end of the loop body, so
        // no state carries over.
        MainWindowHarness h;
        MainWindow& window = h.Start();
        ASSERT_TRUE(h.messages.shown.empty());
        command.act(h);
        // A closed window gets no further run or export step, so only still-running folder walks
        // are waited for.
        if (command.closesTheWindow) {
            test::WaitForWalks(window);  // a walk still adds its rows and ends
        } else {
            test::WaitUntilIdle(window);
        }
        // Stops the whole test when an ASSERT failed, including one inside a helper called from
        // act.
        if (HasFatalFailure()) {
            return;
        }

        if (command.shows == nullptr) {
            // gtest evaluates the streamed message only when the check fails, so front() is only
            // reached when at least one box exists.
            EXPECT_TRUE(h.messages.shown.empty()) << h.messages.shown.front().text.toStdString();
        } else {
            EXPECT_TRUE(AnyBoxShows(h.messages, QString::fromUtf8(command.shows)));
        }
        // All three must hold: no override cursor left on the stack, the hold count back at zero,
        // and the busy state off.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(window.Busy().Holds(), 0);
        EXPECT_FALSE(window.Busy().IsOn());
    }
}

}  // namespace
}  // namespace tallistro
