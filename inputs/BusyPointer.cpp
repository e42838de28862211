#include "BusyPointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace tallistro {

BusyPointer::~BusyPointer() {
    // Holds outliving the window's pointer would be a wiring fault; the cursor is restored anyway.
    if (m_holds > 0) {
        QGuiApplication::restoreOverrideCursor();
        m_holds = 0;
    }
}

void BusyPointer::Acquire() {
    if (m_holds++ == 0) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
}

void BusyPointer::Drop() {
    if (m_holds > 0 && --m_holds == 0) {
        QGuiApplication::restoreOverrideCursor();
    }
}

}  // namespace tallistro
