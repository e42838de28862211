// Filling the input list from folders: the folder button, drops, and the reorder gesture.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <future>
#include <map>
#include "FixedRowListView.h"

#include "FakeFileDialogs.h"
#include "FakeMessageBoxes.h"
#include "FakeOutputs.h"
#include "FolderImport.h"
#include "MainWindowHarness.h"
#include "MemorySettingsStore.h"
#include "ReorderGesture.h"
#include "WindowSteps.h"

namespace tallistro {
namespace {

using test::MainWindowHarness;
using test::WaitForWalks;

// Clicks the named button, then calls WaitForWalks on the window, so rows, the busy state and
// stored settings are final when checked.
void ClickAndWait(MainWindowHarness& h, const char* button) {
    h.Button(button)->click();
    WaitForWalks(*h.window);
}

TEST(FolderButtonTest, AsksForAnExtensionThenAFolderAndImportsTheTree) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    // A .txt file, a .htm file, an upper-case .TXT in a subfolder and a .txt whose name starts
    // with '~': the expected rows show that the match ignores case and the '~' name is left out.
    const QString tree = QString::fromStdString(h.programFolder.MakeFolder("tree"));
    h.programFolder.Write("tree/b.txt", "x");
    h.programFolder.Write("tree/a.htm", "x");
    h.programFolder.Write("tree/sub/c.TXT", "x");
    h.programFolder.Write("tree/~skip.txt", "x");

    // Scripted answers in order: one extension for the prompt, then one folder for the dialog.
    h.inputBoxes.answers = {QStringLiteral("txt")};
    h.dialogs.folderAnswers = {tree};
    bool busyDuringWalk = false;
    // Samples the busy state at each insertion, so the test can show rows arrived while the busy
    // pointer was on.
    QObject::connect(&window.Inputs(), &QAbstractItemModel::rowsInserted,
                     [&] { busyDuringWalk = window.Busy().IsOn(); });
    ClickAndWait(h, "PushButton1");
    EXPECT_EQ(test::InputRows(window.Inputs()),
              (QStringList{tree + "/b.txt", tree + "/sub/c.TXT"}));
    EXPECT_TRUE(busyDuringWalk);
    EXPECT_FALSE(window.Busy().IsOn());
    // With nothing remembered yet, the prompt offers '*'; both answers are then stored, under
    // Extension and LastFolder.
    EXPECT_EQ(h.inputBoxes.lastPrompt, QString::fromUtf8(kExtensionPrompt));
    EXPECT_EQ(h.inputBoxes.lastDefault, QStringLiteral("*"));
    EXPECT_EQ(h.dialogs.lastTitle, QStringLiteral("Please select folder:"));
    EXPECT_EQ(h.settings.values[QStringLiteral("Extension")], QStringLiteral("txt"));
    EXPECT_EQ(h.settings.values[QStringLiteral("LastFolder")], tree);

    // Next time: the remembered answers are offered; a cancelled folder keeps the new extension.
    h.inputBoxes.answers = {QStringLiteral("htm")};
    // Only an extension is scripted this time, so the folder dialog gets no answer; the list keeps
    // its two rows.
    ClickAndWait(h, "PushButton1");
    // The prompt now offers the stored 'txt', and the folder dialog starts in the stored tree.
    EXPECT_EQ(h.inputBoxes.lastDefault, QStringLiteral("txt"));
    EXPECT_EQ(h.dialogs.lastStartFolder, tree);
    EXPECT_EQ(h.settings.values[QStringLiteral("Extension")], QStringLiteral("htm"));
    EXPECT_EQ(window.Inputs().Count(), 2);

    // No answers are left, so the prompt itself is cancelled: the stored extension stays and no
    // message box appears.
    ClickAndWait(h, "PushButton1");  // cancelled prompt
    EXPECT_EQ(h.settings.values[QStringLiteral("Extension")], QStringLiteral("htm"));
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST(FolderButtonTest, ExtensionsWrittenWithADotOrStarMeanTheSame) {
    struct Case {
        const char* answer;
        const char* pattern;
    };
    // A bare name gets '*.', and a leading '*.' or '.' before a name is dropped first; a lone '.'
    // or '*.' is kept as the extension itself, giving '*..' and '*.*.'.
    for (const Case& c :
         {Case{"txt", "*.txt"}, Case{".txt", "*.txt"}, Case{"*.txt", "*.txt"}, Case{"*", "*.*"},
          Case{"*.*", "*.*"}, Case{".", "*.."}, Case{"*.", "*.*."}, Case{"tar.gz", "*.tar.gz"}}) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(FolderPatternFor(QString::fromUtf8(c.answer)), QString::fromUtf8(c.pattern));
    }

