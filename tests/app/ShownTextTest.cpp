// Every message of the window that quotes a file name or another outside text shows it
// escaped: a crafted name cannot forge lines of a report or carry terminal escapes.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <filesystem>
#include <fstream>
#include <functional>

#include "MainWindowHarness.h"
#include "WindowSteps.h"

namespace tallistro {
namespace {

using test::MainWindowHarness;

// An ESC sequence, a line break and a byte that is not UTF-8, as a file name may hold them.
const std::string kCrafted = "a\x1b[31m\nb\xff";
// ESC is written as \e and the line break as \n. Matching only this prefix lets the check pass
// whether the bad byte shows as \xFF or as a replacement character.
const QString kEscaped = QStringLiteral("a\\e[31m\\nb");  // then \xFF, or U+FFFD once decoded

void RunToEnd(MainWindow& window) {
    QSignalSpy finished(&window.Run(), &ExtractionRun::Finished);
    window.Run().Start();
    // Finished may already have been emitted inside Start, so the test waits only if the spy has
    // recorded nothing yet.
    if (finished.isEmpty()) {
        ASSERT_TRUE(finished.wait(20000));
    }
}

using test::WaitForExport;
using test::WaitForWalks;

void FillResults(MainWindow& window) {
    for (const char* row : {"John Smith", "Concord NH 03301", ""}) {
        window.Results().AppendRow(row);
    }
}

// decodeName turns the raw bytes into a QString the way Qt maps local file names, so the window
// receives the same crafted name that is on disk.
QString FromBytes(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

TEST(ShownTextTest, MessagesQuoteOutsideTextEscaped) {
    struct Case {
        const char* name;
        // Acts in the window with `crafted`, a path in a private folder whose name is kCrafted.
        std::function<void(MainWindowHarness&, const std::string& crafted)> act;
    };
    // Each case reaches a different message that quotes a name built from kCrafted inside the
    // program folder.
    const Case cases[] = {
        {"a file the run cannot read",
         [](MainWindowHarness& h, const std::string& crafted) {
             h.window->Inputs().Append(FromBytes(crafted + ".txt"));
             RunToEnd(*h.window);
         }},
        {"a note on a file read without text",
         [](MainWindowHarness& h, const std::string& crafted) {
             // The scanned document is read without text, so the run adds a note that names the
             // file.
             std::filesystem::copy_file(TALLISTRO_DOCUMENT_FIXTURES "/scanned.pdf",
                                        crafted + ".pdf");
             h.window->Inputs().Append(FromBytes(crafted + ".pdf"));
             RunToEnd(*h.window);
         }},
        {"a save into a folder that is not there",
         [](MainWindowHarness& h, const std::string& crafted) {
             FillResults(*h.window);
             // The crafted folder does not exist, so the save fails and its report quotes the
             // path.
             h.dialogs.saveAnswers = {FromBytes(crafted + "/out.txt")};
             h.Button("PushButton2")->click();
             WaitForExport(*h.window);
         }},
        {"the overwrite question",
         [](MainWindowHarness& h, const std::string& crafted) {
             FillResults(*h.window);
             std::filesystem::create_directory(crafted);
             std::ofstream(crafted + "/old.txt") << "old";
             h.dialogs.saveAnswers = {FromBytes(crafted + "/old.txt")};
             // The No answer keeps the old file, since only the question naming it is under test.
             h.messages.answers = {false};
             h.Button("PushButton2")->click();
             WaitForExport(*h.window);
         }},
        {"a folder without matching files",
         [](MainWindowHarness& h, const std::string& crafted) {
             std::filesystem::create_directory(crafted);
             // The input box supplies the extension and the folder dialog the crafted folder,
             // which is empty, so the walk finds no matching file.
             h.inputBoxes.answers = {QStringLiteral("txt")};
             h.dialogs.folderAnswers = {FromBytes(crafted)};
             h.Button("PushButton1")->click();
             WaitForWalks(*h.window);
         }},
        {"a spreadsheet program that fails",
         [](MainWindowHarness& h, const std::string& crafted) {
             FillResults(*h.window);
             h.Button("PushButton12")->click();
             WaitForExport(*h.window);
             // The failure text handed to the watch quotes the crafted name, the way a launcher
             // failure would.
             h.spreadsheet.EndWatch(FromBytes(crafted) +
                                    QStringLiteral(" ended with exit status 1 while opening "
                                                   "the workbook."));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowHarness h;
        h.Start();
        const std::string crafted = (h.programFolder.path() / kCrafted).string();
        c.act(h, crafted);
        ASSERT_FALSE(h.messages.shown.empty());
        bool quoted = false;
        for (const auto& shown : h.messages.shown) {
            SCOPED_TRACE(shown.text.toStdString());
            // At least one message must carry the escaped name, and no message may hold a raw ESC
            // or the line break that would split the name.
            quoted = quoted || shown.text.contains(kEscaped);
            EXPECT_FALSE(shown.text.contains(QChar(0x1b)));
            EXPECT_FALSE(shown.text.contains(QStringLiteral("m\nb")));
        }
        EXPECT_TRUE(quoted) << "no message names the file";
    }
}

}  // namespace
}  // namespace tallistro
