#pragma once
// What window tests do to the window as a person would (Esc, a drop on the input list) and
// the waits for the work a command started (a run, an export, folder walks) to end, on the
// signals each sends after its last step. Never a fixed sleep.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <string>

#include "MainWindowHarness.h"

namespace tallistro::test {

// Long enough for the slowest export of a test even in the sanitizer build.
inline constexpr int kWorkEndsWithinMs = 60000;

// Waits until the run in progress, if any, has shown its closing message and ended.
inline void WaitForRun(MainWindow& window) {
    if (window.Run().InProgress()) {
        QSignalSpy finished(&window.Run(), &ExtractionRun::Finished);
        ASSERT_TRUE(finished.wait(kWorkEndsWithinMs));
    }
}

// Waits until the export in progress, if any, has shown its closing message.
inline void WaitForExport(MainWindow& window) {
    if (window.Outputs().InProgress()) {
        QSignalSpy finished(&window.Outputs().Export(), &BackgroundExport::Finished);
        ASSERT_TRUE(finished.wait(kWorkEndsWithinMs));
    }
}

// Waits until the folder walks asked for so far have added their rows.
inline void WaitForWalks(MainWindow& window) {
    while (window.Walks().Running()) {
        QSignalSpy finished(&window.Walks(), &BackgroundWalk::Finished);
        ASSERT_TRUE(finished.wait(kWorkEndsWithinMs));
    }
}

// Waits until no run, export or folder walk is left.
inline void WaitUntilIdle(MainWindow& window) {
    while (window.Run().InProgress() || window.Outputs().InProgress() || window.Walks().Running()) {
        WaitForRun(window);
        WaitForExport(window);
        WaitForWalks(window);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

// Enough rows that an export is still running when the test acts right after the click.
inline constexpr std::size_t kRowsOfALongExport = 300000;

inline void AppendManyContacts(ResultListModel& results) {
    RowArena rows;
    for (std::size_t r = 0; r < kRowsOfALongExport; ++r) {
        rows.AppendRow("Contact " + std::to_string(r) + " Concord NH 03301");
    }
    results.AppendRows(std::move(rows));
}

// Esc in the shown, active window.
inline void PressEsc(MainWindow& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_Escape);
}

// Drags data over the input list and drops it there; true when the drag was accepted. The
// walks a drop starts run on; see WaitForWalks.
inline bool DropOnInputList(MainWindowHarness& h, QMimeData& data) {
    QWidget* viewport = h.Find<QAbstractItemView>("ListView1")->viewport();
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return enter.isAccepted();
}

}  // namespace tallistro::test