    // Through the button over one tree: "*" takes every file, whatever its extension or none.
    struct Answer {
        // The answer exactly as typed into the prompt.
        const char* answer;
        QStringList rows;  // below the tree
    };
    // Names sorted as the walk sorts them, whatever their case.
    const QStringList everyFile{"a.txt", "b.htm", "c", "d.tar.gz", "E.PDF", "sub/g.docx"};
    for (const Answer& c :
         {Answer{"*", everyFile}, Answer{"*.*", everyFile}, Answer{"txt", {"a.txt"}},
          Answer{"*.txt", {"a.txt"}}, Answer{".htm", {"b.htm"}}, Answer{"pdf", {"E.PDF"}},
          Answer{"gz", {"d.tar.gz"}}, Answer{"docx", {"sub/g.docx"}}}) {
        SCOPED_TRACE(c.answer);
        // A fresh window and tree for each answer, so rows and stored settings from one case
        // cannot carry into the next.
        MainWindowHarness h;
        MainWindow& window = h.Start();
        const QString tree = QString::fromStdString(h.programFolder.MakeFolder("tree"));
        // '~f.txt' is written but expected in no case, not even under '*'; 'c' has no extension
        // and is still taken by '*' and '*.*'.
        for (const char* file :
             {"a.txt", "b.htm", "c", "d.tar.gz", "E.PDF", "~f.txt", "sub/g.docx"}) {
            h.programFolder.Write(std::string("tree/") + file, "x");
        }
        h.inputBoxes.answers = {QString::fromUtf8(c.answer)};
        h.dialogs.folderAnswers = {tree};
        ClickAndWait(h, "PushButton1");
        QStringList expected;
        for (const QString& row : c.rows) {
            expected << tree + "/" + row;
        }
        // Joined into one string each, so a failure prints both whole lists in order.
        EXPECT_EQ(test::InputRows(window.Inputs()).join('\n').toStdString(),
                  expected.join('\n').toStdString());
        EXPECT_EQ(h.settings.values[QStringLiteral("Extension")], QString::fromUtf8(c.answer))
            << "stored as typed";
        EXPECT_TRUE(h.messages.shown.empty());
    }
}

TEST(FolderButtonTest, AWalkThatAddsNothingSaysSo) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    const QString tree = QString::fromStdString(h.programFolder.MakeFolder("tree"));
    h.programFolder.Write("tree/a.htm", "x");
    // '.pdf' matches nothing in a tree holding only a .htm file, so the list stays empty and one
    // information box names the pattern and the folder.
    h.inputBoxes.answers = {QStringLiteral(".pdf")};
    h.dialogs.folderAnswers = {tree};
    ClickAndWait(h, "PushButton1");
    EXPECT_EQ(window.Inputs().Count(), 0);
    EXPECT_EQ(h.messages.Informed(),
              QStringList{"No files matching *.pdf were found in " + tree + "."});
    // The box is titled with the application's title, not with the prompt's.
    EXPECT_EQ(h.messages.shown.front().title, h.messages.applicationTitle);
    EXPECT_FALSE(window.Busy().IsOn());
}

TEST(FolderButtonTest, NamesARowCannotShowAreReportedOnceAtTheEnd) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    const QString tree = QString::fromStdString(h.programFolder.MakeFolder("tree"));
    h.programFolder.Write("tree/good.txt", "x");
    // Each of these four names is either not valid UTF-8 or holds a control character, one of them
    // a folder name with a tab, so good.txt is the only row left.
    h.programFolder.Write("tree/odd\xff.txt", "x");
    h.programFolder.Write("tree/esc\x1b[31m.txt", "x");
    h.programFolder.Write("tree/line\nbreak.txt", "x");
    h.programFolder.Write("tree/tab\there/inner.txt", "x");
    h.inputBoxes.answers = {QStringLiteral("*")};
    h.dialogs.folderAnswers = {tree};
    ClickAndWait(h, "PushButton1");
    EXPECT_EQ(test::InputRows(window.Inputs()), QStringList{tree + "/good.txt"});
    // One message after the walk: the count of four, three names with their control characters
    // written as backslash escapes, and '(and 1 more)' for the rest, with lines joined by '\r'.
    EXPECT_EQ(
        h.messages.Informed(),
        QStringList{
            "4 file(s) or folder(s) were left out because their names are not valid UTF-8 or hold "
            "control characters:\r\r" +
            tree + "/tab\\there\r" + tree + "/esc\\e[31m.txt\r" + tree +
            "/line\\nbreak.txt\r(and 1 more)"});
}

