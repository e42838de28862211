// The input list: adding through the dialog, removing and clearing, and the busy refusal.

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include <QAbstractItemModelTester>
#include <QTest>
#include "FixedRowListView.h"

#include "InputListCommands.h"
#include "MainWindowHarness.h"

namespace tallistro {
namespace {

using test::MainWindowHarness;

// Four dialog answers are queued and each click of PushButton6 takes the next one. The empty first
// answer is a cancel and adds nothing. The expected rows keep the single path "/data//one.txt"
// exactly as given, double slash included, while "/d//b.html" from the three-file answer is
// expected as "/d/b.html". The repeated "/data//one.txt" still gets a second row.
TEST(InputListTest, AddsWhatTheDialogReturnsInItsOrder) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    // With Fatal reporting, the tester checks the model's signals and invariants on every change
    // the clicks cause, and stops the test at the first breach.
    QAbstractItemModelTester tester(&window.Inputs(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    h.dialogs.openAnswers = {
        {},
        {QStringLiteral("/data//one.txt")},
        {QStringLiteral("/d/c.txt"), QStringLiteral("/d/a.htm"), QStringLiteral("/d//b.html")},
        {QStringLiteral("/data//one.txt")}};
    // One click per queued answer, so the four answers are used up in order.
    for (int click = 0; click < 4; ++click) {
        h.Button("PushButton6")->click();
    }
    EXPECT_EQ(test::InputRows(window.Inputs()),
              (QStringList{QStringLiteral("/data//one.txt"), QStringLiteral("/d/c.txt"),
                           QStringLiteral("/d/a.htm"), QStringLiteral("/d/b.html"),
                           QStringLiteral("/data//one.txt")}))
        << "cancel adds nothing; one file is kept unchanged; duplicates are allowed";
    // The title and filter are whatever the fake dialog last received, so both belong to the
    // fourth click.
    EXPECT_EQ(h.dialogs.lastTitle,
              QStringLiteral("Add File(s) - Use Ctrl & Shift to select multiple files"));
    EXPECT_EQ(
        h.dialogs.lastFilter,
        QStringLiteral(
            "Text/HTML Files (*.txt *.htm *.html);;All Files (*);;"
            "Documents (*.pdf *.docx *.odt *.doc *.rtf *.pptx *.odp *.epub);;"
            "Mail (*.eml *.mbox *.mbx);;Spreadsheets (*.xlsx *.xlsm *.ods *.csv *.tsv);;"
            "Images (*.png *.jpg *.jpeg *.tif *.tiff);;"
            "Archives (*.zip *.tar *.tgz *.tar.gz *.tar.xz *.tar.bz2 *.tar.zst *.7z *.rar *.cab "
            "*.iso *.cpio *.lzh *.lha *.xar)"));
    // The lookup is case-sensitive: "/d/a.htm" is found, but "/d/A.htm" is not.
    EXPECT_TRUE(IsAlreadyInList(window.Inputs(), QStringLiteral("/d/a.htm")));
    EXPECT_FALSE(IsAlreadyInList(window.Inputs(), QStringLiteral("/d/A.htm")));
}

TEST(InputListTest, DeleteKeyAndDoubleClickRemoveTheSelectedRow) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    // The window is shown so the view has geometry for visualRect and receives the key and mouse
    // events sent to it.
    window.show();
    auto* view = h.Find<FixedRowListView>("ListView1");
    QTest::keyClick(view, Qt::Key_Delete);  // empty list: nothing happens
    window.Inputs().Append(
        std::vector<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Three rows but no current index, so Delete has no row to remove.
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(window.Inputs().Count(), 3) << "no row selected";

    // Row 1 ("b") becomes current. Backspace leaves the rows alone, and only Delete then removes
    // "b".
    view->setCurrentIndex(window.Inputs().index(1));
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(window.Inputs().Count(), 3) << "other keys do nothing";
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(test::InputRows(window.Inputs()),
              (QStringList{QStringLiteral("a"), QStringLiteral("c")}));

    // After "b" is gone, row 0 is "a". A double-click at the centre of its cell removes it and
    // leaves only "c".
    view->setCurrentIndex(window.Inputs().index(0));
    const QRect cell = view->visualRect(window.Inputs().index(0));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(test::InputRows(window.Inputs()), QStringList{QStringLiteral("c")});
}

TEST(InputListTest, RemovingAndClearingAreRefusedWhileBusyButAddingWorks) {
    MainWindowHarness h;
    MainWindow& window = h.Start();
    window.Inputs().Append(std::vector<QString>{QStringLiteral("a"), QStringLiteral("b")});
    // The hold keeps the busy state on until busy.Release() below. While it is on, removing a row
    // and clearing (PushButton7) change nothing, but adding through PushButton6 still goes from 2
    // to 3 rows.
    auto busy = window.Busy().Take();
    RemoveSelectedRow(window.Inputs(), 0, window.Busy());
    h.Button("PushButton7")->click();
    EXPECT_EQ(window.Inputs().Count(), 2);
    h.dialogs.openAnswers = {{QStringLiteral("/x/new.txt")}};
    h.Button("PushButton6")->click();
    EXPECT_EQ(window.Inputs().Count(), 3);
    busy.Release();
    // With the hold released, the same clear button now empties the list.
    h.Button("PushButton7")->click();
    EXPECT_EQ(window.Inputs().Count(), 0);
}

// Holds are counted: the pointer stays busy while any hold is live, and it turns off only when the
// last one is released.
TEST(BusyPointerTest, OverlappingWorkKeepsItOnUntilTheLastHoldEnds) {
    BusyPointer busy;
    EXPECT_FALSE(busy.IsOn());
    auto save = busy.Take();
    {
        // The inner hold ends at the closing brace, and the outer one keeps the busy state on.
        auto copy = busy.Take();
        EXPECT_TRUE(busy.IsOn());
        // While busy, the top override cursor of the application is the wait cursor.
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_TRUE(busy.IsOn()) << "the copy ending does not end the save's busy state";
    // Moving the hold transfers it, so releasing the moved-from object afterwards takes nothing
    // off the count.
    auto moved = std::move(save);
    save.Release();  // a moved-from hold releases nothing
    EXPECT_TRUE(busy.IsOn());
    moved.Release();
    // A second Release on the same hold does nothing more, so the count stays at zero and does not
    // go below it.
    moved.Release();
    EXPECT_FALSE(busy.IsOn());
    // Once off, no override cursor is left on the application's stack.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace tallistro
