// Filling the input list from folders: the folder button, drops, and the reorder gesture.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <QMimeData>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QUrl>
#include <future>
#include <map>

#include "FakeFileDialogs.h"
#include "FakeMessageBoxes.h"
#include "FakeOutputs.h"
#include "FolderImport.h"
#include "MainWindowHarness.h"
#include "MemorySettingsStore.h"
#include "ReorderGesture.h"

namespace tallistro {
namespace {

using test::MainWindowHarness;

// Waits until the folder walks asked for so far have added their rows.
void WaitForWalks(MainWindow& window) {
    while (window.Walks().Running()) {
        QSignalSpy finished(&window.Walks(), &BackgroundWalk::Finished);
        ASSERT_TRUE(finished.wait(20000));
    }
}

void ClickAndWait(MainWindowHarness& h, const char* button) {
    h.Button(button)->click();
    WaitForWalks(*h.window);
}

TEST(FolderButtonTest, AsksForAnExtensionThenAFolderAndImportsTheTree) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    const QString tree = QString::fromStdString(h.programFolder.MakeFolder("tree"));
    h.programFolder.Write("tree/b.txt", "x");
    h.programFolder.Write("tree/a.htm", "x");
    h.programFolder.Write("tree/sub/c.TXT", "x");
    h.programFolder.Write("tree/~skip.txt", "x");

    h.inputBoxes.answers = {QStringLiteral("txt")};
    h.dialogs.folderAnswers = {tree};
    bool busyDuringWalk = false;
    QObject::connect(&window.Inputs(), &QAbstractItemModel::rowsInserted,
                     [&] { busyDuringWalk = window.Busy().IsOn(); });
    ClickAndWait(h, "PushButton1");
    EXPECT_EQ(test::InputRows(window.Inputs()),
              (QStringList{tree + "/b.txt", tree + "/sub/c.TXT"}));
    EXPECT_TRUE(busyDuringWalk);
    EXPECT_FALSE(window.Busy().IsOn());
    EXPECT_EQ(h.inputBoxes.lastPrompt, QString::fromUtf8(kExtensionPrompt));
    EXPECT_EQ(h.inputBoxes.lastDefault, QStringLiteral("*"));
    EXPECT_EQ(h.dialogs.lastTitle, QStringLiteral("Please select folder:"));
    EXPECT_EQ(h.settings.values[QStringLiteral("Extension")], QStringLiteral("txt"));
    EXPECT_EQ(h.settings.values[QStringLiteral("LastFolder")], tree);

    // Next time: the remembered answers are offered; a cancelled folder keeps the new extension.
    h.inputBoxes.answers = {QStringLiteral("htm")};
    ClickAndWait(h, "PushButton1");
    EXPECT_EQ(h.inputBoxes.lastDefault, QStringLiteral("txt"));
    EXPECT_EQ(h.dialogs.lastStartFolder, tree);
    EXPECT_EQ(h.settings.values[QStringLiteral("Extension")], QStringLiteral("htm"));
    EXPECT_EQ(window.Inputs().Count(), 2);

    ClickAndWait(h, "PushButton1");  // cancelled prompt
    EXPECT_EQ(h.settings.values[QStringLiteral("Extension")], QStringLiteral("htm"));
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST(FolderButtonTest, ExtensionsWrittenWithADotOrStarMeanTheSame) {
    struct Case {
        const char* answer;
        const char* pattern;
    };
    for (const Case& c :
         {Case{"txt", "*.txt"}, Case{".txt", "*.txt"}, Case{"*.txt", "*.txt"}, Case{"*", "*.*"},
          Case{"*.*", "*.*"}, Case{".", "*.."}, Case{"*.", "*.*."}, Case{"tar.gz", "*.tar.gz"}}) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(FolderPatternFor(QString::fromUtf8(c.answer)), QString::fromUtf8(c.pattern));
    }