// A scripted tree whose listing of one folder waits until the test opens the gate, so the test
// can look at the list while the walk is held in the middle.
class GatedFileSystem final : public FileSystem {
public:
    // Scripted listings keyed by path; at() throws std::out_of_range for a path with no listing.
    std::map<std::string, std::vector<FolderEntry>> folders;
    // The one folder whose listing blocks until OpenGate is called.
    std::string gatedFolder;

    void OpenGate() {
        // set_value may be called only once on a promise; the flag lets the test open the gate and
        // the deleter below call this again.
        if (!m_open) {
            m_open = true;
            m_gate.set_value();
        }
    }
    // Blocks on the shared future only for the gated folder; any other folder is listed at once
    // from the script.
    std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder) override {
        if (folder == gatedFolder) {
            m_opened.wait();
        }
        return folders.at(folder);
    }
    // A path counts as a folder exactly when it has a scripted listing, and everything else counts
    // as a file that can be opened.
    bool IsFolderPath(const std::string& path) override { return folders.count(path) != 0; }
    bool CanOpenFile(const std::string& path) override { return folders.count(path) == 0; }

    // File and Folder differ only in the second and fourth fields, which they set in opposite
    // ways.
    static FolderEntry File(const char* name) { return {name, false, false, true}; }
    static FolderEntry Folder(const char* name) { return {name, true, false, false}; }

private:
    std::promise<void> m_gate;
    // Built from m_gate, which therefore must be declared before it; shared, so waiting on it can
    // be repeated.
    std::shared_future<void> m_opened = m_gate.get_future().share();
    bool m_open = false;  // UI thread only
};

TEST(FolderButtonTest, RowsShowWhileTheWalkRunsInWalkOrder) {
    // Listings are unsorted and mix files with folders; the expected rows below put a folder's
    // files before its subfolders and sort names regardless of case, so A.txt comes before b.txt.
    GatedFileSystem fs;
    fs.folders["/t"] = {GatedFileSystem::Folder("later"), GatedFileSystem::File("b.txt"),
                        GatedFileSystem::Folder("first"), GatedFileSystem::File("A.txt")};
    fs.folders["/t/first"] = {GatedFileSystem::File("one.txt")};
    fs.folders["/t/later"] = {GatedFileSystem::File("two.txt"), GatedFileSystem::Folder("deep")};
    fs.folders["/t/later/deep"] = {GatedFileSystem::File("three.txt")};
    // The order of a walk in one go, before any gate: folders level by level, names sorted.
    const std::vector<QString> wholeWalk =
        WalkRows(QStringLiteral("/t"), QStringLiteral("*.*"), fs);
    const std::vector<QString> expected = {"/t/A.txt", "/t/b.txt", "/t/first/one.txt",
                                           "/t/later/two.txt", "/t/later/deep/three.txt"};
    // Set only after the walk above, so that walk runs through; the window's walk stops on
    // /t/later after the first three rows.
    fs.gatedFolder = "/t/later";

    InputListModel list;
    test::FakeInputBoxes inputs;
    test::FakeFileDialogs dialogs;
    test::MemorySettingsStore settings;
    test::FakeMessageBoxes messages;
    BusyPointer busy;
    BackgroundWalk walks;
    // Opened on every way out, also a failed assertion, so the walk ends before `walks` goes.
    const std::unique_ptr<GatedFileSystem, void (*)(GatedFileSystem*)> openAtEnd(
        &fs, [](GatedFileSystem* gated) { gated->OpenGate(); });
    inputs.answers = {QStringLiteral("*")};
    dialogs.folderAnswers = {QStringLiteral("/t")};
    // The import gets the scripted fakes and this file system; the assertions below show rows
    // arriving while the walk is still held.
    FolderImport folderButton({list, inputs, dialogs, settings, messages, busy, fs, walks});
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    folderButton.AddAllFilesInFolder();

    // Held at the gate: what was found before it is in the list already, in walk order.
    while (list.Count() < 3) {
        // Waits for insertions 20 seconds at a time until three rows are in; a failed wait ends
        // the test, and the deleter then opens the gate.
        ASSERT_TRUE(inserted.wait(20000));
    }
    // A walk still running and the busy pointer still on show that the walk is held, not finished.
    EXPECT_TRUE(walks.Running());
    EXPECT_EQ(test::InputRows(list), (QStringList{"/t/A.txt", "/t/b.txt", "/t/first/one.txt"}));
    EXPECT_TRUE(busy.IsOn());

    // Opening the gate lets the walk list /t/later and its subfolder and then finish.
    fs.OpenGate();
    QSignalSpy finished(&walks, &BackgroundWalk::Finished);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(test::InputRows(list), QStringList(expected.begin(), expected.end()));
    EXPECT_EQ(std::vector<QString>(expected), wholeWalk) << "the same order as a walk in one go";
    // At least two insertion signals: rows came in more than one batch, before and after the gate.
    EXPECT_GE(inserted.size(), 2);
    EXPECT_FALSE(busy.IsOn());
    EXPECT_TRUE(messages.shown.empty());
}

