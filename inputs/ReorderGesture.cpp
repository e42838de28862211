/*
 * Lets the user reorder the input list with the pointer. A click on a selected row arms the
 * gesture with that row and shows the drag icon as the cursor. Moving with a button held over
 * another row swaps the two rows' texts and moves the current index along. The viewport's event
 * filter tracks the held button, sends moves to PointerMoved instead of the view, and restores the
 * arrow cursor on release.
 */
#include "ReorderGesture.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPixmap>

namespace tallistro {

ReorderGesture::ReorderGesture(QAbstractItemView& view, InputListModel& list, QString dragIconPath,
                               std::function<QPoint()> screenPosition)
    : QObject(&view),
      m_view(view),
      m_list(list),
      m_dragIconPath(std::move(dragIconPath)),
      m_screenPosition(std::move(screenPosition)) {
    view.setDragEnabled(false);  // rows are carried by this gesture, never dragged out
    // An item view's mouse events arrive at its viewport, so the filter is installed there.
    view.viewport()->installEventFilter(this);
    connect(&view, &QAbstractItemView::clicked, this, &ReorderGesture::ItemClicked);
}

void ReorderGesture::ItemClicked() {
    // The icon is loaded at each click; a file that cannot be loaded leaves the cursor as it was.
    const QPixmap icon(m_dragIconPath);
    if (!icon.isNull()) {
        m_view.viewport()->setCursor(QCursor(icon));
    }
    const QModelIndex selected = m_view.currentIndex();
    m_draggedRow = m_view.selectionModel()->isSelected(selected) ? QPersistentModelIndex(selected)
                                                                 : QPersistentModelIndex();
}

void ReorderGesture::PointerMoved(const QPoint& at) {
    const QModelIndex hovered = m_view.indexAt(at);
    if (!hovered.isValid() || !m_draggedRow.isValid()) {
        return;
    }
    const int from = m_draggedRow.row();
    const int to = hovered.row();
    // Equal texts need no swap; this also covers hovering the carried row itself, where from
    // equals to.
    if (m_list.Text(from) == m_list.Text(to)) {
        return;
    }
    const QString carried = m_list.Text(from);
    m_list.SetText(from, m_list.Text(to));
    m_list.SetText(to, carried);
    const QModelIndex target = m_list.index(to);
    m_view.setCurrentIndex(target);
    m_draggedRow = QPersistentModelIndex(target);

    // Global screen Y, not viewport Y, is compared with the fixed limits, and the neighbour in the
    // direction of travel is scrolled into view.
    const int screenY = m_screenPosition().y();
    if (screenY < kScrollUpAboveY && to > 0) {
        m_view.scrollTo(m_list.index(to - 1));
    } else if (screenY > kScrollDownBelowY && to + 1 < m_list.Count()) {
        m_view.scrollTo(m_list.index(to + 1));
    }
}

bool ReorderGesture::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_buttonHeld = true;
            break;
        case QEvent::MouseMove:
            if (m_buttonHeld) {
                PointerMoved(static_cast<QMouseEvent*>(event)->position().toPoint());
                return true;  // the gesture, not the view's own rubber-band selection
            }
            break;
        case QEvent::MouseButtonRelease:
            m_buttonHeld = false;
            m_view.viewport()->setCursor(Qt::ArrowCursor);
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tallistro
