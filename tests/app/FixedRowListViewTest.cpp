// The window's list view: what it asks of its model follows the rows in sight, however many
// rows the list holds; its geometry, keys and clicks agree with each other.

#include <gtest/gtest.h>

#include <QAbstractListModel>
#include <QScrollBar>
#include <QTest>
#include <set>

#include "FixedRowListView.h"

namespace tallistro {
namespace {

// Rows "row N"; remembers which rows a view asked to show.
class CountingModel final : public QAbstractListModel {
public:
    // Only the top level holds rows; any valid parent gets zero, so the model stays a flat list.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : m_rows;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Records each row whose display text is asked for, so the set shows exactly what painting
        // needed; asks for other roles are not counted.
        if (role == Qt::DisplayRole) {
            m_asked.insert(index.row());
        }
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("row %1").arg(index.row()))
                                       : QVariant();
    }
    // Gives the caption for the single column, which the header shows and the second test reads
    // back.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        return section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole
                   ? QVariant(QStringLiteral("Results"))
                   : QVariant();
    }
    void Append(int count) {
        // Announces rows m_rows to m_rows + count - 1 before the count grows: on 10 rows,
        // Append(300000) inserts rows 10 to 300009.
        beginInsertRows(QModelIndex(), m_rows, m_rows + count - 1);
        m_rows += count;
        endInsertRows();
    }
    // Hands out the mutable record from a const reference, so tests can clear it between paints.
    std::set<int>& Asked() const { return m_asked; }

private:
    int m_rows = 0;
    // Mutable because data() is const, yet it must record each row it is asked for.
    mutable std::set<int> m_asked;
};

