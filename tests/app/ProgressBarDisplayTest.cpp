// The window's progress bar: every change is taken at once, and a burst of changes is painted
// once, with the last of them.

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QTest>
#include <QWidget>
#include <cmath>

#include "ProgressBarDisplay.h"

namespace tallistro {
namespace {

// Counts paint events reaching the watched widget. Returning false lets each paint go on as
// normal.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

TEST(ProgressBarDisplayTest, ABurstOfChangesIsTakenAtOnceAndPaintedOnce) {
    QWidget window;
    window.resize(320, 40);
    QProgressBar bar(&window);
    bar.setRange(0, 100);
    bar.setGeometry(10, 8, 300, 24);
    window.show();
    // Paints only happen once the window is exposed, so the counts below would mean nothing
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ProgressBarDisplay display(bar);
    PaintCounter counter;
    // Installed after the display is built, so only paints from the bursts below are counted.
    bar.installEventFilter(&counter);

    const struct {
        const char* name;
        int files;
    } bursts[] = {{"one file", 1}, {"a run of many files", 2000}};
    for (const auto& burst : bursts) {
        SCOPED_TRACE(burst.name);
        counter.paints = 0;
        for (int i = 1; i <= burst.files; ++i) {
            display.SetValue(100.0 * i / burst.files);
            display.SetText(QStringLiteral("Please wait.. Processing file %1 of %2 (50%p)")
                                .arg(i)
                                .arg(burst.files));
            // The value is taken at once, rounded to the nearest integer. For example, file 1 of
            // 2000 gives 0.05, which becomes 0, and file 1000 gives 50.
            EXPECT_EQ(bar.value(), std::lround(100.0 * i / burst.files));
        }
        // Both %1 become the file count. The word joiner after "%" keeps QProgressBar from
        // treating the text's "%p" as its percentage placeholder.
        EXPECT_EQ(
            bar.format(),
            QStringLiteral("Please wait.. Processing file %1 of %1 (50%\u2060p)").arg(burst.files))
            << "the latest text, with its % kept as it is";
        // Painting waits for the event loop, so a burst without one leaves no paint yet.
        EXPECT_EQ(counter.paints, 0) << "no paint without a turn of the event loop";
        EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
        // Up to two paints are allowed for the whole burst, against up to 2000 changes.
        EXPECT_LE(counter.paints, 2) << "one paint for the burst, not one a change";
        EXPECT_EQ(bar.value(), 100);

        display.SetValue(0);
        display.SetText(QStringLiteral("Progress Bar"));
        // The reset to idle is taken at once, like any other change.
        EXPECT_EQ(bar.value(), 0) << "idle at once";
        EXPECT_EQ(bar.format(), QStringLiteral("Progress Bar"));
        // Waits for the idle state to be painted, so that paint is not counted in the next burst.
        EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 1; }));
    }
}

}  // namespace
}  // namespace tallistro
