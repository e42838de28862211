// The window at the display scale CTest sets (QT_SCALE_FACTOR 1.25, 1.5, 2): every list
// shows its whole frame and the bottom buttons lie inside the window, checked on the
// pixels the offscreen platform paints, not on the widgets' own idea of their geometry.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <string>
#include <vector>

#include "MainWindowHarness.h"

namespace tallistro {
namespace {

using test::MainWindowHarness;

// True when the pixel is clearly darker than the light faces around a frame line.
bool IsLine(QRgb pixel) {
    return qGray(pixel) < 215;
}

// How many of the sampled points along one edge have a line pixel within the edge's band
// (the band is one logical pixel wide, rounded outwards to whole device pixels).
struct EdgeReport {
    int sampled = 0;
    int drawn = 0;
};

EdgeReport VerticalEdge(const QImage& image, double x, double top, double bottom, double scale) {
    EdgeReport report;
    const int from = static_cast<int>(std::floor(x - scale));
    const int to = static_cast<int>(std::ceil(x + scale));
    for (int y = static_cast<int>(top + 6 * scale); y < static_cast<int>(bottom - 6 * scale);
         y += 3) {
        ++report.sampled;
        for (int column = std::max(from, 0); column < std::min(to, image.width()); ++column) {
            if (IsLine(image.pixel(column, y))) {
                ++report.drawn;
                break;
            }
        }
    }
    return report;
}

EdgeReport HorizontalEdge(const QImage& image, double y, double left, double right, double scale) {
    EdgeReport report;
    const int from = static_cast<int>(std::floor(y - scale));
    const int to = static_cast<int>(std::ceil(y + scale));
    for (int x = static_cast<int>(left + 6 * scale); x < static_cast<int>(right - 6 * scale);
         x += 3) {
        ++report.sampled;
        for (int row = std::max(from, 0); row < std::min(to, image.height()); ++row) {
            if (IsLine(image.pixel(x, row))) {
                ++report.drawn;
                break;
            }
        }
    }
    return report;
}

// Each edge of the widget's frame, in device pixels of the window's picture, is drawn along
// nearly all its length and lies inside the picture.
void ExpectWholeFrame(const QImage& image, const QWidget& widget, double scale) {
    SCOPED_TRACE(widget.objectName().toStdString());
    const QRect logical = widget.geometry();
    const double left = logical.left() * scale;
    const double top = logical.top() * scale;
    const double right = (logical.left() + logical.width()) * scale;
    const double bottom = (logical.top() + logical.height()) * scale;
    ASSERT_LE(right, image.width());
    ASSERT_LE(bottom, image.height());
    const struct {
        const char* edge;
        EdgeReport report;
    } edges[] = {
        {"left", VerticalEdge(image, left, top, bottom, scale)},
        {"right", VerticalEdge(image, right - scale, top, bottom, scale)},
        {"top", HorizontalEdge(image, top, left, right, scale)},
        {"bottom", HorizontalEdge(image, bottom - scale, left, right, scale)},
    };
    for (const auto& edge : edges) {
        EXPECT_GE(edge.report.drawn * 10, edge.report.sampled * 9)
            << edge.edge << " edge drawn at " << edge.report.drawn << " of " << edge.report.sampled
            << " points";
    }
}

TEST(WindowScaleTest, ListsAndBottomButtonsAreDrawnWhole) {
    const double scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                             ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                             : 1.0;
    MainWindowHarness h;
    MainWindow& window = h.Start();
    std::vector<QString> rows;
    for (int i = 0; i < 40; ++i) {
        rows.push_back(QStringLiteral("/home/ann/lists/mailing-list-%1.txt").arg(i));
    }
    window.Inputs().Append(rows);  // enough rows for a scroll bar beside the frame
    window.show();
    // The view lays out its scroll bar on a later turn of the event loop.
    const QAbstractItemView* inputList = h.Find<QAbstractItemView>("ListView1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return inputList->verticalScrollBar()->isVisible(); }));
    const QImage image = window.grab().toImage();
    ASSERT_NEAR(image.width(), window.width() * scale, 1.0) << "the picture is in device pixels";

    for (const char* list : {"ListView1", "ListView2"}) {
        // A list's border is drawn by the frame behind it, which holds the list's place.
        const QWidget* frame = h.Find<QWidget>((std::string(list) + "Frame").c_str());
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->geometry().contains(h.Find<QAbstractItemView>(list)->geometry()));
        ExpectWholeFrame(image, *frame, scale);
    }
    for (const char* button : {"PushButton2", "PushButton12", "PushButton18", "PushButton9"}) {
        ExpectWholeFrame(image, *h.Button(button), scale);
    }
}

}  // namespace
}  // namespace tallistro