// Drops data on the input list and waits for the walks it started; true when accepted.
bool DropAndWait(MainWindowHarness& h, QMimeData& data) {
    const bool accepted = test::DropOnInputList(h, data);
    WaitForWalks(*h.window);
    return accepted;
}

TEST(DropTest, FilesAreAddedAsTheyAreAndFoldersWhole) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    // The folder holds a plain file, a hidden file and a file in a subfolder; a '~' file and a
    // hidden file outside it are dropped by name.
    const QString folder = QString::fromStdString(h.programFolder.MakeFolder("drop"));
    h.programFolder.Write("drop/x.doc", "x");
    h.programFolder.Write("drop/.hidden", "x");
    h.programFolder.Write("drop/deep/y", "x");
    const QString tilde = QString::fromStdString(h.programFolder.Write("~lock.txt", "x"));
    const QString hidden = QString::fromStdString(h.programFolder.Write(".profile", "x"));

    QMimeData files;
    files.setUrls(
        {QUrl::fromLocalFile(tilde), QUrl::fromLocalFile(folder), QUrl::fromLocalFile(hidden)});
    EXPECT_TRUE(DropAndWait(h, files));
    // Files dropped by name are kept even with a '~' or leading dot, but the folder's own
    // '.hidden' is left out; its rows take the folder's place in the drop order, files before the
    // subfolder's.
    EXPECT_EQ(test::InputRows(window.Inputs()),
              (QStringList{tilde, folder + "/x.doc", folder + "/deep/y", hidden}));

    QMimeData text;
    text.setText(QStringLiteral("Concord NH 03301"));
    // Text with no URLs must be refused.
    EXPECT_FALSE(DropAndWait(h, text)) << "anything but local files is refused during the drag";
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/a.html"))});
    EXPECT_FALSE(DropAndWait(h, web));
    // Still the four rows from the first drop: the refused drops added nothing.
    EXPECT_EQ(window.Inputs().Count(), 4);
}

// "Open with Tallistro": the names the window is started with take a drop's way, relative
// names from the current folder.
TEST(DropTest, NamesGivenAtStartAreAddedAsADropOfThemIs) {
    MainWindowHarness h;
    const QString folder = QString::fromStdString(h.programFolder.MakeFolder("given"));
    h.programFolder.Write("given/b.txt", "x");
    h.programFolder.Write("given/a.pdf", "x");
    h.programFolder.Write("given/.hidden", "x");
    h.programFolder.Write("given/sub/c.docx", "x");
    const QString file = QString::fromStdString(h.programFolder.Write("one.txt", "x"));
    // A path with no file behind it, which the drop is expected to keep as a row.
    const QString missing = folder + QStringLiteral("/no such file.txt");

    QStringList dropped;
    {
        // This window serves only inside the block, and its rows become the reference for the
        // names given at start.
        MainWindow& window = h.Start();
        QMimeData data;
        data.setUrls(
            {QUrl::fromLocalFile(file), QUrl::fromLocalFile(folder), QUrl::fromLocalFile(missing)});
        ASSERT_TRUE(DropAndWait(h, data));
        dropped = test::InputRows(window.Inputs());
    }
    // The dropped folder's rows are sorted, a.pdf before b.txt, its hidden file is left out, and
    // the name with no file behind it still becomes a row.
    ASSERT_EQ(dropped, (QStringList{file, folder + "/a.pdf", folder + "/b.txt",
                                    folder + "/sub/c.docx", missing}));

    MainWindow& window = h.Start();
    const QString previous = QDir::currentPath();
    // The current folder is set only around the call and restored before the walk is waited on, so
    // the relative 'one.txt' must be resolved inside AddGivenPaths.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(h.programFolder.path().string())));
    window.AddGivenPaths({QStringLiteral("one.txt"), folder, missing});
    QDir::setCurrent(previous);
    WaitForWalks(window);
    EXPECT_EQ(test::InputRows(window.Inputs()), dropped);
    EXPECT_TRUE(h.messages.shown.empty());
    // An empty list of names must start no walk.
    window.AddGivenPaths({});
    EXPECT_FALSE(window.Walks().Running()) << "no names, no walk";
}