    MainWindowHarness h;
    MainWindow& window = h.Start();
    const QString tree = QString::fromStdString(h.programFolder.MakeFolder("tree"));
    h.programFolder.Write("tree/a.txt", "x");
    h.programFolder.Write("tree/b.htm", "x");
    h.inputBoxes.answers = {QStringLiteral("*.txt")};
    h.dialogs.folderAnswers = {tree};
    ClickAndWait(h, "PushButton1");
    EXPECT_EQ(test::InputRows(window.Inputs()), QStringList{tree + "/a.txt"});
    EXPECT_EQ(h.settings.values[QStringLiteral("Extension")], QStringLiteral("*.txt"))
        << "stored as typed";
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST(FolderButtonTest, AWalkThatAddsNothingSaysSo) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    const QString tree = QString::fromStdString(h.programFolder.MakeFolder("tree"));
    h.programFolder.Write("tree/a.htm", "x");
    h.inputBoxes.answers = {QStringLiteral(".pdf")};
    h.dialogs.folderAnswers = {tree};
    ClickAndWait(h, "PushButton1");
    EXPECT_EQ(window.Inputs().Count(), 0);
    EXPECT_EQ(h.messages.Informed(),
              QStringList{"No files matching *.pdf were found in " + tree + "."});
    EXPECT_EQ(h.messages.shown.front().title, h.messages.applicationTitle);
    EXPECT_FALSE(window.Busy().IsOn());
}

TEST(FolderButtonTest, NamesARowCannotShowAreReportedOnceAtTheEnd) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    const QString tree = QString::fromStdString(h.programFolder.MakeFolder("tree"));
    h.programFolder.Write("tree/good.txt", "x");
    h.programFolder.Write("tree/odd\xff.txt", "x");
    h.programFolder.Write("tree/esc\x1b[31m.txt", "x");
    h.programFolder.Write("tree/line\nbreak.txt", "x");
    h.programFolder.Write("tree/tab\there/inner.txt", "x");
    h.inputBoxes.answers = {QStringLiteral("*")};
    h.dialogs.folderAnswers = {tree};
    ClickAndWait(h, "PushButton1");
    EXPECT_EQ(test::InputRows(window.Inputs()), QStringList{tree + "/good.txt"});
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
    std::map<std::string, std::vector<FolderEntry>> folders;
    std::string gatedFolder;

    void OpenGate() {
        if (!m_open) {
            m_open = true;
            m_gate.set_value();
        }
    }
    std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder) override {
        if (folder == gatedFolder) {
            m_opened.wait();
        }
        return folders.at(folder);
    }
    bool IsFolderPath(const std::string& path) override { return folders.count(path) != 0; }
    bool CanOpenFile(const std::string& path) override { return folders.count(path) == 0; }

    static FolderEntry File(const char* name) { return {name, false, false, true}; }
    static FolderEntry Folder(const char* name) { return {name, true, false, false}; }

private:
    std::promise<void> m_gate;
    std::shared_future<void> m_opened = m_gate.get_future().share();
    bool m_open = false;  // UI thread only
};

TEST(FolderButtonTest, RowsShowWhileTheWalkRunsInWalkOrder) {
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
    FolderImport folderButton({list, inputs, dialogs, settings, messages, busy, fs, walks});
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    folderButton.AddAllFilesInFolder();

    // Held at the gate: what was found before it is in the list already, in walk order.
    while (list.Count() < 3) {
        ASSERT_TRUE(inserted.wait(20000));
    }
    EXPECT_TRUE(walks.Running());
    EXPECT_EQ(test::InputRows(list), (QStringList{"/t/A.txt", "/t/b.txt", "/t/first/one.txt"}));
    EXPECT_TRUE(busy.IsOn());

    fs.OpenGate();
    QSignalSpy finished(&walks, &BackgroundWalk::Finished);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(test::InputRows(list), QStringList(expected.begin(), expected.end()));
    EXPECT_EQ(std::vector<QString>(expected), wholeWalk) << "the same order as a walk in one go";
    EXPECT_GE(inserted.size(), 2);
    EXPECT_FALSE(busy.IsOn());
    EXPECT_TRUE(messages.shown.empty());
}

void Drop(QWidget* target, QMimeData* data, bool* accepted) {
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    *accepted = enter.isAccepted();
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    WaitForWalks(*dynamic_cast<MainWindow*>(target->window()));
}

