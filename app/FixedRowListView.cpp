/*
 * Provides a one-column item view whose geometry is computed from a fixed row height and the
 * vertical scroll bar's value, which holds the index of the top row rather than a pixel offset.
 * Each geometry method (visualRect, RowAt, indexAt, setSelection, visualRegionForSelection,
 * paintEvent) turns viewport pixels into rows as TopRow() + y / m_rowHeight, so its cost depends
 * only on the rows in sight. updateGeometries keeps both scroll ranges, the header's strip above
 * the viewport and the header's offset in step, and model signals and font or style changes all
 * lead into it. The header's single section width is the column width, and the horizontal scroll
 * value is the pixel offset shared by painting, hit tests and the header.
 */
#include "FixedRowListView.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <climits>

namespace tallistro {

namespace {

// Saturates rather than wraps when 64-bit row arithmetic is narrowed to Qt's int geometry:
// 3,000,000 rows of 20 pixels give 60,000,000, which fits, but 200,000,000 rows would exceed
// INT_MAX and come back as INT_MAX.
int ClampToInt(qint64 value) {
    return static_cast<int>(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

// Rounds towards minus infinity, so a rectangle reaching above the view starts above its top row.
int FloorDivide(int value, int divisor) {
    // FloorDivide(-1, 20) gives -((1 + 19) / 20) = -1, where plain -1 / 20 truncates to 0;
    // FloorDivide(25, 20) gives 1 as usual.
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

}  // namespace

FixedRowListView::FixedRowListView(QWidget* parent)
    : QAbstractItemView(parent), m_header(new QHeaderView(Qt::Horizontal, this)) {
    // Four pixels of padding over the font's line height; changeEvent recomputes it with the same
    // formula, so the two must change together.
    m_rowHeight = fontMetrics().height() + 4;
    // The header is only a caption: no clicks, no moving, no highlight, and the last section is
    // not stretched, so the column keeps the width the user drags it to.
    m_header->setSectionsClickable(false);
    m_header->setStretchLastSection(false);
    m_header->setSectionsMovable(false);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_header->setHighlightSections(false);
    // Dragging the divider changes ColumnWidth, so the horizontal range and the painted cells must
    // follow at once.
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        updateGeometries();
        viewport()->update();
    });
    connect(m_header, &QHeaderView::geometriesChanged, this, [this] { updateGeometries(); });
    // Per-item vertical scrolling is what makes the vertical scroll value a row index, which
    // TopRow relies on throughout.
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
}

void FixedRowListView::setModel(QAbstractItemModel* model) {
    // Connections to a previous model are dropped first, so its signals no longer reach
    // RowsChanged on this view.
    for (const QMetaObject::Connection& connection : m_modelConnections) {
        disconnect(connection);
    }
    m_modelConnections.clear();
    QAbstractItemView::setModel(model);
    m_header->setModel(model);
    if (model != nullptr) {
        // Inserted rows have their own override; everything else that moves rows re-reads the
        // count and repaints what is in sight.
        const auto changed = [this] { RowsChanged(); };
        m_modelConnections = {
            connect(model, &QAbstractItemModel::rowsRemoved, this, changed),
            connect(model, &QAbstractItemModel::rowsMoved, this, changed),
            connect(model, &QAbstractItemModel::layoutChanged, this, changed),
            connect(model, &QAbstractItemModel::modelReset, this, changed),
        };
    }
    // Runs for a null model too, so the scroll ranges fall to zero and the viewport repaints
    // empty.
    RowsChanged();
}

// The header, a child, is deleted by QWidget's destructor and signals on its way out, when
// this object is no longer a FixedRowListView: its signals must not reach this view's slots.
FixedRowListView::~FixedRowListView() {
    disconnect(m_header, nullptr, this, nullptr);
}

int FixedRowListView::RowCount() const {
    return model() != nullptr ? model()->rowCount(rootIndex()) : 0;
}

int FixedRowListView::FullRowsInView() const {
    // A 95-pixel viewport with 20-pixel rows gives 4; a viewport shorter than one row still counts
    // 1, so page steps and scrollTo always move by at least a row.
    return std::max(1, viewport()->height() / m_rowHeight);
}

QModelIndex FixedRowListView::RowIndex(int row) const {
    return model() != nullptr ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

int FixedRowListView::RowAt(int y) const {
    // A negative y lies above the viewport, in the header's strip, and hits no row.
    if (y < 0) {
        return -1;
    }
    // With top row 100, y 45 and 20-pixel rows this is row 102; the sum is done in 64 bits so a
    // top row near INT_MAX cannot overflow.
    const qint64 row = static_cast<qint64>(TopRow()) + y / m_rowHeight;
    return row < RowCount() ? static_cast<int>(row) : -1;
}

QRect FixedRowListView::visualRect(const QModelIndex& index) const {
    // Only column-0 indexes of this model under the root have a place; for anything else the empty
    // rectangle tells the base class the index is not shown.
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
        index.column() != 0) {
        return {};
    }
    // Rows above the top row get a negative y: row 98 with top row 100 and 20-pixel rows starts at
    // -40.
    const qint64 top = (static_cast<qint64>(index.row()) - TopRow()) * m_rowHeight;
    return {-horizontalOffset(), ClampToInt(top), ColumnWidth(), m_rowHeight};
}

void FixedRowListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.parent() != rootIndex()) {
        return;
    }
    const int row = index.row();
    const int full = FullRowsInView();
    int top = TopRow();
    // PositionAtBottom with row 50 and 10 full rows gives top 41, making row 50 the last full row;
    // EnsureVisible leaves the top alone when the row is already wholly in sight, and a negative
    // top is raised to 0 by the scroll bar.
    switch (hint) {
        case PositionAtTop:
            top = row;
            break;
        case PositionAtBottom:
            top = row - full + 1;
            break;
        case PositionAtCenter:
            top = row - full / 2;
            break;
        case EnsureVisible:
            if (row < top) {
                top = row;
            } else if (row >= top + full) {
                top = row - full + 1;
            }
            break;
    }
    verticalScrollBar()->setValue(top);  // the scroll bar keeps it within the list
}