// Several folders dropped at once are each walked whole, on their own and in the order
// dropped; a drop asks nothing, shows no message and leaves the busy pointer off.
TEST(DropTest, SeveralFoldersAreWalkedInTheOrderDropped) {
    struct Case {
        const char* name;
        std::vector<std::vector<const char*>> drops;  // each drop's items, below the program folder
        std::vector<const char*> rows;
    };
    const std::vector<const char*> a = {"A/a1.txt", "A/sub/a2.txt"};
    const std::vector<const char*> b = {"B/b1.htm", "B/sub/deep/b2"};
    // Concatenates the expected row lists in the order given.
    auto join = [](std::initializer_list<std::vector<const char*>> parts) {
        std::vector<const char*> rows;
        for (const auto& part : parts) {
            rows.insert(rows.end(), part.begin(), part.end());
        }
        return rows;
    };
    // Expected: an empty folder adds nothing, a file keeps its place between folders, a subfolder
    // is walked again after its parent, a folder dropped twice gives its rows twice, and a second
    // drop made with no wait still follows the first.
    const std::vector<Case> cases{
        {"two folders", {{"A", "B"}}, join({a, b})},
        {"the same two the other way round", {{"B", "A"}}, join({b, a})},
        {"an empty folder between two", {{"A", "Empty", "B"}}, join({a, b})},
        {"a file between two folders", {{"A", "f.txt", "B"}}, join({a, {"f.txt"}, b})},
        {"a folder and its own subfolder", {{"A", "A/sub"}}, join({a, {"A/sub/a2.txt"}})},
        {"one folder twice", {{"A", "A"}}, join({a, a})},
        {"two drops, the second while the first is walked", {{"A"}, {"B"}}, join({a, b})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowHarness h;
        MainWindow& window = h.Start();
        // Every case writes both trees and f.txt, so each drop meets the same files.
        for (const std::vector<const char*>& tree : {a, b, std::vector<const char*>{"f.txt"}}) {
            for (const char* file : tree) {
                h.programFolder.Write(file, "x");
            }
        }
        h.programFolder.MakeFolder("Empty");
        auto path = [&](const char* relative) {
            return QString::fromStdString((h.programFolder.path() / relative).string());
        };
        bool busyWhileAdding = false;
        QObject::connect(&window.Inputs(), &QAbstractItemModel::rowsInserted,
                         [&] { busyWhileAdding |= window.Busy().IsOn(); });

        for (const std::vector<const char*>& items : c.drops) {
            QMimeData data;
            QList<QUrl> urls;
            for (const char* item : items) {
                urls << QUrl::fromLocalFile(path(item));
            }
            data.setUrls(urls);
            EXPECT_TRUE(test::DropOnInputList(h, data));
        }
        // A single wait after all the drops, so later drops are made while earlier walks may still
        // run.
        WaitForWalks(window);

        QStringList expected;
        for (const char* row : c.rows) {
            expected << path(row);
        }
        EXPECT_EQ(test::InputRows(window.Inputs()).join('\n').toStdString(),
                  expected.join('\n').toStdString());
        EXPECT_TRUE(h.messages.shown.empty());
        EXPECT_TRUE(h.inputBoxes.lastPrompt.isEmpty()) << "no extension is asked for";
        // LastFolder stays unset: drops leave the folder button's remembered folder alone.
        EXPECT_TRUE(h.settings.values.value(QStringLiteral("LastFolder")).isEmpty());
        EXPECT_FALSE(busyWhileAdding);
        EXPECT_FALSE(window.Busy().IsOn());
    }
}

TEST(ReorderGestureTest, CarriesTheClickedRowOnePlaceAtATime) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    window.show();
    auto* view = h.Find<FixedRowListView>("ListView1");
    // Two rows hold the same text 'r4', for the duplicate check at the end.
    window.Inputs().Append(std::vector<QString>{"r1", "r2", "r3", "r4", "r4"});
    QWidget* viewport = view->viewport();
    auto centre = [&](int row) { return view->visualRect(window.Inputs().index(row)).center(); };

    // The pointer starts over row 2, then a press on row 0 with no item click before it must carry
    // nothing.
    QTest::mouseMove(viewport, centre(2));
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre(0));  // no click yet: nothing carried
    QTest::mouseMove(viewport, centre(2));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(2));
    EXPECT_EQ(test::InputRows(window.Inputs()), (QStringList{"r1", "r2", "r3", "r4", "r4"}));

    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(1));  // item click picks row 2
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre(1));
    // Moves over rows 2 and then 3 swap one place at a time, so r2 ends at index 3 and stays the
    // current row.
    QTest::mouseMove(viewport, centre(2));
    QTest::mouseMove(viewport, centre(3));
    EXPECT_EQ(test::InputRows(window.Inputs()), (QStringList{"r1", "r3", "r4", "r2", "r4"}));
    EXPECT_EQ(view->currentIndex().row(), 3);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(3));
    // The release brings back the arrow and ends the carry, so the move that follows changes
    // nothing.
    EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(viewport, centre(0));
    EXPECT_EQ(test::InputRows(window.Inputs()), (QStringList{"r1", "r3", "r4", "r2", "r4"}))
        << "released: nothing moves";

    // A row holding the same path is not swapped with.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(2));
    // The carried row at index 2 is 'r4', and a single move lands straight on index 4, which holds
    // 'r4' too.
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre(2));
    QTest::mouseMove(viewport, centre(4));
    EXPECT_EQ(test::InputRows(window.Inputs()), (QStringList{"r1", "r3", "r4", "r2", "r4"}));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(4));
}

