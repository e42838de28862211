// Start-up: layout, titles, the option lists restored from the store (and their failures),
// the optional skin and pointer files.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>

#include <QGroupBox>
#include <QMenu>
#include "FixedRowListView.h"

#include "ExtractionMode.h"
#include "MainWindowHarness.h"

namespace tallistro {
namespace {

using test::MainWindowHarness;

TEST(StartUpTest, FirstStartShowsDefaultsAndStoresThem) {
    MainWindowHarness h;
    // With empty settings and no skin, pointer or Samples files, the window shows its defaults
    // without any message and writes them to the store.
    MainWindow& window = h.Start();
    EXPECT_TRUE(h.messages.shown.empty());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tallistro"));
    EXPECT_EQ(h.messages.applicationTitle, QStringLiteral("Tallistro"));
    EXPECT_EQ(window.size(), QSize(536, 645));
    EXPECT_EQ(h.Button("PushButton3")->geometry(), QRect(8, 351, 520, 27));
    // The list's box: its frame holds the place, the list sits inside the one-pixel border.
    EXPECT_EQ(h.Find<QWidget>("ListView2Frame")->geometry(), QRect(8, 420, 520, 153));
    // The list sits one pixel inside its frame on each side, so it is 2 pixels smaller each way:
    // 520 x 153 becomes 518 x 151.
    EXPECT_EQ(h.Find<FixedRowListView>("ListView2")->geometry(), QRect(9, 421, 518, 151));
    EXPECT_EQ(h.Button("PushButton18")->font().pointSizeF(), 11.25);

    QComboBox* mode = h.Combo("Combo1");
    // Combo1 shows the caption of each entry of kExtractionModes, in order.
    ASSERT_EQ(mode->count(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(mode->itemText(i).toStdString(),
                  kExtractionModes[static_cast<std::size_t>(i)].caption);
    }
    EXPECT_EQ(mode->currentIndex(), 0);
    EXPECT_EQ(h.Combo("Combo2")->currentText(), QStringLiteral("1"));
    EXPECT_EQ(h.Combo("Combo3")->currentText(), QStringLiteral("1"));
    EXPECT_FALSE(h.Find<QGroupBox>("Frame3")->isHidden());
    EXPECT_FALSE(h.Find<QGroupBox>("Frame4")->isHidden());
    // Combo1 is stored as an index while Combo2 and Combo3 are stored as their shown text, along
    // with an empty Snapshot.
    EXPECT_EQ(h.settings.values,
              (QMap<QString, QString>{{QStringLiteral("Combo1"), QStringLiteral("0")},
                                      {QStringLiteral("Combo2"), QStringLiteral("1")},
                                      {QStringLiteral("Combo3"), QStringLiteral("1")},
                                      {QStringLiteral("Snapshot"), QString()}}))
        << "without a Samples folder the empty list is recorded (and recorded again next time)";
    EXPECT_EQ(window.Inputs().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Text / HTML File(s)"));
    EXPECT_EQ(window.Results().Header(), QStringLiteral("Results"));
    EXPECT_EQ(h.Progress()->format(), QStringLiteral("Progress Bar"));
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::white));
}

TEST(StartUpTest, SelectionsPersistAcrossARestart) {
    MainWindowHarness h;
    h.Start();
    h.Combo("Combo1")->setCurrentIndex(3);
    h.Combo("Combo2")->setCurrentIndex(5);
    // Index 3 is not the X/Y mode, so Frame3 hides. The store takes the new index as soon as it
    // changes.
    EXPECT_TRUE(h.Find<QGroupBox>("Frame3")->isHidden()) << "only the X/Y mode shows X and Y";
    EXPECT_EQ(h.settings.values[QStringLiteral("Combo1")], QStringLiteral("3"));

    // A second Start reuses the same harness settings, so the restored index hides Frame4 again.
    h.Start();
    EXPECT_EQ(h.Combo("Combo1")->currentIndex(), 3);
    EXPECT_EQ(h.Combo("Combo2")->currentText(), QStringLiteral("5"));
    EXPECT_TRUE(h.Find<QGroupBox>("Frame4")->isHidden());
    // Going back to mode 0 shows Frame3 again, and Combo2 still holds 5.
    h.Combo("Combo1")->setCurrentIndex(0);
    EXPECT_FALSE(h.Find<QGroupBox>("Frame3")->isHidden());
    EXPECT_EQ(h.Combo("Combo2")->currentText(), QStringLiteral("5"))
        << "hiding keeps the selection";
}

TEST(StartUpTest, TheWiderRuleIsChosenInTheInputListMenuAndRemembered) {
    MainWindowHarness h;
    auto shownChoice = [&]() -> QAction* {
        QWidget* list = h.Find<QWidget>("ListView1");
        emit list->customContextMenuRequested(QPoint(5, 5));
        // Each request may create another menu, so the test takes the newest QMenu child and finds
        // the choice by its caption.
        const QList<QMenu*> menus = h.window->findChildren<QMenu*>();
        if (menus.isEmpty()) {
            return nullptr;
        }
        for (QAction* action : menus.last()->actions()) {
            if (action->text() == QStringLiteral("Also Find Addresses Written Other Ways")) {
                return action;
            }
        }
        return nullptr;
    };
    h.Start();
    QAction* choice = shownChoice();
    ASSERT_NE(choice, nullptr);
    EXPECT_TRUE(choice->isCheckable());
    EXPECT_FALSE(choice->isChecked()) << "off by default";
    // Triggering stores "1" at once. After the restart the choice shows checked, and a second
    // trigger stores "0".
    choice->trigger();
    EXPECT_EQ(h.settings.values[QStringLiteral("WiderForms")], QStringLiteral("1"));

    h.Start();
    choice = shownChoice();
    ASSERT_NE(choice, nullptr);
    EXPECT_TRUE(choice->isChecked()) << "remembered across a restart";
    choice->trigger();
    EXPECT_EQ(h.settings.values[QStringLiteral("WiderForms")], QStringLiteral("0"));
}

TEST(StartUpTest, ReadingScansIsChosenInTheInputListMenuAndRemembered) {
    MainWindowHarness h;
    auto shownChoice = [&]() -> QAction* {
        emit h.Find<QWidget>("ListView1")->customContextMenuRequested(QPoint(5, 5));
        const QList<QMenu*> menus = h.window->findChildren<QMenu*>();
        for (QAction* action : menus.isEmpty() ? QList<QAction*>() : menus.last()->actions()) {
            if (action->text() == QStringLiteral("Read Scans by OCR")) {
                return action;
            }
        }
        return nullptr;
    };
    h.Start();
    QAction* choice = shownChoice();
    ASSERT_NE(choice, nullptr);
    EXPECT_TRUE(choice->isCheckable());
    // Unlike the wider rule, this choice starts checked, and nothing is stored until it is
    // changed.
    EXPECT_TRUE(choice->isChecked()) << "on by default";
    EXPECT_FALSE(h.settings.values.contains(QStringLiteral("ReadScans")))
        << "nothing stored until it is changed";
    choice->trigger();
    EXPECT_EQ(h.settings.values[QStringLiteral("ReadScans")], QStringLiteral("0"));

    h.Start();
    choice = shownChoice();
    ASSERT_NE(choice, nullptr);
    EXPECT_FALSE(choice->isChecked()) << "remembered across a restart";
    choice->trigger();
    EXPECT_EQ(h.settings.values[QStringLiteral("ReadScans")], QStringLiteral("1"));
}

TEST(StartUpTest, BadStoredValuesAreReportedAtTheirStep) {
    struct Case {
        const char* key;
        const char* value;
        int line;
        const char* list;
    };
    for (const Case& c :
         {Case{"Combo2", "8", 154, "Combo2"}, Case{"Combo1", "abc", 152, "Combo1"},
          Case{"Combo3", "-1", 156, "Combo3"}, Case{"Combo1", "10", 152, "Combo1"}}) {
        MainWindowHarness h;
        h.settings.values[QString::fromUtf8(c.key)] = QString::fromUtf8(c.value);
        h.Start();
        // Each bad value gives exactly one error naming the load step, leaves its list without a
        // selection, and stays in the store.
        ASSERT_EQ(h.messages.Errors().size(), 1) << c.key << "=" << c.value;
        EXPECT_TRUE(h.messages.Errors()[0].contains(
            QStringLiteral("in Quorvant2021/08/31.Form1.Form_Load at line %1\r\r").arg(c.line)));
        EXPECT_EQ(h.Combo(c.list)->currentIndex(), -1) << "left without a selection";
        EXPECT_EQ(h.settings.values[QString::fromUtf8(c.key)], QString::fromUtf8(c.value))
            << "the bad value stays until the user selects";
    }
    MainWindowHarness h;
    // A fractional index is not refused but rounded to the nearest entry: 4.6 selects index 5.
    h.settings.values[QStringLiteral("Combo1")] = QStringLiteral("4.6");
    h.Start();
    EXPECT_EQ(h.Combo("Combo1")->currentIndex(), 5) << "rounded to the nearest entry";
}

TEST(StartUpTest, LeavingAnEmptyCountListAsksForANumber) {
    MainWindowHarness h;
    h.settings.values[QStringLiteral("Combo2")] = QStringLiteral("8");
    MainWindow& window = h.Start();
    window.show();
    QComboBox* above = h.Combo("Combo2");
    // Focus starts on Combo2, which is empty, and moves by Tab to Combo3. processEvents lets each
    // focus change arrive before the checks.
    above->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    h.Combo("Combo3")->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(h.messages.Informed(), QStringList{QStringLiteral("Must be a numeric entry.")});
    EXPECT_EQ(QApplication::focusWidget(), above) << "the focus goes back to the list";

    h.messages.shown.clear();
    // With an entry selected, leaving the list shows nothing.
    above->setCurrentIndex(2);
    h.Combo("Combo3")->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST(StartUpTest, OpeningAnEmptyCountListIsNotLeavingIt) {
    MainWindowHarness h;
    h.settings.values[QStringLiteral("Combo2")] = QStringLiteral("8");
    MainWindow& window = h.Start();
    window.show();
    QComboBox* above = h.Combo("Combo2");
    ASSERT_EQ(above->currentText(), QString()) << "the stored value was no entry";
    // The stored "8" already gave an error at start. Clearing the record leaves only messages
    // caused by the popup.
    h.messages.shown.clear();  // the report of the stored value
    above->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    // Opening the popup moves focus into the list's own drop-down view, which must not count as
    // leaving the list.
    above->showPopup();
    QApplication::processEvents();
    EXPECT_TRUE(above->view()->isVisible()) << "the list opens";
    EXPECT_TRUE(h.messages.shown.empty()) << "the focus moved to the list's own drop-down";
    above->hidePopup();
    QApplication::processEvents();
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST(StartUpTest, SkinFileGivesTheButtonFaceLook) {
    MainWindowHarness h;
    // A file at x/o.cjs in the program folder becomes the window's style sheet. With it, the
    // window and frames take the platform's button colour instead of white.
    h.programFolder.Write("x/o.cjs", "QPushButton { color: navy; }");
    MainWindow& window = h.Start();
    const QColor face = QPalette().color(QPalette::Button);
    EXPECT_EQ(window.palette().color(QPalette::Window), face);
    EXPECT_EQ(h.Find<QGroupBox>("Frame3")->palette().color(QPalette::Window), face);
    EXPECT_EQ(window.styleSheet(), QStringLiteral("QPushButton { color: navy; }"));
}

TEST(StartUpTest, HandPointerFromTheProgramFolder) {
    {
        MainWindowHarness h;
        MainWindow& window = h.Start();
        EXPECT_EQ(window.HandCursor().shape(), Qt::PointingHandCursor)
            << "the standard hand without a file";
    }
    {
        MainWindowHarness h;
        // A file that is not an image gives one error naming the file and the load step, and the
        // standard hand pointer stays.
        h.programFolder.Write("HAND-M.CUR", "not an image");
        MainWindow& window = h.Start();
        ASSERT_EQ(h.messages.Errors().size(), 1);
        EXPECT_TRUE(
            h.messages.Errors()[0].contains(QStringLiteral("HAND-M.CUR: not a pointer image")));
        EXPECT_TRUE(h.messages.Errors()[0].contains(QStringLiteral("at line 106")));
        EXPECT_EQ(window.HandCursor().shape(), Qt::PointingHandCursor);
    }
    {
        MainWindowHarness h;
        // A 16 x 16 PNG saved under the same name is accepted, and buttons such as PushButton3
        // then use the bitmap pointer.
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::black);
        image.save(QString::fromStdString((h.programFolder.path() / "HAND-M.CUR").string()), "PNG");
        MainWindow& window = h.Start();
        EXPECT_TRUE(h.messages.shown.empty());
        EXPECT_EQ(window.HandCursor().shape(), Qt::BitmapCursor);
        EXPECT_EQ(h.Button("PushButton3")->cursor().shape(), Qt::BitmapCursor);
    }
}

TEST(StartUpTest, HelpShowsTheAlgorithm) {
    MainWindowHarness h;
    h.Start();
    h.Button("PushButton4")->click();
    ASSERT_EQ(h.messages.Informed().size(), 1);
    EXPECT_TRUE(h.messages.Informed()[0].startsWith(QStringLiteral("This software is designed")));
    // The help message carries the application's title, Tallistro.
    EXPECT_EQ(h.messages.shown[0].title, QStringLiteral("Tallistro"));
}

TEST(StartUpTest, StandardKeysRunTheirCommandsAndShowInTooltips) {
    test::MainWindowHarness h;
    MainWindow& window = h.Start();
    window.show();
    // The window has to be shown and active for the key sequences to reach it.
    QApplication::setActiveWindow(&window);
    struct Key {
        const char* button;
        QKeySequence keys;
        const char* shown;
    };
    for (const Key& key :
         {Key{"PushButton4", QKeySequence(Qt::Key_F1), "F1"},
          Key{"PushButton6", QKeySequence(Qt::CTRL | Qt::Key_O), "Ctrl+O"},
          Key{"PushButton2", QKeySequence(Qt::CTRL | Qt::Key_S), "Ctrl+S"},
          Key{"PushButton18", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), "Ctrl+Shift+C"}}) {
        SCOPED_TRACE(key.button);
        QPushButton* button = h.Button(key.button);
        // Each tooltip starts with the button's caption and names its key.
        EXPECT_TRUE(button->toolTip().startsWith(button->text()))
            << button->toolTip().toStdString();
        EXPECT_TRUE(button->toolTip().contains(QString::fromUtf8(key.shown)))
            << button->toolTip().toStdString();
        QSignalSpy clicked(button, &QPushButton::clicked);
        QTest::keySequence(&window, key.keys);
        // The click may arrive at once or only after event processing, so the spy waits only if it
        // has not counted one yet.
        EXPECT_TRUE(clicked.count() == 1 || clicked.wait(5000));
    }
    // PushButton3's tooltip names both Esc and Ctrl+Q.
    EXPECT_TRUE(h.Button("PushButton3")->toolTip().contains(QStringLiteral("Esc")));
    EXPECT_TRUE(h.Button("PushButton3")->toolTip().contains(QStringLiteral("Ctrl+Q")));
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_FALSE(window.isVisible()) << "Ctrl+Q closes the window, which ends the program";
}

}  // namespace
}  // namespace tallistro