QModelIndex FixedRowListView::indexAt(const QPoint& point) const {
    const int row = RowAt(point.y());
    // The point is turned into content coordinates; anything right of the column's end, in a view
    // wider than the column, hits no item.
    const int x = point.x() + horizontalOffset();
    if (row < 0 || x < 0 || x >= ColumnWidth()) {
        return {};
    }
    return RowIndex(row);
}

QModelIndex FixedRowListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const int count = RowCount();
    if (count == 0) {
        return {};
    }
    const QModelIndex current = currentIndex();
    // With no current row, MoveDown or MoveNext from -1 lands on row 0, and MoveUp's -2 is clamped
    // to 0 below.
    qint64 row = current.isValid() ? current.row() : -1;
    switch (cursorAction) {
        case MoveUp:
        case MovePrevious:
            row -= 1;
            break;
        case MoveDown:
        case MoveNext:
            row += 1;
            break;
        case MovePageUp:
            row -= FullRowsInView();
            break;
        case MovePageDown:
            row += FullRowsInView();
            break;
        case MoveHome:
            row = 0;
            break;
        case MoveEnd:
            row = count - 1;
            break;
        case MoveLeft:
        case MoveRight:
            return current;  // one column: nothing to the side
    }
    // The clamp keeps page moves inside the list: 30 rows, current row 25 and a page of 10 give
    // 35, returned as row 29.
    return RowIndex(static_cast<int>(std::clamp<qint64>(row, 0, count - 1)));
}

int FixedRowListView::horizontalOffset() const {
    return horizontalScrollBar()->value();
}

int FixedRowListView::verticalOffset() const {
    // Reported in pixels, as the base class expects, even though scrolling is by rows; very long
    // lists saturate through ClampToInt.
    return ClampToInt(static_cast<qint64>(TopRow()) * m_rowHeight);
}

bool FixedRowListView::isIndexHidden(const QModelIndex&) const {
    return false;
}

void FixedRowListView::setSelection(const QRect& rect,
                                    QItemSelectionModel::SelectionFlags command) {
    // Normalizing makes a rubber band dragged upwards or leftwards select the same rows as one
    // dragged the other way.
    const QRect area = rect.normalized();
    const int count = RowCount();
    const int left = area.left() + horizontalOffset();
    const int right = area.right() + horizontalOffset();
    // FloorDivide lets a rectangle starting above the viewport include the row above the top: a
    // top edge at -5 with 20-pixel rows reaches TopRow() - 1. On an empty list last is -1, so
    // first exceeds last and no row is selected.
    const qint64 first = std::max<qint64>(0, TopRow() + FloorDivide(area.top(), m_rowHeight));
    const qint64 last =
        std::min<qint64>(count - 1, TopRow() + FloorDivide(area.bottom(), m_rowHeight));
    QItemSelection selection;
    // A rectangle wholly beside the column selects nothing, yet the empty selection is still
    // passed on below so flags such as Clear still take effect.
    if (first <= last && right >= 0 && left < ColumnWidth()) {
        selection.select(RowIndex(static_cast<int>(first)), RowIndex(static_cast<int>(last)));
    }
    selectionModel()->select(selection, command);
}