// The list's own pointer: the drag icon from an item click until the next button release,
// loaded from "drag.ico" beside the program at each click; the arrow otherwise, and also when
// the icon is missing or unreadable. While the window is busy the hourglass covers it.
TEST(ReorderGestureTest, TheDragIconShowsFromAnItemClickToTheRelease) {
    enum class Icon { Missing, Picture, NotAPicture };
    struct Case {
        const char* name;
        Icon icon;
        bool busy;
    };
    // Side of the written icon in pixels; the bitmap cursor must keep this size.
    constexpr int kIconSide = 24;
    for (const Case& c : {Case{"with a drag icon", Icon::Picture, false},
                          Case{"without a drag icon", Icon::Missing, false},
                          Case{"with a drag icon that is no picture", Icon::NotAPicture, false},
                          Case{"with a drag icon while busy", Icon::Picture, true}}) {
        SCOPED_TRACE(c.name);
        MainWindowHarness h;
        // 'drag.ico' beside the program: written as a real ICO picture, written as text that is no
        // picture, or not written at all.
        const QString iconPath =
            QString::fromStdString((h.programFolder.path() / "drag.ico").string());
        if (c.icon == Icon::Picture) {
            QImage picture(kIconSide, kIconSide, QImage::Format_ARGB32);
            picture.fill(Qt::darkBlue);
            ASSERT_TRUE(picture.save(iconPath, "ICO"));
        } else if (c.icon == Icon::NotAPicture) {
            h.programFolder.Write("drag.ico", "not a picture");
        }
        MainWindow& window = h.Start();
        window.show();
        window.Inputs().Append(std::vector<QString>{"r1", "r2", "r3"});
        auto* view = h.Find<QAbstractItemView>("ListView1");
        QWidget* viewport = view->viewport();
        auto centre = [&](int row) {
            return view->visualRect(window.Inputs().index(row)).center();
        };
        // The pointer an item click gives the list: the picture, or the arrow kept.
        auto expectClicked = [&](const char* when) {
            SCOPED_TRACE(when);
            if (c.icon == Icon::Picture) {
                EXPECT_EQ(viewport->cursor().shape(), Qt::BitmapCursor);
                EXPECT_EQ(viewport->cursor().pixmap().size(), QSize(kIconSide, kIconSide));
            } else {
                EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);
            }
        };
        // An empty hold unless the case is busy; releasing it at the end must clear the
        // application's override cursor.
        BusyPointer::Hold busy;
        if (c.busy) {
            busy = window.Busy().Take();
        }
        const Qt::CursorShape windowPointer = c.busy ? Qt::WaitCursor : Qt::ArrowCursor;
        // The application-wide override pointer, or the arrow when no override is set.
        auto windowShape = [] {
            const QCursor* over = QGuiApplication::overrideCursor();
            return over == nullptr ? Qt::ArrowCursor : over->shape();
        };

        EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor) << "before any click";
        // Two pixels above the viewport's bottom, below the three rows, so a click here hits no
        // item.
        const QPoint below(centre(0).x(), viewport->height() - 2);
        ASSERT_FALSE(view->indexAt(below).isValid());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, below);
        EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor) << "a click beside the items";

        QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(0));
        expectClicked("after the item click");
        QTest::mousePress(viewport, Qt::LeftButton, {}, centre(0));
        QTest::mouseMove(viewport, centre(1));
        expectClicked("while the row is carried");
        EXPECT_EQ(test::InputRows(window.Inputs()), (QStringList{"r2", "r1", "r3"}));
        // The list's own pointer changes and the row moves, but the application-wide pointer stays
        // the arrow, or the hourglass while busy.
        EXPECT_EQ(windowShape(), windowPointer);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(1));
        EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor) << "after the release";

        // The carried row stays chosen, but without a new item click the arrow stays.
        QTest::mousePress(viewport, Qt::LeftButton, {}, centre(1));
        // The press on index 1, where r1 now sits, carries r1 one place further down with no new
        // item click.
        QTest::mouseMove(viewport, centre(2));
        EXPECT_EQ(test::InputRows(window.Inputs()), (QStringList{"r2", "r3", "r1"}));
        EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(2));

        EXPECT_EQ(windowShape(), windowPointer);
        busy.Release();
        // Releasing the hold leaves no override cursor behind.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(h.messages.shown.empty()) << "the gesture shows no message";
    }
}