TEST(DropTest, FilesAreAddedAsTheyAreAndFoldersWhole) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    const QString folder = QString::fromStdString(h.programFolder.MakeFolder("drop"));
    h.programFolder.Write("drop/x.doc", "x");
    h.programFolder.Write("drop/.hidden", "x");
    h.programFolder.Write("drop/deep/y", "x");
    const QString tilde = QString::fromStdString(h.programFolder.Write("~lock.txt", "x"));
    const QString hidden = QString::fromStdString(h.programFolder.Write(".profile", "x"));
    QWidget* viewport = h.Find<QTableView>("ListView1")->viewport();

    QMimeData files;
    files.setUrls(
        {QUrl::fromLocalFile(tilde), QUrl::fromLocalFile(folder), QUrl::fromLocalFile(hidden)});
    bool accepted = false;
    Drop(viewport, &files, &accepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(test::InputRows(window.Inputs()),
              (QStringList{tilde, folder + "/x.doc", folder + "/deep/y", hidden}));

    QMimeData text;
    text.setText(QStringLiteral("Concord NH 03301"));
    Drop(viewport, &text, &accepted);
    EXPECT_FALSE(accepted) << "anything but local files is refused during the drag";
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/a.html"))});
    Drop(viewport, &web, &accepted);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(window.Inputs().Count(), 4);
}

TEST(ReorderGestureTest, CarriesTheClickedRowOnePlaceAtATime) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    window.show();
    auto* view = h.Find<QTableView>("ListView1");
    window.Inputs().Append(std::vector<QString>{"r1", "r2", "r3", "r4", "r4"});
    QWidget* viewport = view->viewport();
    auto centre = [&](int row) { return view->visualRect(window.Inputs().index(row)).center(); };

    QTest::mouseMove(viewport, centre(2));
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre(0));  // no click yet: nothing carried
    QTest::mouseMove(viewport, centre(2));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(2));
    EXPECT_EQ(test::InputRows(window.Inputs()), (QStringList{"r1", "r2", "r3", "r4", "r4"}));

    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(1));  // item click picks row 2
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre(1));
    QTest::mouseMove(viewport, centre(2));
    QTest::mouseMove(viewport, centre(3));
    EXPECT_EQ(test::InputRows(window.Inputs()), (QStringList{"r1", "r3", "r4", "r2", "r4"}));
    EXPECT_EQ(view->currentIndex().row(), 3);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(3));
    EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(viewport, centre(0));
    EXPECT_EQ(test::InputRows(window.Inputs()), (QStringList{"r1", "r3", "r4", "r2", "r4"}))
        << "released: nothing moves";

    // A row holding the same path is not swapped with.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(2));
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre(2));
    QTest::mouseMove(viewport, centre(4));
    EXPECT_EQ(test::InputRows(window.Inputs()), (QStringList{"r1", "r3", "r4", "r2", "r4"}));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(4));
}

TEST(ReorderGestureTest, ScrollsNearTheScreenEdgesOnly) {
    InputListModel list;
    for (int r = 0; r < 200; ++r) {
        list.Append(QStringLiteral("row %1").arg(r));
    }
    QTableView view;
    view.setModel(&list);
    view.resize(300, 120);
    view.show();
    int screenY = 330;
    new ReorderGesture(view, list, QString(), [&] { return QPoint(0, screenY); });
    QWidget* viewport = view.viewport();
    auto centre = [&](int row) { return view.visualRect(list.index(row)).center(); };

    view.scrollTo(list.index(100), QAbstractItemView::PositionAtCenter);
    const int middle = view.verticalScrollBar()->value();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(100));
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre(100));
    QTest::mouseMove(viewport, centre(101));
    EXPECT_EQ(view.verticalScrollBar()->value(), middle) << "between 305 and 364 nothing scrolls";

    screenY = 400;
    const int hovered = view.rowAt(viewport->height() - 2);
    QTest::mouseMove(viewport, centre(hovered));
    EXPECT_GT(view.verticalScrollBar()->value(), middle)
        << "below 364 the next row comes into view";

    screenY = 200;
    const int top = view.rowAt(1);
    const int before = view.verticalScrollBar()->value();
    QTest::mouseMove(viewport, centre(top));
    EXPECT_LT(view.verticalScrollBar()->value(), before)
        << "above 305 the previous row comes into view";
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(top));
}

}  // namespace
}  // namespace tallistro