QRegion FixedRowListView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int top = TopRow();
    // One row beyond the full rows is included, so a partly visible last row is repainted with its
    // selection.
    const int bottom = top + viewport()->height() / m_rowHeight + 1;
    for (const QItemSelectionRange& range : selection) {
        // Ranges under another parent, or starting beyond column 0, have no rows in this view.
        if (range.parent() != rootIndex() || range.left() > 0) {
            continue;
        }
        const int first = std::max(range.top(), top);
        const int last = std::min(range.bottom(), bottom);
        if (first <= last) {
            region += QRect(-horizontalOffset(), (first - top) * m_rowHeight, ColumnWidth(),
                            (last - first + 1) * m_rowHeight);
        }
    }
    return region;
}

void FixedRowListView::paintEvent(QPaintEvent* event) {
    const int count = RowCount();
    if (count == 0) {
        return;
    }
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QRect dirty = event->rect();
    // With a dirty area from y 30 to 89, 20-pixel rows and top row 100, rows 101 to 104 are
    // painted, the last clamped to the final row; a dirty top above the viewport is treated as 0.
    const qint64 first = TopRow() + std::max(0, dirty.top()) / m_rowHeight;
    const qint64 last = std::min<qint64>(count - 1, TopRow() + dirty.bottom() / m_rowHeight);
    const QModelIndex current = currentIndex();
    // The focus frame is drawn only while the view itself has focus.
    const bool showFocus = hasFocus() && current.isValid();
    for (qint64 row = first; row <= last; ++row) {
        const QModelIndex index = RowIndex(static_cast<int>(row));
        // Each row starts from a fresh copy of the base option, so the selected or focus state of
        // one row never carries into the next.
        QStyleOptionViewItem cell = option;
        cell.rect = visualRect(index);
        if (selectionModel() != nullptr && selectionModel()->isSelected(index)) {
            cell.state |= QStyle::State_Selected;
        }
        if (showFocus && index == current) {
            cell.state |= QStyle::State_HasFocus;
        }
        itemDelegateForIndex(index)->paint(&painter, cell, index);
    }
}

void FixedRowListView::updateGeometries() {
    if (m_inGeometryUpdate) {
        return;
    }
    m_inGeometryUpdate = true;
    // A hidden header takes no margin; otherwise the viewport margin reserves a strip above the
    // viewport and the header is placed into exactly that strip.
    const int headerHeight = m_header->isHidden() ? 0 : m_header->sizeHint().height();
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    m_header->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);

    const int full = FullRowsInView();
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(full);
    // The range stops at count minus full rows so the last page ends on the last row: 1000 rows
    // with 25 in view give a maximum top row of 975.
    verticalScrollBar()->setRange(0, std::max(0, RowCount() - full));
    horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
    horizontalScrollBar()->setPageStep(std::max(1, area.width()));
    // The horizontal range is how far the column reaches past the viewport, and 0 when it fits.
    horizontalScrollBar()->setRange(0, std::max(0, ColumnWidth() - area.width()));
    m_header->setOffset(horizontalOffset());
    m_inGeometryUpdate = false;
    // The guard is cleared before the base class runs, so a later resize can update the geometry
    // again.
    QAbstractItemView::updateGeometries();
}

// Instead of scrolling the viewport's pixels, everything in sight is repainted, since each paint
// derives row positions from TopRow; the header follows horizontal moves only.
void FixedRowListView::scrollContentsBy(int dx, int) {
    if (dx != 0) {
        m_header->setOffset(horizontalOffset());
    }
    viewport()->update();  // the rows in sight, whichever they are now
}

void FixedRowListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    // Rows under another parent are never shown, so they change neither the range nor the picture.
    if (parent != rootIndex()) {
        return;
    }
    updateGeometries();
    // Insertions wholly below the rows in sight change only the scroll range: with top row 100 and
    // 20 rows in view, an insertion at row 500 causes no repaint; the bound includes the partly
    // visible row.
    if (start <= TopRow() + FullRowsInView()) {
        viewport()->update();
    }
}

void FixedRowListView::RowsChanged() {
    updateGeometries();
    viewport()->update();
}

void FixedRowListView::changeEvent(QEvent* event) {
    // A new font or style changes the line height, so the row height, page size and scroll ranges
    // are recomputed before the base class handles the event.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_rowHeight = fontMetrics().height() + 4;
        updateGeometries();
    }
    QAbstractItemView::changeEvent(event);
}

}  // namespace tallistro
