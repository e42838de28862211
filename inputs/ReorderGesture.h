#pragma once
// Reordering input rows with the pointer: click a row, then press and move; the clicked
// row's path travels with the pointer one place at a time, each crossed row moving one place
// the other way. Near the top or bottom of the screen the list scrolls by a row.
//
// State (UI thread): whether a button is held, and the row being carried, held as a
// persistent index so a row removed meanwhile reads as none.

#include <QCursor>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <functional>

#include "InputListModel.h"

class QAbstractItemView;

namespace tallistro {

// Screen rows (pixels from the top of the screen) above and below which a swap scrolls.
inline constexpr int kScrollUpAboveY = 305;
inline constexpr int kScrollDownBelowY = 364;

class ReorderGesture final : public QObject {
    Q_OBJECT
public:
    // dragIconPath: the pointer shown while a row is carried, loaded at each item click.
    ReorderGesture(
        QAbstractItemView& view, InputListModel& list, QString dragIconPath,
        std::function<QPoint()> screenPosition = [] { return QCursor::pos(); });

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ItemClicked();
    void PointerMoved(const QPoint& at);

    QAbstractItemView& m_view;
    InputListModel& m_list;
    QString m_dragIconPath;
    std::function<QPoint()> m_screenPosition;
    bool m_buttonHeld = false;
    QPersistentModelIndex m_draggedRow;
};

}  // namespace tallistro
