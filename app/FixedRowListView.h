#pragma once
// A one-column list of fixed-height rows with a header above it: the window's input and
// result lists. Everything it does costs the rows in sight, never the rows in the list, so
// a batch of a hundred thousand rows appended to a list of millions costs a scroll-bar
// range and at most one repaint of the visible rows. (A table view keeps a section per row
// in its vertical header even while it is hidden, and a list view lays every row out again
// on each insertion.)
//
// Rows are addressed by the model's rows in column 0 under the root; the view scrolls by
// whole rows vertically and by pixels horizontally, where the column can be widened past
// the view by dragging the header's divider. Selection, the current row, keyboard moves,
// tooltips (the model's ToolTipRole), drags and drops and the context menu are those of
// QAbstractItemView, over the geometry given here. UI thread only.

#include <QAbstractItemView>
#include <QHeaderView>
#include <QList>
#include <QMetaObject>
#include <QScrollBar>

namespace tallistro {

class FixedRowListView final : public QAbstractItemView {
    Q_OBJECT
public:
    explicit FixedRowListView(QWidget* parent = nullptr);
    ~FixedRowListView() override;

    // The caption over the column; its one section's size is the column's width.
    QHeaderView& Header() const { return *m_header; }
    int RowHeight() const { return m_rowHeight; }
    // The row at y in the viewport, or -1 below the last row.
    int RowAt(int y) const;

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void changeEvent(QEvent* event) override;

private:
    int RowCount() const;
    int TopRow() const { return verticalScrollBar()->value(); }
    // Rows wholly in sight (at least 1), the page a scroll or Page Down moves by.
    int FullRowsInView() const;
    int ColumnWidth() const { return m_header->sectionSize(0); }
    QModelIndex RowIndex(int row) const;
    void RowsChanged();

    QHeaderView* m_header;
    int m_rowHeight = 1;
    bool m_inGeometryUpdate = false;  // setViewportMargins resizes the viewport, which re-enters
    QList<QMetaObject::Connection> m_modelConnections;
};

}  // namespace tallistro