struct ShownList {
    CountingModel model;
    FixedRowListView view;
    // Sizes the column and the window before the rows arrive, then waits until the window is
    // exposed, so viewport sizes and paints are real from the first check.
    ShownList(int rows, int columnWidth) {
        view.setModel(&model);
        view.Header().resizeSection(0, columnWidth);
        view.resize(300, 150);
        model.Append(rows);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // Counts whole rows only: integer division drops a last row shown in part, so a 120-pixel
    // viewport with 20-pixel rows gives 6.
    int FullRows() const { return view.viewport()->height() / view.RowHeight(); }
    // Paints the view now and gives the rows it asked for.
    std::set<int> PaintedRows() {
        // Clears the record before a synchronous repaint, so the returned set holds this paint's
        // rows alone.
        model.Asked().clear();
        view.viewport()->repaint();
        return model.Asked();
    }
};

TEST(FixedRowListViewTest, WorkFollowsTheRowsInSightNotTheRowsInTheList) {
    ShownList list(10, 250);
    const int inSight = list.FullRows() + 1;  // the last one may show in part
    // Cleared after the first show, so any row asked for from here on comes from the appends or
    // the paints below.
    list.model.Asked().clear();
    list.model.Append(300000);
    list.model.Append(300000);
    EXPECT_TRUE(list.model.Asked().empty()) << "appending asks for no row";
    // The scroll bar counts in rows: 10 + 300000 + 300000 = 600010 rows, and its maximum leaves
    // the last FullRows rows in sight at the bottom.
    EXPECT_EQ(list.view.verticalScrollBar()->maximum(), 600010 - list.FullRows());

    const struct {
        const char* name;
        int scrolledTo;
    } cases[] = {{"top", 0}, {"middle", 300000}, {"bottom", 600009}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last row cannot sit at the top, so in the bottom case the value stops at the
        // maximum, and the first painted row still equals it.
        list.view.scrollTo(list.model.index(c.scrolledTo), QAbstractItemView::PositionAtTop);
        const std::set<int> painted = list.PaintedRows();
        ASSERT_FALSE(painted.empty());
        EXPECT_LE(static_cast<int>(painted.size()), inSight);
        EXPECT_EQ(*painted.begin(), list.view.verticalScrollBar()->value());
        // No row past what can show is asked for: in the middle case at most row 300000 + inSight,
        // and never past the last row, 600009.
        EXPECT_LE(*painted.rbegin(), std::min(600009, c.scrolledTo + inSight));
    }
}

TEST(FixedRowListViewTest, PointsAndRowsAgreeWhereverTheListIsScrolled) {
    ShownList list(100, 500);  // wider than the view: it scrolls sideways
    // The sideways range is the column width less the viewport width, in pixels.
    EXPECT_EQ(list.view.horizontalScrollBar()->maximum(), 500 - list.view.viewport()->width());
    EXPECT_EQ(list.view.Header().model()->headerData(0, Qt::Horizontal).toString(), "Results");
    const struct {
        const char* name;
        int top;
        int sideways;
    } cases[] = {{"unscrolled", 0, 0}, {"down", 40, 0}, {"down and right", 57, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list.view.verticalScrollBar()->setValue(c.top);
        list.view.horizontalScrollBar()->setValue(c.sideways);
        // The header's offset must follow the horizontal scroll bar, or the caption would drift
        // away from its column.
        EXPECT_EQ(list.view.Header().offset(), c.sideways) << "the caption moves with the rows";
        // For each whole row in sight, the row's rectangle, indexAt on its centre and RowAt on its
        // centre's y must all name the same row.
        for (int row = c.top; row < c.top + list.FullRows(); ++row) {
            const QRect rect = list.view.visualRect(list.model.index(row));
            EXPECT_EQ(rect.height(), list.view.RowHeight());
            EXPECT_EQ(list.view.indexAt(rect.center()).row(), row);
            EXPECT_EQ(list.view.RowAt(rect.center().y()), row);
        }
        // The top row scrolled to starts at the viewport's top edge, so vertical scrolling moves
        // by whole rows.
        EXPECT_EQ(list.view.visualRect(list.model.index(c.top)).top(), 0);
        // The column's right edge is at 500 - sideways in viewport coordinates, so this point lies
        // one pixel past it: x is 381 when scrolled 120.
        EXPECT_FALSE(list.view.indexAt(QPoint(500 - c.sideways + 1, 2)).isValid())
            << "right of the column is no row";
    }
    ShownList shortList(3, 250);
    // Two pixels below the bottom of the last of three rows; both lookups must report no row,
    // RowAt with -1.
    const int belowLast = 3 * shortList.view.RowHeight() + 2;
    EXPECT_FALSE(shortList.view.indexAt(QPoint(5, belowLast)).isValid());
    EXPECT_EQ(shortList.view.RowAt(belowLast), -1);
}

TEST(FixedRowListViewTest, KeysMoveTheCurrentRowAndKeepItInSight) {
    ShownList list(100, 250);
    // A page is the number of whole rows in sight, which is what Page Down and Page Up are
    // expected to move.
    const int page = list.FullRows();
    const struct {
        const char* name;
        Qt::Key key;
        int expected;
    } steps[] = {
        {"Up at the top", Qt::Key_Up, 0},
        {"Down", Qt::Key_Down, 1},
        {"Page Down", Qt::Key_PageDown, 1 + page},
        {"End", Qt::Key_End, 99},
        {"Down at the end", Qt::Key_Down, 99},
        {"Page Up", Qt::Key_PageUp, 99 - page},
        {"Home", Qt::Key_Home, 0},
    };
    // Focus alone must make row 0 current, so the first step, Up, checks that the top holds.
    list.view.setFocus();
    EXPECT_EQ(list.view.currentIndex().row(), 0) << "focus makes the first row current";
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        QTest::keyClick(&list.view, step.key);
        EXPECT_EQ(list.view.currentIndex().row(), step.expected);
        const QRect rect = list.view.visualRect(list.view.currentIndex());
        // After each key the current row's centre must lie in the viewport, so a key that moves
        // the row also scrolls.
        EXPECT_TRUE(list.view.viewport()->rect().contains(rect.center())) << "in sight";
    }
}

TEST(FixedRowListViewTest, AClickSelectsOneWholeRow) {
    ShownList list(20, 250);
    // Single selection of whole rows: each click must replace the selection made before it.
    list.view.setSelectionMode(QAbstractItemView::SingleSelection);
    list.view.setSelectionBehavior(QAbstractItemView::SelectRows);
    for (const int row : {3, 5}) {
        SCOPED_TRACE(row);
        QTest::mouseClick(list.view.viewport(), Qt::LeftButton, {},
                          list.view.visualRect(list.model.index(row)).center());
        const QModelIndexList selected = list.view.selectionModel()->selectedRows();
        // Exactly one row after the second click shows that row 3 was dropped, not added to.
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.first().row(), row);
        EXPECT_EQ(list.view.currentIndex().row(), row);
    }
}

}  // namespace
}  // namespace tallistro