TEST(ReorderGestureTest, ScrollsNearTheScreenEdgesOnly) {
    InputListModel list;
    for (int r = 0; r < 200; ++r) {
        list.Append(QStringLiteral("row %1").arg(r));
    }
    FixedRowListView view;
    view.setModel(&list);
    view.resize(300, 120);
    view.show();
    int screenY = 330;
    // The gesture reads the pointer's screen height from screenY, so the test sets it by hand
    // instead of moving a real pointer.
    new ReorderGesture(view, list, QString(), [&] { return QPoint(0, screenY); });
    QWidget* viewport = view.viewport();
    auto centre = [&](int row) { return view.visualRect(list.index(row)).center(); };

    // Row 100 is scrolled to the middle, so the list has room to scroll either way.
    view.scrollTo(list.index(100), QAbstractItemView::PositionAtCenter);
    const int middle = view.verticalScrollBar()->value();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(100));
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre(100));
    QTest::mouseMove(viewport, centre(101));
    EXPECT_EQ(view.verticalScrollBar()->value(), middle) << "between 305 and 364 nothing scrolls";

    // At 400 the pointer is below 364, so the move onto the last row in sight must scroll down.
    screenY = 400;
    // RowAt two pixels above the viewport's bottom gives the last row in sight.
    const int hovered = view.RowAt(viewport->height() - 2);
    QTest::mouseMove(viewport, centre(hovered));
    EXPECT_GT(view.verticalScrollBar()->value(), middle)
        << "below 364 the next row comes into view";

    // At 200, above 305; the scroll value is read again because the downward move changed it.
    screenY = 200;
    // RowAt(1) is the top row in sight, onto which the pointer moves next.
    const int top = view.RowAt(1);
    const int before = view.verticalScrollBar()->value();
    QTest::mouseMove(viewport, centre(top));
    EXPECT_LT(view.verticalScrollBar()->value(), before)
        << "above 305 the previous row comes into view";
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(top));
}

}  // namespace
}  // namespace tallistro
